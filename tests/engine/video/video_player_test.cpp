// The video player on real clips made with ffmpeg, driven by the headless harness's stepped
// clock: frames, events and the sound track follow game time only.
#include "engine/video/video_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "tests/engine/audio/media_fixtures.h"

namespace px {
namespace {

// A 64x48 test picture that changes every frame (10 frames a second) with a sine tone.
std::filesystem::path makeClip(const std::string& name, double seconds, bool sound,
                               bool indexFirst = false) {
    std::vector<std::string> args = {
        "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + std::to_string(seconds)};
    if (sound) {
        args.insert(args.end(),
                    {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds),
                     "-c:a", "aac"});
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast"});
    if (indexFirst) args.insert(args.end(), {"-movflags", "+faststart"});
    return test::makeMedia(name, args);
}

struct Heard {
    VideoEvent event;
    int frame;  // frames stepped since the player was made
};

class RecordingRenderer : public Renderer {
  public:
    void beginFrame(const FrameSetup&) override {}
    void submit(const Quad& q) override { quads.push_back(q); }
    void endFrame() override {}
    std::vector<Quad> quads;
};

class VideoPlayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto clip = makeClip("clip.mp4", 1.0, true);
        ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the test clip";
        ASSERT_FALSE(makeClip("long.mp4", 4.0, true).empty());
        ASSERT_FALSE(makeClip("mute.mp4", 0.5, false).empty());
        ASSERT_FALSE(test::makeTone("voice.mp3", 0.3).empty());
        test::writeFile("empty.mp4", "");
        test::writeFile("garbage.mp4", std::string(4000, '\x5a'));
        // The start of the file: the index at its end is missing.
        test::writeFile("truncated.mp4", test::headOf(clip, 1500));
        // The index first, as the game's clips have it: cut in half, the file still opens.
        auto front = makeClip("index-first.mp4", 1.0, true, true);
        ASSERT_FALSE(front.empty());
        test::writeFile("cut.mp4",
                        test::headOf(front, size_t(std::filesystem::file_size(front) / 2)));
    }

    void SetUp() override {
        h_ = std::make_unique<Harness>();
        FileSystem::setAssetRoot(test::fixtureDir().string());
        scene_ = Scene::create();
        h_->director().runWithScene(scene_);
        h_->frames(1);
        ASSERT_EQ(h_->scene(), scene_.get());
    }

    void TearDown() override {
        scene_.reset();
        h_.reset();
        FileSystem::setAssetRoot(".");
    }

    // The player's sound track goes to `audio`, by default the harness's recording player.
    RefPtr<VideoPlayer> addPlayer(const std::string& path, AudioPlayer* audio = nullptr) {
        auto v = VideoPlayer::create(audio ? *audio : services().audio());
        v->setFileName(path);
        v->addEventListener([this](VideoPlayer*, VideoEvent e) { heard_.push_back({e, frames_}); });
        scene_->addChild(v);
        return v;
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++frames_;
            h_->frames(1);
        }
    }

    // Steps until the player reports COMPLETED; returns the frames stepped, or -1.
    int stepUntilCompleted(int limit = 600) {
        size_t before = count(VideoEvent::COMPLETED);
        for (int i = 1; i <= limit; ++i) {
            step();
            if (count(VideoEvent::COMPLETED) > before) return i;
        }
        return -1;
    }

    size_t count(VideoEvent e) const {
        size_t n = 0;
        for (const auto& x : heard_) n += x.event == e;
        return n;
    }

    std::vector<VideoEvent> events() const {
        std::vector<VideoEvent> out;
        for (const auto& x : heard_) out.push_back(x.event);
        return out;
    }

    int logLinesWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : h_->logLines()) n += l.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<Harness> h_;
    RefPtr<Scene> scene_;
    std::vector<Heard> heard_;
    int frames_ = 0;
};

constexpr double kFrame = Harness::kFrame;
using E = VideoEvent;

