/*
 * Turns each line of JSON on standard input into an action on a running game and writes one line
 * of JSON back. runServe builds the session and the protocol object, then alternates reading and
 * answering until the protocol is finished or a stream fails or ends. The answering step rejects
 * malformed lines, parses the rest and hands a request to a table of handlers. A handler reads its
 * fields through the request's checked readers, drives the session, and leaves its results in the
 * request. Failure travels back as false plus a sentence. Between two requests nothing here steps
 * the game, so it stands still while the client thinks.
 */
#include "hosts/desktop/serve.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/animation/armature_data.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "engine/storage/store.h"
#include "hosts/desktop/headless.h"
#include "hosts/desktop/session.h"
#include "hosts/desktop/start_scene.h"
#include "hosts/runner/scene_tree.h"
#include "hosts/runner/script.h"
#include "hosts/runner/trace.h"

namespace pebblox {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Indent -1 keeps the answer on one line, which the protocol needs. Text that is not valid UTF-8,
// such as a stored value or a node's name, gets replacement characters; the default handler would
// throw in the middle of an answer.
std::string dump(const ojson& j) {
    return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

// A short quotation of client text for an error sentence.
std::string quote(const std::string& s) {
    // Counted in bytes: a text of 41 bytes shows its first 40 and "...". The cut can split a
    // multi-byte character, and the replace handler below turns the broken piece into a
    // replacement character. Dumping as JSON also adds the quotation marks and escapes line
    // breaks.
    constexpr size_t kMax = 40;
    std::string shown = s.size() <= kMax ? s : s.substr(0, kMax) + "...";
    return json(shown).dump(-1, ' ', false, json::error_handler_t::replace);
}

// How deeply arrays and objects nest in a line, counted before parsing so that a hostile
// line cannot make the parser or the value's destructor recurse without bound.
int nesting(const std::string& line) {
    // For {"a":[1,[2]]} the depth goes 1, 2, 3 and the result is 3. Only the deepest point
    // matters, so a line of many shallow lists side by side still counts as shallow.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        // Brackets inside a string are text and must not count. The escaped flag covers exactly
        // one character after a backslash, so in "a\"[" the inner quote does not end the string
        // and the bracket stays part of it.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the depth below zero. That does not disturb the
            // deepest value already found, and the parser refuses such a line afterwards.
            --depth;
        }
    }
    return deepest;
}

// Prints a bound for an error sentence. %g drops needless zeros, so 0 reads as "0" and 0.5 as
// "0.5", with at most six significant digits.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// One request being carried out: its fields, read with their checks, and its answer.
struct Protocol::Request {
    // Refers to the parsed line held by the caller, so a request must not outlive it. The pointers
    // that field returns lead into the same value.
    const json& in;
    // Ordered, so the answer lists its fields in the order the handler set them.
    ojson out = ojson::object();
    std::string error;
    // Set by "events": the trace lines to answer with, already JSON.
    std::optional<std::vector<const std::string*>> events;

