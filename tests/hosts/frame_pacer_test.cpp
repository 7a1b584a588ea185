// The window loop's pacing: real time in, fixed game steps out.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "hosts/desktop/frame_pacer.h"

using namespace pebblox;

namespace {

struct PacerCase {
    const char* name;
    std::vector<float> frames;  // real time between loop turns, in game frames
    std::vector<int> steps;     // the steps each turn runs
};

const PacerCase kCases[] = {
    {"steady at the game's rate", {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"a display twice as fast", {0.5f, 0.5f, 0.5f, 0.5f}, {0, 1, 0, 1}},
    {"a little jitter evens out", {1.1f, 0.9f, 1.2f, 0.8f}, {1, 1, 1, 1}},
    {"a late frame is caught up on the next", {1, 1.6f, 0.4f, 1}, {1, 1, 1, 1}},
    {"two frames late: two steps", {1, 2, 1}, {1, 2, 1}},
    {"a stall: one step, the lost time dropped", {1, 30, 1, 1}, {1, 1, 1, 1}},
    {"just past the catch-up: one step", {2.6f, 1}, {1, 1}},
    {"longer than the clamp: still one step", {600, 1}, {1, 1}},
    {"half a frame then a stall", {0.5f, 5, 0.5f, 0.5f}, {0, 1, 0, 1}},
    {"the clock going back runs nothing", {-3, 1}, {0, 1}},
    {"a display at half the rate", {2, 2, 2}, {2, 2, 2}},
};

class FramesDue : public ::testing::TestWithParam<PacerCase> {};

TEST_P(FramesDue, StepsPerTurn) {
    const PacerCase& c = GetParam();
    ASSERT_EQ(c.frames.size(), c.steps.size());
    float pending = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        int steps = framesDue(pending, c.frames[i] * Session::kFrame);
        EXPECT_EQ(steps, c.steps[i]) << "turn " << i;
        EXPECT_LE(steps, kMaxCatchUp) << "turn " << i;
        EXPECT_GE(pending, 0) << "turn " << i;
        EXPECT_LT(pending, Session::kFrame * (float(kMaxCatchUp) + 0.5f)) << "turn " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pacer, FramesDue, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Without a stall no time is lost: the steps taken and what is pending add up to the real time.
TEST(FramesDueTime, NothingLostWithoutAStall) {
    float pending = 0, real = 0;
    int total = 0;
    const float turns[] = {0.7f, 1.3f, 1.9f, 0.2f, 1.0f, 2.2f, 0.1f, 1.05f};
    for (float t : turns) {
        real += t * Session::kFrame;
        total += framesDue(pending, t * Session::kFrame);
    }
    EXPECT_NEAR(float(total) * Session::kFrame + pending, real, 1e-5f);
}

}  // namespace
