/*
 * Converts between Cairo surfaces, PNG bytes and straight RGBA pictures, holding each PNG in
 * memory as a whole. libpng moves bytes through small callbacks that find their vector or read
 * position behind the io pointer. Its errors come back by longjmp to the setjmp in the calling
 * function, so the objects in use there are declared before that point. Cairo keeps colours
 * premultiplied and PNG keeps them straight, so encodePng divides by alpha and imageToSurface
 * multiplies by it. decodePng only loads the file and hands the bytes to decodePngBytes.
 */
#include "tools/assets/png_io.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace assets {

namespace {

void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but passing null instead would make libpng use its stdio flush on a
// pointer that is not a FILE.
void flushNothing(png_structp) {}

// Borrows the caller's bytes, which must outlive the decoding; pos is the next unread byte.
struct ReadSource {
    const std::vector<std::uint8_t>* bytes;
    size_t pos = 0;
};

void readFromVector(png_structp png, png_bytep data, png_size_t length) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all the requested bytes are
    // there.
    if (src->pos + length > src->bytes->size())
        png_error(png, "the file is cut short (it ends before the picture data does)");
    std::memcpy(data, src->bytes->data() + src->pos, length);
    src->pos += length;
}

struct ErrorSink {
    std::string message;
};

// libpng requires an error handler that does not return, hence the jump to the caller's setjmp.
// The first message is kept because it is nearest to the cause.
void onError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    if (sink && sink->message.empty()) sink->message = msg;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}  // namespace

std::vector<std::uint8_t> encodePng(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    // One pixel with alpha below 255 is enough to choose RGBA. A surface without pixels stays
    // opaque.
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xff) {
                opaque = false;
                break;
            }
    }
    const int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        std::uint8_t* out = pixels.data() + static_cast<size_t>(y) * w * channels;
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Undoes the premultiplication, with a / 2 added to round to nearest: stored red 64 at
            // alpha 128 becomes (64 * 255 + 64) / 128 = 128. The result fits a byte only while
            // colour does not exceed alpha, as premultiplied pixels guarantee. Alpha 0 has no
            // colour to recover and would divide by zero, so it becomes black.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            } else if (a == 0) {
                r = g = b = 0;
            }
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            if (channels == 4) out[3] = static_cast<std::uint8_t>(a);
            out += channels;
        }
    }

    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng failure in the calls below lands here. The half-written bytes are dropped, so
    // callers see failure as an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, writeToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Flat cartoon art compresses well with the "up" and "sub" filters; level 6 keeps the
    // whole pack fast to write and small.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, pixels.data() + static_cast<size_t>(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::optional<Image> decodePngBytes(const std::vector<std::uint8_t>& bytes, std::string& error) {
    // The length test comes first so that the signature check has its 8 bytes. Nothing is
    // consumed: reading starts again at position 0 and libpng reads the signature itself.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = bytes.empty() ? "is an empty file"
                              : "is not a PNG file (its first bytes are not a PNG signature)";
        return std::nullopt;
    }
    ErrorSink sink;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    Image image;
    std::vector<png_bytep> rows;
    ReadSource src{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "cannot be read as PNG: " +
                (sink.message.empty() ? std::string("unknown error") : sink.message);
        return std::nullopt;
    }
    png_set_read_fn(png, &src, readFromVector);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // Checked before the pixels are allocated: a damaged header may claim billions of them.
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels; the game loads at most " + std::to_string(kMaxPictureSide) + " on a side";
        return std::nullopt;
    }
    // Deflate packs at most 1032 bytes into one, so the bytes left in the file bound the rows it
    // can hold; a tiny file claiming a huge picture would otherwise allocate a gigabyte.
    const double rawBytes =
        static_cast<double>(h) * static_cast<double>(png_get_rowbytes(png, info) + 1);
    // rowbytes still describes the stored format here, and the + 1 is the filter byte that starts
    // each row. With 100 bytes left the limit is 100 * 1032 + 1024 = 104224 raw bytes.
    if (rawBytes > static_cast<double>(bytes.size() - src.pos) * 1032.0 + 1024.0) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "is cut short: its " + std::to_string(bytes.size()) + " bytes cannot hold the " +
                std::to_string(w) + " x " + std::to_string(h) + " pixels its header claims";
        return std::nullopt;
    }
    // These steps bring each colour type to 8-bit RGBA, which the buffer of w * h * 4 bytes relies
    // on. A 2-bit grey picture, for example, becomes 8-bit grey, then RGB, then gets 0xff as
    // alpha. The filler is added only when neither an alpha channel nor a tRNS chunk supplies one.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Interlaced rows arrive in several passes; this must be on before png_read_update_info
    // settles the row layout.
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = image.rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut after its last row fails too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::optional<Image> decodePng(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return decodePngBytes(bytes, error);
}

cairo_surface_t* imageToSurface(const Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        const std::uint8_t* in = image.rgba.data() + static_cast<size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x, in += 4) {
            unsigned a = in[3];
            // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            // Encoding that again yields 199, so translucent colours may shift slightly on a round
            // trip.
            unsigned r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255,
                     b = (in[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo must be told that its pixels were changed directly, or it may go on using older cached
    // contents.
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace assets
