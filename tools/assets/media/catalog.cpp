#include "tools/assets/media/catalog.h"

#include "tools/assets/media/instruments.h"

namespace assets::media {

const std::vector<MusicTrack>& musicTracks() {
    using namespace gm;
    // Scale degrees: 0 = I, 1 = ii, 2 = iii, 3 = IV, 4 = V, 5 = vi.
    // path, bpm, bars, tonic, chords, {lead, pad, bass, arpeggio}, drums, arpeggio on, seed.
    static const std::vector<MusicTrack> tracks = {
        // The title: cheerful marimba over strings, a light kit.
        {"res/mainScene/audio/main_bg.mp3",
         112,
         8,
         60,
         {0, 4, 5, 3},
         {kMarimba, kStrings, kAcousticBass, kGlockenspiel},
         1,
         true,
         0x7469746c65ULL},
        // The world chooser: dreamy celesta and music box on a warm pad, no drums.
        {"res/second_scene/audio/scene/sceneBg.mp3",
         100,
         8,
         65,
         {0, 5, 3, 4},
         {kCelesta, kWarmPad, kAcousticBass, kMusicBox},
         0,
         true,
         0x63686f6f7365ULL},
        // The town maps: busy and warm, a ukulele-like nylon guitar, piano and accordion.
        {"res/second_scene/audio/scene1/sceneBg1.mp3",
         120,
         8,
         55,
         {0, 3, 4, 0},
         {kNylonGuitar, kPiano, kAcousticBass, kMarimba},
         1,
         false,
         0x746f776e31ULL},
        {"res/second_scene/audio/scene2/sceneBg2.mp3",
         108,
         8,
         62,
         {0, 2, 3, 4},
         {kPiano, kAccordion, kAcousticBass, kNylonGuitar},
         2,
         true,
         0x746f776e32ULL},
        {"res/second_scene/audio/scene3/sceneBg3.mp3",
         84,
         8,
         60,
         {0, 3, 5, 4},
         {kVibraphone, kNylonGuitar, kAcousticBass, kMarimba},
         0,
         true,
         0x746f776e33ULL},
        // The popcorn game: bouncy xylophone and pizzicato, a tuba for a bass, claps.
        {"res/game_popcorn/audio/popBg.mp3",
         126,
         8,
         58,
         {0, 3, 0, 4},
         {kXylophone, kPizzicato, kTuba, kXylophone},
         2,
         false,
         0x706f70636f726eULL},
        // The shadow game: calm flute and clarinet over slow strings and a harp.
        {"res/game_shadow/audio/bgMusic1.mp3",
         105,
         8,
         57,
         {5, 3, 0, 4},
         {kFlute, kSlowStrings, kAcousticBass, kHarp},
         0,
         true,
         0x736861646f7731ULL},
        {"res/game_shadow/audio/bgMusic2.mp3",
         98,
         8,
         63,
         {0, 5, 1, 4},
         {kClarinet, kSlowStrings, kAcousticBass, kHarp},
         0,
         true,
         0x736861646f7732ULL},
        // The jigsaw: gentle music box and kalimba on a warm pad.
        {"res/game_jigsaw/audio/a5bg.mp3",
         90,
         8,
         64,
         {0, 3, 5, 4},
         {kMusicBox, kWarmPad, kAcousticBass, kKalimba},
         0,
         true,
         0x6a6967736177ULL},
    };
    return tracks;
}

const std::vector<Effect>& effects() {
    static const std::vector<Effect> list = {
        {"res/public/audio/a7back.mp3", "back"},
        {"res/public/audio/pipsa_daxiao.mp3", "laugh"},
        {"res/public/audio/picture.mp3", "shutter"},
        {"res/public/audio/shouji.mp3", "collect"},
        {"res/mainScene/audio/main_qiqiu.mp3", "balloon"},
        {"res/mainScene/audio/main_button.mp3", "button"},
        {"res/second_scene/audio/scene/clickMap.mp3", "select"},
        {"res/second_scene/audio/scene/change.mp3", "whoosh"},
        {"res/second_scene/audio/scene1/xing.mp3", "twinkle"},
        {"res/second_scene/audio/scene1/huanhu.mp3", "cheer"},
        {"res/second_scene/audio/scene1/didi.mp3", "horn"},
        {"res/second_scene/audio/scene1/dianying.mp3", "projector"},
        {"res/second_scene/audio/scene1/qiaoqiaoban.mp3", "seesaw"},
        {"res/second_scene/audio/scene1/huati.mp3", "slide"},
        {"res/second_scene/audio/scene1/penquan.mp3", "fountain"},
        {"res/second_scene/audio/scene1/shangchang.mp3", "dingdong"},
        {"res/second_scene/audio/scene2/turn.mp3", "turn"},
        {"res/second_scene/audio/scene2/click.mp3", "click"},
        {"res/second_scene/audio/scene2/guodong.mp3", "jelly"},
        {"res/second_scene/audio/scene2/mianbao.mp3", "oven"},
        {"res/second_scene/audio/scene2/hanbao.mp3", "munch"},
        {"res/second_scene/audio/scene2/ear.mp3", "boing"},
        {"res/second_scene/audio/scene3/tap.mp3", "boing"},
        {"res/game_popcorn/audio/popRock.mp3", "rattle"},
        {"res/game_popcorn/audio/popOut.mp3", "pop"},
        {"res/game_popcorn/audio/progress.mp3", "blip"},
        {"res/game_popcorn/audio/tongRock.mp3", "bucket"},
        {"res/game_popcorn/audio/celebrate.mp3", "fanfare"},
        {"res/game_shadow/audio/right.mp3", "right"},
        {"res/game_shadow/audio/wrong.mp3", "wrong"},
        {"res/game_shadow/audio/celebrate.mp3", "hooray"},
        {"res/game_card/audio/cardBig.mp3", "whoosh_up"},
        {"res/game_card/audio/cardSmall.mp3", "whoosh_down"},
        {"parent_door/audio/pub_au_click1.mp3", "key"},
        {"parent_door/audio/same2_au_right.mp3", "right2"},
        {"parent_door/audio/zhuanpan_cuowu.mp3", "buzzer"},
        {"res/game_jigsaw/audio/a6change.mp3", "swish"},
        {"res/game_jigsaw/audio/a6click.mp3", "tick"},
        {"res/game_jigsaw/audio/a5sanluo.mp3", "scatter"},
        {"res/game_jigsaw/audio/a5put.mp3", "snap"},
        {"res/game_jigsaw/audio/a5win.mp3", "win"},
    };
    return list;
}

const std::vector<VoiceLine>& voiceLines() {
    // Who speaks: Pipsy, the mascot of the world chooser and of the popcorn game.
    // Limits: how long the game waits after the line starts (world chooser, popcorn game); 0 where
    // the game sets no wait.
    static const std::vector<VoiceLine> lines = {
        // World chooser reaction 1 (shy): greets the child who is back.
        {"res/public/audio/haoxiangni_c.mp3", Lang::Chinese, "嗨，小朋友！我好想你呀！", 5.0},
        {"res/public/audio/haoxiangni_e.mp3", Lang::English,
         "Hi, little friend! I missed you so much!", 5.0},
        // Reaction 3 (laughing): the cinema.
        {"res/public/audio/dianying_c.mp3", Lang::Chinese, "哈哈，我们去看电影吧！", 4.0},
        {"res/public/audio/dianying_e.mp3", Lang::English,
         "Ha ha! Let's go and watch a movie together!", 5.2},
        // Reaction 4 (thinking): exploring.
        {"res/public/audio/tansuo_c.mp3", Lang::Chinese, "嗯，今天去哪里探索呢？", 3.0},
        {"res/public/audio/tansuo_e.mp3", Lang::English, "Hmm, what shall we explore today?", 3.0},
        // Tap on a world that does not open yet.
        {"res/public/audio/qidai_c.mp3", Lang::Chinese, "这个世界快要开放了，敬请期待！", 0},
        {"res/public/audio/qidai_e.mp3", Lang::English, "This world is coming soon. Stay tuned!",
         0},
        // Popcorn intro: what to do.
        {"res/public/audio/diandian_c.mp3", Lang::Chinese, "快来点一点爆米花吧！", 4.0},
        {"res/public/audio/diandian_e.mp3", Lang::English, "Tap the popcorn to pop it!", 3.0},
        // Popcorn celebration.
        {"res/public/audio/gongxi_c.mp3", Lang::Chinese, "恭喜你，你真棒！", 3.0},
        {"res/public/audio/gongxi_e.mp3", Lang::English, "Congratulations! You did it!", 4.0},
        // Album: tap on a card not yet collected.
        {"res/game_card/audio/shoujikapian_c.mp3", Lang::Chinese, "去玩游戏，收集这张卡片吧！", 0},
        {"res/game_card/audio/shoujikapian_e.mp3", Lang::English,
         "Play the games to collect this card!", 0},
        // The host's own sounds for reaction 2 (waving hello); waits 8.5 s / 7.8 s.
        {"chinese.mp3", Lang::Chinese, "你好！我是皮普西，欢迎来到小镇！我们一起去玩吧！", 8.5,
         true},
        {"english.mp3", Lang::English,
         "Hi there! I'm Pipsy. Welcome to our little town! Pick a world, and let's play together!",
         7.8, true},
    };
    return lines;
}

const std::vector<Video>& videos() {
    static const std::vector<Video> list = {
        {"res/game_shadow/video/planetarium.mp4", "planetarium", "Planetarium", 2.5},
        {"res/game_shadow/video/singer.mp4", "singer", "Singer", 2.5},
        {"res/game_shadow/video/theatre.mp4", "theatre", "Theatre", 2.5},
        {"res/game_shadow/video/car.mp4", "car", "Car", 2.5},
        {"res/game_shadow/video/seesaw.mp4", "seesaw", "Seesaw", 2.5},
        {"res/game_shadow/video/slide.mp4", "slide", "Slide", 2.5},
        {"res/game_shadow/video/fountain.mp4", "fountain", "Fountain", 2.5},
        {"res/game_shadow/video/shopping.mp4", "shopping", "Shopping", 2.5},
        {"res/game_shadow/video/dog.mp4", "dog", "Dog", 2.5},
        {"res/game_shadow/video/painter.mp4", "painter", "Painter", 2.5},
        {"res/game_shadow/video/mouse.mp4", "mouse", "Mouse", 2.5},
        {"res/game_shadow/video/jelly.mp4", "jelly", "Jelly", 2.5},
        {"res/game_shadow/video/alpaca.mp4", "alpaca", "Alpaca", 2.5},
        {"res/game_shadow/video/bread.mp4", "bread", "Bread", 2.5},
        {"res/game_shadow/video/cat.mp4", "cat", "Cat", 2.5},
        {"res/game_shadow/video/rabbit.mp4", "rabbit", "Rabbit", 2.5},
        {"res/game_shadow/video/family.mp4", "family", "Family", 2.5},
        {"res/game_shadow/video/neighbour.mp4", "neighbour", "Neighbour", 2.5},
        {"res/game_shadow/video/pipsy.mp4", "pipsy", "Pipsy", 2.5},
        {"res/game_shadow/video/cinema.mp4", "cinema", "Popcorn Cinema", 2.5},
        {"intro.mp4", "intro", "Pebblox", 3.0, true},
    };
    return list;
}

const std::vector<Font>& fonts() {
    static const std::vector<Font> list = {
        {"fonts/Overlock-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "fonts-dejavu-core", "/usr/share/doc/fonts-dejavu-core/copyright",
         "DejaVu fonts licence (Bitstream Vera licence with public-domain DejaVu changes); free to "
         "copy and redistribute",
         "latin"},
        {"fonts/zhongyuan.ttf", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
         "fonts-droid-fallback", "/usr/share/doc/fonts-droid-fallback/copyright",
         "Apache License 2.0", "chinese"},
    };
    return list;
}

}  // namespace assets::media
