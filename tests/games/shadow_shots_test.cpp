// Screenshots of the shadow game for looking at, not for checking: three themes during play
// at 3:2, every step of the reward sequence at 3:2, and the video and award at 4:3 and 16:9.
// Disabled in the test run; take them from the build directory with
//   PEBBLOX_SHOTS_DIR=/tmp/shots/shadow tests/games_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*ShadowShots*'
#include "tests/games/shadow_fixture.h"
#include "tests/shots/shooter.h"

namespace pebblox_test {
namespace {

class ShadowShots : public ShadowTest {};

TEST_F(ShadowShots, DISABLED_ThemesAndReward) {
    const char* env = std::getenv("PEBBLOX_SHOTS_DIR");
    px::shots::Shooter shooter("ShadowShots", env ? env : "/tmp/shots/shadow");
    if (!shooter.hasContext()) GTEST_SKIP() << shooter.error();
    ASSERT_TRUE(shooter.ok()) << shooter.error();

    struct Frame {
        const char* name;
        int w, ht;
        bool everyStep;
    };
    for (Frame f : {Frame{"3x2", 1152, 768, true}, Frame{"4x3", 1024, 768, false},
                    Frame{"16x9", 1366, 768, false}}) {
        h.reset();
        Global::resetForNewProcess();
        auto shot = [&](const std::string& step) {
            EXPECT_TRUE(shooter.shot(*h->scene(), f.w, f.ht, std::string(f.name) + "-" + step));
        };
        if (f.everyStep) {
            // Three themes: at the start, with a piece being dragged, with a piece placed.
            for (int t : {0, 9, 16}) {
                open(t, f.w, f.ht);
                const std::string name = "theme" + std::to_string(t);
                h->advance(0.5);
                shot(name + "-1-intro");
                waitReady();
                dropAt(1, {0, 0});
                h->advance(0.4);
                pull(2, inWorld(shadow(2)->getPosition() + px::Vec2{180, -120}));
                shot(name + "-2-drag");
                h->release(inWorld(shadow(2)->getPosition() + px::Vec2{180, -120}));
                h->advance(0.25);
                shot(name + "-3-spring");
                h->advance(0.5);
            }
        }
        open(16, f.w, f.ht);
        waitReady();
        placeAll();
        h->advance(kToFlash + 0.2);
        if (f.everyStep) shot("reward-1-flash");
        h->advance(0.7 + 0.1 + 0.5 + 0.1);
        if (f.everyStep) shot("reward-2-photo");
        h->advance(2.0 - 0.1 + 1.2);
        shot("reward-3-video");
        h->advance(2.5 - 1.2 + 0.3);
        if (f.everyStep) shot("reward-4-award");
        h->advance(2.0);
        if (f.everyStep) shot("reward-5-tail");
        h->advance(0.6);
        shot("reward-6-card-flies");
        h->advance(0.4 + 1.0);
        shot("reward-7-rest");
        if (f.everyStep) {
            h->tap({h->director().getVisibleSize().width - 100, 1200});
            h->advance(0.5);
            shot("reward-8-album");
        }
    }
}

}  // namespace
}  // namespace pebblox_test
