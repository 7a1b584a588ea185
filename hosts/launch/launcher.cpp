#include "hosts/launch/launcher.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/game_app.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/texture_cache.h"
#include "engine/services/services.h"

namespace {

GameRuntime* gRuntime = nullptr;

// What the host's queries answer on threads other than the game-loop thread.
struct Snapshot {
    std::mutex mutex;
    std::thread::id gameThread;  // the thread that took the last snapshot
    bool running = false;
    std::string scene;
};
Snapshot& snapshot() {
    static Snapshot s;
    return s;
}

// Work handed to the game-loop thread by the host's other threads. `live` from the start of a
// launch to the end of its shutdown.
struct HandOver {
    std::recursive_mutex mutex;
    bool live = false;
    std::thread::id gameThread;
    std::vector<std::function<void()>> work;
};
HandOver& handOver() {
    static HandOver h;
    return h;
}

// Game-loop thread: marks a game live (or not) and drops what was queued for the one before.
void setLive(bool live) {
    HandOver& h = handOver();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    h.live = live;
    h.gameThread = std::this_thread::get_id();
    h.work.clear();
}

// Game-loop thread: runs what other threads handed over, in the order they did.
void runHandedWork() {
    HandOver& h = handOver();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::recursive_mutex> lock(h.mutex);
        h.gameThread = std::this_thread::get_id();
        work.swap(h.work);
    }
    for (auto& fn : work) fn();
}

// Game-loop thread only: records the current game's answers.
void takeSnapshot() {
    bool running = gRuntime && gRuntime->isRunning();
    std::string scene = gRuntime ? gRuntime->runningSceneName() : std::string();
    Snapshot& s = snapshot();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.gameThread = std::this_thread::get_id();
    s.running = running;
    s.scene = std::move(scene);
}

// A whole decimal number filling the whole value, or nullopt (with a log line).
template <typename T>
std::optional<T> wholeNumber(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    T value;
    if constexpr (std::is_signed_v<T>)
        value = T(std::strtoll(text, &end, 10));
    else
        value = T(std::strtoull(text, &end, 10));
    if (errno != 0 || !end || *end != '\0' || (std::is_unsigned_v<T> && text[0] == '-')) {
        px::log("%s: not a whole number: \"%s\" (ignored)", name, text);
        return std::nullopt;
    }
    return value;
}

