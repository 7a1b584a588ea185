// checkMedia: every sound, video and font of the pack is there, not empty, and decodes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <set>
#include <string>
#include <system_error>

#include "tools/assets/media/cards.h"
#include "tools/assets/media/catalog.h"
#include "tools/assets/media/decode.h"
#include "tools/assets/media/media.h"

namespace assets {

namespace fs = std::filesystem;

namespace media {
namespace {

// Present and not empty; otherwise appends the problem and returns false.
bool present(const fs::path& root, const std::string& rel, std::vector<std::string>& problems) {
    // The error_code overloads report through `ec` instead of throwing, so one unreadable path
    // does not end the whole check.
    std::error_code ec;
    fs::path p = root / rel;
    if (!fs::exists(p, ec)) {
        problems.push_back(rel + ": missing");
        return false;
    }
    if (!fs::is_regular_file(p, ec)) {
        problems.push_back(rel + ": not a regular file");
        return false;
    }
    if (fs::file_size(p, ec) == 0) {
        problems.push_back(rel + ": empty");
        return false;
    }
    return true;
}

void checkAudio(const fs::path& root, const std::string& rel, std::vector<std::string>& problems) {
    if (!present(root, rel, problems)) return;
    DecodedAudio a = decodeAudio(root / rel);
    // Decoding comes before the codec test: a file can decode well and still hold another format
    // under an .mp3 name.
    if (!a.error.empty()) {
        problems.push_back(rel + ": " + a.error);
    } else if (a.codec != "mp3") {
        problems.push_back(rel + ": holds " + a.codec + " audio, not MP3");
    }
}

void checkVideo(const fs::path& root, const std::string& rel, std::vector<std::string>& problems) {
    if (!present(root, rel, problems)) return;
    VideoProbe v = probeVideo(root / rel);
    if (!v.error.empty()) problems.push_back(rel + ": " + v.error);
}

// Decodes UTF-8 into code points (invalid bytes are skipped).
std::set<char32_t> codePoints(const std::string& s) {
    std::set<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xE4 >> 4 is 14, so three bytes. A
        // stray continuation byte matches no pattern and gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also catches a sequence cut off by the end of the string. Moving on by one byte lets
        // decoding resume at the next lead byte.
        if (len == 0 || i + size_t(len) > s.size()) {
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits; each further byte adds six. E4 BD A0 starts as 4,
        // becomes 0x13D and ends as 0x4F60.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        out.insert(cp);
        i += size_t(len);
    }
    return out;
}

// At least four hex digits, as in U+0041 for 'A'; even eight digits fit the buffer.
std::string describe(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

// Checks that the font opens and has a glyph for each printable character in `needed`; `why` names
// the source of those characters in the message.
void checkFont(const fs::path& root, const std::string& rel, const std::set<char32_t>& needed,
               const std::string& why, std::vector<std::string>& problems) {
    if (!present(root, rel, problems)) return;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        // Reported as a problem so that an unchecked font does not pass for a good one.
        problems.push_back(rel + ": FreeType cannot start, font not checked");
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib, (root / rel).c_str(), 0, &face) != 0) {
        problems.push_back(rel + ": not a readable font");
    } else if (face->num_glyphs <= 1) {
        problems.push_back(rel + ": font has no glyphs");
    } else {
        std::string missing;
        int count = 0;
        for (char32_t cp : needed) {
            // Control characters and the space need no visible glyph.
            if (cp <= 0x20) continue;
            if (FT_Get_Char_Index(face, FT_ULong(cp)) == 0) {
                // Names only the first eight but counts on: with ten missing, the message says 10,
                // lists eight and ends in ", ...".
                if (count < 8) missing += (missing.empty() ? "" : ", ") + describe(cp);
                ++count;
            }
        }
        if (count > 0)
            problems.push_back(rel + ": no glyph for " + std::to_string(count) +
                               " character(s) of " + why + " (" + missing +
                               (count > 8 ? ", ..." : "") + ")");
    }
    // The face goes before the library, because FT_Done_FreeType() also destroys the library's
    // faces. `face` is still null when opening failed.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace media

// Appends to `problems` without clearing it. The card list is read before the fonts are checked,
// since its names decide which glyphs they need.
void checkMedia(const fs::path& root, std::vector<std::string>& problems) {
    using namespace media;
    for (const MusicTrack& t : musicTracks()) checkAudio(root, t.path, problems);
    for (const Effect& e : effects()) checkAudio(root, e.path, problems);
    for (const VoiceLine& l : voiceLines())
        if (!l.host) checkAudio(root, l.path, problems);

    CardList cards = readCardList(root / kCardListPath);
    std::set<char32_t> latin, chinese;
    // The basic letters are required whatever the cards say. If the card list cannot be read,
    // `chinese` stays empty and that font is only tested for opening and having glyphs.
    for (char c = 'A'; c <= 'Z'; ++c) latin.insert(char32_t(c));
    for (char c = 'a'; c <= 'z'; ++c) latin.insert(char32_t(c));
    if (!cards.ok) {
        problems.push_back(std::string(kCardAudioDir) + ": card voice lines cannot be checked: " +
                           kCardListPath + " " + cards.error);
    } else {
        // Cards may share a voice file; it is decoded and reported once.
        std::set<std::string> seen;
        for (size_t n = 0; n < cards.cards.size(); ++n) {
            const CardEntry& c = cards.cards[n];
            for (const std::string* file : {&c.cEffect, &c.eEffect}) {
                // The name comes from the data file, so it is vetted before it becomes part of a
                // path. Skipping it leaves the card's other voice file and its text still checked.
                if (!isSafeRelative(*file)) {
                    problems.push_back(std::string(kCardListPath) + ": card " +
                                       std::to_string(n + 1) + " names no usable voice file (\"" +
                                       *file + "\")");
                    continue;
                }
                std::string rel = kCardAudioDir + *file;
                if (seen.insert(rel).second) checkAudio(root, rel, problems);
            }
            for (char32_t cp : codePoints(c.english)) latin.insert(cp);
            for (char32_t cp : codePoints(c.chinese)) chinese.insert(cp);
        }
    }

    // Host videos are relative to the host directory, not to `root`, so they are left out.
    for (const Video& v : videos())
        if (!v.host) checkVideo(root, v.path, problems);
    for (const Font& f : fonts()) {
        // Any coverage other than "latin" is checked against the Chinese names.
        bool isLatin = f.coverage == "latin";
        checkFont(root, f.path, isLatin ? latin : chinese,
                  isLatin ? "the English card names" : "the Chinese card names", problems);
    }
}

}  // namespace assets
