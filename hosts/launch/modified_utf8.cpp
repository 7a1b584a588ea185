/*
 * Converts text between standard UTF-8 and the modified form JNI uses, where NUL takes two bytes
 * and characters above U+FFFF are a surrogate pair of three bytes each. Both directions loop over
 * decode, which reads one character and its length, and encode, which appends one. Malformed input
 * turns into U+FFFD instead of stopping the conversion.
 */
#include "hosts/launch/modified_utf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    char32_t cp;  // kReplacement for a malformed sequence
    // At least 1 in every result, which is what lets the loops below reach the end.
    size_t length;
};

// Reads one character at s[i]. Malformed input yields U+FFFD for its longest valid-looking
// prefix (at least one byte). With `modified` set, C0 80 reads as NUL and encoded surrogates
// are let through as themselves for the caller to pair.
Decoded decode(std::string_view s, size_t i, bool modified) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    if (modified && b0 == 0xC0 && i + 1 < s.size() && byte(i + 1) == 0x80) return {0, 2};
    int need;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;               // no overlong forms
        if (b0 == 0xED && !modified) hi = 0x9F;  // no surrogates in standard UTF-8
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // A stray continuation byte, C0, C1 or anything above F4 cannot start a character.
        return {kReplacement, 1};
    }
    size_t k = i + 1;
    for (int n = 0; n < need; ++n, ++k) {
        if (k >= s.size()) return {kReplacement, k - i};
        uint8_t b = byte(k);
        uint8_t min = n == 0 ? lo : 0x80, max = n == 0 ? hi : 0xBF;
        // The offending byte is not counted, so it is read again as a new start: E2 82 41 gives
        // one U+FFFD for two bytes, then "A".
        if (b < min || b > max) return {kReplacement, k - i};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, k - i};
}

// Surrogates are not refused, because toModifiedUtf8 writes its pair halves through here.
void encode(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isHighSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDBFF;
}
bool isLowSurrogate(char32_t cp) {
    return cp >= 0xDC00 && cp <= 0xDFFF;
}

}  // namespace

std::string toModifiedUtf8(std::string_view utf8) {
    std::string out;
    // Room for the four-byte characters that grow to six; the string still grows if NULs or
    // malformed bytes need more.
    out.reserve(utf8.size() + utf8.size() / 2);
    for (size_t i = 0; i < utf8.size();) {
        Decoded d = decode(utf8, i, false);
        i += d.length;
        if (d.cp == 0) {
            out += "\xC0\x80";
        } else if (d.cp >= 0x10000) {
            // U+1F600 leaves v = 0xF600, giving halves D83D and DE00, written as ED A0 BD ED B8
            // 80.
            char32_t v = d.cp - 0x10000;
            encode(out, 0xD800 + (v >> 10));
            encode(out, 0xDC00 + (v & 0x3FF));
        } else {
            encode(out, d.cp);
        }
    }
    return out;
}

std::string fromModifiedUtf8(std::string_view modified) {
    std::string out;
    out.reserve(modified.size());
    for (size_t i = 0; i < modified.size();) {
        Decoded d = decode(modified, i, true);
        i += d.length;
        if (isHighSurrogate(d.cp)) {
            if (i < modified.size()) {
                Decoded next = decode(modified, i, true);
                if (isLowSurrogate(next.cp)) {
                    // The second half is consumed only when it completes the pair. Otherwise i
                    // stays put and the next round decodes it by itself, so a lone D83D before "A"
                    // gives U+FFFD and "A".
                    i += next.length;
                    encode(out, 0x10000 + ((d.cp - 0xD800) << 10) + (next.cp - 0xDC00));
                    continue;
                }
            }
            encode(out, kReplacement);
        } else if (isLowSurrogate(d.cp)) {
            encode(out, kReplacement);
        } else {
            // C0 80 leaves here as a single zero byte, and a four-byte sequence is accepted and
            // comes out unchanged.
            encode(out, d.cp);
        }
    }
    return out;
}
