// The scenes of this folder against the generated asset pack: every picture, atlas, frame and
// armature they load is found, and every sound they play is a file of the pack. Skipped when
// the build has not generated the pack.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/director/director.h"
#include "engine/platform/random.h"
#include "engine/resources/file_system.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "maps/map_scene3.h"
#include "navigation/main_scene.h"
#include "navigation/second_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

// Plays scripted visits through the game's scenes, then judges the whole run from two harness
// records, the log lines and the audio calls. Each entry of kVisits becomes one test with its own
// boot, after SetUp has pointed the file system at the pack. The checks run only when the script
// has ended, so a failure names the file or log line but not the step. A script covers only what
// its scenes load or play while it lets them run, which is why the waits matter.
struct Visit {
    const char* name;
    std::function<void(px::Harness&)> run;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the
// struct's raw bytes.
void PrintTo(const Visit& visit, std::ostream* os) {
    *os << visit.name;
}

// createScene() takes no argument for the way of entering, so it is stored in Global first.
px::RefPtr<px::Scene> chooser(EnterType enter) {
    Global::getInstance()->setChooseEnterType(enter);
    return SecondScene::createScene();
}

const Visit kVisits[] = {
    {"Title",
     [](px::Harness& h) {
         h.director().runWithScene(MainScene::createScene());
         h.frames(1);
         for (int i = 0; i < 2; ++i) {
             h.tap({100, 1180});
             h.advance(0.2);
         }
         h.tap({50, 100});
         h.advance(6);
     }},
    {"ParentsCentre",
     [](px::Harness& h) {
         h.director().runWithScene(MainScene::createScene());
         h.frames(1);
         h.tap({1800, 1180});
         h.advance(2);
     }},
    {"ChooserFirstArrival",
     [](px::Harness& h) {
         for (AudioType language : {AUDIO_CHINESE, AUDIO_ENGLISH}) {
             Global::getInstance()->setLangueType(language);
             // Enough seeds for the greeting to take every reaction.
             for (uint64_t seed = 1; seed <= 12; ++seed) {
                 // Seeded before the chooser is built, so its random choices repeat from run to
                 // run. Two languages with 12 seeds make 24 arrivals, or 264 s of harness time.
                 px::services().random().seed(seed);
                 h.director().replaceScene(chooser(ENTER_NEW));
                 h.advance(11);
             }
         }
     }},
    {"ChooserReturnAndMaps",
     [](px::Harness& h) {
         // Icon 2 must come last: the wait after the loop lets the map it opens finish loading,
         // while the next replaceScene() cuts the other two short.
         for (int middle : {1, 3, 2}) {
             Global::getInstance()->setMiddleIconTag(middle);
             h.director().replaceScene(chooser(ENTER_RETURN));
             h.frames(1);
             h.tap({960, 730});
             h.advance(0.5);
         }
         h.advance(1.2);  // loading, then map 1
         h.tap({100, 1200});
         h.advance(0.6);
         h.director().replaceScene(MapScene2::createScene());
         h.advance(0.2);
         h.director().replaceScene(MapScene3::createScene());
         h.advance(0.2);
     }},
};

class AssetPackTest : public GameTest, public ::testing::WithParamInterface<Visit> {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The build directory, which is also where the tests are run from.
        const char* build = std::getenv("PEBBLOX_BUILD_DIR");
        std::filesystem::path pack =
            (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
        // A skip in SetUp() also keeps the test body from running, so nothing boots without the
        // pack.
        if (!std::filesystem::exists(pack / "res")) {
            GTEST_SKIP() << "no generated asset pack in " << pack;
        }
        px::FileSystem::setAssetRoot(pack.string());
    }
};

TEST_P(AssetPackTest, EveryFileTheScenesNameIsInThePack) {
    px::HarnessOptions o;
    o.clock = 1503043061;
    boot(o);
    GetParam().run(*h);

    for (const std::string& line : h->logLines()) {
        // These texts must match the engine's log messages word for word, and a new kind of load
        // failure needs its own entry.
        for (const char* fault : {"not loaded", "not found", "not read", "refused",
                                  "no animation named", "Label: font"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
    size_t sounds = 0;
    for (const px::AudioCall& call : h->audio().calls()) {
        // Calls that name no file have nothing to look up and do not count as sounds.
        if (call.path.empty()) continue;
        ++sounds;
        EXPECT_TRUE(px::FileSystem::exists(call.path)) << call.op << " " << call.path;
    }
    // Without this, a visit that played nothing would pass the loop above unchecked.
    EXPECT_GT(sounds, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, AssetPackTest, ::testing::ValuesIn(kVisits),
                         [](const ::testing::TestParamInfo<Visit>& info) {
                             // Becomes part of the test's name, so each Visit name must be unique
                             // and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pebblox_test
