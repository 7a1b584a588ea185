// The jigsaw theme chooser: the arrangement by the remembered theme, taps in the three areas,
// a drag that steps and comes back, back to the title, and the music.
#include "navigation/main_scene.h"
#include "tests/jigsaw/jigsaw_fixture.h"

namespace pebblox_test {
namespace {

const std::string kChange = kJigsawAudio + "a6change.mp3";
const std::string kClick = kJigsawAudio + "a6click.mp3";
const float kSlotX[5] = {-860, 50, 960, 1870, 2730};

class ChooseSceneTest : public JigsawTest {
  protected:
    ChooseScene* startChooser(int remembered, int width = 1920, int height = 1280) {
        app.setMiddleStoryTag(remembered);
        bootFrame(width, height);
        start(ChooseScene::createScene());
        chooser = layerAs<ChooseScene>();
        return chooser;
    }
    px::Node* item(int tag) { return chooser->getChildByTag(tag); }
    float s() const { return h->director().getVisibleSize().width / 1920.0f; }
    // Every item on the slot of its index, full size only in the centre.
    void expectAtRest(const std::vector<int>& indices) {
        EXPECT_EQ(chooser->slotIndex, indices);
        for (int tag = 1; tag <= 4; ++tag) {
            const int index = indices[size_t(tag - 1)];
            EXPECT_NEAR(item(tag)->getPositionX(), kSlotX[index] * s(), 0.01) << tag;
            EXPECT_FLOAT_EQ(item(tag)->getPositionY(), 640) << tag;
            EXPECT_FLOAT_EQ(item(tag)->getScale(), index == 2 ? 1.0f : 0.65f) << tag;
        }
    }

