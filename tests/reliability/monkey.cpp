/*
 * Plays the game through a headless desktop session, one event at a time, either made from a seed
 * or taken from a replay list. For each event a run writes its text line, applies it to the
 * director or session, then checks the running scene and the store, stopping at the first failure.
 * Only the making of events draws random numbers, so a replay needs just the written lines and the
 * seed. A second thread watches a shared time stamp for a frame that does not end, and fatal
 * signals print a note prepared before play starts.
 */
#include "tests/reliability/monkey.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/event.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/storage/store.h"
#include "hosts/desktop/session.h"
#include "hosts/runner/scene_tree.h"

// Weak, so its address is null when the program is linked without a sanitizer runtime; run() tests
// it before the call.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace reliability {

namespace {

using Clock = std::chrono::steady_clock;

// The scenes "open" may name, with the arguments they take.
struct Openable {
    const char* name;
    int lo, hi;  // argument range; lo > hi: none
};
constexpr Openable kOpenable[] = {
    {"MainScene", 1, 0},    {"SecondScene", 1, 0}, {"MapScene1", 1, 0},
    {"MapScene2", 1, 0},    {"MapScene3", 1, 0},   {"PopcornScene", 1, 0},
    {"ShadowScene", 0, 18}, {"ChooseScene", 1, 0}, {"JigsawScene", 1, 4},
};

// What a crash or a hang prints: set before the run, read by the signal handler.
char gCrashNote[1024];

void writeNote() {
    ssize_t r = ::write(2, gCrashNote, std::strlen(gCrashNote));
    (void)r;
}

void onFatalSignal(int sig) {
    writeNote();
    // Restoring the default action first makes the raised signal end the process with its own
    // status instead of coming back here.
    signal(sig, SIG_DFL);
    raise(sig);
}

// Cheap seeded generator (splitmix64): the same seed gives the same run on every build.
struct Rng {
    uint64_t s;
    // A draw moves the state on by one step. Adding or removing a draw in make() therefore shifts
    // the later draws of a seed, while replay files keep working because they draw nothing.
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    // The top 24 bits over 2^24 give a fraction from 0 up to just under 1, which a float holds
    // exactly. A middle value of 0x800000 gives 0.5, so in(-300, 300) returns 0.
    float in(float lo, float hi) { return lo + float(next() >> 40) / float(1 << 24) * (hi - lo); }
};

bool allowedEntry(const std::string& key) {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k = {"game_2", "game_3", "game_6", "isShare"};
        for (int i = 1; i <= 20; ++i) k.insert("card_" + std::to_string(i));
        return k;
    }();
    return keys.count(key) > 0;
}

class Player {
  public:
    Player(const MonkeyOptions& o) : options_(o), rng_{o.seed} {}

    MonkeyResult run(const std::vector<MonkeyEvent>& replay) {
        std::snprintf(gCrashNote, sizeof gCrashNote,
                      "\nmonkey: the run of seed %llu failed; replay its events with\n"
                      "  PEBBLOX_MONKEY_REPLAY=%s ctest -R ReliabilityMonkey.Replay\n",
                      (unsigned long long)options_.seed, options_.replayFile.c_str());
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) signal(sig, onFatalSignal);
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(writeNote);
        if (!options_.replayFile.empty()) out_ = std::fopen(options_.replayFile.c_str(), "w");
        // readEvents in the test looks for this exact prefix to recover the seed, and parseEvent
        // skips the line because it starts with #.
        if (out_) std::fprintf(out_, "# monkey seed %llu\n", (unsigned long long)options_.seed);

