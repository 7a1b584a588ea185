// Town-map tests against the generated asset pack (skipped when the build has not made it):
// a harness at 1920 x 1280 with the pack as the asset root, and helpers to tap the content.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/resources/file_system.h"
#include "engine/widgets/scroll_view.h"
#include "maps/map_frame.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {

inline std::filesystem::path generatedPack() {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    return (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
}

class MapTest : public GameTest {
  protected:
    // Seconds from building map 1 or 2 to the end of its entrance (hills, menu, meadow, 1 s).
    static constexpr double kMap1Entrance = 3.2;
    static constexpr double kMap2Entrance = 2.6;
    static constexpr int64_t kBeforeLock = 1503043060;
    static constexpr int64_t kAfterLock = 1503043061;

    void SetUp() override {
        GameTest::SetUp();
        pack = generatedPack();
        if (!std::filesystem::exists(pack / "res")) GTEST_SKIP() << "no generated pack in " << pack;
        px::FileSystem::setAssetRoot(pack.string());
        // The saved scroll states outlive map scenes: start every test from program start.
        MapScene1::saved = {};
        MapScene2::saved = {};
    }

    // Boots the engine and runs `make()`'s scene entered with `enter`.
    template <typename Make>
    void open(Make make, EnterType enter = ENTER_NEW, int64_t clock = kBeforeLock) {
        px::HarnessOptions o;
        o.clock = clock;
        boot(o);
        Global::getInstance()->setMapEnterType(enter);
        start(make());
    }

    MapFrame* map() { return dynamic_cast<MapFrame*>(h->layer()); }

    // A point of the scrolled content, where it is on the screen now.
    px::Vec2 onScreen(px::Vec2 content) {
        return map()->scrollView->getContainer()->convertToWorldSpace(content);
    }
    void tapContent(px::Vec2 content) { h->tap(onScreen(content)); }
    void scrollTo(float offsetX) { map()->scrollView->setContentOffset({offsetX, 0}); }

    std::string runningType() const { return h->layer() ? h->layer()->typeName() : ""; }
    // The label of every analytics event with a label, in order.
    std::vector<std::string> labels(const std::string& event) const {
        std::vector<std::string> out;
        for (const px::HostCall& c : hostCalls("umCountEventAndLabel"))
            if (!c.args.empty() && c.args[0] == event) out.push_back(c.args.at(1));
        return out;
    }

    std::filesystem::path pack;
};

}  // namespace pebblox_test
