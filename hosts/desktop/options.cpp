/*
 * Turns the command line into an Options value or one error message. parseOptions() walks the
 * arguments once, checking values as it meets them, and afterwards tests the combinations, so the
 * order of the options does not matter for those rules. Nothing is printed here: the caller has to
 * look at `error` before using the options. Scene names and their arguments are judged by the
 * checkStartScene() family, numbers by parseInt64().
 */
#include "hosts/desktop/options.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace pebblox {

// Plain text with no link to parseOptions(), so a changed option, default or limit has to be
// edited in both places.
const char* usageText() {
    return R"(Usage: pebblox [options]

Plays Pebblox in a window, or headlessly with --headless.

Window and headless:
  --size WxH          frame size in pixels (default 1440x960); the design canvas keeps a
                      height of 1280 and its width follows the aspect ratio; a resized
                      window keeps this aspect, with bars
  --data-dir DIR      where the store and analytics.jsonl live
                      (default $XDG_DATA_HOME/pebblox or ~/.local/share/pebblox)
  --assets DIR        the asset pack (default: ../assets beside the program)
  --host-dir DIR      the host's own files: intro movie and sounds (default: ../host)
  --trace FILE        write everything observable as JSON lines
  --clock SECONDS     fix the device clock (same as PEBBLOX_CLOCK)
  --seed N            seed the random source (same as PEBBLOX_SEED)
  --start SCENE [ARG] after the intro movie, start SCENE in place of the title: MainScene,
                      SecondScene, MapScene1, MapScene2, MapScene3, PopcornScene,
                      ShadowScene THEME (0 to 18), ChooseScene, JigsawScene THEME (1 to 4);
                      the way to play the town maps 2 and 3 and the jigsaw
  --help              show this text

Window only:
  --fullscreen        start in full screen
  --kiosk             for leaving a child with the game: full screen from the start, and
                      the window's close button, Alt+F4 and Yes in the exit dialog first
                      ask a grown-ups' question (a multiplication of two one-digit
                      numbers, answered with the keypad on the screen or the number keys);
                      a wrong answer goes back to the game, so Escape alone never leaves;
                      F11 stays in full screen
  --record FILE       write the session's input as a script that --script replays
  --shots DIR         F12 saves a screenshot there (and the recorded script takes it too)
  The mouse and touch screens touch the game; Escape, Backspace and the Android back key
  are the back key. F11 toggles full screen; M mutes and unmutes all sound (remembered in
  settings.ini in the data directory).

Headless only:
  --headless          no window and no sound device; time is stepped, 1/60 s per frame
  --script FILE       run a session script (one command per line, '#' starts a comment):
                        wait S | tap X Y | press X Y | move X Y | release X Y
                        drag X1 Y1 X2 Y2 S | key back | background | foreground
                        movie-end | share-complete | close | host-missing METHOD
                        shot NAME | expect-scene NAME
                      coordinates are design coordinates (origin bottom-left, y up);
                      waits are at most 3600 seconds each
  --demo              run the built-in demo visit (screenshots and a contact sheet) on
                      a fresh data directory unless --data-dir is given; its taps are
                      placed for a 3:2 frame
  --serve             answer the automation protocol: one JSON request per line on standard
                      input, one JSON answer per line on standard output (requests: step,
                      tap, press, move, release, drag, key, background, foreground,
                      movie-end, share-complete, close, host-missing, scene, tree, find,
                      find-frame, tap-node, shot, contact-sheet, store, events, open, quit);
                      log lines go to standard error and the trace; ends at the end of its
                      input or at "quit"; tools/client/pebblox_client.py wraps it
  --shots DIR         folder for screenshots taken by 'shot NAME'

Exit status: 0 success, 1 a failed expectation or a runtime error, 2 a bad command line or a
bad script, 3 no display to open the window on.
)";
}

// A variable that is set but empty counts as unset. With neither variable the folder is relative,
// so it depends on where the program was started.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/pebblox";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/pebblox";
    return "pebblox-data";
}