        std::atomic<bool> done{false};
        // From here to the join there must be no early return: destroying a thread not yet joined
        // ends the program. Failures are therefore left in result_.failure, which stops the loop.
        std::thread watchdog([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // Loaded once, so a frame that ends between the test for 0 and the subtraction
                // cannot turn into a false hang.
                int64_t since = busySince_.load();
                if (since && Clock::now().time_since_epoch().count() - since >
                                 std::chrono::nanoseconds(std::chrono::seconds(5)).count()) {
                    static const char msg[] = "\nmonkey: hang: no frame finished for 5 s";
                    ssize_t r = ::write(2, msg, sizeof msg - 1);
                    (void)r;
                    if (out_) std::fflush(out_);
                    writeNote();
                    _exit(3);
                }
            }
        });

        // The game's debug lines would drown the note; the checks do not read them.
        px::setLogToStderr(false);
        launch();
        const long total = replay.empty() ? options_.events : long(replay.size());
        for (long i = 0; i < total && result_.failure.empty(); ++i) {
            MonkeyEvent e = replay.empty() ? make() : replay[size_t(i)];
            if (out_) {
                std::fputs((formatEvent(e) + "\n").c_str(), out_);
                // Flushed before the event is applied, so an event that crashes the game is
                // already the last line of the file.
                std::fflush(out_);
            }
            apply(e);
            ++result_.events;
            check(i);
        }
        done = true;
        watchdog.join();
        session_.reset();
        px::setLogToStderr(true);
        if (out_) std::fclose(out_);
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) signal(sig, SIG_DFL);
        if (!result_.failure.empty())
            result_.failure +=
                " (seed " + std::to_string(options_.seed) + ", replay " + options_.replayFile + ")";
        return result_;
    }

  private:
    void launch() {
        pebblox::Options o;
        o.headless = true;
        o.assets = options_.assets;
        o.dataDir = options_.dataDir;
        // Half the seeds after the fixed date (share prompt and more-apps button shown).
        o.clock = options_.seed % 2 ? 1503043061 : 1500000000;
        o.seed = options_.seed;
        session_ = std::make_unique<pebblox::Session>(o, audio_, audio_);
        if (!session_->launch(nullptr)) {
            result_.failure = "the game did not start: " + session_->error();
            return;
        }
        session_->movieEnded();
        frame(1);
    }

    // Fetched anew through session_, since a close can replace the session and a kept reference
    // would dangle.
    px::Director& director() { return session_->game().director(); }

    void frame(int n) {
        for (int k = 0; k < n; ++k) {
            busySince_ = Clock::now().time_since_epoch().count();
            session_->frames(1);
            busySince_ = 0;
            ++result_.frames;
        }
    }

    MonkeyEvent make() {
        MonkeyEvent e;
        const float w = director().getVisibleSize().width, h = 1280.0f;
        // The limits are cumulative parts of 1000: 330 tap, 140 finger, 50 back key, 20 background
        // or foreground, 15 movie-end, 15 share-complete, 3 close, 37 open and 390 frames.
        int r = rng_.below(1000);
        if (r < 330) {  // a tap on something shown, else anywhere
            e.op = "tap";
            // Braces fix the order of the two draws, x then y; as plain function arguments they
            // could be drawn in either order and a seed would differ between compilers.
            px::Vec2 p{rng_.in(0, w), rng_.in(0, h)};
            if (rng_.below(10) < 8) {
                std::vector<px::Rect> boxes;
                collect(director().getRunningScene(), boxes);
                if (!boxes.empty()) {
                    const px::Rect& b = boxes[size_t(rng_.below(int(boxes.size())))];
                    p = {b.origin.x + rng_.in(0.2f, 0.8f) * b.size.width,
                         b.origin.y + rng_.in(0.2f, 0.8f) * b.size.height};
                }
            }
            e.x = p.x, e.y = p.y;
        } else if (r < 470) {  // a finger down, moving, up (several may be down at once)
            int finger = rng_.below(10) < 7 ? 0 : 1 + rng_.below(3);
            const char* ops[] = {"press", "move", "move", "move", "release", "cancel"};
            // A finger that is up can only press. For one already down the index runs from 1 to 5:
            // three chances in five to move, one to release, one to cancel.
            e.op = down_.count(finger) ? ops[1 + rng_.below(5)] : "press";
            e.finger = finger;
            px::Vec2 last =
                down_.count(finger) ? down_[finger] : px::Vec2{rng_.in(0, w), rng_.in(0, h)};
            // A move may leave the screen by up to 50. From x 20 a step of -300 gives -280,
            // clamped to -50. Release and cancel keep the last point.
            if (e.op == "move")
                last = {std::clamp(last.x + rng_.in(-300, 300), -50.f, w + 50),
                        std::clamp(last.y + rng_.in(-200, 200), -50.f, h + 50)};
            e.x = last.x, e.y = last.y;
            if (e.op == "press" || e.op == "move")
                down_[finger] = last;
            else
                down_.erase(finger);
        } else if (r < 520) {
            e.op = "key-back";
        } else if (r < 540) {
            e.op = background_ ? "foreground" : "background";
            background_ = !background_;
        } else if (r < 555) {
            e.op = "movie-end";
        } else if (r < 570) {
            e.op = "share-complete";
        } else if (r < 573) {
            e.op = "close";
        } else if (r < 610) {
            const Openable& s = kOpenable[rng_.below(int(std::size(kOpenable)))];
            e.op = "open";
            e.scene = s.name;
            e.n = s.lo <= s.hi ? s.lo + rng_.below(s.hi - s.lo + 1) : -1;
        } else {
            e.op = "frames";
            e.n = rng_.below(10) < 8 ? 1 + rng_.below(6) : 20 + rng_.below(60);
        }
        // Background never lasts long: most of the play is the game running.
        if (background_ && e.op != "foreground" && rng_.below(4) == 0) {
            // The replacement happens before run() writes the line, so the dropped event is in
            // neither the file nor the play.
            e = MonkeyEvent{};
            e.op = "foreground";
            background_ = false;
        }
        return e;
    }

    // Boxes of shown nodes that lie on the screen, in draw order.
    void collect(const px::Node* n, std::vector<px::Rect>& out) {
        // A hidden node hides its whole branch, so its children are not visited. A shown node that
        // fails the size or screen test below is left out, but its children are still tried.
        if (!n || !n->isVisible()) return;
        px::Rect b = pebblox::worldBox(*n);
        if (b.size.width > 4 && b.size.height > 4 && b.size.width < 4000 && b.origin.x < 2600 &&
            b.origin.x + b.size.width > 0 && b.origin.y < 1280 && b.origin.y + b.size.height > 0)
            out.push_back(b);
        for (const auto& c : n->getChildren()) collect(c.get(), out);
    }

    void apply(const MonkeyEvent& e) {
        if (!session_) return;
        px::Director& d = director();
        const px::Vec2 p{e.x, e.y};
        if (e.op == "tap") {
            d.touchBegan(0, p);
            frame(1);
            d.touchEnded(0, p);
            frame(1);
        } else if (e.op == "press") {
            d.touchBegan(e.finger, p);
        } else if (e.op == "move") {
            d.touchMoved(e.finger, p);
            frame(1);
        } else if (e.op == "release") {
            d.touchEnded(e.finger, p);
            frame(1);
        } else if (e.op == "cancel") {
            d.touchCancelled(e.finger, p);
        } else if (e.op == "key-back") {
            d.keyPressed(px::kKeyBack);
            d.keyReleased(px::kKeyBack);
            frame(1);
        } else if (e.op == "background") {
            session_->game().pause();
        } else if (e.op == "foreground") {
            session_->game().resume();
        } else if (e.op == "movie-end") {
            session_->movieEnded();
        } else if (e.op == "share-complete") {
            session_->shareCompleted();
        } else if (e.op == "close") {
            session_->closeRequested();
            frame(2);
            if (!session_->game().isRunning()) {
                // The host ends the process after a close; a new start reads the same data.
                down_.clear();
                background_ = false;
                // Destroyed before launch(), which would otherwise build the new session while the
                // old one was still alive on the same data folder.
                session_.reset();
                ++result_.relaunches;
                launch();
            }
        } else if (e.op == "open") {
            pebblox::StartScene s{e.scene, std::nullopt};
            // -1 leaves the argument unset. The check that follows also covers names read from a
            // replay file, which parseEvent takes as they are; a refused scene leaves the event
            // without effect.
            if (e.n >= 0) s.arg = e.n;
            if (pebblox::checkStartScene(s).empty()) {
                session_->openScene(s);
                frame(1);
            }
        } else if (e.op == "frames") {
            frame(e.n);
        }
    }

    void check(long i) {
        if (!session_ || !result_.failure.empty()) return;
        const std::string name = session_->game().runningSceneName();
        if (name.empty()) {
            result_.failure = "event " + std::to_string(i) + ": no scene is running";
            return;
        }
        if (std::find(result_.scenesSeen.begin(), result_.scenesSeen.end(), name) ==
            result_.scenesSeen.end())
            result_.scenesSeen.push_back(name);
        // The persisted entries: only the game's own keys, and only ever true.
        if (i % 64 == 0)
            for (const auto& [key, value] : session_->game().store().entries())
                if (!allowedEntry(key) || value != "true") {
                    result_.failure =
                        "event " + std::to_string(i) + ": store entry " + key + " = " + value;
                    return;
                }
    }

    MonkeyOptions options_;
    Rng rng_;
    px::RecordingAudio audio_;
    // Declared after audio_, so it is destroyed first and the audio outlives the session it was
    // given to.
    std::unique_ptr<pebblox::Session> session_;
    MonkeyResult result_;
    std::FILE* out_ = nullptr;
    std::map<int, px::Vec2> down_;
    bool background_ = false;
    // Start time of the frame in progress, 0 between frames. Only frame() sets it, so time spent
    // starting a session or delivering a touch is not counted.
    std::atomic<int64_t> busySince_{0};
};

}  // namespace

