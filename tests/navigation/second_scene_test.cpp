// The world chooser: first arrival with each greeting, the return layout, the scenery and its
// sky, taps on the icons and outside the tap area, choosing a world, and the back button.
#include "navigation/second_scene.h"

#include "app/loading_layer.h"
#include "engine/platform/random.h"
#include "engine/widgets/menu.h"
#include "maps/map_scene1.h"
#include "navigation/main_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

// Checks the world chooser in its two forms: a first arrival, where a character greets the player
// and touches are refused until it has left, and a return, where the icons stand ready at once.
// Tests write the arrival type and the remembered middle icon into Global, start the scene, then
// send touches and compare node positions, recorded sounds and the next scene. Slots 0, 1 and 2
// are left, centre and right, and slotIndex holds the slot of each icon. Most moments are counted
// from a start time read once the scene is running.
const std::string kPublicAudio = "res/public/audio/";

// A harness seed whose first draw from 1 to 4 is `reaction`.
uint64_t seedFor(int reaction) {
    // This relies on the scene drawing its reaction first, from the same range of 1 to 4; an
    // earlier draw elsewhere would shift the result. The value 1 returned after a failed search
    // only lets the test go on to report its failure.
    for (uint64_t seed = 1; seed < 10000; ++seed) {
        px::Random r(seed);
        if (r.uniformInt(1, 4) == reaction) return seed;
    }
    ADD_FAILURE() << "no seed gives reaction " << reaction;
    return 1;
}

class SecondSceneTest : public GameTest {
  protected:
    SecondScene* startChooser(EnterType enter, int middle = 2, int frameWidth = 1920,
                              uint64_t seed = 1) {
        // Both values must be in Global before the scene is made, since they decide its layout.
        Global::getInstance()->setChooseEnterType(enter);
        Global::getInstance()->setMiddleIconTag(middle);
        px::HarnessOptions o;
        o.frameWidth = frameWidth;
        o.seed = seed;
        boot(o);
        start(SecondScene::createScene());
        return layerAs<SecondScene>();
    }
};

// One greeting, with the moment at which the chooser must start to accept touches.
struct ArrivalCase {
    int reaction;
    AudioType language;
    const char* firstPicture;
    const char* voice;  // effect path, or host sound name for reaction 2
    double readyAt;     // seconds after the scene starts
};

class FirstArrivalTest : public SecondSceneTest,
                         public ::testing::WithParamInterface<ArrivalCase> {};

