/*
 * Tests the seeded random source, the clock that can be pinned, the log sinks and the in-process
 * host's method table, each on its own. There is no shared fixture, but log settings are global,
 * so the log test has to remove its sink and turn stderr back on before it ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/host.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"

using namespace px;

TEST(Random, SameSeedSameSequenceAndBothEndsReachable) {
    Random a(42), b(42), c(43);
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.uniformInt(0, 1000));
        sb.push_back(b.uniformInt(0, 1000));
        sc.push_back(c.uniformInt(0, 1000));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = a.uniformInt(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
        float r = a.uniformReal(10, 20);
        ASSERT_GE(r, 10);
        ASSERT_LE(r, 20);
    }
    // Five distinct values means -2, -1, 0, 1 and 2 all came up, so both bounds are inclusive.
    // With 2000 draws, missing one by chance is practically impossible.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(a.uniformInt(7, 7), 7);
}

TEST(DeviceClock, FixedValueAndBackToTheSystem) {
    DeviceClock clock;
    clock.fix(1503043060);
    EXPECT_EQ(clock.now(), 1503043060);
    EXPECT_EQ(clock.fixedValue(), 1503043060);
    clock.fix(std::nullopt);
    // A clock still pinned would return 1503043060 and fail here; the machine's own time has to be
    // later than this bound.
    EXPECT_GT(clock.now(), 1503043061);
    EXPECT_FALSE(clock.fixedValue());
}

TEST(Log, SinksReceiveFormattedLines) {
    std::vector<std::string> lines;
    setLogToStderr(false);
    int id = addLogSink([&](const std::string& l) { lines.push_back(l); });
    log("num====%d", 7);
    systemLog("pebblox", "%s", "start");
    // The sink captures the local vector by reference, so it must be removed before the vector
    // goes out of scope.
    removeLogSink(id);
    log("not seen");
    setLogToStderr(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"num====7", "pebblox: start"}));
}

TEST(InProcessHost, CallsRegisteredMethodsAndRecordsMissingOnes) {
    InProcessHost host;
    std::vector<std::string> got;
    host.registerMethod("a/B", "umCountEvent", "(Ljava/lang/String;)V",
                        [&](const std::vector<std::string>& args) { got = args; });
    EXPECT_TRUE(host.callStaticVoid("a/B", "umCountEvent", "(Ljava/lang/String;)V", {"more"}));
    // The class and name match but the signature does not, so the call finds no method and returns
    // false.
    EXPECT_FALSE(host.callStaticVoid("a/B", "umCountEvent", "()V", {}));
    host.removeMethod("umCountEvent");
    EXPECT_FALSE(host.callStaticVoid("a/B", "umCountEvent", "(Ljava/lang/String;)V", {"x"}));
    EXPECT_EQ(got, (std::vector<std::string>{"more"}));
    // Failed calls are recorded too, with present set to false.
    ASSERT_EQ(host.calls().size(), 3u);
    EXPECT_TRUE(host.calls()[0].present);
    EXPECT_FALSE(host.calls()[1].present);
    EXPECT_FALSE(host.calls()[2].present);
}
