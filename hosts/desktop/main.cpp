// The desktop program: plays the game in a window, or headlessly with --headless.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "hosts/desktop/headless.h"
#include "hosts/desktop/install_layout.h"
#include "hosts/desktop/options.h"
#include "hosts/desktop/window.h"

namespace fs = std::filesystem;

namespace {
// The folder of the running program (build/bin), for the pack beside it.
fs::path programDir() {
    char buf[PATH_MAX];
    // readlink() adds no terminating zero, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // Without a readable /proc the current folder stands in, and the pack is then looked for
    // relative to that.
    if (n <= 0) return fs::current_path();
    buf[n] = '\0';
    return fs::path(buf).parent_path();
}
}  // namespace

int main(int argc, char** argv) {
    pebblox::ParsedOptions parsed = pebblox::parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "pebblox: %s\n", parsed.error.c_str());
        return 2;
    }
    pebblox::Options o = parsed.options;
    // Answered before the search for the pack, so --help works where no assets have been built.
    if (o.help) {
        std::fputs(pebblox::usageText(), stdout);
        return 0;
    }
    if (o.assets.empty()) {
        pebblox::Located pack = pebblox::locateBesideProgram(programDir(), "assets");
        if (pack.found.empty()) {
            std::fprintf(stderr,
                         "pebblox: no asset pack found; tried %s (build it first, or pass "
                         "--assets DIR)\n",
                         pebblox::joinPaths(pack.tried).c_str());
            return 1;
        }
        o.assets = pack.found.string();
    }
    if (o.hostDir.empty()) {
        pebblox::Located host = pebblox::locateBesideProgram(programDir(), "host");
        // Unlike the pack, a missing host folder does not stop the program: the first path tried
        // is kept, and the run goes on with a folder that may not exist.
        o.hostDir = (host.found.empty() ? host.tried.front() : host.found).string();
    }
    // Matters for a folder given with --assets; one found by the search has already passed this
    // test.
    if (!fs::is_directory(o.assets)) {
        std::fprintf(stderr,
                     "pebblox: no asset pack at %s (build it first, or pass --assets DIR)\n",
                     o.assets.c_str());
        return 1;
    }
    return o.headless ? pebblox::runHeadless(o) : pebblox::runWindow(o);
}
