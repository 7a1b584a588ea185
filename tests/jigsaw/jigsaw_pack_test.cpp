// The jigsaw scenes against the generated asset pack: a whole visit (turn, choose, play to the
// win, back to the title) finds every picture, frame and particle file it names, and every
// sound it plays is in the pack. Skipped when the build has not generated the pack.
#include <cstdlib>
#include <filesystem>

#include "engine/resources/file_system.h"
#include "navigation/main_scene.h"
#include "tests/jigsaw/jigsaw_fixture.h"

namespace pebblox_test {
namespace {

class JigsawPackTest : public JigsawTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();  // the pack replaces the fixture's small pictures
        const char* build = std::getenv("PEBBLOX_BUILD_DIR");
        std::filesystem::path pack =
            (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
        if (!std::filesystem::exists(pack / "res" / "game_jigsaw")) {
            GTEST_SKIP() << "no generated asset pack in " << pack;
        }
        px::FileSystem::setAssetRoot(pack.string());
    }
};

TEST_F(JigsawPackTest, WholeVisitFindsEveryFileItNames) {
    bootFrame(1920, 1280);
    start(ChooseScene::createScene());
    h->tap({150, 640});  // theme 1 turns to the centre
    h->advance(0.55);
    h->tap({960, 640});
    h->frames(1);
    auto* puzzle = layerAs<JigsawScene>();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->theme, 1);
    EXPECT_EQ(puzzle->unplaced.size(), 20u);
    h->advance(2.25);
    for (int tag = 1; tag <= 20; ++tag) dragPiece(tag, target(tag));
    EXPECT_EQ(puzzle->placedCount, 20);
    ASSERT_NE(h->findByType("ParticleSystem"), nullptr);
    h->advance(1.05);
    auto* chooser = layerAs<ChooseScene>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->slotIndex[0], ChooseScene::kCentreSlot);
    h->tap({100, 1180});
    h->frames(1);
    EXPECT_NE(layerAs<MainScene>(), nullptr);

    for (const std::string& line : h->logLines())
        for (const char* fault : {"not loaded", "not found", "not read", "refused", "lacks",
                                  "JigsawScene:", "no frame"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    size_t sounds = 0;
    for (const px::AudioCall& call : h->audio().calls()) {
        if (call.path.empty()) continue;
        ++sounds;
        EXPECT_TRUE(px::FileSystem::exists(call.path)) << call.op << " " << call.path;
    }
    EXPECT_GE(sounds, 25u);  // music, the turn, the click, the scatter, 20 puts, the win
}

}  // namespace
}  // namespace pebblox_test
