#include "hosts/runner/script.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace pebblox {

namespace {

struct Shape {
    ScriptOp op;
    int numbers;  // how many numbers follow
    bool text;    // a word follows instead
};

const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> s = {
        {"wait", {ScriptOp::Wait, 1, false}},
        {"tap", {ScriptOp::Tap, 2, false}},
        {"press", {ScriptOp::Press, 2, false}},
        {"move", {ScriptOp::Move, 2, false}},
        {"release", {ScriptOp::Release, 2, false}},
        {"drag", {ScriptOp::Drag, 5, false}},
        {"key", {ScriptOp::KeyBack, 0, true}},
        {"background", {ScriptOp::Background, 0, false}},
        {"foreground", {ScriptOp::Foreground, 0, false}},
        {"movie-end", {ScriptOp::MovieEnd, 0, false}},
        {"share-complete", {ScriptOp::ShareComplete, 0, false}},
        {"close", {ScriptOp::Close, 0, false}},
        {"host-missing", {ScriptOp::HostMissing, 0, true}},
        {"shot", {ScriptOp::Shot, 0, true}},
        {"expect-scene", {ScriptOp::ExpectScene, 0, true}},
    };
    return s;
}

bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // The number must fill the whole word: a NUL inside it ends the C string, not the word.
    return end == word.c_str() + word.size() && std::isfinite(out);
}

// A word as an error message quotes it: at most a short prefix, so that a huge word gives a
// short line.
std::string quoted(const std::string& word) {
    constexpr size_t kMax = 40;
    std::string shown = word.size() <= kMax ? word : word.substr(0, kMax) + "...";
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "'" + shown + "'";
}

// Short where that reads back the same, otherwise every digit: a recorded session must replay
// with exactly the numbers it was recorded with.
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

bool isSafeShotName(const std::string& name) {
    // A shot name becomes a file name inside the shots folder: no paths.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

Script parseScript(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A script saved by an editor that marks UTF-8 still starts with its first command.
        if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& msg) {
            script.errors.push_back({lineNo, "line " + std::to_string(lineNo) + ": " + msg});
        };
        auto it = shapes().find(w[0]);
        if (it == shapes().end()) {
            fail("unknown command " + quoted(w[0]));
            continue;
        }
        const Shape& shape = it->second;
        size_t wanted = size_t(shape.numbers) + (shape.text ? 1 : 0);
        if (w.size() - 1 != wanted) {
            fail(quoted(w[0]) + " takes " + std::to_string(wanted) + " argument" +
                 (wanted == 1 ? "" : "s") + ", got " + std::to_string(w.size() - 1));
            continue;
        }
        ScriptCommand cmd{shape.op, {}, {}, lineNo};
        bool good = true;
        for (int i = 0; i < shape.numbers; ++i) {
            double v;
            if (!parseNumber(w[size_t(i) + 1], v)) {
                fail(quoted(w[size_t(i) + 1]) + " is not a number");
                good = false;
                break;
            }
            cmd.numbers.push_back(v);
        }
        if (!good) continue;
        if (shape.text) cmd.text = w[1];
        if (cmd.op == ScriptOp::KeyBack && cmd.text != "back") {
            fail("unknown key " + quoted(cmd.text) + " (only 'back')");
            continue;
        }
        if ((cmd.op == ScriptOp::Wait || cmd.op == ScriptOp::Drag) && cmd.numbers.back() < 0) {
            fail("a duration cannot be negative");
            continue;
        }
        // A duration becomes a count of frames: keep it to something a session can use.
        if ((cmd.op == ScriptOp::Wait || cmd.op == ScriptOp::Drag) &&
            cmd.numbers.back() > kMaxDuration) {
            fail("a duration is at most " + num(kMaxDuration) + " seconds");
            continue;
        }
        size_t coordinates =
            cmd.op == ScriptOp::Drag ? 4 : (cmd.op == ScriptOp::Wait ? 0 : cmd.numbers.size());
        bool far = false;
        for (size_t i = 0; i < coordinates; ++i) far |= std::fabs(cmd.numbers[i]) > kMaxCoordinate;
        if (far) {
            fail("a coordinate is at most " + num(kMaxCoordinate) + " from the origin");
            continue;
        }
        if (cmd.op == ScriptOp::Shot && !isSafeShotName(cmd.text)) {
            fail("shot name " + quoted(cmd.text) + " must be letters, digits, '-', '_' or '.'");
            continue;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::string formatCommand(const ScriptCommand& c) {
    for (const auto& [word, shape] : shapes()) {
        if (shape.op != c.op) continue;
        std::string out = word;
        for (double v : c.numbers) out += " " + num(v);
        if (shape.text) out += " " + c.text;
        return out;
    }
    return "# ?";
}

}  // namespace pebblox
