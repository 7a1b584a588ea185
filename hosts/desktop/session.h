// One run of the game on the desktop: the launched game, the host's duties, the trace and the
// analytics file. The window and the headless runner both drive a Session.
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/platform/host.h"
#include "hosts/desktop/options.h"
#include "hosts/launch/launcher.h"
#include "hosts/runner/script.h"
#include "hosts/runner/trace.h"

namespace pebblox {

// What the host shows for the game. The window implements these; headless runs ignore them
// (a script sends the host's notices instead).
struct HostUi {
    std::function<void()> playIntroMovie;
    std::function<void()> showMoreApps;
    std::function<void()> showShare;
    std::function<void()> showExitDialog;
    std::function<void(const std::string&)> playHostSound;
    std::function<void()> stopHostSound;
};

class Session {
  public:
    // player/engine2: the real sound backends (the recording ones when headless).
    Session(const Options& options, px::AudioPlayer& player, px::AudioEngine2& engine2);
    ~Session();

    // Launches the game; false with a message in error() when it could not start.
    bool launch(px::Renderer* renderer);
    const std::string& error() const { return error_; }
    HostUi& ui() { return ui_; }
    px::InProcessHost& host() { return host_; }
    GameRuntime& game() { return *game_; }
    Trace* trace() { return trace_.get(); }

    // The host's notices to the game. The movie's end starts the --start scene, when one is
    // given, in place of the title.
    void movieEnded();
    void shareCompleted();
    void closeRequested();

    // Runs one parsed command; returns false (with error()) when an expectation failed.
    // shot: called for 'shot NAME'.
    bool run(const ScriptCommand& c, const std::function<bool(const std::string&)>& shot);
    // Replaces the running scene (or, before the first scene, gives the first one) with a
    // scene made by name; checkStartScene must have accepted it.
    void openScene(const StartScene& scene);
    void frames(int n);
    void waitSeconds(double s);

    static constexpr float kFrame = 1.0f / 60.0f;

  private:
    void registerHostMethods();
    void analytics(const std::string& event, const std::string* label);

    Options options_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<TracingAudio> audio_;
    px::InProcessHost host_;
    HostUi ui_;
    GameRuntime* game_ = nullptr;
    int logSink_ = 0;
    std::FILE* analytics_ = nullptr;
    std::string error_;
};

}  // namespace pebblox
