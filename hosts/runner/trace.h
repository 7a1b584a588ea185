// Trace of a session: one JSON object per line for everything observable, each with the game
// time t in seconds.
#pragma once
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/platform/host.h"

namespace pebblox {

// Game time as the trace and the protocol give it: seconds rounded to a tenth of a millisecond.
double roundTime(double t);

class Trace {
  public:
    // `clock` gives the game time for each line. An empty path keeps lines in memory only.
    Trace(const std::string& path, std::function<double()> clock);
    ~Trace();
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    void scene(const std::string& name);
    void audio(const px::AudioCall& call);
    void host(const px::HostCall& call);
    void log(const std::string& text);
    void store(const std::string& key, const std::string& value);

    // One line as written, with its game time.
    struct Event {
        double t;
        std::string line;
    };
    // The lines written last (also kept when writing to a file), oldest first: at most
    // kKeptEvents, the oldest going first, so that a long session keeps a bounded memory.
    const std::deque<Event>& events() const { return events_; }
    static constexpr size_t kKeptEvents = 200000;
    // The kept lines whose time is at or after `since`, oldest first.
    std::vector<const std::string*> linesSince(double since) const;

  private:
    void write(double t, const std::string& json);
    std::FILE* file_ = nullptr;
    std::function<double()> clock_;
    std::deque<Event> events_;
    bool ok_ = true;
    std::string error_;
};

// Passes every call to the real players and tells a listener about it.
class TracingAudio : public px::AudioPlayer, public px::AudioEngine2 {
  public:
    TracingAudio(px::AudioPlayer& player, px::AudioEngine2& engine2,
                 std::function<void(const px::AudioCall&)> listener);
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool release) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setBackgroundMusicVolume(float v) override;
    void setEffectsVolume(float v) override;
    int play2d(const std::string& path, bool loop, float volume) override;
    void stop(int handle) override;
    void stopAll() override;
    px::StreamFormat streamFormat() const override { return player_.streamFormat(); }
    unsigned playStream(const std::string& name, px::SoundBuffer pcm, double offset) override;
    void pauseStream(unsigned id, bool paused) override;
    void stopStream(unsigned id) override;
    bool isStreamPlaying(unsigned id) const override { return player_.isStreamPlaying(id); }
    bool isStreamPaused(unsigned id) const override { return player_.isStreamPaused(id); }

  private:
    void tell(px::AudioCall c) {
        if (listener_) listener_(c);
    }
    px::AudioPlayer& player_;
    px::AudioEngine2& engine2_;
    std::function<void(const px::AudioCall&)> listener_;
};

}  // namespace pebblox
