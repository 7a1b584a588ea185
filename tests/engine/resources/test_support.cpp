/*
 * Gives resource tests their surroundings: a temporary asset root, captured log lines, and PNG
 * files made in memory. TempAssets and LogCapture change global state in their constructors and
 * put it back in their destructors, so their scope decides how long the change lasts. Pictures go
 * from sample values through encodePng, which packs them into rows and lets libpng append the
 * encoded bytes to a vector. That vector can be written below the temporary root or passed to
 * damagedCopies to get broken variants.
 */
#include "tests/engine/resources/test_support.h"

#include <png.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"

namespace px::testing {

TempAssets::TempAssets() : previousRoot_(FileSystem::assetRoot()) {
    // mkdtemp replaces the six trailing X characters in place, so the string must be writable and
    // holds the real directory name only after the call.
    std::string templ = (std::filesystem::temp_directory_path() / "pebblox-res-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    root_ = templ;
    FileSystem::setAssetRoot(root_.string());
}

TempAssets::~TempAssets() {
    // The old root comes back before the directory is deleted, so the asset root does not point at
    // a removed path.
    FileSystem::setAssetRoot(previousRoot_);
    // The error_code overload reports a failed delete without a filesystem exception, which would
    // end the program if it left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TempAssets::write(const std::string& relative, const std::string& content) const {
    writeBytes(relative, std::vector<uint8_t>(content.begin(), content.end()));
}

void TempAssets::writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the bytes exactly as given, and trunc lets a test replace a file it wrote
    // earlier.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a bad state, so this single check covers opening as
    // well as writing.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

void TempAssets::mkdir(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
}

LogCapture::LogCapture() {
    setLogToStderr(false);
    // The sink keeps a pointer to this object, so the destructor has to remove it before the lines
    // go away.
    sink_ = addLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    removeLogSink(sink_);
    setLogToStderr(true);
}

std::string LogCapture::joined() const {
    std::string out;
    for (auto& l : lines_) out += "  " + l + "\n";
    return out;
}

namespace {
// libpng hands over its output in pieces; the io pointer is the vector that encodePng gave to
// png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Passing null instead would select libpng's default flush, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGBA:
            return 4;
        default:
            return 1;  // palette index
    }
}
}  // namespace

// A writer failure is a broken test, so libpng's default handler (abort) is kept.
std::vector<uint8_t> encodePng(const PngPicture& pic) {
    std::vector<uint8_t> out;
    int channels = channelsOf(pic.colorType);
    size_t bitsPerRow = size_t(pic.width) * size_t(channels) * size_t(pic.bitDepth);
    // Rounds up to whole bytes: 3 one-channel samples of 4 bits are 12 bits, and (12 + 7) / 8
    // gives 2 bytes.
    size_t rowBytes = (bitsPerRow + 7) / 8;
    // Starts at zero because samples smaller than a byte are combined into it with OR.
    std::vector<uint8_t> packed(rowBytes * size_t(pic.height), 0);
    for (int y = 0; y < pic.height; ++y) {
        uint8_t* row = &packed[size_t(y) * rowBytes];
        for (int i = 0; i < pic.width * channels; ++i) {
            // Throws if the picture has fewer samples than width x height x channels.
            uint16_t v = pic.samples.at(size_t(y) * size_t(pic.width * channels) + size_t(i));
            if (pic.bitDepth == 16) {
                // 16-bit samples are stored high byte first, so 0x1234 becomes 0x12, 0x34.
                row[i * 2] = uint8_t(v >> 8);
                row[i * 2 + 1] = uint8_t(v & 0xff);
            } else if (pic.bitDepth == 8) {
                row[i] = uint8_t(v);
            } else {
                size_t bit = size_t(i) * size_t(pic.bitDepth);
                // The leftmost sample takes the highest bits. With 2 bits per sample, sample 5
                // starts at bit 10, which is byte 1 with a shift of 8 - 2 - 2 = 4.
                int shift = 8 - pic.bitDepth - int(bit % 8);
                row[bit / 8] = uint8_t(row[bit / 8] | (v << shift));
            }
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, png_uint_32(pic.width), png_uint_32(pic.height), pic.bitDepth,
                 pic.colorType, pic.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole entries only: 7 bytes give two colours and the last byte is ignored.
    for (size_t i = 0; i + 2 < pic.paletteRgb.size(); i += 3)
        palette.push_back({pic.paletteRgb[i], pic.paletteRgb[i + 1], pic.paletteRgb[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!pic.paletteAlpha.empty())
        png_set_tRNS(png, info, pic.paletteAlpha.data(), int(pic.paletteAlpha.size()), nullptr);
    if (pic.writeGamma) png_set_gAMA(png, info, 1.0);
    png_write_info(png, info);
    // The returned pass count is not needed, because png_write_image goes through the passes
    // itself.
    if (pic.interlaced) png_set_interlace_handling(png);
    std::vector<png_bytep> rows(size_t(pic.height));
    for (int y = 0; y < pic.height; ++y) rows[size_t(y)] = &packed[size_t(y) * rowBytes];
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    PngPicture pic;
    pic.width = width;
    pic.height = height;
    // Four values per pixel match the default colour type and bit depth of PngPicture, which are
    // left as they are.
    for (int i = 0; i < width * height; ++i) pic.samples.insert(pic.samples.end(), {r, g, b, a});
    return encodePng(pic);
}

}  // namespace px::testing

#include "engine/platform/random.h"

namespace px::testing {

std::vector<std::vector<uint8_t>> damagedCopies(const std::vector<uint8_t>& original, int count,
                                                uint64_t seed) {
    Random random(seed);
    std::vector<std::vector<uint8_t>> out;
    // The original needs at least one byte, or there is no valid last position to draw.
    int last = int(original.size()) - 1;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> copy = original;
        // The kinds of damage take turns: a count of 7 gives three cut copies, two with changed
        // bytes and two with inserted ones.
        switch (i % 3) {
            case 0:
                copy.resize(size_t(random.uniformInt(0, last)));
                break;
            case 1:
                // Draws may hit the same position twice or pick the value already there, so a copy
                // can equal the original and callers cannot count on every copy being rejected.
                for (int n = random.uniformInt(1, 4); n > 0; --n)
                    copy[size_t(random.uniformInt(0, last))] = uint8_t(random.uniformInt(0, 255));
                break;
            default:
                // Inserts a run of one repeated byte value in front of an existing byte, so the
                // run does not land at the very end.
                copy.insert(copy.begin() + random.uniformInt(0, last),
                            size_t(random.uniformInt(1, 8)), uint8_t(random.uniformInt(0, 255)));
                break;
        }
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace px::testing