    // Gives false in every case, so a check can set the sentence and leave in one statement:
    // return r.fail(...).
    bool fail(std::string sentence) {
        error = std::move(sentence);
        return false;
    }
    // Null means the field is absent. A field that is present with the JSON value null gives a
    // real pointer and then fails the caller's type test, so the two cases get different
    // sentences.
    const json* field(const char* name) const {
        auto it = in.find(name);
        return it == in.end() ? nullptr : &*it;
    }
    bool missing(const char* name) {
        return fail(std::string("The request has no \"") + name + "\".");
    }
    // A number in [lo, hi] (above lo when loOpen).
    bool number(const char* name, double lo, double hi, bool loOpen, double& v) {
        // Absence, type and range are tested in that order, each with its own sentence. With lo 0
        // and loOpen set, 0 is refused and 0.001 is accepted; without loOpen 0 passes. The value
        // is stored before the range test, so v may be used only after a true result.
        const json* f = field(name);
        if (!f) return missing(name);
        if (!f->is_number()) return fail(std::string("\"") + name + "\" must be a number.");
        v = f->get<double>();
        if (!std::isfinite(v) || v < lo || v > hi || (loOpen && v == lo))
            return fail(std::string("\"") + name + "\" must be " +
                        (loOpen ? "more than " : "at least ") + num(lo) + " and at most " +
                        num(hi) + ".");
        return true;
    }
    bool coordinate(const char* name, double& v) {
        return number(name, -kMaxCoordinate, kMaxCoordinate, false, v);
    }
    // Reads a whole number that fits an int and leaves v alone on failure. The caller supplies the
    // wording for what, because the value may be a list element with no name of its own.
    bool integer(const json& f, const std::string& what, int& v) {
        if (!f.is_number()) return fail(what + " must be a whole number.");
        double d = f.get<double>();
        // Clients may write whole numbers with a decimal point: 3.0 passes as 3, while 3.5 is
        // refused.
        if (f.is_number_float() && (!std::isfinite(d) || d != std::floor(d)))
            return fail(what + " must be a whole number.");
        // The parser keeps non-negative integers as unsigned 64-bit values, so those are compared
        // unsigned: 2147483647 passes and 2147483648 does not. Negative integers and floats go
        // through the double, which holds both int limits exactly.
        if (f.is_number_unsigned() ? f.get<uint64_t>() > uint64_t(INT32_MAX)
                                   : (d < double(INT32_MIN) || d > double(INT32_MAX)))
            return fail(what + " is out of range.");
        // Must follow the range test, since converting a double that does not fit an int is
        // undefined.
        v = f.is_number_float() ? int(d) : int(f.get<int64_t>());
        return true;
    }
    bool text(const char* name, std::string& v) {
        const json* f = field(name);
        if (!f) return missing(name);
        if (!f->is_string() || f->get_ref<const std::string&>().empty())
            return fail(std::string("\"") + name + "\" must be a non-empty string.");
        v = f->get<std::string>();
        return true;
    }
    // Reads the list of tags that leads to a node. Numbers are appended, so callers pass an empty
    // vector, and after a failure it may hold the tags before the bad one. An empty list passes
    // here and is left to findByTags.
    bool tags(std::vector<int>& v) {
        const json* f = field("tags");
        if (!f) return missing("tags");
        if (!f->is_array()) return fail("\"tags\" must be a list of whole numbers.");
        for (const json& t : *f) {
            int n = 0;
            if (!integer(t, "Every tag", n)) return false;
            v.push_back(n);
        }
        return true;
    }
};

Protocol::Protocol(Session& session, ShotTaker* shots) : session_(session), shots_(shots) {}

// The second test catches an engine that ended during some other request, such as a long step,
// without "quit" or "close".
bool Protocol::finished() const {
    return quit_ || !session_.game().isRunning();
}

// The checks run in a fixed order: length, emptiness, NUL bytes and nesting all come before the
// parser sees the line. The first one that fails supplies the sentence.
std::string Protocol::answer(const std::string& line) {
    json in;
    std::string error;
    if (line.size() > kMaxLine) {
        error = "The line is longer than " + std::to_string(kMaxLine) + " bytes.";
    } else if (line.find_first_not_of(" \t\r") == std::string::npos) {
        error = "The line is empty; a request is one JSON object.";
    } else if (line.find('\0') != std::string::npos) {
        // The JSON reader would stop at it and take the line for the request before it.
        error = "The line holds a NUL byte, which no request has.";
    } else if (nesting(line) > kMaxDepth) {
        error = "The request nests deeper than " + std::to_string(kMaxDepth) + " levels.";
    } else {
        in = json::parse(line, nullptr, false);
        // The false passed to parse turns a syntax error into a discarded value instead of an
        // exception. A bare number or a list is good JSON but has no fields to look up, so it is
        // refused as well.
        if (in.is_discarded())
            error = "The line is not JSON.";
        else if (!in.is_object())
            error = "The request must be a JSON object.";
    }
    // Built even for a refused line, but the test of error keeps carryOut from running on it.
    // Exactly one of the two error strings is then set when ok is false.
    Request r{in};
    bool ok = error.empty() && carryOut(r);
    if (error.empty()) error = r.error;
    // Read after the request was carried out, so t includes the frames it ran. A failed request
    // reports the time too.
    double t = roundTime(session_.game().director().getTotalTime());
    if (!ok) return dump(ojson{{"ok", false}, {"error", error}, {"t", t}});
    // The events are JSON text already, so they are joined as they are rather than parsed and
    // dumped again: two events a and b give {"ok":true,"events":[a,b],"t":1.5}. The pointers are
    // used straight after the handler, with no frame run in between.
    if (r.events) {
        std::string s = R"({"ok":true,"events":[)";
        for (size_t i = 0; i < r.events->size(); ++i) {
            if (i) s += ',';
            s += *(*r.events)[i];
        }
        return s + "],\"t\":" + ojson(t).dump() + "}";
    }
    ojson out = {{"ok", true}};
    // Puts "ok" first, the handler's own fields next and "t" last. No handler may name a field
    // "ok" or "t", as it would clash with these.
    for (auto& [k, v] : r.out.items()) out[k] = v;
    out["t"] = t;
    return dump(out);
}

