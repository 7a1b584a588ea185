// The game's two sound players and the recording backend that tests use.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/clock.h"

namespace px {

// The layout of decoded sound a player takes as a stream: interleaved samples.
enum class SampleType : uint8_t { U8, S16, S32, F32 };
struct StreamFormat {
    int rate = 0;  // samples per second; 0: the player plays no streams (decode nothing)
    int channels = 0;
    SampleType type = SampleType::S16;
    // Bytes of one sample frame (all channels).
    int frameBytes() const {
        int b = type == SampleType::U8 ? 1 : type == SampleType::S16 ? 2 : 4;
        return b * channels;
    }
};
using SoundBuffer = std::shared_ptr<const std::vector<uint8_t>>;

// The shared player: one background music track and any number of effects.
class AudioPlayer {
  public:
    virtual ~AudioPlayer() = default;

    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    // Stops the music; with release the decoded data is freed as well.
    virtual void stopBackgroundMusic(bool release = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    // Returns an id for the playing effect (0 when it could not be played).
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setBackgroundMusicVolume(float v) = 0;
    virtual void setEffectsVolume(float v) = 0;

    // --- streams: decoded sound handed over whole (a video's sound track) ---------------
    // Streams pause with the app's effects (pauseAllEffects) on top of their own pause, and
    // are not touched by stopAllEffects: their owner stops them.
    // The format to decode a stream into; rate 0 when this player plays none.
    virtual StreamFormat streamFormat() const { return {}; }
    // Plays `pcm` (in streamFormat(); may be empty when the rate is 0) from `offset` seconds,
    // once. `name` names it in traces. Returns an id, 0 when nothing plays.
    virtual unsigned playStream(const std::string& name, SoundBuffer pcm, double offset) {
        (void)name, (void)pcm, (void)offset;
        return 0;
    }
    virtual void pauseStream(unsigned id, bool paused) { (void)id, (void)paused; }
    virtual void stopStream(unsigned id) { (void)id; }
    // Whether the stream still sounds (paused counts), and whether it is paused (either way).
    virtual bool isStreamPlaying(unsigned id) const { return (void)id, false; }
    virtual bool isStreamPaused(unsigned id) const { return (void)id, false; }

    // --- for backends: effects that outlive a scene change --------------------------------
    // A press that plays a click and replaces the scene is followed, one frame later, by the
    // old scene's stop of all effects at its exit, which would cut the click. Every backend
    // stores effectMark() with an effect as it starts, and its stopAllEffects spares the
    // effects for which sparedByStopAll(mark) holds: those started since the previous frame
    // ended, while the director applies a scene change. They play to their end. The frames
    // are read from the game clock the services object gives the player (useClock); a player
    // given none is outside any running game and spares nothing.
    uint64_t effectMark() const;
    bool sparedByStopAll(uint64_t mark) const;
    // The game clock must outlive its use by this player.
    void useClock(const GameClock& clock) { clock_ = &clock; }

  private:
    static const GameClock kStillClock;
    const GameClock* clock_ = &kStillClock;
};

// The second audio engine: fire-and-forget sounds with handles (used by the parent gate).
class AudioEngine2 {
  public:
    virtual ~AudioEngine2() = default;

    // Returns a handle >= 0, or -1 when the sound could not be played.
    virtual int play2d(const std::string& path, bool loop = false, float volume = 1.0f) = 0;
    virtual void stop(int handle) = 0;
    virtual void stopAll() = 0;
};

// One recorded call. op is the method name ("playBackgroundMusic", "playEffect", ...).
struct AudioCall {
    std::string op;
    std::string path;         // empty for calls without a path
    std::vector<float> args;  // numeric arguments in order (loop as 0/1, pitch, pan, gain...)
    unsigned result = 0;      // id or handle returned
};

// Records every call of both players; plays nothing. Effects and streams get ids 1, 2, 3...
// A stream stays playing until stopped (nothing ends on its own).
class RecordingAudio : public AudioPlayer, public AudioEngine2 {
  public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool release) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setBackgroundMusicVolume(float v) override;
    void setEffectsVolume(float v) override;
    StreamFormat streamFormat() const override { return streamFormat_; }
    unsigned playStream(const std::string& name, SoundBuffer pcm, double offset) override;
    void pauseStream(unsigned id, bool paused) override;
    void stopStream(unsigned id) override;
    bool isStreamPlaying(unsigned id) const override;
    bool isStreamPaused(unsigned id) const override;
    // The format streams are asked for (none by default: nothing is decoded for a recording).
    void setStreamFormat(StreamFormat f) { streamFormat_ = f; }
    int play2d(const std::string& path, bool loop, float volume) override;
    void stop(int handle) override;
    void stopAll() override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Paths given to playEffect, in order.
    std::vector<std::string> effectPaths() const;
    const std::string& currentMusic() const { return music_; }
    // Ids of the effects started and not stopped since, in order (nothing ends on its own).
    std::vector<unsigned> playingEffects() const;
    bool musicPaused() const { return musicPaused_; }

    // Called after each recorded call (the trace writer listens here).
    std::function<void(const AudioCall&)> onCall;

  private:
    void record(AudioCall c);
    std::vector<AudioCall> calls_;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    unsigned nextId_ = 1;
    int nextHandle_ = 0;
    std::map<unsigned, uint64_t> playing_;  // effect id -> effectMark() at its start
    struct Stream {
        bool paused = false;
    };
    std::map<unsigned, Stream> streams_;  // streams started and not stopped
    bool effectsPaused_ = false;
    StreamFormat streamFormat_;
};

}  // namespace px
