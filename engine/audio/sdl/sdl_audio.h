// The real sound backend: both audio players on SDL2_mixer.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace px {

// Plays the shared music and effects and the second engine's sounds through SDL2_mixer.
// At most one instance exists at a time: it owns the mixer device for its lifetime. A host
// makes it at start-up and hands it to the services object it boots the engine with, which
// must not outlive it.
//
// Channels are split into three groups: effects (paused with the app by pauseAllEffects),
// the second engine (never paused with the app) and channels lent to other players such as
// the video player's sound track. A group that runs out of channels grows; past a limit its
// oldest sound is stopped to make room.
//
// Effect ids and second-engine handles name one playback: each play takes a fresh id, and the
// channel remembers which id it plays, so stopping an id whose sound ended (and whose channel
// went on to play something else) changes nothing.
class SdlAudio : public AudioPlayer, public AudioEngine2 {
  public:
    // Opens the default sound device, or the named SDL driver when `driver` is given. When
    // the device cannot be opened it falls back to SDL's silent "dummy" driver, so the game
    // runs on machines without sound. If even that fails, every play call fails politely.
    explicit SdlAudio(const char* driver = nullptr);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The instance that owns the mixer device, or nullptr.
    static SdlAudio* active();

    bool isOpen() const { return open_; }
    // Distinct for every instance made in the process, so a holder of a lent channel can
    // tell whether the instance that lent it is still the active one.
    uint64_t instanceId() const { return instanceId_; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy", ...), empty when closed.
    std::string driverName() const;
    // The mixer's output format: samples per second, SDL sample format, channel count.
    int outputRate() const { return rate_; }
    uint16_t outputFormat() const { return format_; }
    int outputChannels() const { return channels_; }

    // --- AudioPlayer ---------------------------------------------------------------------
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool release = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    // True from play until stop or the end of a track that does not loop; paused counts.
    bool isBackgroundMusicPlaying() const override;
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    StreamFormat streamFormat() const override;
    unsigned playStream(const std::string& name, SoundBuffer pcm, double offset) override;
    void pauseStream(unsigned id, bool paused) override;
    void stopStream(unsigned id) override;
    bool isStreamPlaying(unsigned id) const override;
    bool isStreamPaused(unsigned id) const override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setBackgroundMusicVolume(float v) override;
    void setEffectsVolume(float v) override;

    // --- AudioEngine2 --------------------------------------------------------------------
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f) override;
    void stop(int handle) override;
    void stopAll() override;

    // --- state, as the mixer reports it --------------------------------------------------
    bool isMusicPaused() const;
    // The asset path of the loaded music (empty when none is loaded).
    const std::string& musicPath() const { return musicPath_; }
    bool isEffectPlaying(unsigned id) const;  // paused effects count as playing
    bool isEffectPaused(unsigned id) const;
    bool isPlaying2d(int handle) const;
    bool isPaused2d(int handle) const;
    // The mixer volume (0..128) of the channel playing an effect, or -1.
    int effectChannelVolume(unsigned id) const;
    // Decoded effects kept for reuse, and their size in bytes of PCM.
    size_t cachedEffectCount() const { return chunks_.size(); }
    size_t cachedEffectBytes() const { return cachedBytes_; }
    bool isEffectCached(const std::string& path) const { return chunks_.count(path) != 0; }
    // Above this many bytes the least recently played effects that are not playing are
    // freed (decoded voices add up over a long session). 64 MB unless set.
    void setEffectCacheLimit(size_t bytes);
    // Frees the cached effect of a path unless a channel still plays it.
    void unloadEffect(const std::string& path);

    // --- channels for other players ------------------------------------------------------
    // Lends a channel for the caller's own chunk; -1 when the device is closed.
    int lendChannel();
    // Halts the channel and takes it back.
    void returnChannel(int channel);
    // Plays a chunk from its start on a lent channel, once. Returns false on failure.
    bool playOnLentChannel(int channel, Mix_Chunk* chunk);
    // The owner's pause. While effects are paused for the app the channel stays silent and
    // follows the owner's wish on resumeAllEffects.
    void setLentChannelPaused(int channel, bool paused);
    bool isLentChannelPlaying(int channel) const;  // paused counts as playing
    bool isLentChannelPaused(int channel) const;

  private:
    enum class Group : uint8_t { Free, Effects, Engine2, Lent };
    struct Channel {
        Group group = Group::Free;
        bool hasId = false;   // a sound was started here; playId names it
        uint64_t playId = 0;  // id or handle of the sound started here last
        bool lent = false;    // lent channels: taken by an owner
        float gain = 1;       // effects: the gain given to playEffect
        uint64_t mark = 0;    // effects: AudioPlayer::effectMark() at the start
        Mix_Chunk* chunk = nullptr;
        bool ownerPaused = false;  // lent channels: the owner asked for a pause
    };

    bool openDevice(const char* driver);
    Mix_Chunk* loadChunk(const std::string& path);
    // A channel of the group that plays nothing, growing the group or stopping its oldest
    // sound when needed.
    int freeChannel(Group g);
    int findChannel(Group g, uint64_t playId) const;
    void applyEffectVolume(int ch);

    bool open_ = false;
    uint64_t instanceId_;
    int rate_ = 0;
    uint16_t format_ = 0;
    int channels_ = 0;
    std::vector<Channel> chans_;
    struct Cached {
        Mix_Chunk* chunk = nullptr;
        uint64_t lastUse = 0;
    };
    bool isChunkPlaying(const Mix_Chunk* chunk) const;
    void freeCached(std::unordered_map<std::string, Cached>::iterator it);
    void trimCache(const Mix_Chunk* keep);

    std::unordered_map<std::string, Cached> chunks_;
    // Sounds that could not be loaded, with the reason; not read again until unloaded.
    std::unordered_map<std::string, std::string> unplayable_;
    // Files that play only up to a cut, each said once in the log.
    std::unordered_set<std::string> cutReported_;
    void reportCut(const char* what, const std::string& path, const std::string& file);
    size_t cachedBytes_ = 0;
    size_t cacheLimit_ = size_t(64) << 20;
    uint64_t useCounter_ = 0;
    _Mix_Music* music_ = nullptr;
    std::string musicPath_;
    bool musicStarted_ = false;  // started and not stopped since
    bool musicLoops_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    bool effectsPausedForApp_ = false;
    // Streams on lent channels: the chunk header points into the buffer, which is held here.
    struct Stream {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        SoundBuffer pcm;
    };
    std::unordered_map<unsigned, Stream> streams_;
    unsigned nextStreamId_ = 1;
    bool pitchWarned_ = false;
    uint64_t nextEffectId_ = 1;
    uint64_t nextHandle_ = 0;
};

}  // namespace px