    ChooseScene* chooser = nullptr;
};

struct Arrangement {
    int remembered;
    int width, height;
    std::vector<int> indices;  // slot index of items 1..4
};

class ChooseArrangementTest : public ChooseSceneTest,
                              public ::testing::WithParamInterface<Arrangement> {};

TEST_P(ChooseArrangementTest, RememberedThemeStandsInTheCentre) {
    const Arrangement c = GetParam();
    startChooser(c.remembered, c.width, c.height);
    EXPECT_TRUE(h->logContains("middle======" + std::to_string(c.remembered)));
    expectAtRest(c.indices);
    for (int tag = 1; tag <= 4; ++tag)
        EXPECT_EQ(chooser->startPositions[size_t(tag - 1)], item(tag)->getPosition()) << tag;
    EXPECT_TRUE(chooser->acceptsTouches);
    EXPECT_TRUE(chooser->moveArmed);
    ASSERT_FALSE(h->audio().calls().empty());
    EXPECT_EQ(h->audio().calls().front().op, "playBackgroundMusic");
    EXPECT_EQ(h->audio().calls().front().path, kJigsawAudio + "a5bg.mp3");
}

INSTANTIATE_TEST_SUITE_P(Themes, ChooseArrangementTest,
                         ::testing::Values(Arrangement{0, 1920, 1280, {1, 2, 3, 4}},  // first visit
                                           Arrangement{1, 1920, 1280, {2, 3, 4, 1}},
                                           Arrangement{2, 1920, 1280, {1, 2, 3, 4}},
                                           Arrangement{3, 1920, 1280, {4, 1, 2, 3}},
                                           Arrangement{4, 1920, 1280, {3, 4, 1, 2}},
                                           Arrangement{5, 1920, 1280, {1, 2, 3, 4}},
                                           Arrangement{-1, 1920, 1280, {1, 2, 3, 4}},
                                           Arrangement{1, 1440, 1080, {2, 3, 4, 1}},
                                           Arrangement{3, 2560, 1280, {4, 1, 2, 3}}),
                         [](const auto& info) {
                             const Arrangement& a = info.param;
                             return "Theme" + std::string(a.remembered < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(a.remembered)) + "On" +
                                    std::to_string(a.width) + "x" + std::to_string(a.height);
                         });

struct TapCase {
    const char* name;
    px::Vec2 point;     // on a 3:2 screen, first visit
    int comesToCentre;  // 0: no step
    std::vector<int> indices;
    int opens;  // the puzzle's theme, 0 for none
};

class ChooseTapTest : public ChooseSceneTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(ChooseTapTest, TapTurnsASidePictureToTheCentreOrOpensTheCentreOne) {
    const TapCase c = GetParam();
    startChooser(0);
    h->tap(c.point);
    if (c.opens) {
        h->frames(1);
        auto* puzzle = layerAs<JigsawScene>();
        ASSERT_NE(puzzle, nullptr);
        EXPECT_EQ(puzzle->theme, c.opens);
        EXPECT_EQ(app.getMiddleStoryTag(), c.opens);
        EXPECT_EQ(effects().front(), kClick);
        return;
    }
    if (!c.comesToCentre) {
        h->advance(0.6);
        expectAtRest({1, 2, 3, 4});
        EXPECT_TRUE(effects().empty());
        EXPECT_TRUE(chooser->acceptsTouches);
        return;
    }
    EXPECT_EQ(effects(), std::vector<std::string>{kChange});
    EXPECT_FALSE(chooser->acceptsTouches);
    h->advance(0.15);
    EXPECT_GT(std::fabs(item(c.comesToCentre)->getPositionX() - 960), 1.0f) << "still moving";
    h->advance(0.3 - 0.15 - 1.0 / 120);
    expectAtRest(c.indices);
    h->advance(0.15);
    EXPECT_FALSE(chooser->acceptsTouches) << "touches come back after 0.5 s";
    h->advance(0.06);
    EXPECT_TRUE(chooser->acceptsTouches);
    EXPECT_EQ(app.getMiddleStoryTag(), 0) << "turning chooses nothing";
}

INSTANTIATE_TEST_SUITE_P(Areas, ChooseTapTest,
                         ::testing::Values(TapCase{"LeftPicture", {150, 640}, 1, {2, 3, 4, 1}, 0},
                                           TapCase{"RightPicture", {1750, 640}, 3, {0, 1, 2, 3}, 0},
                                           TapCase{"LeftAreaEmpty", {150, 400}, 0, {}, 0},
                                           TapCase{"RightAreaEmpty", {1750, 400}, 0, {}, 0},
                                           TapCase{"CentreAreaEmpty", {960, 300}, 0, {}, 0},
                                           TapCase{"CentrePicture", {960, 640}, 0, {}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooseSceneTest, SideTapsWrapRoundThroughTheOffScreenSlots) {
    startChooser(2);
    // Four taps on the right picture: each time the item that went off at the left comes back
    // in at the right, so the three visible slots stay filled.
    const std::vector<std::vector<int>> after = {
        {0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
    for (const auto& indices : after) {
        h->tap({1750, 640});
        h->advance(0.55);
        expectAtRest(indices);
    }
    // Item 1 is at the left again; a tap there turns the carousel the other way.
    h->tap({150, 640});
    h->advance(0.55);
    expectAtRest({2, 3, 4, 1});
    EXPECT_EQ(effectCount(kChange), 5u);
}

// On a 2:1 screen a picture that wraps round waits beyond the screen's edge before it glides
// to the slot beside the centre (at 2730 it would already show at the right edge).
TEST_F(ChooseSceneTest, WrappingPictureStartsOffScreenOnAWideScreen) {
    startChooser(2, 2560, 1280);
    const float W = h->director().getVisibleSize().width;
    for (int step = 0; step < 2; ++step) {
        h->press({1280, 640});
        h->frames(1);
        h->move({1180, 640});
        h->frames(1);
        h->move({1075, 640});
        if (step == 1) {
            EXPECT_EQ(chooser->slotIndex[0], 3);
            EXPECT_GT(item(1)->getBoundingBox().minX(), W) << "item 1 comes in from beyond";
        }
        h->release({1075, 640});
        h->advance(0.55);
    }
    expectAtRest({3, 0, 1, 2});
}

// A drag of at least 200 steps once; back within 10 of where it began it counts as a tap at
// the release point, and the next touch can step again.
TEST_F(ChooseSceneTest, DragThatStepsAndComesBackIsATap) {
    struct Case {
        float y;    // 640 on the pictures, 300 empty space of the centre area
        int opens;  // the theme in the centre after the step, or 0
    };
    for (Case c : {Case{640, 1}, Case{300, 0}}) {
        SCOPED_TRACE(c.y);
        startChooser(0);
        h->press({960, c.y});
        h->frames(1);
        h->move({1100, c.y});
        h->frames(1);
        h->move({1165, c.y});
        EXPECT_EQ(chooser->slotIndex, (std::vector<int>{2, 3, 4, 1}));
        h->advance(0.6);  // the finger rests while the step settles
        h->move({965, c.y});
        h->frames(1);
        h->release({965, c.y});
        h->frames(1);
        if (c.opens) {
            auto* puzzle = layerAs<JigsawScene>();
            ASSERT_NE(puzzle, nullptr);
            EXPECT_EQ(puzzle->theme, c.opens);
        } else {
            ASSERT_EQ(layerAs<ChooseScene>(), chooser);
            EXPECT_TRUE(chooser->moveArmed);
            h->advance(0.55);
            expectAtRest({2, 3, 4, 1});  // the finger's way back moved them; they return
            h->press({960, 640});
            h->frames(1);
            h->move({850, 640});
            h->frames(1);
            h->move({755, 640});
            h->release({755, 640});
            EXPECT_EQ(chooser->slotIndex, (std::vector<int>{1, 2, 3, 0}));
            EXPECT_EQ(effectCount(kChange), 2u);
        }
        expectSoundsAsPlayed();
        h.reset();
    }
}

TEST_F(ChooseSceneTest, ShortDragSnapsBackAndRefusesTouchesForHalfASecond) {
    startChooser(0);
    h->press({960, 640});
    h->frames(1);
    h->move({1060, 640});
    EXPECT_NEAR(item(2)->getPositionX(), 1060, 0.01);
    EXPECT_NEAR(item(2)->getScale(), 1.0f - (100.0f / 910.0f) * 0.35f, 1e-4);
    EXPECT_FLOAT_EQ(item(3)->getScale(), 0.65f) << "outside the drag band";
    h->release({1060, 640});
    EXPECT_FALSE(chooser->acceptsTouches);
    h->advance(0.45);
    expectAtRest({1, 2, 3, 4});
    EXPECT_FALSE(chooser->acceptsTouches);
    h->advance(0.1);
    EXPECT_TRUE(chooser->acceptsTouches);
    EXPECT_TRUE(effects().empty());
}

TEST_F(ChooseSceneTest, BackWorksAtAnyMomentAndReleasesTheMusic) {
    for (double after : {0.0, 0.1}) {
        SCOPED_TRACE(after);
        startChooser(3);
        h->tap({150, 640});  // a step under way
        h->advance(after);
        h->tap({100, 1180});
        h->frames(1);
        ASSERT_NE(layerAs<MainScene>(), nullptr);
        EXPECT_EQ(effectCount("res/mainScene/audio/main_button.mp3"), 1u);
        std::vector<std::string> ops;
        for (const px::AudioCall& call : h->audio().calls()) ops.push_back(call.op);
        auto stop = std::find(ops.begin(), ops.end(), "stopBackgroundMusic");
        ASSERT_NE(stop, ops.end());
        EXPECT_NE(std::find(ops.begin(), stop, "stopAllEffects"), stop);
        EXPECT_EQ(app.getMiddleStoryTag(), 3) << "back chooses nothing";
        expectSoundsAsPlayed();
        h.reset();
    }
}

}  // namespace
}  // namespace pebblox_test
