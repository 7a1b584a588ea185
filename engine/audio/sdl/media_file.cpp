#include "engine/audio/sdl/media_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/resources/file_system.h"

namespace px {

bool findMediaFile(const std::string& assetPath, std::string& file, std::string& reason) {
    file.clear();
    ResolvedPath r = FileSystem::check(assetPath);
    if (!r.ok()) {
        reason = r.error;
        return false;
    }
    struct stat st {};
    if (::stat(r.full.c_str(), &st) != 0) {
        reason = "file not found";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (st.st_size == 0) {
        reason = "empty file";
        return false;
    }
    file = r.full;
    return true;
}

namespace {

// The bytes the MPEG audio frame header at p declares for its frame, or 0 for no header.
size_t mpegFrameBytes(const uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int rateIndex = p[2] >> 4, srIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) return 0;
    static const int kV1[3][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // II
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}  // I
    };
    static const int kV2[2][15] = {
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // II and III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}  // I
    };
    static const int kRates[3] = {44100, 48000, 32000};
    const bool v1 = version == 3;
    const int kbps = v1 ? kV1[layer - 1][rateIndex] : kV2[layer == 3 ? 1 : 0][rateIndex];
    const int rate = kRates[srIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
    const long bps = long(kbps) * 1000;
    if (layer == 3) return size_t((12 * bps / rate + padding) * 4);
    const long perFrame = (layer == 1 && !v1) ? 72 : 144;
    return size_t(perFrame * bps / rate + padding);
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::string mp3CutShort(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    size_t pos = 0, end = d.size();
    // A leading ID3v2 tag (with its footer when flagged) and a trailing ID3v1 tag hold no audio.
    if (end >= 10 && std::memcmp(d.data(), "ID3", 3) == 0) {
        pos = 10 + (size_t(d[6] & 0x7F) << 21 | size_t(d[7] & 0x7F) << 14 |
                    size_t(d[8] & 0x7F) << 7 | size_t(d[9] & 0x7F));
        if (d[5] & 0x10) pos += 10;
        if (pos > end) return "its tag runs past the end of the file";
    }
    if (end >= pos + 128 && std::memcmp(d.data() + end - 128, "TAG", 3) == 0) end -= 128;
    if (pos + 4 > end || mpegFrameBytes(d.data() + pos) == 0) return {};  // not MPEG audio
    const size_t first = pos;
    // The first frame may be a frame-count header: the byte count it names is the whole run.
    const uint8_t* h = d.data() + pos;
    const bool v1 = ((h[1] >> 3) & 3) == 3, mono = (h[3] >> 6) == 3;
    const size_t side = v1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if (const size_t tag = pos + 4 + side; tag + 16 <= end) {
        const uint8_t* x = d.data() + tag;
        if (std::memcmp(x, "Xing", 4) == 0 || std::memcmp(x, "Info", 4) == 0) {
            const uint32_t flags = bigEndian32(x + 4);
            const size_t at = (flags & 1) ? 12 : 8;  // the byte count follows the frame count
            if ((flags & 2) && tag + at + 4 <= end) {
                const size_t declared = bigEndian32(x + at);
                if (declared > end - first)
                    return "the file is cut short: " + std::to_string(end - first) +
                           " bytes of audio of the " + std::to_string(declared) + " it declares";
            }
        }
    }
    while (pos + 4 <= end) {
        const size_t n = mpegFrameBytes(d.data() + pos);
        if (n == 0) return {};  // no frame here: damage of another kind, not a cut
        if (pos + n > end)
            return "the file is cut short: its last frame needs " + std::to_string(pos + n - end) +
                   " bytes more";
        pos += n;
    }
    if (pos < end) return "the file is cut short inside a frame header";
    return {};
}

}  // namespace px
