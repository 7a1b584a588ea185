// The one start-up path of every host (the shared library's nativeInit, the desktop program):
// makes the game's services, the director that runs on them and the one GameApp, and launches it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace px {
class AudioEngine2;
class AudioPlayer;
class Director;
class Host;
class Renderer;
class Services;
class Store;
}  // namespace px
class GameApp;

struct LaunchOptions {
    // Device frame in pixels; the design canvas keeps its height of 1280.
    int frameWidth = 1920;
    int frameHeight = 1280;
    // Directory every asset path is relative to; empty keeps the current one.
    std::string assetRoot;
    // Directory of the store file ("store.sqlite"); empty uses the store's default path.
    std::filesystem::path dataDir;
    // Name of the view the host made; empty when it made none (the game then makes its own).
    std::string viewName;
    // Backends for the services; nullptr: the recording player and an in-process host. None
    // is owned; each must outlive the game (until the next launch or shutdownGame()).
    px::Renderer* renderer = nullptr;
    px::Host* host = nullptr;
    px::AudioPlayer* audio = nullptr;
    px::AudioEngine2* audio2 = nullptr;
    // Read PEBBLOX_CLOCK (fixed device clock, seconds since the epoch) and PEBBLOX_SEED
    // (seed of the random source).
    bool readEnvironment = true;
};

// Values of the start-up environment variables; nullopt when unset or not a whole number
// (the latter with one log line).
struct LaunchEnvironment {
    std::optional<int64_t> clock;
    std::optional<uint64_t> seed;
};
LaunchEnvironment readLaunchEnvironment();

// One launched game: owns its services, director and application for as long as it lives.
class GameRuntime {
  public:
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    px::Director& director() { return *director_; }
    GameApp& app() { return *app_; }
    px::Store& store();
    px::Services& services() { return *services_; }
    bool launched() const { return launched_; }

    // One frame on the calling thread, which is the game-loop thread from then on.
    void step(float seconds);
    // Touch in device pixels (origin top left): 0 down, 1 move, 2 up, 3 cancel.
    void touch(int action, float x, float y);
    // Android key code (4 is back).
    void key(int keyCode, bool pressed);
    void pause();
    void resume();
    // False once the engine has ended.
    bool isRunning() const;
    // The type name of the running scene's layer ("MainScene", ...), or "" when none runs.
    std::string runningSceneName() const;

  private:
    friend GameRuntime* launchGame(const LaunchOptions& options);
    GameRuntime() = default;

    // Destroyed in reverse: the application, the director with the scenes, the services.
    std::unique_ptr<px::Services> services_;
    std::unique_ptr<px::Director> director_;
    std::unique_ptr<GameApp> app_;
    bool launched_ = false;
    bool paused_ = false;
};

// Shuts down an earlier game, then launches a new one. The returned runtime lives until the
// next launch or shutdownGame().
GameRuntime* launchGame(const LaunchOptions& options);
// The game launched last and not yet shut down, or nullptr.
GameRuntime* currentGame();
void shutdownGame();

// The host's queries, safe from any thread. On the game-loop thread they read the current
// game; any other thread gets the answer as it stood after the last frame, launch or shutdown
// (the scene graph is not for other threads to read). No game: false and "".
bool gameIsRunning();
std::string gameRunningScene();

// Runs `work` now on the launched game's loop thread; from any other thread queues it for the
// start of that game's next frame. The queue belongs to the launcher, not to a director, so a
// relaunch on the game-loop thread meanwhile cannot free it under the caller; work queued for
// a game that is shut down is dropped with it. Without a launched game, calls `noGame(work)`
// instead, under the launcher's lock, so that it never overlaps a launch or a shutdown.
void runOnGameLoop(std::function<void()> work,
                   const std::function<void(std::function<void()>)>& noGame);
