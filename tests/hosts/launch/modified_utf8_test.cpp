/*
 * Runs two converters over tables of byte strings and compares the results with bytes written out
 * by hand. toModifiedUtf8 turns a zero byte into C0 80 and a character above U+FFFF into two
 * three-byte surrogates, and fromModifiedUtf8 undoes both. The well-formed table is read in both
 * directions, while each malformed table goes through one converter, since replacement loses the
 * original bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/launch/modified_utf8.h"

namespace {

using namespace std::string_literals;

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* what;
    std::string utf8;
    std::string modified;
};

// Well-formed text: converted one way and back again unchanged.
const Case kWellFormed[] = {
    {"empty", "", ""},
    {"ASCII", "play_click", "play_click"},
    {"NUL inside", "a\0b"s,
     "a\xC0\x80"
     "b"},
    {"two-byte letter", "caf\xC3\xA9", "caf\xC3\xA9"},
    {"Chinese label", "\xE5\xA4\xA9\xE6\x96\x87\xE9\xA6\x86",
     "\xE5\xA4\xA9\xE6\x96\x87\xE9\xA6\x86"},
    {"last BMP character U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
    {"U+FFFD itself", kBad, kBad},
    {"first supplementary U+10000", "\xF0\x90\x80\x80", "\xED\xA0\x80\xED\xB0\x80"},
    {"CJK extension B U+20000", "\xF0\xA0\x80\x80", "\xED\xA1\x80\xED\xB0\x80"},
    {"emoji U+1F600 between letters", "x\xF0\x9F\x98\x80y", "x\xED\xA0\xBD\xED\xB8\x80y"},
    {"last character U+10FFFF", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
};

TEST(ModifiedUtf8, WellFormedTextConvertsBothWays) {
    for (const Case& c : kWellFormed) {
        EXPECT_EQ(toModifiedUtf8(c.utf8), c.modified) << c.what;
        EXPECT_EQ(fromModifiedUtf8(c.modified), c.utf8) << c.what;
    }
}

TEST(ModifiedUtf8, OutputNeverHoldsAZeroByteOrAFourByteForm) {
    for (const Case& c : kWellFormed) {
        std::string m = toModifiedUtf8(c.utf8);
        // The unsigned type matters: where plain char is signed, a byte F0 would read as -16 and
        // pass the upper bound.
        for (unsigned char b : m) {
            EXPECT_NE(b, 0) << c.what;
            EXPECT_LT(b, 0xF0) << c.what;
        }
    }
}

TEST(ModifiedUtf8, MalformedUtf8BecomesReplacementCharacters) {
    // A sequence that is valid so far but cut short gives one U+FFFD (E5 A4), while bytes that can
    // form no valid sequence give one each (ED A0 80 gives three).
    const Case cases[] = {
        {"stray continuation byte", "\x80", kBad},
        {"byte FF between letters",
         "a\xFF"
         "b",
         "a" + kBad + "b"},
        {"sequence cut short at the end", "\xE5\xA4", kBad},
        {"sequence cut short by a letter", "\xE5\xA4z", kBad + "z"},
        {"overlong slash", "\xC0\xAF", kBad + kBad},
        {"overlong three-byte form", "\xE0\x80\xAF", kBad + kBad + kBad},
        {"encoded surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
        {"lead byte F5", "\xF5\x80", kBad + kBad},
    };
    for (const Case& c : cases) EXPECT_EQ(toModifiedUtf8(c.utf8), c.modified) << c.what;
}

TEST(ModifiedUtf8, UnpairedSurrogatesFromTheHostBecomeReplacementCharacters) {
    // Here modified is the input and utf8 the expected result. A high surrogate pairs only with a
    // low one right after it, so D83D D83D DE00 gives U+FFFD, then U+1F600.
    const Case cases[] = {
        {"lone high surrogate", kBad, "\xED\xA0\xBD"},
        {"lone low surrogate", kBad, "\xED\xB8\x80"},
        {"high surrogate then a letter", kBad + "a",
         "\xED\xA0\xBD"
         "a"},
        {"two high surrogates then a low one", kBad + "\xF0\x9F\x98\x80",
         "\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(fromModifiedUtf8(c.modified), c.utf8) << c.what;
}

}  // namespace
