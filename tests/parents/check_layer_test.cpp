// The parent gate: its layout, its factors, the answers on the pad, the feedback and close.
#include "parents/check_layer.h"

#include <set>

#include "engine/director/director.h"
#include "tests/parents/parents_fixture.h"

namespace pebblox_test {
namespace {

using GateTest = ParentsTest;

// The expected children stand in a list in the order the gate adds them, and each one is compared
// by index, so a node added, dropped or moved in the gate shifts the entries after it and has to
// be mirrored here.
TEST_F(GateTest, LaysOutThePanelCentredAndScaled) {
    struct Node {
        std::string frame;  // empty: the backdrop picture
        px::Vec2 at;
        int tag;
    };
    // 4:3, 3:2 and 16:9 screens.
    for (int width : {1707, 1920, 2276}) {
        SCOPED_TRACE(width);
        bootWithFactors(7, 4, width);
        RecordingDelegate delegate;
        CheckLayer* gate = openGate(&delegate);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->getContentSize(), px::Size(1024, 768));
        EXPECT_FALSE(gate->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(gate->getAnchorPoint(), px::Vec2(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(gate->getScale(), 1.54f);
        // (512, 384) is half of the 1024 x 768 content size, so after the 1.54 scale it must still
        // land on the middle of the screen: 853.5 across at width 1707, and 640 up at each width.
        const px::Vec2 middle = gate->convertToWorldSpace({512, 384});
        EXPECT_NEAR(middle.x, float(width) / 2, 0.01);
        EXPECT_NEAR(middle.y, 640, 0.01);
        EXPECT_TRUE(px::services().frames().isAtlasLoaded(kGateAtlas));
        EXPECT_EQ(logCount("CheckLayer::init()"), 1u);

        // Index 7 is the answer digit. It exists from the start and stands in the big frame with a
        // digit picture already set, so later code only has to swap its frame and show it.
        std::vector<Node> want = {{"", {512, 384}, px::kNoTag},
                                  {"h54_bg.png", {512, 384}, 99},
                                  {"h54_frame_small.png", {370, 542}, px::kNoTag},
                                  {"h54_frame_small.png", {496, 542}, px::kNoTag},
                                  {"h54_frame_big.png", {638, 542}, px::kNoTag},
                                  {digitFrame(7), {370, 542}, px::kNoTag},
                                  {digitFrame(4), {496, 542}, px::kNoTag},
                                  {digitFrame(4), {638, 542}, px::kNoTag},
                                  {"h54_close.png", {712, 686}, 100}};
        // A key's tag is its digit, except that tag 10 is the zero key; the typed answers further
        // down rely on this numbering.
        for (int k = 1; k <= 10; ++k) want.push_back({digitFrame(k), keyAt(k), k});
        const auto& children = gate->getChildren();
        // This has to be an ASSERT, because the loop below indexes children by the length of the
        // expected list and would run past the end of a shorter one.
        ASSERT_EQ(children.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            px::Node* node = children[i].get();
            EXPECT_EQ(node->getPosition(), want[i].at);
            EXPECT_EQ(node->getTag(), want[i].tag);
            EXPECT_EQ(node->isVisible(), i != 7) << "only the answer digit starts hidden";
            // The backdrop comes from a plain picture rather than an atlas frame and is stretched
            // by its own factors, so it skips these two checks and gets its own after the loop.
            if (i == 0) continue;
            EXPECT_EQ(frameOf(node), want[i].frame);
            EXPECT_EQ(node->getScale(), 1.0f);
        }
        auto* backdrop = dynamic_cast<px::Sprite*>(children[0].get());
        ASSERT_TRUE(backdrop && backdrop->getTexture());
        EXPECT_EQ(backdrop->getTexture()->name(), "parent_door/image/t10checkbj.png");
        EXPECT_FLOAT_EQ(backdrop->getScaleX(), 2.8f);
        EXPECT_FLOAT_EQ(backdrop->getScaleY(), 2.5f);
        EXPECT_EQ(children[7].get(), gate->answerSprite);
        // The harness goes down while this pass's delegate is still alive, and the next width
        // boots afresh. The gate and its children must not be touched after this.
        h.reset();
    }
}

// A second generator with the same seed replays what the gate should have drawn: the first factor
// from 1 to 9, then the second from 3 to 9. A swapped order, another range or an extra draw in
// between would put the two sequences out of step.
TEST_F(GateTest, FactorsAreDrawnInOrderFromTheSeededSource) {
    boot();
    std::set<int> seenA, seenB;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        px::services().random().seed(seed);
        auto gate = CheckLayer::create();
        ASSERT_NE(gate, nullptr);
        px::Random drawn(seed);
        const int a = drawn.uniformInt(1, 9);
        EXPECT_EQ(gate->factorA, a) << seed;
        EXPECT_EQ(gate->factorB, drawn.uniformInt(3, 9)) << seed;
        seenA.insert(gate->factorA);
        seenB.insert(gate->factorB);
    }
    // Comparing whole sets shows two things at once: no factor falls outside its range, and each
    // value in the range does turn up within the 60 seeds.
    EXPECT_EQ(seenA, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(seenB, (std::set<int>{3, 4, 5, 6, 7, 8, 9}));
    // Gates opened one after the other draw on from the source.
    px::services().random().seed(5);
    // Declarators in one declaration are initialised from left to right, so the first gate takes
    // its two numbers before the second one starts drawing.
    auto first = CheckLayer::create(), second = CheckLayer::create();
    px::Random drawn(5);
    // These two results are thrown away: they stand for the first gate's factors and bring the
    // generator to the point where the second gate begins.
    drawn.uniformInt(1, 9);
    drawn.uniformInt(3, 9);
    EXPECT_EQ(second->factorA, drawn.uniformInt(1, 9));
}

struct Answer {
    const char* name;
    int a, b;
    // Key tags in the order they are tapped, so the product 20 is typed as 2, 10.
    std::vector<int> keys;
    bool right;
    // Where the answer digit and (for two digits) the second digit stand once all is typed.
    px::Vec2 firstAt;
    bool secondDigit;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.name;
}

class GateAnswerTest : public ParentsTest, public ::testing::WithParamInterface<Answer> {};

// The position of the first digit follows the product, not the number of keys typed: a one-digit
// product keeps it in the middle at 638, a two-digit one moves it left to 618 and leaves 658 for
// the units. WrongTens shows this: 6 x 9 is 54, so a first key of 4 is refused at once, yet it
// stands at 618 with no second digit.
const Answer kAnswers[] = {
    {"OneDigitRight", 3, 3, {9}, true, {638, 542}, false},
    {"OneDigitZeroKeyWrong", 3, 3, {10}, false, {638, 542}, false},
    {"TwoDigitsRight", 7, 8, {5, 6}, true, {618, 542}, true},
    {"TwoDigitsWithZeroRight", 4, 5, {2, 10}, true, {618, 542}, true},
    {"WrongTens", 6, 9, {4}, false, {618, 542}, false},
    {"WrongUnits", 6, 9, {5, 3}, false, {618, 542}, true},
};

TEST_P(GateAnswerTest, TypedAnswerIsJudged) {
    const Answer& c = GetParam();
    TouchCounter& below = bootWithFactors(c.a, c.b);
    RecordingDelegate delegate;
    CheckLayer* gate = openGate(&delegate);
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->factorA, c.a);
    ASSERT_EQ(gate->factorB, c.b);
    h->audio().clear();

    // Runs over all keys but the last, so a one-key answer skips it. Writing i + 1 < size keeps
    // the unsigned arithmetic from wrapping.
    for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
        tapPanel(gate, keyAt(c.keys[i]));
        h->advance(0.3);
        // A right tens digit stands in the box and the gate waits for the units.
        EXPECT_TRUE(gate->answerSprite->isVisible());
        EXPECT_EQ(gate->answerSprite->getPosition(), px::Vec2(618, 542));
        EXPECT_EQ(frameOf(gate->answerSprite), digitFrame(c.keys[i]));
        EXPECT_TRUE(gate->acceptsTouches);
        EXPECT_EQ(gate->getChildByTag(CheckLayer::kSecondDigitTag), nullptr);
    }
    tapPanel(gate, keyAt(c.keys.back()));
    const double typed = h->time();
    h->frames(1);
    // The last key settles the answer, right or wrong, and the gate stops taking touches for as
    // long as the feedback lasts.
    EXPECT_FALSE(gate->acceptsTouches);
    EXPECT_EQ(gate->answerSprite->getPosition(), c.firstAt);
    EXPECT_TRUE(gate->answerSprite->isVisible());
    EXPECT_EQ(frameOf(gate->answerSprite), digitFrame(c.keys[0]));
    px::Node* second = gate->getChildByTag(CheckLayer::kSecondDigitTag);
    ASSERT_EQ(second != nullptr, c.secondDigit);
    if (second) {
        EXPECT_EQ(second->getPosition(), px::Vec2(658, 542));
        EXPECT_EQ(frameOf(second), digitFrame(c.keys.back()));
    }
    // One click per key and then a single verdict sound, so {5, 6} for 7 x 8 gives click, click,
    // right.
    std::vector<std::string> sounds(c.keys.size(), kClickSound);
    sounds.push_back(c.right ? kRightSound : kWrongSound);
    EXPECT_EQ(gateSounds(), sounds);
    for (const px::AudioCall& call : h->audio().calls())
        EXPECT_EQ(call.args, (std::vector<float>{0, 1})) << "one-shot at volume 1";

    if (c.right) {
        const float wait = c.keys.size() == 1 ? 0.5f : 0.6f;
        // The time already spent since the last tap is subtracted, so this stops two frames short
        // of the wait; the three frames after it end one frame past it. The success call is thus
        // pinned to a narrow window around 0.5 or 0.6 s.
        h->advance(wait - 2 * px::Harness::kFrame - (h->time() - typed));
        EXPECT_TRUE(delegate.calls.empty()) << "not before " << wait << " s";
        EXPECT_TRUE(gateOpen());
        h->advance(3 * px::Harness::kFrame);
        EXPECT_EQ(delegate.calls, std::vector<std::string>{"checkSuccess"});
        EXPECT_FALSE(gateOpen());
        EXPECT_EQ(logCount("--------------------------------正确---------------------------------"),
                  1u);
    } else {
        // One second outlasts the whole shake, which ends with the reset about 0.53 s after the
        // tap.
        h->advance(1.0);
        EXPECT_TRUE(delegate.calls.empty());
        ASSERT_TRUE(gateOpen());
        // The box is empty again, the factors stay, and the right answer now passes.
        EXPECT_FALSE(gate->answerSprite->isVisible());
        EXPECT_EQ(gate->getChildByTag(CheckLayer::kSecondDigitTag), nullptr);
        EXPECT_EQ(gate->answerSprite->getRotation(), 0);
        EXPECT_TRUE(gate->acceptsTouches);
        EXPECT_EQ(gate->factorA, c.a);
        EXPECT_EQ(gate->factorB, c.b);
        const int product = c.a * c.b;
        // Only a two-digit product gets a tens key: 54 is typed as 5 then 4, while 9 goes straight
        // to the units tap.
        if (product >= 10) {
            tapPanel(gate, keyAt(product / 10));
            h->advance(0.1);
        }
        tapPanel(gate, keyAt(product % 10 == 0 ? 10 : product % 10));
        h->advance(1.0);
        EXPECT_EQ(delegate.calls, std::vector<std::string>{"checkSuccess"});
    }
    EXPECT_EQ(below.began, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, GateAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.name);
                         });

// The shake, frame by frame: 0.2 s still, then -30, +30, +30, -30 degrees in 0.08 s each,
// then straight in 0.01 s; the reset follows at its end.
float shakeAt(double t) {
    // Each step is added to the angle reached so far, so the turning points are -30, 0, 30 and 0.
    // For t = 0.32, 0.12 s remain after the pause: the first step is complete at -30 and half of
    // the second adds 15, which gives -15.
    const double steps[4] = {-30, 30, 30, -30};
    double angle = 0;
    t -= 0.2;
    for (double step : steps) {
        if (t <= 0) return float(angle);
        const double part = std::min(t, 0.08);
        angle += step * part / 0.08;
        t -= 0.08;
    }
    return float(angle);
}

TEST_F(GateTest, WrongDigitsShakeAsTimedThenTheBoxEmpties) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // 6 x 9 = 54
        bool bothShake;
    };
    for (const Case& c : {Case{"tens", {4}, false}, Case{"units", {5, 3}, true}}) {
        SCOPED_TRACE(c.name);
        bootWithFactors(6, 9);
        RecordingDelegate delegate;
        CheckLayer* gate = openGate(&delegate);
        ASSERT_NE(gate, nullptr);
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
            tapPanel(gate, keyAt(c.keys[i]));
            h->advance(0.2);
        }
        tapPanel(gate, keyAt(c.keys.back()));
        px::Node* second = gate->getChildByTag(CheckLayer::kSecondDigitTag);
        ASSERT_EQ(second != nullptr, c.bothShake);
        const double typed = h->time();
        // A negative value means the reset has not been seen yet; the first frame in which the
        // gate takes touches again sets it.
        double resetAt = -1;
        while (h->time() - typed < 0.7) {
            h->frames(1);
            const double t = h->time() - typed;
            if (resetAt < 0 && gate->acceptsTouches) resetAt = t;
            // The reset removes the second digit, so the pointer to it must not be followed from
            // that frame on.
            if (resetAt >= 0) continue;
            // One frame of slack: the shake starts within a frame of the tap.
            const float lo = std::min(shakeAt(t), shakeAt(t - px::Harness::kFrame));
            const float hi = std::max(shakeAt(t), shakeAt(t - px::Harness::kFrame));
            EXPECT_GE(gate->answerSprite->getRotation(), lo - 0.01f) << t;
            EXPECT_LE(gate->answerSprite->getRotation(), hi + 0.01f) << t;
            if (second) {
                EXPECT_EQ(second->getRotation(), gate->answerSprite->getRotation()) << t;
            }
            EXPECT_TRUE(gate->answerSprite->isVisible()) << t;
        }
        EXPECT_NEAR(resetAt, 0.53, 1.5 * px::Harness::kFrame);
        EXPECT_FALSE(gate->answerSprite->isVisible());
        EXPECT_EQ(gate->getChildByTag(CheckLayer::kSecondDigitTag), nullptr);
        EXPECT_TRUE(delegate.calls.empty());
        h.reset();
    }
}