// Follows a whole greeting on one clock: icons slide in, shadows and character appear, the
// character speaks and slides out, and only then does a drag turn the carousel.
TEST_P(FirstArrivalTest, RefusesTouchesUntilTheCharacterHasLeft) {
    const ArrivalCase c = GetParam();
    Global::getInstance()->setLangueType(c.language);
    SecondScene* chooser = startChooser(ENTER_NEW, 2, 1920, seedFor(c.reaction));
    const double started = h->time();
    // Takes moments counted from the scene's start and advances by the remainder, so calls must
    // come in rising order.
    auto until = [&](double at) { h->advance(at - (h->time() - started)); };
    EXPECT_EQ(h->audio().currentMusic(), "res/second_scene/audio/scene/sceneBg.mp3");
    // Icons wait off screen; at 1.0 s they stand on their slots.
    EXPECT_EQ(h->find({1})->getPosition(), px::Vec2(2400, 730));
    until(1.02);
    EXPECT_EQ(h->find({2})->getPosition(), px::Vec2(960, 730));
    EXPECT_EQ(h->find({3})->getPosition(), px::Vec2(1920, 730));
    EXPECT_EQ(h->find({11}), nullptr);
    EXPECT_EQ(chooser->characterSprite, nullptr);
    EXPECT_FLOAT_EQ(h->find({2})->getScale(), 0.8f) << "still the creation scale";
    // Two steps are told apart here: the icons take their slot scales at 1.1 s, while shadows and
    // character follow only at 1.2 s.
    until(1.12);  // scaled by where they stand at 1.1 s; shadows and character not yet
    EXPECT_FLOAT_EQ(h->find({2})->getScale(), 1.0f);
    EXPECT_EQ(h->find({11}), nullptr);
    EXPECT_EQ(chooser->characterSprite, nullptr);

    until(1.25);  // added at 1.2 s at the entry point, sliding in
    ASSERT_NE(chooser->characterSprite, nullptr);
    EXPECT_EQ(chooser->characterSprite->getTexture()->name(),
              std::string("res/public/image/") + c.firstPicture);
    // The character comes in from the right, so a position above its resting x of 1582 means that
    // it is still sliding.
    EXPECT_GT(chooser->characterSprite->getPositionX(), 1582);
    EXPECT_EQ(chooser->characterSprite->getLocalZOrder(), 20);
    EXPECT_FLOAT_EQ(h->find({12})->getScale(), 2.0f);
    // On a first arrival the right shadow stands at 355; the return layout puts it at 350.
    EXPECT_FLOAT_EQ(h->find({13})->getPositionY(), 355);
    EXPECT_FLOAT_EQ(h->find({2})->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(h->find({1})->getScale(), 0.8f);
    until(1.52);  // stands at 1.5 s
    EXPECT_EQ(chooser->characterSprite->getPosition(), px::Vec2(1582, 380));

    // Frame by frame: touches stay refused until the character has slid out, then come back.
    const double deadline = c.readyAt - 3 * px::Harness::kFrame;
    while (h->time() - started < deadline) {
        // Looking at every frame catches even a brief moment of accepting touches, which a few
        // samples could miss.
        ASSERT_FALSE(chooser->acceptsTouches) << "at " << h->time() - started;
        h->frames(1);
    }
    // This drag covers 340 units, more than the 200 that turn the carousel further down, so an
    // unmoved icon shows that the touch was refused and not merely too short.
    h->press({960, 730});
    h->move({1300, 730});
    h->release({1300, 730});
    EXPECT_EQ(h->find({2})->getPosition(), px::Vec2(960, 730)) << "a drag just before was refused";
    ASSERT_NE(chooser->characterSprite, nullptr);
    EXPECT_GT(chooser->characterSprite->getPositionX(), 1582) << "sliding out";
    EXPECT_TRUE(
        chooser->characterSprite->getTexture()->name().starts_with("res/public/image/shuohua-"))
        << "talking as it goes";
    // Reaction 3 is the one with this extra sound; in the others it must be absent.
    EXPECT_EQ(effectCount(kPublicAudio + "pipsa_daxiao.mp3"), c.reaction == 3 ? 1u : 0u);
    while (!chooser->acceptsTouches && h->time() - started < c.readyAt + 1) h->frames(1);
    EXPECT_NEAR(h->time() - started, c.readyAt, 2.5 * px::Harness::kFrame);
    EXPECT_EQ(chooser->characterSprite, nullptr);
    // The null pointer above does not prove that the node was removed, so the children are
    // searched for its z order of 20.
    for (auto& child : chooser->getChildren())
        EXPECT_NE(child->getLocalZOrder(), 20) << "the character left the scene";

    // Reaction 2 speaks through a host call, the others through an effect file, so the voice is
    // looked up in different logs.
    if (c.reaction == 2) {
        auto sounds = hostCalls("tessaPlaySound");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].args, std::vector<std::string>{c.voice});
    } else {
        EXPECT_EQ(effectCount(kPublicAudio + c.voice), 1u);
    }
    // Now a drag of 200 steps the carousel.
    h->drag({900, 730}, {1100, 730}, 0.1);
    // Each icon moves one slot to the right and the last wraps round: {0, 1, 2} becomes {1, 2, 0}.
    EXPECT_EQ(chooser->slotIndex, (std::vector<int>{1, 2, 0}));
}

// Reaction 2 appears in both languages because its length depends on the language: touches return
// at 10.2 s in Chinese and at 9.5 s in English.
INSTANTIATE_TEST_SUITE_P(
    Reactions, FirstArrivalTest,
    ::testing::Values(ArrivalCase{4, AUDIO_ENGLISH, "sikao-0001.png", "tansuo_e.mp3", 5.2},
                      ArrivalCase{2, AUDIO_CHINESE, "hi-0001.png", "chinese", 10.2},
                      ArrivalCase{2, AUDIO_ENGLISH, "hi-0001.png", "english", 9.5},
                      ArrivalCase{1, AUDIO_CHINESE, "haixiu-0001.png", "haoxiangni_c.mp3", 7.2},
                      ArrivalCase{3, AUDIO_ENGLISH, "laugh-0001.png", "dianying_e.mp3", 8.9}),
    [](const auto& info) {
        return "Reaction" + std::to_string(info.param.reaction) +
               (info.param.language == AUDIO_CHINESE ? "Chinese" : "English");
    });

