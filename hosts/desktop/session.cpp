/*
 * Runs one game on behalf of a host program and translates between the two. The constructor sets
 * up the trace, the audio wrapper and the methods the game may call; launch opens the files,
 * starts the game and hooks its store and scene changes. After that, commands become touches,
 * keys, frames of fixed length or the native callbacks a device would make. Everything that drives
 * the game uses the object launch creates, so launch must have succeeded first. Failures are kept
 * as a sentence in error_ for the caller to print.
 */
#include "hosts/desktop/session.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/android_play_movie.h"
#include "app/app_work_api.h"
#include "engine/director/director.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/storage/store.h"
#include "hosts/launch/native_entry.h"

namespace pebblox {

namespace fs = std::filesystem;

Session::Session(const Options& options, px::AudioPlayer& player, px::AudioEngine2& engine2)
    : options_(options) {
    // The trace is made before the game, so the director is looked up at each call rather than
    // once. Until there is one, the time is 0.
    auto gameTime = [] {
        px::Director* d = px::Director::getInstance();
        return d ? d->getTotalTime() : 0.0;
    };
    // The protocol answers from the trace's events, so a served session always keeps one.
    if (!options_.trace.empty() || options_.serve) {
        trace_ = std::make_unique<Trace>(options_.trace, gameTime);
        // A constructor has no result to return, so the message waits here and launch refuses to
        // start because of it.
        if (!trace_->ok()) error_ = trace_->error();
    }
    // Wraps both players in one object that reports each call. The trace is tested inside the
    // callback because the wrapper is used without one too.
    audio_ = std::make_unique<TracingAudio>(player, engine2, [this](const px::AudioCall& c) {
        if (trace_) trace_->audio(c);
    });
    host_.onCall = [this](const px::HostCall& c) {
        if (trace_) trace_->host(c);
    };
    // Added only when there is a trace, so the callback needs no test. It captures this, which is
    // why the destructor has to remove it.
    if (trace_) logSink_ = px::addLogSink([this](const std::string& line) { trace_->log(line); });
    registerHostMethods();
}

Session::~Session() {
    // The game goes first, while the trace, the log sink and the analytics file still exist for
    // whatever it reports on its way out.
    shutdownGame();
    if (logSink_) px::removeLogSink(logSink_);
    if (analytics_) std::fclose(analytics_);
}

// Registers what the game can ask of its host, by class, name and JNI signature: "()V" takes
// nothing and returns nothing, "(Ljava/lang/String;)V" takes one string. The ui_ functions are
// looked up at the time of the call, so they can be set after construction, and an unset one makes
// the call do nothing.
void Session::registerHostMethods() {
    const char* cls = kHostActivityClass;
    auto call = [](const std::function<void()>& fn) {
        if (fn) fn();
    };
    host_.registerMethod(cls, "sendMSG_PlayVedio", "()V",
                         [this, call](const auto&) { call(ui_.playIntroMovie); });
    host_.registerMethod(cls, "sendMSG_MoreAPPClick", "()V",
                         [this, call](const auto&) { call(ui_.showMoreApps); });
    host_.registerMethod(cls, "showShare", "()V",
                         [this, call](const auto&) { call(ui_.showShare); });
    host_.registerMethod(cls, "sendMSG_ColoseAPPDialog", "()V",
                         [this, call](const auto&) { call(ui_.showExitDialog); });
    host_.registerMethod(cls, "stopPlaySound", "()V",
                         [this, call](const auto&) { call(ui_.stopHostSound); });
    host_.registerMethod(cls, "tessaPlaySound", "(Ljava/lang/String;)V", [this](const auto& args) {
        if (ui_.playHostSound && !args.empty()) ui_.playHostSound(args[0]);
    });
    host_.registerMethod(cls, "umCountEvent", "(Ljava/lang/String;)V", [this](const auto& args) {
        if (!args.empty()) analytics(args[0], nullptr);
    });
    host_.registerMethod(cls, "umCountEventAndLabel", "(Ljava/lang/String;Ljava/lang/String;)V",
                         [this](const auto& args) {
                             if (args.size() >= 2) analytics(args[0], &args[1]);
                         });
}

// Appends one JSON line per event, with its keys in alphabetical order, such as
// {"event":"a","label":"b","time":5}. Without a label the key is left out. Before launch has
// opened the file, events are dropped.
void Session::analytics(const std::string& event, const std::string* label) {
    if (!analytics_) return;
    nlohmann::json j = {{"time", px::services().clock().now()}, {"event", event}};
    if (label) j["label"] = *label;
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(analytics_, "%s\n", line.c_str());
    // Flushed per event, so lines already written survive if the process ends abruptly.
    std::fflush(analytics_);
}

// Checks what the game needs in turn and stops at the first failure with its sentence in error_. A
// null renderer is how the headless server calls it.
bool Session::launch(px::Renderer* renderer) {
    if (!error_.empty()) return false;
    std::error_code ec;
    fs::path data =
        options_.dataDir.empty() ? fs::path(defaultDataDir()) : fs::path(options_.dataDir);
    // A folder that already exists is no error here. The test below decides, and ec only supplies
    // the reason for the message.
    fs::create_directories(data, ec);
    if (!fs::is_directory(data)) {
        error_ = "cannot use data directory " + data.string() + ": " + ec.message();
        return false;
    }
    fs::path analyticsFile = data / "analytics.jsonl";
    // Append mode keeps the events of earlier sessions.
    analytics_ = std::fopen(analyticsFile.c_str(), "a");
    if (!analytics_) {
        error_ = "cannot write " + analyticsFile.string() + ": " + std::strerror(errno);
        return false;
    }
    if (options_.assets.empty() || !fs::is_directory(options_.assets)) {
        error_ = "no asset pack found at '" + options_.assets +
                 "' (build it with the README's commands, or pass --assets DIR)";
        return false;
    }
    LaunchOptions lo;
    lo.frameWidth = options_.width;
    lo.frameHeight = options_.height;
    lo.assetRoot = options_.assets;
    lo.dataDir = data;
    lo.viewName = "Pebblox";
    lo.renderer = renderer;
    lo.host = &host_;
    lo.audio = audio_.get();
    lo.audio2 = audio_.get();
    // The clock and the seed reach the game through environment variables, so the values from the
    // command line have to be set before launchGame. The final 1 lets them replace variables that
    // are already there.
    lo.readEnvironment = true;
    // Command-line values win over the environment.
    if (options_.clock) setenv("PEBBLOX_CLOCK", std::to_string(*options_.clock).c_str(), 1);
    if (options_.seed) setenv("PEBBLOX_SEED", std::to_string(*options_.seed).c_str(), 1);
    game_ = launchGame(lo);
    if (!game_ || !game_->launched()) {
        error_ = "the game did not start";
        return false;
    }
    // These hooks go on after the launch, so what launchGame itself wrote or opened does not pass
    // through them.
    if (trace_) {
        game_->store().onWrite = [this](const std::string& k, const std::string& v) {
            trace_->store(k, v);
        };
        // The director has room for one handler, so the one already there is kept and called
        // first; replacing it outright would cut off whoever set it.
        auto previous = game_->director().onSceneChanged;
        game_->director().onSceneChanged = [this, previous](px::Scene* s) {
            if (previous) previous(s);
            trace_->scene(game_->runningSceneName());
        };
    }
    return true;
}

void Session::movieEnded() {
    // Read before the notice is sent, because the notice can clear the player. Without a waiting
    // movie, a stray "movie-end" must not bring up the start scene.
    bool waiting = ANDROIDPlayMovie::sharePlayer() != nullptr;
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr, nullptr);
    if (!options_.start || !waiting) return;
    // The title is only pending until the frame ends: the start scene takes its place before
    // it ever enters. A notice handed over to the game-loop thread is followed there.
    auto swap = [this] {
        // A player that is still there means the notice has not taken effect, and the scene is
        // left alone.
        if (!ANDROIDPlayMovie::sharePlayer()) openScene(*options_.start);
    };
    px::Director& d = game_->director();
    if (d.isGameThread())
        swap();
    else
        d.performOnGameThread(swap);
}

