// The director: the frame loop, the running scene, pausing, input and the next-frame queue.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "engine/core/sprite.h"
#include "engine/input/dispatcher.h"
#include "engine/services/services.h"

namespace px {

// Order of work inside one frame (step):
//   1. work queued for the game-loop thread (performOnGameThread)
//   2. schedules, then actions, of every node of the running scene (unless paused); each is
//      one walk, and what its callbacks start or stop is applied at its end (engine/core/walk.h)
//   3. the pending scene change (the old scene exits and is destroyed)
//   4. drawing, when a renderer is set
// Input events are delivered by the host between frames through the touch and key methods.
class Director {
  public:
    static constexpr float kDesignWidth = 1920;
    static constexpr float kDesignHeight = 1280;

    // Runs on `services`, which must outlive the director (its booter owns both).
    explicit Director(Services& services);
    ~Director();
    // The director of this process (the one made last and not yet destroyed).
    static Director* getInstance();
    Services& services() const { return services_; }

    // --- view -----------------------------------------------------------------------------
    // Device frame in pixels; the design canvas keeps its height (1280) and takes the width
    // 1280 x width / height.
    void setFrameSize(int width, int height);
    Size getFrameSize() const { return frame_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    Size getDesignResolutionSize() const { return {kDesignWidth, kDesignHeight}; }
    // (width / height of the frame) / 1.5, and the two factors made from it.
    float aspectRatioFactor() const;
    float screenFitFactor() const;  // min(1, r)
    float coverFactor() const;      // max(1, r)
    // Device pixel (origin top-left, y down) to design point (origin bottom-left, y up).
    Vec2 frameToDesign(Vec2 pixel) const;
    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    // --- scenes ---------------------------------------------------------------------------
    // Both take effect at the end of the current (or next) frame's updates.
    void runWithScene(RefPtr<Scene> scene);
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }
    Scene* getPendingScene() const { return pending_.get(); }
    // Called after every scene change with the new running scene.
    std::function<void(Scene*)> onSceneChanged;

    // --- loop -----------------------------------------------------------------------------
    // Runs one frame of dt seconds on the calling thread (which is the game-loop thread).
    void step(float dt);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation() { loopRunning_ = false; }
    void startAnimation() { loopRunning_ = true; }
    bool isAnimationRunning() const { return loopRunning_; }
    // Ends the engine at its next frame: the running scene exits and is destroyed.
    void end() { endRequested_ = true; }
    bool isEnded() const { return ended_; }
    // Frames that have ended. What happens between the end of one frame and the end of the
    // next (input delivered, then that frame's updates and scene change) shares one serial.
    uint64_t getFrameSerial() const { return clock_.frameSerial(); }
    // True while the pending scene change runs: the old scene's exit and destruction and the
    // new scene's entry.
    bool isChangingScene() const { return clock_.isChangingScene(); }
    // Game time: the sum of the dt of every frame run.
    double getTotalTime() const { return clock_.totalTime(); }
    uint64_t getFrameCount() const { return frames_; }

    // Thread-safe: runs fn on the game-loop thread at the start of the next frame.
    void performOnGameThread(std::function<void()> fn);
    // Whether the calling thread is the game-loop thread (the last one that called step,
    // or the creating thread before that).
    bool isGameThread() const;
    void setGameThread(std::thread::id id) { gameThread_ = id; }

    // --- input ----------------------------------------------------------------------------
    // Design coordinates. Delivered at once to the running scene.
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    void keyPressed(int keyCode);
    void keyReleased(int keyCode);

    // --- drawing --------------------------------------------------------------------------
    // The renderer used at the end of each frame (not owned; nullptr draws nothing).
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }
    // Draws the running scene with the given renderer into a target of the given pixel size.
    void render(Renderer& r, int targetWidth, int targetHeight);
    void setClearColor(Color4B c) { clear_ = c; }

  private:
    void applyPendingScene();
    void shutdown();
    // Lists the running scene's nodes in draw order for a walk, held while it lasts.
    void listNodes();

    Services& services_;
    GameClock& clock_;  // the services' game clock, which this director keeps
    Size frame_{1920, 1280};
    float interval_ = 1.0f / 60.0f;
    bool stats_ = false;
    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    bool paused_ = false;
    bool loopRunning_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
    uint64_t frames_ = 0;
    Renderer* renderer_ = nullptr;
    Color4B clear_{0, 0, 0, 255};
    InputDispatcher input_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::atomic<std::thread::id> gameThread_;  // read by other threads in isGameThread
    std::vector<Node*> scratch_;
    std::vector<RefPtr<Node>> held_;
    uint64_t listedAt_ = 0;
};

// The services of the running director (Director::getInstance()->services()); there must be
// one (the game runs only under a director).
Services& services();

}  // namespace px
