/*
 * Checks the helper that names numbered frames and the two helpers that play them as an animation,
 * init_Action and init_FramesAction. The FlipBook tests run once for each of the two: makeFrames()
 * puts the frames where that variant looks, stage() gives a running sprite and start() calls the
 * variant. Frames must exist before start(), and the tests then step the clock and compare the
 * name of the picture shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "app/personal_api.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::AppTest;

TEST(PersonalApiFrameName, FourDigitsAtLeastAndNothingCut) {
    struct Case {
        std::string base;
        int i;
        std::string expected;
    };
    // Far longer than ordinary paths, to show that a long base is neither cut nor loses its
    // number.
    const std::string longBase(150, 'b');
    // Four is the least number of digits, not a limit: 4 becomes 0004, while 10000 keeps its five
    // digits.
    const Case cases[] = {
        {"loading", 1, "loading0001.png"},
        {"res/public/image/picture", 4, "res/public/image/picture0004.png"},
        {"x", 9999, "x9999.png"},
        {"x", 10000, "x10000.png"},
        {"x", 123456, "x123456.png"},
        {"", 12, "0012.png"},
        {longBase, 7, longBase + "0007.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PersonalApi::frameName(c.base.c_str(), c.i), c.expected) << c.base << " " << c.i;
}

// The two variants differ in where frames come from and what a finished animation leaves.
enum class Source { Files, Atlas };

// GetParam() picks the variant in makeFrames() and start() alike, so frames and player match. Only
// where the two leave different pictures does a test ask for the parameter itself.
class FlipBook : public AppTest, public ::testing::WithParamInterface<Source> {
  protected:
    // Frames 1..count of `base`: picture files for init_Action, cache frames otherwise.
    void makeFrames(const std::string& base, int count) {
        for (int i = 1; i <= count; ++i) {
            std::string name = PersonalApi::frameName(base.c_str(), i);
            if (GetParam() == Source::Files) {
                // The name doubles as the file's path under the asset root. Width and colour grow
                // with i, so the pictures differ.
                assets.writeBytes(name, px::testing::solidPng(2 + i, 2, uint8_t(i * 20), 0, 0));
            } else {
                auto texture = px::Texture::solid(8, 8, {uint8_t(i * 20), 0, 0, 255}, name);
                auto frame = px::make<px::SpriteFrame>(texture, px::Rect(0, 0, 8, 8),
                                                       px::Size{8, 8}, px::Vec2{}, name);
                // Registered straight in the cache under the name the animation asks for, with no
                // atlas file involved.
                px::services().frames().addSpriteFrame(frame, name);
            }
        }
    }

    // A sprite showing the picture "original", running in its own scene.
    px::Sprite* stage() {
        // Both local pointers end with this function. The raw result stays valid because the
        // director holds the scene and the scene holds the sprite.
        auto scene = px::Scene::create();
        auto sprite = px::Sprite::createWithSpriteFrame(
            px::make<px::SpriteFrame>(px::Texture::solid(5, 5, {1, 2, 3, 255}),
                                      px::Rect(0, 0, 5, 5), px::Size{5, 5}, px::Vec2{}, "original")
                .get());
        scene->addChild(sprite.get());
        run(scene.get());
        return sprite.get();
    }

    // Same arguments for both variants. `duration` is the length of one pass, not of one frame,
    // and a `repeat` of 0 means for ever.
    void start(const std::string& base, int count, px::Node* node, int repeat, int reverse,
               float duration) {
        if (GetParam() == Source::Files)
            PersonalApi::init_Action(base.c_str(), count, node, repeat, reverse, duration);
        else
            PersonalApi::init_FramesAction(base.c_str(), count, node, repeat, reverse, duration);
    }

    std::string frame(const std::string& base, int i) const {
        return PersonalApi::frameName(base.c_str(), i);
    }
};

TEST_P(FlipBook, OneFrameForEverShowsThatFrameAndKeepsRunning) {
    makeFrames("anim/one", 1);
    px::Sprite* sprite = stage();
    start("anim/one", 1, sprite, 0, 0, 0.5f);
    h.frames(1);
    EXPECT_EQ(shown(sprite), frame("anim/one", 1));
    // Twenty passes of 0.5 s, enough for a finite animation to have ended.
    h.advance(10.0);
    EXPECT_EQ(shown(sprite), frame("anim/one", 1));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u) << "repeat 0 never finishes";
}

TEST_P(FlipBook, ReverseCountsDown) {
    makeFrames("anim/rev", 3);
    px::Sprite* sprite = stage();
    start("anim/rev", 3, sprite, 1, 1, 0.3f);  // 0.1 s per frame
    // The waits add up to 0.05, 0.15 and 0.25 s, the middle of each 0.1 s slot, so rounding at a
    // frame change cannot matter.
    const std::pair<double, int> samples[] = {{0.05, 3}, {0.1, 2}, {0.1, 1}};
    for (auto [wait, expected] : samples) {
        h.advance(wait);
        EXPECT_EQ(shown(sprite), frame("anim/rev", expected)) << "at " << h.time();
    }
}

TEST_P(FlipBook, FiniteRepeatsTakeTheirTimeThenLeaveTheVariantsPicture) {
    makeFrames("anim/rep", 5);
    px::Sprite* sprite = stage();
    start("anim/rep", 5, sprite, 2, 0, 0.5f);  // two passes of 0.5 s, 0.1 s per frame
    h.advance(0.45);
    EXPECT_EQ(shown(sprite), frame("anim/rep", 5)) << "end of the first pass";
    // 0.55 s in total, which is 0.05 s into the second pass and so in its first frame.
    h.advance(0.1);
    EXPECT_EQ(shown(sprite), frame("anim/rep", 1)) << "start of the second pass";
    h.advance(0.42);  // 0.97 s
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u) << "still running just before 1.0 s";
    EXPECT_EQ(shown(sprite), frame("anim/rep", 5));
    h.advance(0.05);  // 1.02 s
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "done at 1.0 s";
    // The file variant stays on its last frame, while the cache variant puts back the picture the
    // sprite had before.
    const std::string left = GetParam() == Source::Files ? frame("anim/rep", 5) : "original";
    EXPECT_EQ(shown(sprite), left);
    h.advance(1.0);
    EXPECT_EQ(shown(sprite), left) << "and it stays";
}

TEST_P(FlipBook, OtherActionsOnTheNodeKeepRunning) {
    makeFrames("anim/mix", 2);
    px::Sprite* sprite = stage();
    sprite->runAction(px::MoveBy::create(1.0f, {100, 0}));
    start("anim/mix", 2, sprite, 0, 0, 0.2f);
    // Starting the animation must neither stop the move nor replace it.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 2u);
    h.advance(0.5);
    // Half of a one-second move by 100 gives 50; the tolerance covers the rounding of time to
    // whole frames.
    EXPECT_NEAR(sprite->getPositionX(), 50, 1.0);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 2u);
}

TEST_P(FlipBook, NoFramesStartNothing) {
    px::Sprite* sprite = stage();
    // Zero and negative counts are refused alike, before any frame is looked up or action started.
    for (int count : {0, -3}) {
        start("anim/none", count, sprite, 0, 0, 1.0f);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << count;
    }
    start("anim/none", 1, nullptr, 0, 0, 1.0f);  // no node: nothing to run on
    h.advance(0.1);
    EXPECT_EQ(shown(sprite), "original");
}

// A missing frame is an asset error: it is reported by name, shows as a placeholder in its
// slot, and the frames around it still play.
TEST_P(FlipBook, AMissingFrameIsReportedAndTheOthersStillPlay) {
    makeFrames("anim/gap", 3);
    // The middle frame is taken away, so there is a good one on either side to show that playing
    // goes on.
    const std::string missing = frame("anim/gap", 2);
    if (GetParam() == Source::Files)
        std::filesystem::remove(assets.root() / missing);
    else
        px::services().frames().removeSpriteFrameByName(missing);
    px::Sprite* sprite = stage();
    // Building the fixture may have logged lines; only those from start() are to be counted.
    h.clearLog();
    start("anim/gap", 3, sprite, 1, 0, 0.3f);
    int reports = 0;
    // The name may stand anywhere in a line, so this searches inside each line instead of
    // comparing whole lines.
    for (auto& line : h.logLines()) reports += line.find(missing) != std::string::npos;
    EXPECT_EQ(reports, 1) << "one line naming the missing frame";
    // Sampled at 0.05, 0.15 and 0.25 s. The placeholder keeps the missing frame's name and its 0.1
    // s slot, so the third frame still comes on time.
    const std::tuple<double, std::string, bool> samples[] = {{0.05, frame("anim/gap", 1), false},
                                                             {0.1, missing, true},
                                                             {0.1, frame("anim/gap", 3), false}};
    for (auto& [wait, expected, placeholder] : samples) {
        h.advance(wait);
        EXPECT_EQ(shown(sprite), expected) << "at " << h.time();
        ASSERT_NE(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getTexture()->isPlaceholder(), placeholder) << "at " << h.time();
    }
}

// Runs each FlipBook test for both sources.
INSTANTIATE_TEST_SUITE_P(Variants, FlipBook, ::testing::Values(Source::Files, Source::Atlas),
                         [](const auto& info) {
                             // The suffix becomes part of the test's name, where googletest
                             // accepts only letters, digits and underscores.
                             return info.param == Source::Files ? "init_Action"
                                                                : "init_FramesAction";
                         });

}  // namespace
