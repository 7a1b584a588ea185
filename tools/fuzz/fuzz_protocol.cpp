// Automation-protocol requests, answered by one game launched on the generated pack
// (PEBBLOX_FUZZ_ASSETS, else the build's assets). Requests that let long stretches of game
// time pass or end the session are refused from the corpus: they test the game, not the reader.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include "tools/fuzz/fuzz_common.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/platform/log.h"
#include "hosts/desktop/options.h"
#include "hosts/desktop/serve.h"
#include "hosts/desktop/session.h"

namespace {

struct Game {
    px::RecordingAudio silent;
    std::unique_ptr<pebblox::Session> session;
    std::unique_ptr<pebblox::Protocol> protocol;
};

std::string dataDir() {
    static std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "pebblox-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return t;
    }();
    return dir;
}

// Never destroyed: the game must end before the engine's statics, not after them.
Game& g = *new Game;

Game& game() {
    if (!g.session || g.protocol->finished()) {
        g.protocol.reset();
        g.session.reset();
        pebblox::Options o;
        o.headless = true;
        o.serve = true;  // as `pebblox --headless --serve` runs it (with its trace)
        const char* assets = std::getenv("PEBBLOX_FUZZ_ASSETS");
        o.assets = assets ? assets : PEBBLOX_FUZZ_DEFAULT_ASSETS;
        o.dataDir = dataDir();
        o.seed = 1;
        px::setLogToStderr(false);
        g.session = std::make_unique<pebblox::Session>(o, g.silent, g.silent);
        if (!g.session->launch(nullptr)) std::abort();
        g.session->movieEnded();
        g.protocol = std::make_unique<pebblox::Protocol>(*g.session, nullptr);
    }
    return g;
}

bool slow(const std::string& line) {
    static const std::set<std::string> kSlow = {"step", "drag",          "close", "quit",
                                                "open", "contact-sheet", "shot"};
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto cmd = j.find("cmd");
    return cmd != j.end() && cmd->is_string() && kSlow.count(cmd->get<std::string>());
}

}  // namespace

// Ends the game before the engine's own statics go (the replay test calls it).
void pebblox_fuzz_protocol_end() {
    g.protocol.reset();
    g.session.reset();
}

PEBBLOX_FUZZ_ENTRY(protocol) {
    std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos || slow(line)) return -1;
    std::string a = game().protocol->answer(line);
    auto j = nlohmann::json::parse(a, nullptr, false);
    // Every line gets one JSON object with "ok".
    if (j.is_discarded() || !j.is_object() || !j.contains("ok")) PEBBLOX_FUZZ_FAIL();
    return 0;
}