TEST_F(GateTest, TouchesDuringFeedbackChangeNothing) {
    struct Case {
        const char* name;
        int key;  // 3 x 3: key 9 is right, key 10 wrong
        std::vector<std::string> delegateCalls;
    };
    for (const Case& c : {Case{"right", 9, {"checkSuccess"}}, Case{"wrong", 10, {}}}) {
        SCOPED_TRACE(c.name);
        TouchCounter& below = bootWithFactors(3, 3);
        RecordingDelegate delegate;
        CheckLayer* gate = openGate(&delegate);
        ASSERT_NE(gate, nullptr);
        tapPanel(gate, keyAt(c.key));
        h->audio().clear();
        // Keys, the close button, and a finger that lands now and lifts after the feedback.
        h->advance(0.1);
        // The point is kept in world coordinates because a right answer closes the gate before
        // this finger lifts, and there is then no panel left to convert with.
        const px::Vec2 lateFinger = gate->convertToWorldSpace(keyAt(9));
        h->press(lateFinger, 3);
        for (px::Vec2 p : {keyAt(1), keyAt(9), keyAt(10), kClosePoint}) {
            tapPanel(gate, p);
            h->advance(0.05);
        }
        // The pauses so far add up to 0.3 s, short of the 0.5 s after which a right answer closes
        // the gate, so the pointer can still be used here.
        EXPECT_EQ(frameOf(gate->answerSprite), digitFrame(c.key));
        EXPECT_EQ(gate->getChildByTag(CheckLayer::kSecondDigitTag), nullptr);
        h->advance(0.6);
        h->release(lateFinger, 3);
        h->advance(0.6);
        EXPECT_TRUE(gateSounds().empty()) << "no key was pressed";
        EXPECT_EQ(delegate.calls, c.delegateCalls);
        EXPECT_EQ(below.began, 0);
        h.reset();
    }
}

