// Where the program finds its asset pack and the host's files: beside it in the build tree
// (build/bin/../assets) or where the install put them (bin/../share/pebblox/assets).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace pebblox {

// The data folder relative to the folder of the installed program ("../share/pebblox").
std::filesystem::path installedDataFromBin();

struct Located {
    std::filesystem::path found;               // empty when no candidate is a folder
    std::vector<std::filesystem::path> tried;  // every candidate, in the order tried
};

// The first of `name` beside the build tree's program and in the installed data folder that
// is a folder: programDir/../name, then programDir/<installed data>/name.
Located locateBesideProgram(const std::filesystem::path& programDir, const std::string& name);

// "A, B" for a message.
std::string joinPaths(const std::vector<std::filesystem::path>& paths);

}  // namespace pebblox