std::string formatEvent(const MonkeyEvent& e) {
    char buf[160];
    if (e.op == "tap")
        std::snprintf(buf, sizeof buf, "tap %.2f %.2f", e.x, e.y);
    else if (e.op == "press" || e.op == "move" || e.op == "release" || e.op == "cancel")
        std::snprintf(buf, sizeof buf, "%s %d %.2f %.2f", e.op.c_str(), e.finger, e.x, e.y);
    else if (e.op == "frames")
        std::snprintf(buf, sizeof buf, "frames %d", e.n);
    else if (e.op == "open")
        std::snprintf(buf, sizeof buf, "open %s %d", e.scene.c_str(), e.n);
    else
        return e.op;
    return buf;
}

// e is reset first, so it changes even when the result is false. Missing fields fail, as in "tap
// 1"; words after the expected ones are ignored.
bool parseEvent(const std::string& line, MonkeyEvent& e) {
    std::istringstream in(line);
    e = MonkeyEvent{};
    if (!(in >> e.op) || e.op[0] == '#') return false;
    if (e.op == "tap") return bool(in >> e.x >> e.y);
    if (e.op == "press" || e.op == "move" || e.op == "release" || e.op == "cancel")
        return bool(in >> e.finger >> e.x >> e.y);
    if (e.op == "frames") return bool(in >> e.n) && e.n >= 0 && e.n <= 100000;
    if (e.op == "open") return bool(in >> e.scene >> e.n);
    static const std::set<std::string> plain = {"key-back",  "background", "foreground",
                                                "movie-end", "close",      "share-complete"};
    return plain.count(e.op) > 0;
}

// A new Player gives each run fresh state, but the crash note and signal handlers belong to the
// process, so two runs must not overlap.
MonkeyResult runMonkey(const MonkeyOptions& options, const std::vector<MonkeyEvent>& replay) {
    Player p(options);
    return p.run(replay);
}

}  // namespace reliability