TEST_F(GateTest, CloseTellsTheOpenerAndReleasesTheAtlas) {
    // Closed untouched and closed with a tens digit typed (7 x 8).
    for (int typed : {0, 1}) {
        SCOPED_TRACE(typed);
        TouchCounter& below = bootWithFactors(7, 8);
        RecordingDelegate delegate;
        CheckLayer* gate = openGate(&delegate);
        ASSERT_NE(gate, nullptr);
        if (typed) {
            // 5 is the right tens digit of 56, so the gate is still waiting for the units and has
            // no feedback running when the close button is tapped.
            tapPanel(gate, keyAt(5));
            h->advance(0.2);
        }
        h->audio().clear();
        tapPanel(gate, kClosePoint);
        h->frames(1);
        EXPECT_EQ(delegate.calls, std::vector<std::string>{"checkLayerRemoved"});
        EXPECT_EQ(
            logCount("--------------------------------叉号按钮---------------------------------"),
            1u);
        EXPECT_FALSE(gateOpen());
        EXPECT_TRUE(gateSounds().empty());
        EXPECT_FALSE(px::services().frames().isAtlasLoaded(kGateAtlas));
        EXPECT_EQ(cachedUnder("parent_door/"), 0u) << "the gate's pictures are dropped";
        // Another second of running shows that closing is reported once and that nothing left over
        // from the gate calls the delegate later.
        h->advance(1.0);
        EXPECT_EQ(delegate.calls, std::vector<std::string>{"checkLayerRemoved"});
        // The opener's content takes touches again.
        EXPECT_EQ(below.began, 0);
        h->tap({960, 640});
        EXPECT_EQ(below.began, 1);
        h.reset();
    }
}

TEST_F(GateTest, SwallowsEveryTouchAndMissesDoNothing) {
    // At width 2276 the scaled panel covers roughly x 350 to 1926 and y 49 to 1231, so the taps at
    // (40, 40) and (2200, 1240) fall outside it and must still be kept from the content below.
    TouchCounter& below = bootWithFactors(6, 9, 2276);
    RecordingDelegate delegate;
    CheckLayer* gate = openGate(&delegate);
    ASSERT_NE(gate, nullptr);
    // Outside the gate, on the panel between keys, beside the close button, and a drag that
    // starts and ends off the keys.
    for (px::Vec2 p :
         {px::Vec2{40, 40}, px::Vec2{2200, 1240}, gate->convertToWorldSpace({450, 380}),
          gate->convertToWorldSpace({780, 686})}) {
        h->tap(p);
        h->advance(0.1);
    }
    h->drag(gate->convertToWorldSpace({200, 600}), gate->convertToWorldSpace({450, 290}), 0.2);
    h->advance(0.5);
    EXPECT_EQ(below.began, 0);
    EXPECT_TRUE(gateSounds().empty());
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_FALSE(gate->answerSprite->isVisible());
    EXPECT_TRUE(gateOpen());
}

}  // namespace
}  // namespace pebblox_test
