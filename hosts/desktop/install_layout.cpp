/*
 * Looks for a named data folder near the program, in the build tree first and then in the
 * installed layout, and keeps the paths it tried for the caller's message.
 */
#include "hosts/desktop/install_layout.h"

namespace pebblox {

namespace fs = std::filesystem;

fs::path installedDataFromBin() {
#ifdef PEBBLOX_DATA_FROM_BIN
    return fs::path(PEBBLOX_DATA_FROM_BIN);
#else
    return fs::path("../share/pebblox");
#endif
}

Located locateBesideProgram(const fs::path& programDir, const std::string& name) {
    Located r;
    // For /usr/bin and "assets" with the default layout, these are /usr/assets and
    // /usr/share/pebblox/assets.
    r.tried = {programDir.parent_path() / name,
               (programDir / installedDataFromBin() / name).lexically_normal()};
    for (const fs::path& p : r.tried) {
        std::error_code ec;
        // The error_code overload makes an unreadable path count as not found instead of throwing.
        if (fs::is_directory(p, ec)) {
            r.found = p;
            break;
        }
    }
    return r;
}

std::string joinPaths(const std::vector<fs::path>& paths) {
    std::string out;
    for (const fs::path& p : paths) {
        if (!out.empty()) out += ", ";
        out += p.string();
    }
    return out;
}

}  // namespace pebblox