// Finds the handler for "cmd" and runs it. True means the request's out or events hold the answer;
// false means fail was called with the sentence.
bool Protocol::carryOut(Request& r) {
    const json* cmdField = r.field("cmd");
    if (!cmdField) return r.missing("cmd");
    if (!cmdField->is_string()) return r.fail("\"cmd\" must be a string.");
    const std::string& cmd = cmdField->get_ref<const std::string&>();
    GameRuntime& game = session_.game();
    px::Director& director = game.director();
    auto run = [&](ScriptOp op, std::vector<double> numbers = {}, std::string text = {}) {
        ScriptCommand c{op, std::move(numbers), std::move(text), 0};
        session_.run(c, nullptr);
        return true;
    };
    // Sets the error itself when there is no scene, so a caller only has to return false. "tree"
    // and "find-frame" ask the director directly instead, because for them no scene is a valid
    // answer: null or an empty list.
    auto scene = [&]() -> px::Scene* {
        px::Scene* s = director.getRunningScene();
        if (!s) r.fail("No scene is running (the intro movie has not ended).");
        return s;
    };
    // Both coordinates are checked before the touch is sent, so a bad "y" leaves the game
    // untouched.
    auto pointOp = [&](ScriptOp op) {
        double x, y;
        return r.coordinate("x", x) && r.coordinate("y", y) && run(op, {x, y});
    };
    using Handler = std::function<bool()>;
    // Built anew for every request, since the handlers capture this call's request and helpers by
    // reference. None of them may be kept after carryOut returns.
    const std::map<std::string, Handler> handlers = {
        {"step",
         [&] {
             // Zero is refused because it would run nothing; a tiny positive time still runs one
             // whole frame, as waitSeconds rounds up.
             double s;
             if (!r.number("seconds", 0, kMaxDuration, true, s)) return false;
             session_.waitSeconds(s);
             return true;
         }},
        {"tap", [&] { return pointOp(ScriptOp::Tap); }},
        {"press", [&] { return pointOp(ScriptOp::Press); }},
        {"move", [&] { return pointOp(ScriptOp::Move); }},
        {"release", [&] { return pointOp(ScriptOp::Release); }},
        {"drag",
         [&] {
             // The numbers must go in this order: Session::run takes the start from places 0 and
             // 1, the end from 2 and 3, and the time from 4. Zero seconds is allowed and gives a
             // drag of one frame.
             double x1, y1, x2, y2, s;
             return r.coordinate("x1", x1) && r.coordinate("y1", y1) && r.coordinate("x2", x2) &&
                    r.coordinate("y2", y2) && r.number("seconds", 0, kMaxDuration, false, s) &&
                    run(ScriptOp::Drag, {x1, y1, x2, y2, s});
         }},
        {"key",
         [&] {
             std::string key;
             if (!r.text("key", key)) return false;
             if (key != "back") return r.fail("The only key is \"back\", not " + quote(key) + ".");
             return run(ScriptOp::KeyBack);
         }},
        {"background", [&] { return run(ScriptOp::Background); }},
        {"foreground", [&] { return run(ScriptOp::Foreground); }},
        {"movie-end", [&] { return run(ScriptOp::MovieEnd); }},
        {"share-complete", [&] { return run(ScriptOp::ShareComplete); }},
        {"close",
         [&] {
             run(ScriptOp::Close);
             // The engine ends at its next frame; that frame is run before the answer.
             session_.frames(1);
             // Ends the session whatever the engine reports after that last frame.
             quit_ = true;
             return true;
         }},
        {"host-missing",
         [&] {
             std::string method;
             return r.text("method", method) && run(ScriptOp::HostMissing, {}, method);
         }},
        {"scene",
         [&] {
             r.out["scene"] = game.runningSceneName();
             return true;
         }},
        {"counts",
         [&] {
             // What the caches hold, for checking that scenes give back what they loaded.
             r.out["textures"] = director.services().textures().textureCount();
             r.out["frames"] = director.services().frames().frameCount();
             r.out["armatures"] = director.services().armatures().armatureCount();
             return true;
         }},
        {"tree",
         [&] {
             px::Scene* s = director.getRunningScene();
             r.out["tree"] = s ? describeNode(*s, true) : ojson(nullptr);
             return true;
         }},
        {"find",
         [&] {
             // The tags are read before the scene is looked for, so a malformed request is told
             // about its fields even while the intro movie plays.
             std::vector<int> tags;
             if (!r.tags(tags)) return false;
             px::Scene* s = scene();
             if (!s) return false;
             std::string err;
             const px::Node* n = findByTags(*s, tags, err);
             if (!n) return r.fail(err);
             r.out["node"] = describeNode(*n, false);
             return true;
         }},
        {"find-frame",
         [&] {
             std::string frame;
             if (!r.text("frame", frame)) return false;
             // A frame that no node shows gives an empty list and ok true, so a client can test
             // that something is absent.
             ojson nodes = ojson::array();
             if (px::Scene* s = director.getRunningScene())
                 for (const px::Node* n : nodesWithFrame(*s, frame))
                     nodes.push_back(describeNode(*n, false));
             r.out["nodes"] = std::move(nodes);
             return true;
         }},
        {"tap-node",
         [&] {
             std::vector<int> tags;
             if (!r.tags(tags)) return false;
             px::Scene* s = scene();
             if (!s) return false;
             std::string err;
             const px::Node* n = findByTags(*s, tags, err);
             if (!n) return r.fail(err);
             if (!isShown(*n)) return r.fail("The node is hidden, so a tap cannot reach it.");
             // Described before the tap, which may well remove it.
             r.out["node"] = describeNode(*n, false);
             // The tap goes to the centre of the node's box: one reaching from 100 to 200 across
             // is touched at 150. Only a point is sent, so nothing here ensures that this node is
             // the one that takes the touch.
             px::Rect box = worldBox(*n);
             return run(ScriptOp::Tap, {double(box.midX()), double(box.midY())});
         }},
        {"shot",
         [&] {
             std::string name;
             if (!r.text("name", name)) return false;
             if (!isSafeShotName(name))
                 return r.fail("A shot name is letters, digits, '-', '_' or '.', not " +
                               quote(name) + ".");
             if (!shots_) return r.fail("There is no --shots folder to write the shot to.");
             std::string err;
             if (!shots_->take(game, name, err)) return r.fail("The shot failed: " + err + ".");
             // Absolute, so a client working in another folder can open the file.
             r.out["path"] = fs::absolute(fs::path(shots_->dir()) / (name + ".png")).string();
             return true;
         }},
        {"contact-sheet",
         [&] {
             if (!shots_) return r.fail("There is no --shots folder to make a contact sheet in.");
             // The shots of this session, or those named (taken earlier, by any session).
             std::vector<std::string> names = shots_->names();
             if (const json* listed = r.field("names")) {
                 if (!listed->is_array() || listed->empty())
                     return r.fail("\"names\" must be a non-empty list of shot names.");
                 names.clear();
                 for (const json& n : *listed) {
                     // The type test must come first, because get would throw for anything but a
                     // string. One bad name refuses the whole list before any sheet is written.
                     if (!n.is_string() || !isSafeShotName(n.get<std::string>()))
                         return r.fail("\"names\" must hold plain shot names.");
                     names.push_back(n.get<std::string>());
                     if (!fs::is_regular_file(fs::path(shots_->dir()) / (names.back() + ".png")))
                         return r.fail("There is no shot " + quote(names.back()) +
                                       " in the shots folder.");
                 }
             }
             if (names.empty()) return r.fail("No shot has been taken for a contact sheet.");
             std::string err;
             if (!shots_->start(err) ||
                 !writeContactSheet(shots_->dir(), names, "fonts/Overlock-Bold.ttf", err))
                 return r.fail("The contact sheet failed: " + err + ".");
             ojson paths = ojson::array();
             // Rounds up: one name more than kContactSheetCells needs a second page. The paths are
             // worked out here rather than returned by writeContactSheet, so the count and the
             // file names, numbered from 1, have to match the ones it writes.
             size_t pages = (names.size() + kContactSheetCells - 1) / kContactSheetCells;
             for (size_t p = 1; p <= pages; ++p)
                 paths.push_back(fs::absolute(fs::path(shots_->dir()) /
                                              ("contact-sheet-" + std::to_string(p) + ".png"))
                                     .string());
             r.out["paths"] = std::move(paths);
             return true;
         }},
        {"store",
         [&] {
             ojson entries = ojson::object();
             // Stored values are strings. The exact texts "true" and "false" are answered as JSON
             // booleans, and everything else stays a string, so "1" is not turned into a number.
             for (const auto& [k, v] : game.store().entries())
                 entries[k] = v == "true" ? ojson(true) : v == "false" ? ojson(false) : ojson(v);
             r.out["store"] = std::move(entries);
             return true;
         }},
        {"events",
         [&] {
             double since;
             // The whole finite range of a double, so "since" is refused only when it is absent or
             // not a number. A large negative value asks for everything kept.
             constexpr double kAny = std::numeric_limits<double>::max();
             if (!r.number("since", -kAny, kAny, false, since)) return false;
             // A session made without --serve or --trace keeps no events to answer with.
             if (!session_.trace()) return r.fail("This session keeps no trace of events.");
             r.events = session_.trace()->linesSince(since);
             return true;
         }},
        {"open",
         [&] {
             StartScene start;
             if (!r.text("scene", start.name)) return false;
             // Optional: without it start.arg stays unset, which differs from an argument of 0.
             if (const json* arg = r.field("arg")) {
                 int n = 0;
                 if (!r.integer(*arg, "\"arg\"", n)) return false;
                 start.arg = n;
             }
             // Checked first because openScene does nothing, without a word, when no scene can be
             // made.
             if (std::string err = checkStartScene(start); !err.empty()) return r.fail(err);
             session_.openScene(start);
             // The change is carried out at the end of a frame: one runs, so that the answer
             // names the scene now running.
             session_.frames(1);
             r.out["scene"] = game.runningSceneName();
             return true;
         }},
        {"quit",
         [&] {
             // Runs no frame. The answer still goes out, since finished is asked again only before
             // the next read.
             quit_ = true;
             return true;
         }},
    };
    auto it = handlers.find(cmd);
    if (it == handlers.end()) return r.fail("There is no request " + quote(cmd) + ".");
    return it->second();
}

