// Screenshots of the popcorn game for looking at, not for checking: during play, at the
// finale and through the reward, at 4:3, 3:2 and 16:9. Disabled in the test run; take them
// from the build directory with
//   PEBBLOX_SHOTS_DIR=/tmp/shots/popcorn tests/games_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*PopcornShots*'
#include <cstdlib>
#include <filesystem>

#include "engine/resources/file_system.h"
#include "games/popcorn_scene.h"
#include "tests/navigation/game_fixture.h"
#include "tests/shots/shooter.h"

namespace pebblox_test {
namespace {

namespace fs = std::filesystem;

class PopcornShots : public GameTest {};

TEST_F(PopcornShots, DISABLED_PlayFinaleAndReward) {
    const fs::path pack = px::shots::buildPack();
    if (!fs::exists(pack / "res")) GTEST_SKIP() << "no asset pack in " << pack;
    // Set before any scene is created, since the game loads its files from this root.
    px::FileSystem::setAssetRoot(pack.string());
    const char* env = std::getenv("PEBBLOX_SHOTS_DIR");
    px::shots::Shooter shooter("PopcornShots", env ? env : "/tmp/shots/popcorn");
    // A machine without a graphics context skips the test, while any other shooter error fails it.
    if (!shooter.hasContext()) GTEST_SKIP() << shooter.error();
    ASSERT_TRUE(shooter.ok()) << shooter.error();

    struct Frame {
        const char* name;
        int w, h;
    };
    for (Frame f : {Frame{"4x3", 1024, 768}, Frame{"3x2", 1152, 768}, Frame{"16x9", 1366, 768}}) {
        px::HarnessOptions o;
        o.frameWidth = f.w;
        o.frameHeight = f.h;
        // The old harness goes before the new one boots, so each frame size gets a fresh game; the
        // game pointer is fetched again below for the same reason.
        h.reset();
        boot(o);
        start(PopcornScene::createScene());
        auto* game = layerAs<PopcornScene>();
        auto shot = [&](const std::string& step) {
            // The frame name leads the file name, as in "4x3-1-intro", so the sizes do not
            // overwrite one another.
            EXPECT_TRUE(shooter.shot(*h->scene(), f.w, f.h, std::string(f.name) + "-" + step));
        };
        h->advance(0.5);
        shot("1-intro");
        // Together with the first 0.5 s this passes the 3.2 s English intro, during which taps are
        // refused.
        h->advance(3.0);
        // Tap hovering pieces until the bucket is nearly full, shooting along the way.
        int taps = 0;
        while (game->landedCount < PopcornScene::kFullBucket) {
            for (const auto& piece : game->pieces) {
                px::Sprite* p = piece.sprite;
                // Leaves out landed pieces, those still low and those not yet grown past half
                // size, so the tap goes to one in the air.
                if (!game->landedPieces.count(p) && p->getPositionY() > 600 &&
                    p->getNumberOfRunningActions() > 0 && p->getScale() > 0.5f) {
                    h->tap(centreOf(p));
                    ++taps;
                    // A tap that bursts a piece changes the list being walked, so the loop must
                    // end here.
                    break;
                }
            }
            h->advance(0.25);
            if (taps == 6) shot("2-play");
            if (game->landedCount == 35) shot("3-filling");
        }
        // The finale begins 2 s after the bucket fills, so this lands about half a second into the
        // jump.
        h->advance(2.5);
        shot("4-finale-jump");
        h->advance(2.3);
        shot("5-particles");
        h->advance(2.0);
        shot("6-cheer");
        using State = games::RewardSequence::State;
        // Polls in 0.1 s steps for at most 10 s, because the reward's timing depends on its own
        // stages; the shot is taken even if the state never comes.
        for (int i = 0; i < 100 && game->reward.state() != State::Photo; ++i) h->advance(0.1);
        shot("7-photo");
        for (int i = 0; i < 100 && game->reward.state() != State::Playing; ++i) h->advance(0.1);
        h->advance(1.5);
        shot("8-video");
        // The award is recognised by a child tagged 100 appearing on the game layer, again within
        // 10 s.
        for (int i = 0; i < 100 && !game->getChildByTag(100); ++i) h->advance(0.1);
        h->advance(0.3);
        shot("9-award");
        h->advance(2.2);
        shot("10-card-flies");
        h->advance(2.0);
        shot("11-rest");
    }
}

}  // namespace
}  // namespace pebblox_test