// A remembered middle icon and the slots that the three icons must then take.
struct ReturnCase {
    int middle;
    int frameWidth;
    int slotOf[3];  // slot index of icons 1, 2, 3
};

class ReturnLayoutTest : public SecondSceneTest,
                         public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnLayoutTest, RemembersMiddleIconAndTakesTouchesAtOnce) {
    const ReturnCase c = GetParam();
    SecondScene* chooser = startChooser(ENTER_RETURN, c.middle, c.frameWidth);
    // Slots are 960 reference units apart. At 2560 wide the factor is 1.3333, which puts slot 1 at
    // 1280 and slot 2 at 2560.
    const float s = float(c.frameWidth) / 1920.0f;
    EXPECT_TRUE(chooser->acceptsTouches);
    for (int tag = 1; tag <= 3; ++tag) {
        SCOPED_TRACE(tag);
        // Tags count from 1, while both slot arrays count from 0.
        int slot = c.slotOf[tag - 1];
        px::Node* icon = h->find({tag});
        EXPECT_EQ(chooser->slotIndex[size_t(tag - 1)], slot);
        EXPECT_NEAR(icon->getPositionX(), 960 * s * float(slot), 0.01);
        EXPECT_FLOAT_EQ(icon->getPositionY(), 730);
        EXPECT_FLOAT_EQ(icon->getScale(), slot == 1 ? 1.0f : 0.8f);
    }
    EXPECT_FLOAT_EQ(h->find({13})->getPositionY(), 350);
    // Longer than the slowest first-arrival greeting of 10.2 s, so a character that came in late
    // would have been due by now.
    h->advance(12);
    EXPECT_EQ(chooser->characterSprite, nullptr);
}

// Icon 7 does not exist and must give the same layout as icon 2. Icon 3 runs at two widths to show
// that the slots scale with the screen.
INSTANTIATE_TEST_SUITE_P(Middle, ReturnLayoutTest,
                         ::testing::Values(ReturnCase{1, 1920, {1, 2, 0}},
                                           ReturnCase{2, 1920, {0, 1, 2}},
                                           ReturnCase{3, 1920, {2, 0, 1}},
                                           ReturnCase{7, 1920, {0, 1, 2}},
                                           ReturnCase{3, 2560, {2, 0, 1}}),
                         [](const auto& info) {
                             return "Icon" + std::to_string(info.param.middle) + "Width" +
                                    std::to_string(info.param.frameWidth);
                         });

// The first child of `parent` showing the picture `path`.
px::Node* showing(px::Node* parent, const std::string& path) {
    // Only direct children are searched, not their descendants. A picture that is not there gives
    // null, which callers must check before using the node.
    for (auto& child : parent->getChildren())
        if (auto* sprite = dynamic_cast<px::Sprite*>(child.get());
            sprite && sprite->getTexture() && sprite->getTexture()->name() == path)
            return sprite;
    return nullptr;
}

// One expected piece of scenery, with x given on the 1920-wide reference.
struct SceneryNode {
    const char* picture;  // in the scene's picture directory
    px::Vec2 anchor;
    float x1920, y;
    float scale;  // 0: the cover factor
    int z, tag;
};