TEST_F(VideoPlayerTest, CompletesOnceAfterTheClipsLengthOfGameTime) {
    auto v = addPlayer("clip.mp4");
    v->play();
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(v->videoWidth(), 64);
    EXPECT_EQ(v->videoHeight(), 48);
    EXPECT_GE(v->duration(), 1.0 - 1e-6);
    EXPECT_LE(v->duration(), 1.1);

    int n = stepUntilCompleted();
    ASSERT_GT(n, 0);
    // COMPLETED comes in the first frame that reaches the clip's length, not before.
    EXPECT_LT((n - 1) * kFrame, v->duration());
    EXPECT_GE(n * kFrame + 1e-6, v->duration());
    EXPECT_EQ(events(), (std::vector<E>{E::PLAYING, E::COMPLETED}));
    EXPECT_EQ(heard_[0].frame, 1) << "PLAYING arrives on the first update";
    EXPECT_TRUE(v->isCompleted());
    EXPECT_DOUBLE_EQ(v->currentTime(), v->duration());

    step(120);
    EXPECT_EQ(count(E::COMPLETED), 1u);
}

TEST_F(VideoPlayerTest, AListenerAddedRightAfterPlayStillHearsPlaying) {
    auto v = VideoPlayer::create(px::services().audio());
    v->setFileName("clip.mp4");
    scene_->addChild(v);
    v->play();
    std::vector<E> got;
    v->addEventListener([&](VideoPlayer* p, E e) {
        EXPECT_EQ(p, v.get());
        got.push_back(e);
    });
    step();
    EXPECT_EQ(got, std::vector<E>{E::PLAYING});
}

TEST_F(VideoPlayerTest, PauseHoldsThePictureAndTheClock) {
    auto v = addPlayer("clip.mp4");
    v->play();
    step(18);  // 0.3 s
    v->pausePlayback();
    double at = v->currentTime();
    EXPECT_NEAR(at, 0.3, 1e-4);
    uint64_t version = v->frameTexture()->version();
    auto pixels = v->frameTexture()->pixels();

    step(180);
    EXPECT_TRUE(v->isPlaybackPaused());
    EXPECT_DOUBLE_EQ(v->currentTime(), at);
    EXPECT_EQ(v->frameTexture()->version(), version);
    EXPECT_EQ(v->frameTexture()->pixels(), pixels);
    EXPECT_EQ(count(E::COMPLETED), 0u);

    v->resumePlayback();
    int n = stepUntilCompleted();
    ASSERT_GT(n, 0);
    EXPECT_NEAR(18 * kFrame + n * kFrame, v->duration(), kFrame + 1e-6);
    EXPECT_EQ(events(), (std::vector<E>{E::PLAYING, E::PAUSED, E::PLAYING, E::COMPLETED}));
}

TEST_F(VideoPlayerTest, PausingTheDirectorStopsTheVideoClock) {
    auto v = addPlayer("clip.mp4");
    v->play();
    step(6);
    double at = v->currentTime();
    h_->director().pause();
    step(120);
    EXPECT_DOUBLE_EQ(v->currentTime(), at);
    EXPECT_EQ(count(E::COMPLETED), 0u);
    h_->director().resume();
    step();
    EXPECT_GT(v->currentTime(), at);
}

TEST_F(VideoPlayerTest, PicturesFollowThePlayPosition) {
    auto v = addPlayer("clip.mp4");
    v->play();
    Texture* tex = v->frameTexture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 64);
    EXPECT_EQ(tex->height(), 48);
    const auto first = tex->pixels();
    ASSERT_EQ(first.size(), size_t(64 * 48 * 4));

    step(3);  // 0.05 s: still the first picture (10 pictures a second)
    EXPECT_EQ(tex->pixels(), first);
    step(12);  // 0.25 s: the third picture
    EXPECT_NE(tex->pixels(), first);
    const auto later = tex->pixels();
    step(12);  // 0.45 s: the fifth
    EXPECT_NE(tex->pixels(), later);

    // Another player at the same position shows the same picture.
    auto w = addPlayer("clip.mp4");
    w->play();
    step(15);
    EXPECT_EQ(w->frameTexture()->pixels(), later);

    w->removeFromParent();

    // Played again after the end, the video starts from its first picture.
    ASSERT_GT(stepUntilCompleted(), 0);
    v->play();
    EXPECT_EQ(v->currentTime(), 0);
    EXPECT_EQ(tex->pixels(), first);
    ASSERT_GT(stepUntilCompleted(), 0);
    EXPECT_EQ(count(E::COMPLETED), 2u);
}

