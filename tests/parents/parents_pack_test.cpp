// The prompt and the gate against the generated asset pack: every picture, frame and sound they
// name is in it. Skipped when the build has not generated the pack.
#include <cstdlib>
#include <filesystem>

#include "engine/resources/file_system.h"
#include "parents/share_layer.h"
#include "tests/parents/parents_fixture.h"

namespace pebblox_test {
namespace {

TEST_F(ParentsTest, EveryFileThePromptAndTheGateNameIsInThePack) {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    const std::filesystem::path pack =
        (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
    if (!std::filesystem::exists(pack / "res"))
        GTEST_SKIP() << "no generated asset pack in " << pack;
    px::FileSystem::setAssetRoot(pack.string());

    bootWithFactors(6, 9);
    auto prompt = ShareLayer::create();
    ASSERT_NE(prompt, nullptr);
    h->layer()->addChild(prompt.get(), ShareLayer::kZ, ShareLayer::kTag);
    h->frames(1);
    h->tap(centreOf(h->find({ShareLayer::kTag, ShareLayer::kDimTag, ShareLayer::kShareTag})));
    h->frames(1);
    auto* gate = dynamic_cast<CheckLayer*>(h->findByType("CheckLayer"));
    ASSERT_NE(gate, nullptr);
    // A wrong answer, then the right one: all three sounds.
    for (int k : {1, 5, 4}) {
        tapPanel(gate, keyAt(k));
        h->advance(0.8);
    }
    EXPECT_EQ(h->findByType("CheckLayer"), nullptr) << "54 passed the gate";

    for (const std::string& line : h->logLines())
        for (const char* fault : {"not loaded", "not found", "not read", "refused", "no frame"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    EXPECT_EQ(gateSounds(), (std::vector<std::string>{kClickSound, kWrongSound, kClickSound,
                                                      kClickSound, kRightSound}));
    for (const std::string& sound : gateSounds())
        EXPECT_TRUE(px::FileSystem::exists(sound)) << sound;
}

}  // namespace
}  // namespace pebblox_test