// Does nothing when the name gives no scene, so callers check it beforehand. The director makes
// the change at the end of a frame, not during this call.
void Session::openScene(const StartScene& scene) {
    if (auto s = makeStartScene(scene)) game_->director().replaceScene(s.get());
}
void Session::shareCompleted() {
    Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete(nullptr, nullptr);
}
void Session::closeRequested() {
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(nullptr, nullptr);
}

// Every frame lasts kFrame of game time however long it takes to compute, so a script gives the
// same timing on any machine.
void Session::frames(int n) {
    for (int i = 0; i < n; ++i) game_->step(kFrame);
}

// A time worth 3.2 frames runs 4. One worth 3.0004 runs 3, because the small allowance absorbs the
// rounding. Zero runs none, while any positive time runs at least one.
void Session::waitSeconds(double s) {
    // Whole frames; a recorded wait printed with a rounded last digit still names its frame.
    int n = int(std::ceil(s / kFrame - 1e-3));
    if (s > 0 && n < 1) n = 1;
    frames(n);
}

// False means a failed shot or a scene other than the expected one, and only the latter sets
// error_ here. The numbers are not counted: Wait needs one, a point two and Drag five.
bool Session::run(const ScriptCommand& c, const std::function<bool(const std::string&)>& shot) {
    px::Director& d = game_->director();
    auto pt = [&](size_t i) { return px::Vec2{float(c.numbers[i]), float(c.numbers[i + 1])}; };
    switch (c.op) {
        case ScriptOp::Wait:
            waitSeconds(c.numbers[0]);
            break;
        case ScriptOp::Tap:
            // The frame in between lets the game see the finger down before it lifts. None runs
            // after the release, so its effects may show only once more frames are run.
            d.touchBegan(0, pt(0));
            frames(1);
            d.touchEnded(0, pt(0));
            break;
        case ScriptOp::Press:
            d.touchBegan(0, pt(0));
            break;
        case ScriptOp::Move:
            d.touchMoved(0, pt(0));
            break;
        case ScriptOp::Release:
            d.touchEnded(0, pt(0));
            break;
        case ScriptOp::Drag: {
            px::Vec2 a = pt(0), b = pt(2);
            // At least one frame, even for a drag of 0 seconds. The allowance keeps a time that is
            // a whole number of frames from gaining one by rounding.
            int n = std::max(1, int(std::ceil(c.numbers[4] / kFrame - 1e-6)));
            d.touchBegan(0, a);
            for (int i = 1; i <= n; ++i) {
                frames(1);
                // Moves in equal parts after each frame: four frames from x 0 to 100 touch 25, 50,
                // 75 and 100. The last move is at the end point, where the finger then lifts.
                d.touchMoved(0, a + (b - a) * (float(i) / float(n)));
            }
            d.touchEnded(0, b);
            break;
        }
        case ScriptOp::KeyBack:
            d.keyPressed(px::kKeyBack);
            d.keyReleased(px::kKeyBack);
            break;
        case ScriptOp::Background:
            game_->pause();
            break;
        case ScriptOp::Foreground:
            game_->resume();
            break;
        case ScriptOp::MovieEnd:
            movieEnded();
            break;
        case ScriptOp::ShareComplete:
            shareCompleted();
            break;
        case ScriptOp::Close:
            closeRequested();
            break;
        case ScriptOp::HostMissing:
            // Takes a host method away for the rest of the session, to play a host that lacks it.
            // No command here puts it back.
            host_.removeMethod(c.text);
            break;
        case ScriptOp::Shot:
            // Without a callback the shot is skipped and counts as done.
            if (shot && !shot(c.text)) return false;
            break;
        case ScriptOp::ExpectScene: {
            std::string now = game_->runningSceneName();
            if (now != c.text) {
                error_ = "line " + std::to_string(c.line) + ": expected scene " + c.text +
                         ", but " + (now.empty() ? std::string("no scene") : now) + " is running";
                return false;
            }
            break;
        }
    }
    return true;
}

}  // namespace pebblox