TEST_F(VideoPlayerTest, StopRewindsAndReportsStopped) {
    auto v = addPlayer("clip.mp4");
    v->play();
    const auto first = v->frameTexture()->pixels();
    step(30);
    v->stop();
    EXPECT_EQ(v->currentTime(), 0);
    EXPECT_EQ(v->frameTexture()->pixels(), first);
    step(60);
    EXPECT_EQ(events(), (std::vector<E>{E::PLAYING, E::STOPPED}));
    v->pausePlayback();  // not playing: nothing to pause
    v->stop();
    step();
    EXPECT_EQ(events().size(), 2u);

    heard_.clear();
    v->play();
    int n = stepUntilCompleted();
    EXPECT_GE(n * kFrame + 1e-6, v->duration());
    EXPECT_LT((n - 1) * kFrame, v->duration());
    EXPECT_EQ(events(), (std::vector<E>{E::PLAYING, E::COMPLETED}));
}

TEST_F(VideoPlayerTest, FilesThatCannotPlayReportCompletedOnTheNextFrame) {
    const char* paths[] = {"nothing.mp4",   "empty.mp4", "garbage.mp4",
                           "truncated.mp4", "voice.mp3", "../clip.mp4"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        heard_.clear();
        h_->clearLog();
        auto v = addPlayer(path);
        v->play();
        EXPECT_TRUE(v->isCompleted());
        EXPECT_TRUE(heard_.empty()) << "events wait for the node's update";
        step();
        EXPECT_EQ(events(), std::vector<E>{E::COMPLETED});
        EXPECT_EQ(logLinesWith(std::string("'") + path + "'"), 1);
        step(10);
        EXPECT_EQ(events().size(), 1u);
        // Drawing a player without a picture draws nothing.
        RecordingRenderer r;
        v->draw(r, Affine::identity(), 255);
        EXPECT_TRUE(r.quads.empty());
        v->removeFromParent();
    }
}

// A clip cut short after its index opens and plays up to the cut, as if it ended there: the
// log says so once, however often it plays; a whole clip says nothing.
TEST_F(VideoPlayerTest, ACutClipPlaysUpToTheCutAndIsNamedOnce) {
    struct Case {
        const char* path;
        bool cut;
    };
    for (Case c : {Case{"cut.mp4", true}, Case{"index-first.mp4", false}}) {
        SCOPED_TRACE(c.path);
        heard_.clear();
        h_->clearLog();
        auto v = addPlayer(c.path);
        for (int play = 0; play < 2; ++play) {
            v->play();
            ASSERT_GT(stepUntilCompleted(), 0);
        }
        EXPECT_EQ(count(E::PLAYING), 2u) << "the cut clip still plays";
        EXPECT_EQ(logLinesWith("cut short"), c.cut ? 1 : 0);
        EXPECT_EQ(logLinesWith(std::string("'") + c.path + "'"), c.cut ? 1 : 0);
        v->removeFromParent();
    }
}

TEST_F(VideoPlayerTest, AListenerMayReplayOrRemoveThePlayer) {
    // Replaying a broken file from its own COMPLETED gives one COMPLETED per frame, no loop.
    auto broken = VideoPlayer::create(px::services().audio());
    broken->setFileName("garbage.mp4");
    int completions = 0;
    broken->addEventListener([&](VideoPlayer* p, E e) {
        if (e != E::COMPLETED) return;
        ++completions;
        p->play();
    });
    scene_->addChild(broken);
    broken->play();
    step(3);
    EXPECT_EQ(completions, 3);

    // Removing the player from its COMPLETED handler, with nothing else holding it.
    bool removed = false;
    {
        auto v = VideoPlayer::create(px::services().audio());
        v->setFileName("mute.mp4");
        v->addEventListener([&](VideoPlayer* p, E e) {
            if (e != E::COMPLETED) return;
            p->removeFromParent();
            removed = true;
        });
        scene_->addChild(v);
        v->play();
    }
    for (int i = 0; i < 60 && !removed; ++i) step();
    EXPECT_TRUE(removed);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
}

