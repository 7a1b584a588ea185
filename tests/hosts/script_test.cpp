/*
 * Runs parseScript and formatCommand over a table of good lines, a table of bad lines and randomly
 * damaged copies of the demo script. Two rules recur: an accepted command, formatted and parsed
 * again, keeps its numbers and text exactly, and a rejected line gives one error with its 1-based
 * line number. The tables drive parameterized suites, so a new row needs no new test body. The
 * damage test finds the demo through PEBBLOX_SOURCE_DIR and fails at once when that variable is
 * unset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "hosts/runner/script.h"

using namespace pebblox;

namespace {

// "  tap 960 640 # x" -> "tap_960_640_x": a readable test name for a line of the table.
std::string lineName(const std::string& line, size_t index) {
    std::string out;
    for (char c : line) {
        // The cast matters because isalnum is undefined for negative values, and a plain char may
        // be negative for the byte order mark in the table.
        if (isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    // gtest wants parameter names that are unique and made of letters, digits and underscores. The
    // index keeps apart lines that collapse to the same words, as "shot a-b" and "shot a b" would.
    return std::to_string(index) + "_" + out;
}

struct GoodLine {
    const char* line;
    ScriptOp op;
    std::vector<double> numbers;
    const char* text;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of GoodLine.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const GoodLine& g, std::ostream* os) {
    *os << '"' << g.line << '"';
}

class ScriptGood : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptGood, ParsesAndFormatsBackToTheSameCommand) {
    const auto& c = GetParam();
    Script s = parseScript(c.line);
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not touched
    // for a line that parsed.
    ASSERT_TRUE(s.ok()) << s.errors[0].message;
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].op, c.op);
    EXPECT_EQ(s.commands[0].numbers, c.numbers);
    EXPECT_EQ(s.commands[0].text, c.text);
    // Formatting must lose no digits: with six significant digits 12345.67 would come back as
    // 12345.7 and the exact comparison below would fail.
    Script again = parseScript(formatCommand(s.commands[0]));
    ASSERT_EQ(again.commands.size(), 1u);
    EXPECT_EQ(again.commands[0].numbers, c.numbers);
    EXPECT_EQ(again.commands[0].text, c.text);
}

// Leading blanks, a trailing comment, a byte order mark and a CR or CR LF ending must not change
// the parsed command. The 17 digits of 0.61666666666666667 are enough to recover the double 37.0 /
// 60.0 exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptGood,
    ::testing::Values(
        GoodLine{"wait 1.5", ScriptOp::Wait, {1.5}, ""},
        GoodLine{"  tap 960 640   # the balloon", ScriptOp::Tap, {960, 640}, ""},
        GoodLine{"press 1 2", ScriptOp::Press, {1, 2}, ""},
        // More digits than a short form keeps: a recording must replay with the same numbers.
        GoodLine{"tap 12345.67 640.0625", ScriptOp::Tap, {12345.67, 640.0625}, ""},
        GoodLine{"wait 0.61666666666666667", ScriptOp::Wait, {37.0 / 60.0}, ""},
        GoodLine{"\xEF\xBB\xBFwait 2\r\n", ScriptOp::Wait, {2}, ""},
        GoodLine{"shot end\r", ScriptOp::Shot, {}, "end"},
        GoodLine{"move -3.25 4", ScriptOp::Move, {-3.25, 4}, ""},
        GoodLine{"release 5 6", ScriptOp::Release, {5, 6}, ""},
        GoodLine{"drag 100 600 300 600 0.5", ScriptOp::Drag, {100, 600, 300, 600, 0.5}, ""},
        GoodLine{"key back", ScriptOp::KeyBack, {}, "back"},
        GoodLine{"background", ScriptOp::Background, {}, ""},
        GoodLine{"foreground", ScriptOp::Foreground, {}, ""},
        GoodLine{"movie-end", ScriptOp::MovieEnd, {}, ""},
        GoodLine{"share-complete", ScriptOp::ShareComplete, {}, ""},
        GoodLine{"close", ScriptOp::Close, {}, ""},
        GoodLine{"host-missing umCountEvent", ScriptOp::HostMissing, {}, "umCountEvent"},
        GoodLine{"shot title-1", ScriptOp::Shot, {}, "title-1"},
        GoodLine{"expect-scene MainScene", ScriptOp::ExpectScene, {}, "MainScene"}),
    [](const auto& info) { return lineName(info.param.line, info.index); });

struct BadLine {
    const char* line;
    const char* fragment;  // part of the message
};

void PrintTo(const BadLine& b, std::ostream* os) {
    *os << '"' << b.line << '"';
}

class ScriptBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptBad, NamesTheLineAndTheProblem) {
    // The bad line comes fourth, after a command, an empty line and a comment, so the expected
    // number 4 holds only if lines without a command are counted too.
    std::string text = std::string("wait 1\n\n# comment\n") + GetParam().line + "\n";
    Script s = parseScript(text);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].line, 4);
    EXPECT_NE(s.errors[0].message.find("line 4"), std::string::npos) << s.errors[0].message;
    EXPECT_NE(s.errors[0].message.find(GetParam().fragment), std::string::npos)
        << s.errors[0].message;
}

// The numeric rows fail at different stages: 1e999 overflows a double and is no number at all,
// 1e12 is a number above the duration limit, and -1e39 fits a double but not a float and breaks
// the coordinate limit on the negative side.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptBad,
    ::testing::Values(BadLine{"jump 1 2", "unknown command 'jump'"},
                      BadLine{"tap 1", "takes 2 arguments"}, BadLine{"tap 1 2 3", "got 3"},
                      BadLine{"wait soon", "'soon' is not a number"},
                      BadLine{"wait 1e999", "not a number"}, BadLine{"wait -1", "negative"},
                      BadLine{"wait 1e12", "at most 3600"},
                      BadLine{"drag 1 2 3 4 3601", "at most 3600"},
                      BadLine{"key home", "unknown key"}, BadLine{"shot ../etc/x", "shot name"},
                      BadLine{"tap 1e300 5", "at most 100000 from the origin"},
                      BadLine{"drag 0 0 -1e39 0 1", "at most 100000 from the origin"},
                      BadLine{"movie-end now", "takes 0 arguments"}),
    [](const auto& info) { return lineName(info.param.line, info.index); });

// A NUL inside a word is part of the word: "960<NUL>XYZ" is no more a number than "960XYZ".
TEST(Script, ANulInsideANumberMakesItNoNumber) {
    // The explicit lengths carry the NUL into the string; built from the pointer alone, the first
    // would end at "tap 960".
    for (std::string line : {std::string("tap 960\0XYZ 420", 16), std::string("wait 1\0", 7)}) {
        Script s = parseScript(line + "\n");
        EXPECT_TRUE(s.commands.empty()) << formatCommand(s.commands.front());
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_NE(s.errors[0].message.find("is not a number"), std::string::npos);
    }
}

// A message quotes only the start of a huge word.
TEST(Script, AHugeWordIsQuotedShort) {
    const std::string huge(10'000'000, '7');
    // Each line makes a different check quote the huge word: number, command name, key name and
    // shot name.
    for (std::string line : {"wait " + huge + "x", huge, "key " + huge, "shot /" + huge}) {
        Script s = parseScript(line + "\n");
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_LT(s.errors[0].message.size(), 200u);
        EXPECT_NE(s.errors[0].message.find("7777..."), std::string::npos) << s.errors[0].message;
    }
}

TEST(Script, ReportsEveryBadLineAndKeepsLineNumbers) {
    Script s = parseScript("tap 1 2\nbogus\nwait x\nwait 2\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 2);
    EXPECT_EQ(s.errors[1].line, 3);
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[1].line, 4);
}

// Seeded damaged copies of the demo visit: lines cut, doubled, swapped or dropped, words made
// hostile (huge, negative, NaN, very long, not UTF-8). Every copy parses without harm; each bad
// line is named; what is accepted is safe to run and formats back to itself.
TEST(Script, DamagedCopiesOfTheDemoParseSafely) {
    const char* source = std::getenv("PEBBLOX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run with ctest";
    std::ifstream in(std::string(source) + "/hosts/desktop/demo.script");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Also catches a demo that could not be opened, since the loop above then reads nothing.
    ASSERT_GT(lines.size(), 10u);
    // Several words sit close to a limit: 3601 and 100001 are just over the duration and
    // coordinate limits, 99999.5 is just inside. None contains a newline, so damage cannot split a
    // line and shift the numbering.
    const std::vector<std::string> words = {"1e999",
                                            "-1e999",
                                            "1e300",
                                            "-1",
                                            "nan",
                                            "inf",
                                            "0x10",
                                            "",
                                            "3601",
                                            "100001",
                                            "99999.5",
                                            std::string(5000, '9'),
                                            std::string(70000, 'a'),
                                            "\xff\xfe",
                                            "\xe4\xb8",
                                            std::string("a\0b", 3),
                                            "#",
                                            "..",
                                            "../x",
                                            "tap",
                                            "\r",
                                            "\t"};
    // The fixed seed makes each run build the same 300 copies, so the copy number in a failure is
    // enough to reproduce it.
    uint64_t state = 91;
    // Returns 0 to n - 1; n must not be 0. The multiplication wraps modulo 2^64 by design, and the
    // shift drops the low bits, which repeat with short periods in such a generator.
    auto below = [&](size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return size_t((state >> 33) % n);
    };
    int rejected = 0;
    for (int copy = 0; copy < 300; ++copy) {
        std::vector<std::string> l = lines;
        for (int n = 1 + int(below(3)); n > 0; --n) {
            size_t i = below(l.size());
            switch (below(6)) {
                case 0:
                    // The + 1 lets the whole line survive and keeps the argument of below above 0
                    // for an empty line.
                    l[i].resize(below(l[i].size() + 1));
                    break;
                case 1:
                    // Inserting an element of the vector into itself is allowed;
                    // std::vector::insert has to cope with the alias.
                    l.insert(l.begin() + long(i), l[i]);
                    break;
                case 2:
                    std::swap(l[i], l[below(l.size())]);
                    break;
                case 3:
                    l.erase(l.begin() + long(i));
                    break;
                // Takes both 4 and 5, so a third of the damage lands here.
                default: {  // a word replaced or added
                    // Cuts at the first space from a random position and appends a hostile word.
                    // For "tap 960 640" and the word "nan", position 2 gives "tap nan", while
                    // position 9 finds no space and gives "tap 960 640 nan".
                    size_t at = l[i].find(' ', below(l[i].size() + 1));
                    l[i] = l[i].substr(0, at == std::string::npos ? l[i].size() : at) + " " +
                           words[below(words.size())];
                }
            }
            // The next round calls below(l.size()), which would divide by zero on an empty list.
            if (l.empty()) l.push_back("");
        }
        std::string text;
        for (const auto& line : l) text += line + "\n";
        SCOPED_TRACE("copy " + std::to_string(copy));
        Script s = parseScript(text);
        rejected += !s.ok();
        // A line yields at most one command or one error, and blank or comment lines yield
        // neither, hence the inequality.
        ASSERT_LE(s.commands.size() + s.errors.size(), l.size());
        for (const ScriptError& e : s.errors) {
            ASSERT_GE(e.line, 1);
            ASSERT_LE(size_t(e.line), l.size());
            // rfind with position 0 can match only at the start, so this asks for a prefix.
            EXPECT_EQ(e.message.rfind("line " + std::to_string(e.line) + ": ", 0), 0u) << e.message;
        }
        for (const ScriptCommand& c : s.commands) {
            for (double v : c.numbers) {
                ASSERT_TRUE(std::isfinite(v)) << l[size_t(c.line - 1)];
                ASSERT_LE(std::fabs(v), kMaxCoordinate) << l[size_t(c.line - 1)];
            }
            // The duration is the last number of both commands: the sole one of wait, the fifth of
            // drag.
            if (c.op == ScriptOp::Wait || c.op == ScriptOp::Drag) {
                ASSERT_GE(c.numbers.back(), 0);
                ASSERT_LE(c.numbers.back(), kMaxDuration);
            }
            Script again = parseScript(formatCommand(c));
            ASSERT_EQ(again.commands.size(), 1u) << formatCommand(c);
            EXPECT_EQ(again.commands[0].op, c.op);
            EXPECT_EQ(again.commands[0].text, c.text);
            ASSERT_EQ(again.commands[0].numbers.size(), c.numbers.size());
            for (size_t i = 0; i < c.numbers.size(); ++i)
                EXPECT_EQ(again.commands[0].numbers[i], c.numbers[i]) << formatCommand(c);
        }
        // Stops at the first bad copy, as EXPECT failures alone would let the loop repeat them for
        // the rest.
        if (HasFailure()) return;
    }
    // Guards the test itself: too few rejected copies would mean the damage hardly reaches the
    // error paths, and 300 that no copy was accepted whole.
    EXPECT_GT(rejected, 100);
    EXPECT_LT(rejected, 300);
}

}  // namespace
