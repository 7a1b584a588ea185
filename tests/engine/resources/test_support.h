// Helpers for tests that load assets: a temporary asset root, captured log lines and PNG files
// written from pixel values.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace px::testing {

// A fresh directory made the asset root for the object's life (the previous root comes back
// after). Files are written by path relative to it.
class TempAssets {
  public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void write(const std::string& relative, const std::string& content) const;
    void writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void mkdir(const std::string& relative) const;

  private:
    std::filesystem::path root_;
    std::string previousRoot_;
};

// Collects the debug log lines written while it lives (and keeps them off stderr).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    size_t count() const { return lines_.size(); }
    void clear() { lines_.clear(); }
    // Every line, one per row, for failure messages.
    std::string joined() const;

  private:
    std::vector<std::string> lines_;
    int sink_;
};

// A PNG to write: `samples` holds width x height x channels values, rows top to bottom, in
// the file's own colour type (palette indices for a palette picture) and bit depth.
struct PngPicture {
    int width = 1;
    int height = 1;
    int colorType = 6;  // PNG_COLOR_TYPE_RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> paletteRgb;    // 3 bytes per entry
    std::vector<uint8_t> paletteAlpha;  // tRNS entries for a palette picture
    bool writeGamma = false;            // adds a gAMA chunk of 1.0 (linear), which must not matter
};
std::vector<uint8_t> encodePng(const PngPicture& pic);
// A width x height RGBA8 picture filled with one colour.
std::vector<uint8_t> solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                              uint8_t a = 255);

}  // namespace px::testing

namespace px::testing {

// Seeded damaged copies of a file: cut short, bytes changed, bytes inserted.
std::vector<std::vector<uint8_t>> damagedCopies(const std::vector<uint8_t>& original, int count,
                                                uint64_t seed);

}  // namespace px::testing