TEST_F(VideoPlayerTest, ThePictureFillsTheContentBox) {
    struct Case {
        Size content;
        bool keepAspect;
        Rect drawn;  // in the node's space
    };
    const Case cases[] = {
        {{64, 48}, true, {0, 0, 64, 48}},    {{128, 96}, true, {0, 0, 128, 96}},
        {{200, 96}, true, {36, 0, 128, 96}},  // wider box: bars left and right
        {{64, 300}, true, {0, 126, 64, 48}},  // taller box: bars above and below
        {{200, 96}, false, {0, 0, 200, 96}},  // stretched
    };
    auto v = addPlayer("clip.mp4");
    v->play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content.width << "x" << c.content.height
                                        << (c.keepAspect ? " keep" : " stretch"));
        v->setContentSize(c.content);
        v->setKeepAspectRatioEnabled(c.keepAspect);
        RecordingRenderer r;
        v->draw(r, Affine::identity(), 200);
        ASSERT_EQ(r.quads.size(), 1u);
        const Quad& q = r.quads[0];
        EXPECT_NEAR(q.pos[0].x, c.drawn.minX(), 1e-3);
        EXPECT_NEAR(q.pos[0].y, c.drawn.minY(), 1e-3);
        EXPECT_NEAR(q.pos[3].x, c.drawn.maxX(), 1e-3);
        EXPECT_NEAR(q.pos[3].y, c.drawn.maxY(), 1e-3);
        EXPECT_EQ(q.pos[1], (Vec2{q.pos[3].x, q.pos[0].y}));
        EXPECT_EQ(q.pos[2], (Vec2{q.pos[0].x, q.pos[3].y}));
        EXPECT_EQ(q.texture, v->frameTexture());
        EXPECT_EQ(q.color.a, 200);
        // The top row of the picture is drawn at the top.
        EXPECT_EQ(q.uv[2], (Vec2{0, 0}));
        EXPECT_EQ(q.uv[1], (Vec2{1, 1}));
    }
}

TEST_F(VideoPlayerTest, PlacedAsTheRewardSequencePlacesIt) {
    // Position, centre anchor and a content box taken from a placeholder's bounding box.
    auto v = addPlayer("clip.mp4");
    v->setPosition(960, 680);
    v->setAnchorPoint({0.5f, 0.5f});
    v->setContentSize({320, 240});
    v->play();
    RecordingRenderer r;
    scene_->visit(r, Affine::identity(), 255);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_NEAR(r.quads[0].pos[0].x, 800, 1e-3);
    EXPECT_NEAR(r.quads[0].pos[0].y, 560, 1e-3);
    EXPECT_NEAR(r.quads[0].pos[3].x, 1120, 1e-3);
    EXPECT_NEAR(r.quads[0].pos[3].y, 800, 1e-3);

    v->setVisible(false);
    r.quads.clear();
    scene_->visit(r, Affine::identity(), 255);
    EXPECT_TRUE(r.quads.empty());
    step(6);
    EXPECT_GT(v->currentTime(), 0) << "a hidden video keeps playing until paused";
}

TEST_F(VideoPlayerTest, AHostFileIsOpenedByItsFullPathButAnAssetPathIsNot) {
    const std::string full = (test::fixtureDir() / "mute.mp4").string();
    auto asset = addPlayer(full);
    asset->play();
    EXPECT_TRUE(asset->isCompleted()) << "asset paths may not be absolute";

    auto host = addPlayer("ignored");
    host->setHostFile(full);
    host->play();
    EXPECT_TRUE(host->isPlaying());
    EXPECT_GT(stepUntilCompleted(), 0);

    host->setFileName("mute.mp4");  // back to the asset pack
    host->play();
    EXPECT_TRUE(host->isPlaying());
    host->setFileName(full);
    host->play();
    EXPECT_TRUE(host->isCompleted()) << "setFileName forgets the host file";
}

TEST_F(VideoPlayerTest, AnUnsizedPlayerTakesTheVideosSize) {
    auto v = addPlayer("clip.mp4");
    EXPECT_EQ(v->getContentSize(), (Size{0, 0}));
    v->play();
    EXPECT_EQ(v->getContentSize(), (Size{64, 48}));
}