namespace {

// Reads one line of at most `limit` bytes (without its newline); a longer line is read to
// its end and kept as limit + 1 bytes, enough to tell it was too long. Bytes are taken as they
// come, a NUL among them, so that such a line is still one line. False at the end of input.
bool readLine(std::FILE* in, std::string& line, size_t limit) {
    line.clear();
    int c;
    bool any = false;
    while ((c = getc_unlocked(in)) != EOF) {
        // Tells an empty line from the end of input: a lone newline gives true with an empty line,
        // and a last line without a newline is still delivered.
        any = true;
        if (c == '\n') break;
        if (line.size() <= limit) line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace

// The order matters: standard output is split off before the session exists, so that nothing
// printed while the game starts can reach the client as if it were an answer.
int runServe(const Options& options) {
    // The answers get standard output to themselves: whatever else writes there (a library's
    // message, a stray print) goes to standard error instead.
    int answerFd = dup(STDOUT_FILENO);
    std::FILE* out = answerFd >= 0 ? fdopen(answerFd, "w") : nullptr;
    // The copy is taken before descriptor 1 is pointed at standard error. The other way round, the
    // client's stream would be lost.
    if (!out || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "pebblox: cannot set up standard output for the protocol\n");
        return 1;
    }
    // Declared before the session, which keeps using it through its audio wrapper until it is
    // destroyed. It serves as both players, so no sound device is needed.
    px::RecordingAudio silent;
    Session session(options, silent, silent);
    if (!session.launch(nullptr)) {
        std::fprintf(stderr, "pebblox: %s\n", session.error().c_str());
        std::fclose(out);
        return 1;
    }
    // Stays null without a --shots folder, and "shot" and "contact-sheet" then fail with a
    // sentence.
    std::unique_ptr<ShotTaker> shots;
    if (!options.shots.empty())
        shots = std::make_unique<ShotTaker>(options.shots, options.width, options.height);
    Protocol protocol(session, shots.get());
    // A client that stops reading ends the session instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::string line;
    // The protocol is asked first, so after "quit" the loop ends without waiting for another line.
    while (!protocol.finished() && readLine(stdin, line, Protocol::kMaxLine)) {
        std::string a = protocol.answer(line);
        // The trace has the sound calls already: the silent player's own list of them would
        // grow for as long as the session lasts.
        silent.clear();
        // Each answer is flushed at once. A client usually waits for it before sending more, so an
        // answer left in the buffer would stall both sides.
        a.push_back('\n');
        if (std::fwrite(a.data(), 1, a.size(), out) != a.size() || std::fflush(out) != 0) break;
    }
    std::fclose(out);
    return 0;
}

}  // namespace pebblox
