// Helpers shared by the asset tests: where the generated pack and the test data are, temporary
// directories, running pebblox-assets, and reading pictures and atlas frames out of a tree.
#pragma once

#include "tools/assets/plist.h"
#include "tools/assets/png_io.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets_test {

namespace fs = std::filesystem;

// Unset and empty count as the same, since an empty value would turn the paths built on it into
// relative ones.
inline fs::path envPath(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string(name) + " is not set; run the tests with ctest");
    return v;
}

// The pack the build generated (build/assets).
inline fs::path packRoot() {
    return envPath("PEBBLOX_BUILD_DIR") / "assets";
}
inline fs::path dataDir() {
    return envPath("PEBBLOX_SOURCE_DIR") / "tests/tools/assets/data";
}

// Owns a new directory for as long as the object lives. Copying is deleted because the first of
// two owners to go would remove the directory under the other.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pebblox-assets-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer
        // ending in a null.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing. remove_all deletes links
        // themselves and does not follow them, so a tree that links into the pack leaves the pack
        // whole.
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A file that cannot be opened gives an empty vector and no error, so two missing files compare as
// equal.
inline std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first and replaces any earlier content.
inline void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Drops empty lines and those with '#' as the very first character. A missing file gives an empty
// list, so callers should assert that they got something.
inline std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

inline assets::plist::Value readPlist(const fs::path& p) {
    std::string err;
    auto v = assets::plist::read(p, err);
    if (!v) throw std::runtime_error(p.string() + ": " + err);
    return *v;
}

inline void writePlist(const fs::path& p, const assets::plist::Value& v) {
    const std::string text = assets::plist::write(v);
    writeBytes(p, {text.begin(), text.end()});
}

// Throws both for a missing key and for a value that is no integer. Optional keys have to be
// tested with find() first, as PackReader::frame does.
inline long long intOf(const assets::plist::Value& dict, const std::string& key) {
    const assets::plist::Value* v = dict.find(key);
    if (!v || !v->asInteger()) throw std::runtime_error("no integer key " + key);
    return *v->asInteger();
}

// Output and exit status of `pebblox-assets <args>` (stdout only; stderr is discarded).
struct ToolResult {
    // Stays -1 when the tool could not be started or did not exit normally; a real exit status is
    // 0 to 255.
    int status = -1;
    std::string out;
};

// `args` reaches the shell unchanged, so callers quote their paths themselves.
inline ToolResult runTool(const std::string& args) {
    const std::string cmd = std::string("'") + PEBBLOX_ASSETS_TOOL + "' " + args + " 2>/dev/null";
    ToolResult r;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    // Output is read to its end before pclose, because a tool with more to say than the pipe holds
    // would otherwise be stuck writing.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) r.out.append(buf, n);
    const int st = pclose(f);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Pictures of a tree: picture files, and atlas frames restored to their untrimmed size.
class PackReader {
  public:
    explicit PackReader(fs::path root) : root_(std::move(root)) {}

    // Decodes a picture on first use and keeps it. The reference stays valid for the reader's
    // life, since map elements do not move when others are added and none is erased here.
    const assets::Image& file(const std::string& rel) {
        auto it = files_.find(rel);
        if (it != files_.end()) return it->second;
        std::string err;
        auto img = assets::decodePng(root_ / rel, err);
        if (!img) throw std::runtime_error(rel + ": " + err);
        return files_[rel] = std::move(*img);
    }

    // Frame `frame` of the atlas `atlasRel`, as the untrimmed picture the game shows.
    assets::Image frame(const std::string& atlasRel, const std::string& frame) {
        const assets::plist::Value& atlas = plist(atlasRel);
        const std::string dir = fs::path(atlasRel).parent_path().string();
        // The texture's name is taken relative to the atlas's own folder.
        const assets::Image& tex = file(dir + "/" + atlas.find("texture")->str());
        const assets::plist::Value* f = atlas.find("frames")->find(frame);
        if (!f) throw std::runtime_error(atlasRel + " has no frame " + frame);
        const long long x = intOf(*f, "x"), y = intOf(*f, "y"), w = intOf(*f, "w"),
                        h = intOf(*f, "h");
        // A frame without offsets or source size counts as untrimmed: offsets 0 and the size w x
        // h.
        const long long ox = f->find("offsetX") ? intOf(*f, "offsetX") : 0;
        const long long oy = f->find("offsetY") ? intOf(*f, "offsetY") : 0;
        // These bounds keep the copy below inside the texture: a frame with x = 95 and w = 10 in a
        // texture 100 wide ends at 105 and throws.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > tex.width || y + h > tex.height ||
            ox < 0 || oy < 0)
            throw std::runtime_error(atlasRel + ": frame " + frame + " lies outside its texture");
        assets::Image out;
        out.width = static_cast<int>(f->find("sourceW") ? intOf(*f, "sourceW") : w);
        out.height = static_cast<int>(f->find("sourceH") ? intOf(*f, "sourceH") : h);
        if (ox + w > out.width || oy + h > out.height)
            throw std::runtime_error(atlasRel + ": frame " + frame +
                                     " is larger than its untrimmed size");
        // Starting from zeros leaves the trimmed margin fully transparent.
        out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
        // `c` counts bytes, four to a pixel. With x = 5, y = 3 in a texture 10 wide, a row starts
        // at byte (3 * 10 + 5) * 4 = 140; with offsets 1, 2 and an output 4 wide it lands at (2 *
        // 4 + 1) * 4 = 36.
        for (long long r = 0; r < h; ++r)
            for (long long c = 0; c < w * 4; ++c)
                out.rgba[static_cast<size_t>(((oy + r) * out.width + ox) * 4 + c)] =
                    tex.rgba[static_cast<size_t>(((y + r) * tex.width + x) * 4 + c)];
        return out;
    }

    const assets::plist::Value& plist(const std::string& rel) {
        auto it = plists_.find(rel);
        if (it != plists_.end()) return it->second;
        // The right side is evaluated first, so a file that fails to read throws before an empty
        // entry can be stored.
        return plists_[rel] = readPlist(root_ / rel);
    }

  private:
    fs::path root_;
    std::map<std::string, assets::Image> files_;
    std::map<std::string, assets::plist::Value> plists_;
};

}  // namespace assets_test
