// Read CONTRIBUTING.md before working in tools/ (build directory, commits, tests, comments).
// Progress reporting shared by the asset generator and its media part.
#pragma once

#include <string>

namespace assets {

// A tiny progress reporter: the generator calls step() once per unit of work
// (a file or a group of files) with a short human-readable description.
// Implementations must be safe to call from several threads at once.
struct Progress {
    virtual void step(const std::string& what) = 0;
    virtual ~Progress() = default;
};

}  // namespace assets
