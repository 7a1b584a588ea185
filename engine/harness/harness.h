// Headless harness: boots the engine with no window and recording backends, steps frames of
// 1/60 s and injects input in design coordinates. Tests and headless runs drive the game here.
// Each harness makes its own services (fresh caches, store, sound and host): nothing carries
// over from an earlier harness, so nothing needs resetting between tests.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/renderer.h"
#include "engine/director/director.h"
#include "engine/platform/host.h"
#include "engine/resources/texture_cache.h"
#include "engine/services/services.h"
#include "engine/storage/store.h"

namespace px {

struct HarnessOptions {
    int frameWidth = 1920;
    int frameHeight = 1280;
    uint64_t seed = 1;
    int64_t clock = 1500000000;  // device clock, seconds since the epoch
    // Store file; empty: a fresh file in a new temporary directory.
    std::filesystem::path storeFile;
    const char* storeVfs =
        nullptr;           // SQLite VFS of the store (tests inject faults); nullptr: default
    bool echoLog = false;  // also print log lines to stderr
    // Sound players to run on instead of the recording one (which then hears nothing); not
    // owned, they must outlive the harness.
    AudioPlayer* audio = nullptr;
    AudioEngine2* audio2 = nullptr;
};

class Harness {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director& director() { return *director_; }
    RecordingAudio& audio() { return audio_; }
    InProcessHost& host() { return host_; }
    Store& store() { return services_->store(); }
    Services& services() { return *services_; }
    NullRenderer& renderer() { return renderer_; }
    const std::vector<std::string>& logLines() const { return log_; }
    bool logContains(const std::string& text) const;
    void clearLog() { log_.clear(); }

    // Runs frames of 1/60 s until `seconds` of game time have passed (at least one frame
    // when seconds > 0).
    void advance(double seconds);
    void frames(int n);
    double time() const { return director_->getTotalTime(); }

    // Input in design coordinates. Each event is followed by nothing: call advance to let
    // time pass.
    void press(Vec2 p, int id = 0);
    void move(Vec2 p, int id = 0);
    void release(Vec2 p, int id = 0);
    void cancel(Vec2 p, int id = 0);
    // Press and release at one point, one frame apart.
    void tap(Vec2 p);
    // Press at a, move in frame steps over `seconds`, release at b.
    void drag(Vec2 a, Vec2 b, double seconds);
    void keyPress(int code);
    void keyRelease(int code);
    void key(int code);  // press then release

    Scene* scene() const { return director_->getRunningScene(); }
    // The first child of the running scene (the screen's layer), or nullptr.
    Node* layer() const;
    // Follows tags from the running scene: find({1, 5}) is the child tagged 5 of the child
    // tagged 1. Each step searches direct children first, then the whole subtree.
    Node* find(std::initializer_list<int> tags) const;
    // Depth-first search of the running scene for a node of the given type name.
    Node* findByType(const std::string& typeName) const;

  private:
    HarnessOptions options_;
    // The null renderer needs only sizes: pictures are decoded only if a test asks for pixels.
    ScopedPixelPolicy pixelPolicy_{PixelPolicy::SizesOnly};
    std::filesystem::path tempDir_;
    NullRenderer renderer_;
    RecordingAudio audio_;
    InProcessHost host_;
    // Destroyed in reverse: the director (and the scenes) first, then the services they used.
    std::unique_ptr<Services> services_;
    std::unique_ptr<Director> director_;
    std::vector<std::string> log_;
    int sink_ = 0;
};

}  // namespace px
