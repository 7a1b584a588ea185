#include <gtest/gtest.h>

#include "hosts/runner/script.h"

using namespace pebblox;

namespace {

// "  tap 960 640 # x" -> "tap_960_640_x": a readable test name for a line of the table.
std::string lineName(const std::string& line, size_t index) {
    std::string out;
    for (char c : line) {
        if (isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return std::to_string(index) + "_" + out;
}

struct GoodLine {
    const char* line;
    ScriptOp op;
    std::vector<double> numbers;
    const char* text;
};

void PrintTo(const GoodLine& g, std::ostream* os) {
    *os << '"' << g.line << '"';
}

class ScriptGood : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptGood, ParsesAndFormatsBackToTheSameCommand) {
    const auto& c = GetParam();
    Script s = parseScript(c.line);
    ASSERT_TRUE(s.ok()) << s.errors[0].message;
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].op, c.op);
    EXPECT_EQ(s.commands[0].numbers, c.numbers);
    EXPECT_EQ(s.commands[0].text, c.text);
    Script again = parseScript(formatCommand(s.commands[0]));
    ASSERT_EQ(again.commands.size(), 1u);
    EXPECT_EQ(again.commands[0].numbers, c.numbers);
    EXPECT_EQ(again.commands[0].text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptGood,
    ::testing::Values(
        GoodLine{"wait 1.5", ScriptOp::Wait, {1.5}, ""},
        GoodLine{"  tap 960 640   # the balloon", ScriptOp::Tap, {960, 640}, ""},
        GoodLine{"press 1 2", ScriptOp::Press, {1, 2}, ""},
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
    std::string text = std::string("wait 1\n\n# comment\n") + GetParam().line + "\n";
    Script s = parseScript(text);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].line, 4);
    EXPECT_NE(s.errors[0].message.find("line 4"), std::string::npos) << s.errors[0].message;
    EXPECT_NE(s.errors[0].message.find(GetParam().fragment), std::string::npos)
        << s.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptBad,
    ::testing::Values(BadLine{"jump 1 2", "unknown command 'jump'"},
                      BadLine{"tap 1", "takes 2 arguments"}, BadLine{"tap 1 2 3", "got 3"},
                      BadLine{"wait soon", "'soon' is not a number"},
                      BadLine{"wait 1e999", "not a number"}, BadLine{"wait -1", "negative"},
                      BadLine{"wait 1e12", "at most 3600"},
                      BadLine{"drag 1 2 3 4 3601", "at most 3600"},
                      BadLine{"key home", "unknown key"}, BadLine{"shot ../etc/x", "shot name"},
                      BadLine{"movie-end now", "takes 0 arguments"}),
    [](const auto& info) { return lineName(info.param.line, info.index); });

TEST(Script, ReportsEveryBadLineAndKeepsLineNumbers) {
    Script s = parseScript("tap 1 2\nbogus\nwait x\nwait 2\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 2);
    EXPECT_EQ(s.errors[1].line, 3);
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[1].line, 4);
}

}  // namespace
