/*
 * Turns relative asset paths into paths under one shared root and reads files there. exists,
 * readBytes and resolve pass their path through check, which works on the text alone and does not
 * touch the disk; readText builds on readBytes. directoryOf and siblingPath only cut and join
 * strings, so their results still need check before use.
 */
#include "engine/resources/file_system.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/platform/log.h"

namespace px {

namespace {

std::string& rootStorage() {
    // A function-local static is built on first use, so the root is ready even for calls made
    // during static initialisation.
    static std::string root = ".";
    return root;
}

ResolvedPath refuse(std::string why) {
    ResolvedPath r;
    r.error = std::move(why);
    return r;
}

}  // namespace

void FileSystem::setAssetRoot(const std::string& path) {
    // Trailing slashes go because check adds its own: "assets//" becomes "assets", while "/" alone
    // stays.
    std::string root = path.empty() ? std::string(".") : path;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    rootStorage() = std::move(root);
}

const std::string& FileSystem::assetRoot() {
    return rootStorage();
}

ResolvedPath FileSystem::check(const std::string& relativePath) {
    if (relativePath.empty()) return refuse("empty path");
    // C file calls stop at a NUL, so they would open a shorter path than the one checked.
    if (relativePath.find('\0') != std::string::npos) return refuse("NUL byte in path");
    if (relativePath.find('\\') != std::string::npos) return refuse("backslash in path");
    if (relativePath.front() == '/') return refuse("absolute path");

    std::vector<std::string> parts;
    size_t start = 0;
    // The <= gives a trailing slash one last empty part, which is skipped. "a/./b//c/../d" leaves
    // a, b, d.
    while (start <= relativePath.size()) {
        size_t end = relativePath.find('/', start);
        if (end == std::string::npos) end = relativePath.size();
        std::string part = relativePath.substr(start, end - start);
        if (part == "..") {
            // A ".." may only cancel a part already collected: "a/../b" gives "b", but "a/../../b"
            // is refused at the second "..".
            if (parts.empty()) return refuse("path leaves the asset root");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) return refuse("path names the asset root itself");

    ResolvedPath r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) r.relative += '/';
        r.relative += parts[i];
    }
    r.full = assetRoot() + "/" + r.relative;
    return r;
}

ResolvedPath FileSystem::resolve(const std::string& relativePath) {
    ResolvedPath r = check(relativePath);
    if (!r.ok()) log("asset path refused: '%s': %s", relativePath.c_str(), r.error.c_str());
    return r;
}

bool FileSystem::exists(const std::string& relativePath) {
    // Uses check rather than resolve, so probing a bad path logs nothing.
    ResolvedPath r = check(relativePath);
    if (!r.ok()) return false;
    struct stat st {};
    return ::stat(r.full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::readBytes(const std::string& relativePath, std::vector<uint8_t>& out,
                           std::string& error) {
    out.clear();
    ResolvedPath r = check(relativePath);
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    struct stat st {};
    if (::stat(r.full.c_str(), &st) != 0) {
        error = "file not found";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    std::FILE* f = std::fopen(r.full.c_str(), "rb");
    if (!f) {
        error = "cannot open file";
        return false;
    }
    // The size is only a hint that saves reallocations; the loop reads until fread returns 0,
    // whatever length that gives.
    out.reserve(size_t(st.st_size));
    uint8_t buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, so ferror tells them apart, and it needs
    // the stream still open.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        out.clear();
        error = "read error";
        return false;
    }
    return true;
}

bool FileSystem::readText(const std::string& relativePath, std::string& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readBytes(relativePath, bytes, error)) {
        out.clear();
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

std::string FileSystem::directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The slash is kept, so siblingPath can simply append: "ui/menu.json" gives "ui/", and a bare
    // name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileSystem::siblingPath(const std::string& dataFile, const std::string& name) {
    // A name with a leading slash comes back unchanged, and check refuses it as absolute.
    if (!name.empty() && name.front() == '/') return name;
    return directoryOf(dataFile) + name;
}

}  // namespace px
