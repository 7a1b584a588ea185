// The inputs kept from fuzzing (fuzz_cases/TARGET/*, crashers and hostile cases), each run
// through its fuzz target's own checks. A broken check ends the program with its place named.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "hosts/desktop/serve.h"
#include "hosts/desktop/session.h"

// A name here is used twice: to declare its function and to fill the table in the first test.
// X(png) gives pebblox_fuzz_png and the entry "png", so a new target needs its name here, a
// function of that form and a folder of cases with the same name.
#define PEBBLOX_FUZZ_TARGETS(X) \
    X(plist) X(atlas) X(particles) X(png) X(armature) X(script) X(store) X(card_list) X(protocol)
#define PEBBLOX_DECLARE(name) int pebblox_fuzz_##name(const uint8_t* data, size_t size);
PEBBLOX_FUZZ_TARGETS(PEBBLOX_DECLARE)
void pebblox_fuzz_protocol_end();

namespace fs = std::filesystem;

TEST(ReliabilityFuzzCases, EveryKeptInputPassesItsTargetsChecks) {
    using Entry = int (*)(const uint8_t*, size_t);
#define PEBBLOX_ENTRY(name) {#name, &pebblox_fuzz_##name},
    const std::map<std::string, Entry> targets = {PEBBLOX_FUZZ_TARGETS(PEBBLOX_ENTRY)};
    const fs::path cases = fs::path(PEBBLOX_SOURCE_DIR) / "tests/reliability/fuzz_cases";
    // Read before the inputs run and put back after them, so a root changed by a target does not
    // carry over into later tests.
    const std::string root = px::FileSystem::assetRoot();
    px::setLogToStderr(false);
    size_t run = 0;
    for (const auto& dir : fs::directory_iterator(cases)) {
        // The folder name picks the function: files under png go to pebblox_fuzz_png. A folder
        // that matches no name in the list fails the test.
        auto target = targets.find(dir.path().filename().string());
        ASSERT_NE(target, targets.end()) << "no fuzz target named " << dir.path().filename();
        for (const auto& file : fs::directory_iterator(dir.path())) {
            SCOPED_TRACE(file.path().string());
            std::ifstream in(file.path(), std::ios::binary);
            // The empty braces make the end-of-stream iterator, so the whole file is read. An
            // empty file gives size 0 and possibly a null data pointer, which a target must
            // accept.
            std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            target->second(bytes.data(), bytes.size());
            ++run;
        }
    }
    pebblox_fuzz_protocol_end();
    px::setLogToStderr(true);
    px::FileSystem::setAssetRoot(root);
    EXPECT_GE(run, targets.size()) << "every target keeps at least one input";
}

// Found by the protocol fuzzer: "events" on a session that keeps no trace read through a null
// pointer. It is now answered as an error.
TEST(ReliabilityFuzzCases, EventsOnASessionWithoutATraceIsAnError) {
    const char* b = std::getenv("PEBBLOX_BUILD_DIR");
    pebblox::Options o;
    o.headless = true;
    o.assets = ((b ? fs::path(b) : fs::current_path()) / "assets").string();
    std::string t = (fs::temp_directory_path() / "pebblox-events-XXXXXX").string();
    o.dataDir = mkdtemp(t.data());
    px::RecordingAudio silent;
    px::setLogToStderr(false);
    {
        // The inner block destroys the protocol and then the session before their data folder is
        // removed below.
        pebblox::Session session(o, silent, silent);
        ASSERT_TRUE(session.launch(nullptr)) << session.error();
        // The case under test exists only while the session has no trace.
        ASSERT_EQ(session.trace(), nullptr);
        pebblox::Protocol protocol(session, nullptr);
        auto a = nlohmann::json::parse(protocol.answer(R"({"cmd":"events","since":0})"));
        EXPECT_EQ(a["ok"], false);
        EXPECT_NE(a.dump().find("no trace"), std::string::npos) << a.dump();
    }
    px::setLogToStderr(true);
    fs::remove_all(o.dataDir);
}