// A seed that differs from launch to launch.
uint64_t freshSeed() {
    std::random_device device;
    const uint64_t drawn = (uint64_t(device()) << 32) ^ device();
    return drawn ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

LaunchEnvironment readLaunchEnvironment() {
    return {wholeNumber<int64_t>("PEBBLOX_CLOCK"), wholeNumber<uint64_t>("PEBBLOX_SEED")};
}

GameRuntime* launchGame(const LaunchOptions& options) {
    shutdownGame();
    setLive(true);
    LaunchEnvironment env;
    if (options.readEnvironment) env = readLaunchEnvironment();
    px::ServicesOptions services;
    services.fixedClock = env.clock;
    // Without a seed every launch draws a fresh one, so that the parent gate's question (and
    // every other random choice) differs from one run to the next.
    services.seed = env.seed ? *env.seed : freshSeed();
    services.host = options.host;
    services.audio = options.audio;
    services.audio2 = options.audio2;
    if (!options.assetRoot.empty()) px::FileSystem::setAssetRoot(options.assetRoot);
    px::systemLog("Pebblox", "start: frame %d x %d", options.frameWidth, options.frameHeight);
    px::systemLog("Pebblox", "start: assets \"%s\"", px::FileSystem::assetRoot().c_str());

    auto* runtime = new GameRuntime();
    gRuntime = runtime;
    std::filesystem::path storeFile =
        options.dataDir.empty() ? px::Store::defaultPath() : options.dataDir / "store.sqlite";
    // A data directory the host has not made yet is made here, so the store can persist.
    std::error_code made;
    std::filesystem::create_directories(storeFile.parent_path(), made);
    // A file that cannot be opened leaves the store in memory (it says so in the log).
    services.storeFile = storeFile;
    runtime->services_ = std::make_unique<px::Services>(std::move(services));

    // Pictures are decoded only for a GPU renderer, ahead of need on worker threads; a
    // headless game reads only their sizes.
    px::TextureCache::setPixelPolicy(px::PixelPolicy::SizesOnly);
    runtime->director_ = std::make_unique<px::Director>(*runtime->services_);
    runtime->director_->setFrameSize(options.frameWidth, options.frameHeight);
    runtime->director_->setRenderer(options.renderer);

    runtime->app_ = std::make_unique<GameApp>();
    if (!options.viewName.empty())
        runtime->app_->setView({options.viewName, options.frameWidth, options.frameHeight});
    runtime->app_->initGLContextAttrs();
    runtime->launched_ = runtime->app_->applicationDidFinishLaunching();
    takeSnapshot();
    return runtime;
}

GameRuntime* currentGame() {
    return gRuntime;
}

void shutdownGame() {
    // Under the hand-over lock: another thread's work for "no game" runs under it too, so it
    // never reads the game as it goes.
    std::lock_guard<std::recursive_mutex> lock(handOver().mutex);
    delete gRuntime;
    gRuntime = nullptr;
    takeSnapshot();
    setLive(false);
}

void runOnGameLoop(std::function<void()> work,
                   const std::function<void(std::function<void()>)>& noGame) {
    HandOver& h = handOver();
    std::unique_lock<std::recursive_mutex> lock(h.mutex);
    if (!h.live) {
        noGame(std::move(work));
        return;
    }
    if (h.gameThread == std::this_thread::get_id()) {
        lock.unlock();
        work();
        return;
    }
    h.work.push_back(std::move(work));
}

bool gameIsRunning() {
    {
        Snapshot& s = snapshot();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.gameThread != std::this_thread::get_id()) return s.running;
    }
    return gRuntime && gRuntime->isRunning();
}

std::string gameRunningScene() {
    {
        Snapshot& s = snapshot();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.gameThread != std::this_thread::get_id()) return s.scene;
    }
    return gRuntime ? gRuntime->runningSceneName() : std::string();
}

GameRuntime::~GameRuntime() {
    // The application first (it holds the title scene while the movie plays), then the scene
    // graph with the director, then the services the scenes used.
    app_.reset();
    director_.reset();
    services_.reset();
    if (gRuntime == this) gRuntime = nullptr;
}

px::Store& GameRuntime::store() {
    return services_->store();
}

void GameRuntime::step(float seconds) {
    if (gRuntime == this) runHandedWork();
    director_->step(seconds);
    if (gRuntime == this) takeSnapshot();
}

void GameRuntime::touch(int action, float x, float y) {
    px::Vec2 p = director_->frameToDesign({x, y});
    switch (action) {
        case 0:
            director_->touchBegan(0, p);
            break;
        case 1:
            director_->touchMoved(0, p);
            break;
        case 2:
            director_->touchEnded(0, p);
            break;
        case 3:
            director_->touchCancelled(0, p);
            break;
        default:
            break;  // not a touch phase we know
    }
}

void GameRuntime::key(int keyCode, bool pressed) {
    if (pressed)
        director_->keyPressed(keyCode);
    else
        director_->keyReleased(keyCode);
}

void GameRuntime::pause() {
    // The host may report the background twice (or come back without having left): each
    // change is carried out once.
    if (paused_) return;
    paused_ = true;
    app_->applicationDidEnterBackground();
}

void GameRuntime::resume() {
    if (!paused_) return;
    paused_ = false;
    app_->applicationWillEnterForeground();
}

bool GameRuntime::isRunning() const {
    return !director_->isEnded();
}

std::string GameRuntime::runningSceneName() const {
    px::Scene* scene = director_->getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) return "";
    return scene->getChildren().front()->typeName();
}