namespace {
// Takes a decimal number that fills the whole text: "12" passes, while "12x", an empty text or a
// value beyond 64 bits fails and leaves `out` untouched. strtoll() also accepts leading blanks and
// a sign, so callers check the range themselves.
bool parseInt64(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    // strtoll() needs a terminating zero, which a view into the middle of "1440x960" does not have
    // at its end.
    std::string str(s);
    char* end = nullptr;
    // strtoll() sets errno on overflow but does not reset it on success, so an old value would
    // look like a failure.
    errno = 0;
    long long v = std::strtoll(str.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    out = v;
    return true;
}
}  // namespace

// The first problem ends the parse. `options` then holds whatever was read up to that point.
ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions r;
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument whatever it looks like, so "--script --demo" names a file
        // "--demo". At the end of the line it fails without moving i.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option after --help is still reported as an error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--serve") {
            o.serve = true;
        } else if (a == "--start") {
            StartScene start;
            if (!value(start.name) || start.name.empty())
                return fail("--start needs a scene: " + std::string(startSceneNames()));
            int64_t n = 0;
            // Only peeks: the number is consumed below, and only for a scene that takes one. In
            // "--start ShadowScene 7" the 7 is skipped by the extra ++i.
            bool numberNext = i + 1 < argc && parseInt64(argv[i + 1], n);
            if (startSceneTakesArg(start.name)) {
                if (!numberNext) {
                    // With no number given, checkStartScene() is asked about the bare scene and
                    // supplies the wording.
                    r.error = "--start: " + checkStartScene(start);
                    return r;
                }
                ++i;
                // Tested before the conversion to int, which could otherwise turn a huge number
                // into a valid theme. argv[i] is the number by now.
                if (n < INT32_MIN || n > INT32_MAX)
                    return fail("--start: " + start.name + " has no theme " + argv[i]);
                start.arg = int(n);
            } else if (numberNext) {
                // The number is not consumed. arg is filled in so that checkStartScene() has it to
                // judge; if the scene passed all the same, the loop would meet the number next and
                // refuse it as an unknown option.
                start.arg = 0;
            }
            if (std::string e = checkStartScene(start); !e.empty()) return fail("--start: " + e);
            o.start = start;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--kiosk") {
            o.kiosk = true;
            // Kiosk mode implies full screen, and since no option clears the flag, the order of
            // the two does not matter.
            o.fullscreen = true;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs a value such as 1440x960");
            auto x = v.find('x');
            int64_t w = 0, h = 0;
            // The npos test must come first, because x + 1 would wrap round to 0. "1440x960"
            // splits at index 4 into "1440" and "960", while "1440x960x2" fails as "960x2" is no
            // number. The limits also keep the conversions to int exact.
            if (x == std::string::npos || !parseInt64(std::string_view(v).substr(0, x), w) ||
                !parseInt64(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 ||
                w > 16384 || h > 16384)
                return fail("--size " + v + ": expected WIDTHxHEIGHT, each 64 to 16384");
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--script" || a == "--shots" || a == "--trace" || a == "--record" ||
                   a == "--data-dir" || a == "--assets" || a == "--host-dir") {
            // An empty value is refused because an empty string stands for "not given" in the
            // checks below and in the code that uses these options.
            if (!value(v) || v.empty()) return fail(std::string(a) + " needs a value");
            if (a == "--script") o.script = v;
            if (a == "--shots") o.shots = v;
            if (a == "--trace") o.trace = v;
            if (a == "--record") o.record = v;
            if (a == "--data-dir") o.dataDir = v;
            if (a == "--assets") o.assets = v;
            if (a == "--host-dir") o.hostDir = v;
        } else if (a == "--clock") {
            int64_t c;
            // Negative values are accepted here, unlike for --seed.
            if (!value(v) || !parseInt64(v, c)) return fail("--clock needs whole seconds");
            o.clock = c;
        } else if (a == "--seed") {
            int64_t s;
            // A negative seed would become a huge one in the unsigned conversion. The largest
            // accepted is that of a signed 64-bit number.
            if (!value(v) || !parseInt64(v, s) || s < 0) return fail("--seed needs a whole number");
            o.seed = uint64_t(s);
        } else {
            return fail("unknown option '" + std::string(a) + "' (see --help)");
        }
    }
    // These rules wait until the whole line is read, so "--demo --headless" is as good as
    // "--headless --demo".
    if (!o.headless && (!o.script.empty() || o.demo))
        return fail("--script and --demo run headlessly: add --headless");
    if (o.headless && !o.record.empty()) return fail("--record needs the window (no --headless)");
    if (o.kiosk && o.headless) return fail("--kiosk needs the window (no --headless)");
    if (o.serve && !o.headless) return fail("--serve runs headlessly: add --headless");
    // Each source of commands counts as one: --script with --demo makes 2 and is refused, while
    // none at all passes here and is left to the next test.
    if (int(!o.script.empty()) + int(o.demo) + int(o.serve) > 1)
        return fail("give one of --script, --demo and --serve");
    // Leaves out --help, so "--headless --help" reaches the usage text and not this error.
    if (o.headless && !o.help && o.script.empty() && !o.demo && !o.serve)
        return fail("--headless runs a script: add --script FILE, --demo or --serve");
    return r;
}

}  // namespace pebblox
