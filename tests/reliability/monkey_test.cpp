// Random play of the whole game. The suite plays a few short seeded runs; the long run is the
// same test with more events (see README.md):
//   PEBBLOX_MONKEY_EVENTS=1000000 PEBBLOX_MONKEY_SEEDS=1,2,3,4 ctest --preset asan -R
//   ReliabilityMonkey
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/reliability/monkey.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace {

fs::path buildDir() {
    const char* b = std::getenv("PEBBLOX_BUILD_DIR");
    return b ? fs::path(b) : fs::current_path();
}

struct ReliabilityMonkey : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "pebblox-monkey-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);  // a failed run keeps its replay file
    }
    MonkeyOptions options(uint64_t seed, long events, const std::string& name) {
        MonkeyOptions o;
        o.assets = (buildDir() / "assets").string();
        o.dataDir = (dir / ("data-" + name)).string();
        o.seed = seed;
        o.events = events;
        o.replayFile = (dir / (name + ".events")).string();
        return o;
    }
    // The events of a replay file, and the seed its first line names (the seed chooses the
    // device clock and the game's random source, so a replay needs it too).
    static std::vector<MonkeyEvent> readEvents(const std::string& file, uint64_t* seed = nullptr) {
        std::ifstream in(file);
        std::vector<MonkeyEvent> events;
        std::string line;
        MonkeyEvent e;
        while (std::getline(in, line)) {
            if (seed && line.rfind("# monkey seed ", 0) == 0)
                *seed = std::strtoull(line.c_str() + 14, nullptr, 10);
            if (parseEvent(line, e)) events.push_back(e);
        }
        return events;
    }
};

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : fallback;
}

std::vector<uint64_t> seeds() {
    std::vector<uint64_t> out;
    std::stringstream in(std::getenv("PEBBLOX_MONKEY_SEEDS") ? std::getenv("PEBBLOX_MONKEY_SEEDS")
                                                             : "1,2,3");
    std::string s;
    while (std::getline(in, s, ',')) out.push_back(std::strtoull(s.c_str(), nullptr, 10));
    return out;
}

}  // namespace

// Every seed plays without a crash, a hang or a bad store entry, and together the seeds reach
// every scene the game has.
TEST_F(ReliabilityMonkey, SeededRunsPlayEveryScene) {
    const long events = envLong("PEBBLOX_MONKEY_EVENTS", 300);
    std::set<std::string> seen;
    long total = 0;
    for (uint64_t seed : seeds()) {
        MonkeyResult r = runMonkey(options(seed, events, "seed-" + std::to_string(seed)));
        EXPECT_EQ(r.failure, "") << "seed " << seed;
        EXPECT_EQ(r.events, events) << "seed " << seed;
        seen.insert(r.scenesSeen.begin(), r.scenesSeen.end());
        total += r.events;
        std::printf("monkey seed %llu: %ld events, %ld frames, %ld relaunches, %zu scenes\n",
                    (unsigned long long)seed, r.events, r.frames, r.relaunches,
                    r.scenesSeen.size());
    }
    std::printf("monkey: %ld events in all\n", total);
    for (const char* scene : {"MainScene", "SecondScene", "MapScene1", "MapScene2", "MapScene3",
                              "PopcornScene", "ShadowScene", "ChooseScene", "JigsawScene"})
        EXPECT_TRUE(seen.count(scene)) << scene << " was never reached";
}

// A run's event file replays to the same run: same frames, same scenes in the same order.
// With PEBBLOX_MONKEY_REPLAY=FILE it replays that file instead (the failure note names it).
TEST_F(ReliabilityMonkey, Replay) {
    if (const char* file = std::getenv("PEBBLOX_MONKEY_REPLAY")) {
        uint64_t seed = 0;
        auto events = readEvents(file, &seed);
        ASSERT_FALSE(events.empty()) << "no events in " << file;
        MonkeyResult r = runMonkey(options(seed, 0, "replay"), events);
        EXPECT_EQ(r.failure, "");
        return;
    }
    MonkeyResult first = runMonkey(options(11, 150, "first"));
    ASSERT_EQ(first.failure, "");
    uint64_t seed = 0;
    auto events = readEvents((dir / "first.events").string(), &seed);
    ASSERT_EQ(long(events.size()), first.events);
    EXPECT_EQ(seed, 11u);
    MonkeyOptions again = options(seed, 0, "again");
    MonkeyResult second = runMonkey(again, events);
    EXPECT_EQ(second.failure, "");
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.relaunches, first.relaunches);
    EXPECT_EQ(second.scenesSeen, first.scenesSeen);
}

TEST(ReliabilityMonkeyEvents, LinesReadBackToTheSameEvent) {
    struct Case {
        MonkeyEvent e;
        const char* line;
    };
    const Case cases[] = {
        {{"tap", 0, 12.5f, 640}, "tap 12.50 640.00"},
        {{"press", 2, 1, 2}, "press 2 1.00 2.00"},
        {{"cancel", 3, -5, 1290}, "cancel 3 -5.00 1290.00"},
        {{"frames", 0, 0, 0, 17}, "frames 17"},
        {{"open", 0, 0, 0, 4, "JigsawScene"}, "open JigsawScene 4"},
        {{"open", 0, 0, 0, -1, "MapScene2"}, "open MapScene2 -1"},
        {{"share-complete"}, "share-complete"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatEvent(c.e), c.line);
        MonkeyEvent back;
        ASSERT_TRUE(parseEvent(c.line, back)) << c.line;
        EXPECT_EQ(formatEvent(back), c.line);
    }
    MonkeyEvent e;
    for (const char* bad : {"", "# comment", "jump", "tap 1", "frames -3", "press x 1 2"})
        EXPECT_FALSE(parseEvent(bad, e)) << bad;
}