TEST_F(SecondSceneTest, SceneryStandsOnTheWidthRelativeLayout) {
    const SceneryNode rows[] = {
        {"hillBg.png", {0.5f, 0}, 960, 0, 0, 2, px::kNoTag},
        {"cloudBottom1.png", {0.5f, 0.5f}, 985, 0, 1, 1, px::kNoTag},
        {"cloudBottom2.png", {0.5f, 0.5f}, 1553, 64, 1, 1, px::kNoTag},
        {"cloudUp.png", {0.5f, 1}, 513, 1510, 1, 1, px::kNoTag},
        {"cloudUp1.png", {0.5f, 1}, 1511, 1512, 1, 1, px::kNoTag},
        {"star1.png", {0.5f, 1}, 212, 1420, 1, 1, px::kNoTag},
        {"star2.png", {0.5f, 1}, 1820, 1483, 1, 1, px::kNoTag},
        {"leftShadow.png", {0.5f, 0.5f}, -300, 360, 1.5f, 4, 11},
        {"centreShadow.png", {0.5f, 0.5f}, 940, -62, 2.0f, 4, 12},
        {"rightShadow.png", {0.5f, 0.5f}, 2225, 350, 1.5f, 4, 13},
    };
    const std::string dir = "res/second_scene/image/scene/";
    // The pictures are written once, before the first scene loads them; the asset folder outlives
    // each harness, so both widths use the same files.
    for (const SceneryNode& row : rows) picture(dir + row.picture, 200, 100);
    // 1600 wide: screen-fit 0.8333, cover 1; 2560 wide: screen-fit 1, cover 1.3333.
    for (int width : {1600, 2560}) {
        SCOPED_TRACE(width);
        SecondScene* chooser = startChooser(ENTER_RETURN, 2, width);
        const float W = float(width), r = (W / 1280.0f) / 1.5f;
        auto* white = dynamic_cast<px::LayerColor*>(chooser->getChildren().front().get());
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(white->getColor(), (px::Color3B{255, 255, 255}));
        for (const SceneryNode& row : rows) {
            SCOPED_TRACE(row.picture);
            // Looking a node up by its picture keeps this test independent of the order in which
            // the scene adds its children.
            px::Node* node = showing(chooser, dir + row.picture);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->getAnchorPoint(), row.anchor);
            // Shadows may stand off screen: the left one at -300 moves to -250 at 1600 wide and to
            // -400 at 2560 wide.
            EXPECT_NEAR(node->getPositionX(), row.x1920 * W / 1920, 1e-3);
            EXPECT_FLOAT_EQ(node->getPositionY(), row.y);
            // The hill has scale 0 in its row and so takes the cover factor, 1 or 1.3333; the
            // other pieces keep their fixed scale on both widths.
            EXPECT_NEAR(node->getScale(), row.scale > 0 ? row.scale : std::max(1.0f, r), 1e-4);
            EXPECT_EQ(node->getLocalZOrder(), row.z);
            EXPECT_EQ(node->getTag(), row.tag);
        }
        // The back button keeps x 100 on every width and scales by screen-fit.
        auto* back = dynamic_cast<px::MenuItemImage*>(h->findByType("MenuItemImage"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getParent()->getLocalZOrder(), 3);
        // With the menu at the origin, the item's own position is also its position in the scene.
        EXPECT_EQ(back->getParent()->getPosition(), px::Vec2(0, 0));
        EXPECT_EQ(back->getPosition(), px::Vec2(100, 1200));
        EXPECT_NEAR(back->getScale(), std::min(1.0f, r), 1e-4);
        // Ends this scene before the next width boots a new harness; chooser and the node pointers
        // must not be used after it.
        h.reset();
    }
}

// An arrival type with the moment from which its swing is timed.
struct SkyCase {
    EnterType enter;
    double restAt;  // when the high clouds and stars stand at rest
};

