// The device clock (whole seconds since the Unix epoch, fixable for tests) and the game clock
// (the frames the director has run).
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

namespace px {

// Safe to read from any thread (the host's threads ask for the time too).
class DeviceClock {
  public:
    // Seconds since 1970-01-01 00:00:00 UTC: the fixed value if one is set, else the system's.
    int64_t now() const;
    // Fixes the clock (tests, PEBBLOX_CLOCK); std::nullopt returns to the system clock.
    void fix(std::optional<int64_t> seconds);
    std::optional<int64_t> fixedValue() const;

  private:
    std::atomic<bool> fixed_{false};
    std::atomic<int64_t> seconds_{0};
};

// Game time and the frame marks, written by the director and read by whoever needs them
// without depending on the director (the audio backends, the scroll view's touch timing).
class GameClock {
  public:
    // The sum of the dt of every frame run.
    double totalTime() const { return total_; }
    // Frames that have ended (Director::getFrameSerial).
    uint64_t frameSerial() const { return serial_; }
    // True while the director applies a scene change.
    bool isChangingScene() const { return changingScene_; }

    // --- for the director ---
    void advance(double dt) { total_ += dt; }
    void endFrame() { ++serial_; }
    void setChangingScene(bool on) { changingScene_ = on; }

  private:
    double total_ = 0;
    uint64_t serial_ = 0;
    bool changingScene_ = false;
};

}  // namespace px