TEST_F(VideoPlayerTest, WithoutAMixerTheVideoPlaysSilently) {
    ASSERT_EQ(SdlAudio::active(), nullptr);
    auto v = addPlayer("clip.mp4");
    v->play();
    EXPECT_EQ(v->soundSeconds(), 0);
    EXPECT_FALSE(v->isSoundPlaying());
    EXPECT_GT(stepUntilCompleted(), 0);
}

TEST_F(VideoPlayerTest, TheSoundTrackFollowsThePlayer) {
    SdlAudio mixer("dummy");
    ASSERT_TRUE(mixer.isOpen());
    auto v = addPlayer("long.mp4", &mixer);  // the track plays through the player it is given
    v->play();
    v->pausePlayback();  // checks below do not depend on how long they take
    EXPECT_NEAR(v->soundSeconds(), 4.0, 0.1);
    EXPECT_TRUE(v->isSoundPlaying());
    EXPECT_TRUE(v->isSoundPaused());

    // The app's pause and resume leave a paused video paused.
    mixer.pauseAllEffects();
    mixer.resumeAllEffects();
    EXPECT_TRUE(v->isSoundPaused());

    v->resumePlayback();
    EXPECT_FALSE(v->isSoundPaused());
    mixer.pauseAllEffects();
    EXPECT_TRUE(v->isSoundPaused()) << "the video's sound pauses with the app";
    mixer.resumeAllEffects();
    EXPECT_FALSE(v->isSoundPaused());

    // Leaving the scene silences it; coming back goes on.
    v->removeFromParent(false);
    EXPECT_TRUE(v->isSoundPaused());
    scene_->addChild(v);
    EXPECT_FALSE(v->isSoundPaused());

    // mute.mp4 has no sound track; a mixer does not change that.
    auto m = addPlayer("mute.mp4", &mixer);
    m->play();
    EXPECT_EQ(m->soundSeconds(), 0);
    EXPECT_FALSE(m->isSoundPlaying());
    m->removeFromParent();

    v->stop();
    EXPECT_FALSE(v->isSoundPlaying());
    v->play();
    EXPECT_TRUE(v->isSoundPlaying());
    ASSERT_GT(stepUntilCompleted(), 0);
    EXPECT_FALSE(v->isSoundPlaying()) << "the sound ends with the picture";
    v->removeFromParent();  // goes before the mixer it plays through
}

}  // namespace
}  // namespace px

namespace px {
namespace {

// The sound track is a stream of the game's audio player, so the recording backend (and the
// trace that wraps it) sees it start, pause with the app, and stop.
TEST_F(VideoPlayerTest, TheSoundTrackGoesThroughTheAudioPlayer) {
    h_->audio().setStreamFormat({48000, 2, SampleType::S16});
    auto v = addPlayer("clip.mp4");
    v->play();
    EXPECT_NEAR(v->soundSeconds(), 1.0, 0.1) << "decoded in the player's own format";
    ASSERT_TRUE(v->isSoundPlaying());
    auto streamCalls = [this](const std::string& op) {
        std::vector<AudioCall> out;
        for (const auto& c : h_->audio().calls())
            if (c.op == op) out.push_back(c);
        return out;
    };
    auto started = streamCalls("playStream");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].path, "clip.mp4");
    EXPECT_NEAR(started[0].args.at(1), 1.0, 0.1) << "the seconds handed over";

    h_->audio().pauseAllEffects();  // the app goes to the background
    EXPECT_TRUE(v->isSoundPaused());
    h_->audio().resumeAllEffects();
    EXPECT_FALSE(v->isSoundPaused());
    v->pausePlayback();
    EXPECT_TRUE(v->isSoundPaused());
    v->resumePlayback();
    EXPECT_FALSE(v->isSoundPaused());
    ASSERT_GT(stepUntilCompleted(), 0);
    EXPECT_FALSE(v->isSoundPlaying());
    ASSERT_EQ(streamCalls("stopStream").size(), 1u) << "the stream ends with the picture";
    EXPECT_EQ(streamCalls("stopStream")[0].args.at(0), float(started[0].result));
}

}  // namespace
}  // namespace px
