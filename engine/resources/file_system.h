// The asset root and the paths that name files under it.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace px {

// Outcome of turning an asset path into a file: on success `relative` is the cleaned path
// (no ".", "..", doubled or trailing slashes) and `full` the file on disk; on failure
// `error` says why, and both paths are empty.
struct ResolvedPath {
    std::string relative;
    std::string full;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Every file the game loads lives under one asset root. Paths are relative to it, use '/' and
// may not leave it: data files choose paths, and they must not reach outside the pack.
// The checks are lexical; a symbolic link inside the pack is followed like any file.
class FileSystem {
  public:
    // The directory every asset path is relative to ("." until set).
    static void setAssetRoot(const std::string& path);
    static const std::string& assetRoot();

    // Cleans a relative path; refuses an empty or absolute one and one whose ".." would leave
    // the root. Never logs.
    static ResolvedPath check(const std::string& relativePath);
    // Like check(), and writes one log line naming the path and the reason when refused.
    static ResolvedPath resolve(const std::string& relativePath);

    // True when the path is acceptable and names a regular file.
    static bool exists(const std::string& relativePath);
    // Reads a whole file. On failure returns false and sets `error` (refused path, missing
    // file, a directory, unreadable); never logs.
    static bool readBytes(const std::string& relativePath, std::vector<uint8_t>& out,
                          std::string& error);
    static bool readText(const std::string& relativePath, std::string& out, std::string& error);

    // The directory part of a path, with its trailing '/' ("a/b/c.plist" -> "a/b/", "c" -> "").
    static std::string directoryOf(const std::string& path);
    // A name found inside a data file, taken relative to that file's directory. The result
    // still has to pass check(); a name that is itself absolute is kept absolute so that
    // check() refuses it.
    static std::string siblingPath(const std::string& dataFile, const std::string& name);
};

}  // namespace px