class SkyTest : public SecondSceneTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(SkyTest, CloudsAndStarsDropInTiltAndSwing) {
    // On a first arrival a piece starts 300 units or a little more above its resting y, and the
    // sign of tilt tells which way it leans first.
    struct Piece {
        const char* picture;
        float x, restY, startY, tilt;
    };
    const Piece pieces[] = {{"cloudUp.png", 513, 1510, 1810, 5},
                            {"cloudUp1.png", 1511, 1512, 1821, -5},
                            {"star1.png", 212, 1420, 1720, -5},
                            {"star2.png", 1820, 1483, 1783, 5}};
    const std::string dir = "res/second_scene/image/scene/";
    for (const Piece& p : pieces) picture(dir + p.picture, 200, 100);
    SecondScene* chooser = startChooser(GetParam().enter);
    const bool dropIn = GetParam().enter == ENTER_NEW;
    const double started = h->time();
    auto until = [&](double at) { h->advance(at - (h->time() - started)); };
    struct Moment {
        double at;
        float rotationPerTilt;  // rotation as a multiple of the piece's tilt
    };
    const double rest = GetParam().restAt;
    // Tilted fully 1 s after resting, swung to the other side 2 s later, and back 2 s after.
    for (Moment m :
         {Moment{0, 0}, Moment{rest + 1, 1}, Moment{rest + 3, -1}, Moment{rest + 5, 1}}) {
        SCOPED_TRACE(m.at);
        until(m.at);
        for (const Piece& p : pieces) {
            SCOPED_TRACE(p.picture);
            px::Node* node = showing(chooser, dir + p.picture);
            ASSERT_NE(node, nullptr);
            EXPECT_FLOAT_EQ(node->getPositionX(), p.x);
            // Only a first arrival seen at time 0 is still up at its start height; every later
            // moment, and any return, expects the resting height.
            EXPECT_FLOAT_EQ(node->getPositionY(), m.at == 0 && dropIn ? p.startY : p.restY);
            EXPECT_NEAR(node->getRotation(), m.rotationPerTilt * p.tilt, 0.2f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, SkyTest,
                         ::testing::Values(SkyCase{ENTER_NEW, 0.2}, SkyCase{ENTER_RETURN, 0}),
                         [](const auto& info) {
                             return info.param.enter == ENTER_NEW ? "First" : "Return";
                         });

// The centred icon can get there in two ways, remembered from before or dragged in, and it must
// answer the same way in both.
struct SideCase {
    int middle;      // the icon in the centre on the return
    float rotateBy;  // then a drag of this much, 0 for none
    int centred;     // the icon in the centre when tapped
    AudioType language;
    const char* voice;
};

class SideIconTest : public SecondSceneTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideIconTest, AnswersOnlyWithItsVoiceLine) {
    const SideCase c = GetParam();
    Global::getInstance()->setLangueType(c.language);
    SecondScene* chooser = startChooser(ENTER_RETURN, c.middle);
    if (c.rotateBy != 0) {
        h->drag({900, 730}, {900 + c.rotateBy, 730}, 0.1);
        // Gives the icons time to settle in their slots. Clearing the log afterwards drops sounds
        // from the drag, so the voice line is the only effect expected.
        h->advance(0.35);
        h->audio().clear();
    }
    ASSERT_EQ(h->find({c.centred})->getPosition(), px::Vec2(960, 730));
    h->tap({960, 730});
    EXPECT_EQ(effects(), std::vector<std::string>{kPublicAudio + c.voice});
    EXPECT_TRUE(chooser->acceptsTouches);
    // A chosen world opens the loading scene within 0.35 s, so two seconds without a change show
    // that nothing was chosen.
    h->advance(2);
    EXPECT_EQ(h->layer(), chooser);
    // Turning the carousel does not rewrite the remembered icon: after a drag from icon 2 to icon
    // 1 it is still 2.
    EXPECT_EQ(Global::getInstance()->getMiddleIconTag(), c.middle);
    EXPECT_EQ(h->find({c.centred})->getScale(), 1.0f) << "not chosen: it does not grow";
}

INSTANTIATE_TEST_SUITE_P(Icons, SideIconTest,
                         ::testing::Values(SideCase{1, 0, 1, AUDIO_ENGLISH, "qidai_e.mp3"},
                                           SideCase{3, 0, 3, AUDIO_CHINESE, "qidai_c.mp3"},
                                           SideCase{2, 220, 1, AUDIO_CHINESE, "qidai_c.mp3"},
                                           SideCase{2, -220, 3, AUDIO_ENGLISH, "qidai_e.mp3"}),
                         [](const auto& info) {
                             return "Icon" + std::to_string(info.param.centred) +
                                    (info.param.rotateBy != 0 ? "Rotated" : "Returned") +
                                    (info.param.language == AUDIO_CHINESE ? "Chinese" : "English");
                         });

TEST_F(SecondSceneTest, TapsOutsideTheTapAreaOrOnNoIconDoNothing) {
    SecondScene* chooser = startChooser(ENTER_RETURN, 2);
    // On icon 2 but above the tap area; on the right icon; inside the area on no icon.
    ASSERT_TRUE(h->find({2})->getBoundingBox().containsPoint({960, 1100}));
    ASSERT_TRUE(h->find({3})->getBoundingBox().containsPoint({1850, 730}));
    // The last point lies between the left slot at x 0 and the centre slot at x 960. The wait
    // after each tap is long enough for a chosen world to have opened the loading scene.
    for (px::Vec2 p : {px::Vec2{960, 1100}, px::Vec2{1850, 730}, px::Vec2{560, 320}}) {
        h->tap(p);
        h->advance(0.4);
    }
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(chooser->acceptsTouches);
    EXPECT_EQ(h->layer(), chooser);
}

TEST_F(SecondSceneTest, MiddleWorldOpensMapOneThroughLoadingAndMapBackReturns) {
    // Set to the opposite value first, so that the ENTER_NEW written by the choice can be seen.
    Global::getInstance()->setMapEnterType(ENTER_RETURN);
    SecondScene* chooser = startChooser(ENTER_RETURN, 2);
    h->tap({960, 730});
    EXPECT_FALSE(chooser->acceptsTouches);
    EXPECT_EQ(h->find({2})->getLocalZOrder(), 6);
    EXPECT_EQ(effects(), std::vector<std::string>{"res/second_scene/audio/scene/clickMap.mp3"});
    // Touches stay off while the icon grows to 1.2 and the centre shadow to 2.2 in 0.3 s.
    h->advance(0.2);
    EXPECT_FALSE(chooser->acceptsTouches);
    // After 0.2 s of 0.3 s two thirds of the growth is done: the icon is at about 1.133 and the
    // shadow at about 2.133.
    EXPECT_NEAR(h->find({2})->getScale(), 1.0f + 0.2f * 2 / 3, 0.012f);
    EXPECT_NEAR(h->find({12})->getScale(), 2.0f + 0.2f * 2 / 3, 0.012f);
    EXPECT_EQ(h->layer(), chooser);
    // Brings the total to 0.35 s, just past the end of the growth, which is when the loading scene
    // takes over.
    h->advance(0.15);
    ASSERT_NE(layerAs<LoadingLayer>(), nullptr);
    EXPECT_EQ(layerAs<LoadingLayer>()->getTarget(), SCENE_MAP1);
    EXPECT_EQ(Global::getInstance()->getMiddleIconTag(), 2);
    EXPECT_EQ(Global::getInstance()->getMapEnterType(), ENTER_NEW);

    h->advance(1.05);
    ASSERT_NE(layerAs<MapScene1>(), nullptr);
    h->advance(0.5);  // the map's buttons wait half a second
    h->tap({100, 1200});
    // The scene change requested by the tap takes effect on the next frame.
    h->frames(1);
    SecondScene* back = layerAs<SecondScene>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Global::getInstance()->getChooseEnterType(), ENTER_RETURN);
    EXPECT_EQ(h->find({2})->getPosition(), px::Vec2(960, 730));
    // Coming back from a map uses the return layout, with no greeting to wait for.
    EXPECT_TRUE(back->acceptsTouches);
}

TEST_F(SecondSceneTest, SecondFingerCannotMoveOrWakeTheCarouselOnceAWorldIsChosen) {
    SecondScene* chooser = startChooser(ENTER_RETURN, 2);
    // Touch id 1 goes down before the choice, so its moves belong to a touch that began while the
    // carousel still accepted input.
    h->press({1300, 500}, 1);  // a finger already resting on the screen
    h->tap({960, 730});        // the other one chooses world 2
    h->frames(1);
    for (int i = 1; i <= 4; ++i) {
        // The four moves end at x 980, 320 units left of the start, which is more than enough to
        // turn a carousel that accepts touches.
        h->move({1300.0f - 80.0f * float(i), 500}, 1);
        h->frames(1);
    }
    h->release({980, 500}, 1);
    EXPECT_EQ(effectCount("res/second_scene/audio/scene/change.mp3"), 0u);
    EXPECT_EQ(h->find({2})->getPositionX(), 960);
    // The release came while the icon was still growing, and it must not switch touches on again.
    h->advance(0.2);
    EXPECT_FALSE(chooser->acceptsTouches);
    h->advance(0.2);
    EXPECT_NE(layerAs<LoadingLayer>(), nullptr);
}

// Tries the button on both sides of the half-second limit: a press at 0.45 s is ignored
// altogether, a press at 0.5 s works. Both fall before the character arrives at 1.2 s, so no
// greeting mixes with the expected sounds.
TEST_F(SecondSceneTest, BackIsIgnoredForHalfASecondThenReturnsToTitle) {
    startChooser(ENTER_NEW);
    const double started = h->time();
    auto until = [&](double at) { h->advance(at - (h->time() - started)); };
    until(0.45);
    h->press({100, 1200});
    until(0.48);
    h->release({100, 1200});
    h->frames(1);
    // A frame has passed since the first release, so a scene change would have shown by now.
    EXPECT_NE(layerAs<SecondScene>(), nullptr);
    EXPECT_TRUE(hostCalls("stopPlaySound").empty());
    EXPECT_TRUE(effects().empty());

    until(0.5);
    h->press({100, 1200});
    until(0.52);
    h->release({100, 1200});
    EXPECT_EQ(hostCalls("stopPlaySound").size(), 1u);
    EXPECT_EQ(effects(), std::vector<std::string>{kPublicAudio + "a7back.mp3"});
    // The sound and the host call come with the release, but the scene changes one frame later, so
    // its pictures must still be cached here and gone after that frame.
    EXPECT_GT(cachedUnder("res/second_scene/"), 0u);
    h->frames(1);
    EXPECT_NE(layerAs<MainScene>(), nullptr);
    EXPECT_EQ(cachedUnder("res/second_scene/"), 0u) << "the chooser dropped its pictures";
}

// The target is read only when opens is true; in the other rows its value has no effect.
struct ChooseCase {
    int tag;
    bool opens;
    SCENE_VALUE target;
};

class ChooseSceneTest : public SecondSceneTest, public ::testing::WithParamInterface<ChooseCase> {};

// Calls chooseScene directly, without a tap or the growing icon. This reaches tags that a tap
// would not pass on, such as the side icons, which answer a tap with a voice line only.
TEST_P(ChooseSceneTest, EachWorldLeadsToItsMapAndOtherTagsToNothing) {
    const ChooseCase c = GetParam();
    SecondScene* chooser = startChooser(ENTER_RETURN, 2);
    Global::getInstance()->setMiddleIconTag(7);  // so that any write shows
    Global::getInstance()->setMapEnterType(ENTER_RETURN);
    chooser->chooseScene(c.tag);
    h->frames(1);
    if (c.opens) {
        ASSERT_NE(layerAs<LoadingLayer>(), nullptr);
        EXPECT_EQ(layerAs<LoadingLayer>()->getTarget(), c.target);
        EXPECT_EQ(Global::getInstance()->getMiddleIconTag(), c.tag);
        EXPECT_EQ(Global::getInstance()->getMapEnterType(), ENTER_NEW);
    } else {
        // A refused tag must leave everything alone: the same scene runs on, and both Global
        // values keep what was set before the call.
        EXPECT_EQ(h->layer(), chooser);
        EXPECT_EQ(Global::getInstance()->getMiddleIconTag(), 7);
        EXPECT_EQ(Global::getInstance()->getMapEnterType(), ENTER_RETURN);
    }
}

// Worlds and maps are not numbered alike: tag 1 leads to map 2 and tag 2 to map 1. Tags 0 and 4
// are the nearest values outside the valid range.
INSTANTIATE_TEST_SUITE_P(Tags, ChooseSceneTest,
                         ::testing::Values(ChooseCase{1, true, SCENE_MAP2},
                                           ChooseCase{2, true, SCENE_MAP1},
                                           ChooseCase{3, true, SCENE_MAP3},
                                           ChooseCase{0, false, SCENE_MAP1},
                                           ChooseCase{4, false, SCENE_MAP1}),
                         [](const auto& info) { return "Tag" + std::to_string(info.param.tag); });

}  // namespace
}  // namespace pebblox_test
