// XML property lists read into value trees.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <string>
#include <string_view>

#include "engine/resources/value.h"

namespace px {

// What a property-list read gave: the root value, or an error naming the file, the place
// ("line 3") when one is known and what is wrong.
struct PlistResult {
    Value value;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Parses a document. `fileName` is only used in the error text.
PlistResult parsePlist(std::string_view document, const std::string& fileName);
// Reads and parses a file under the asset root. Never logs.
PlistResult loadPlist(const std::string& path);

// The root dictionary (or array) of a file under the asset root. On any error (missing file,
// malformed XML, another root type) writes one log line with the path and the reason and
// returns an empty container.
ValueMap readPlistDict(const std::string& path);
ValueVector readPlistArray(const std::string& path);

}  // namespace px
