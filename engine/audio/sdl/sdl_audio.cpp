/*
 * Plays music, effects, second-engine sounds and streams through one SDL_mixer device. A sound's
 * path leads to a decoded chunk in a cache, then to a mixer channel of the caller's group; the id
 * or handle given back is later found by searching the channel table. That table, chans_, runs
 * parallel to the mixer's channels, index for index. Streams borrow a channel and bring their own
 * samples, so they bypass the cache. Calls on an instance that did not open the device make no
 * sound.
 */
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/sdl/media_file.h"
#include "engine/platform/log.h"

namespace px {

namespace {

// The instance that holds the device. SDL_mixer's state is global to the process, so a second
// backend would disturb the channels of the first.
SdlAudio* activeInstance = nullptr;
uint64_t lastInstanceId = 0;

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;  // about 23 ms of latency at 44.1 kHz
constexpr int kInitialEffects = 16;
constexpr int kInitialEngine2 = 8;
constexpr int kGrowBy = 8;
constexpr int kMaxChannels = 256;

// Maps 0..1 to the mixer's 0..128, clamping first: 0.5 gives 64, and 1.7 gives 128.
int mixerVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio* SdlAudio::active() {
    return activeInstance;
}

// Claims activeInstance only once the device is open; an instance that fails earlier leaves the
// place to a later one.
SdlAudio::SdlAudio(const char* driver) : instanceId_(++lastInstanceId) {
    if (activeInstance) {
        log("audio: a sound backend is already open; this one stays silent");
        return;
    }
    if (!openDevice(driver)) return;
    activeInstance = this;
    // The table takes its size from what the mixer really allocated. Normally channels 0 to 15 go
    // to effects and 16 to 23 to the second engine.
    int n = Mix_AllocateChannels(kInitialEffects + kInitialEngine2);
    chans_.resize(size_t(std::max(n, 0)));
    for (int i = 0; i < int(chans_.size()); ++i)
        chans_[size_t(i)].group = i < kInitialEffects ? Group::Effects : Group::Engine2;
}

// Playback halts before any samples are freed, and the device closes after the chunks and music
// are gone. An instance that never opened must leave at once, or it would shut down the device of
// the active one.
SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [id, st] : streams_) Mix_FreeChunk(st.chunk);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, cached] : chunks_) Mix_FreeChunk(cached.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    activeInstance = nullptr;
}

// Tries the wanted driver, then SDL's dummy driver, which accepts sound and discards it, so that
// ids and playing states still work on a machine without a sound device. If the dummy itself was
// asked for and failed, it is not tried twice.
bool SdlAudio::openDevice(const char* driver) {
    std::string why;
    auto tryOpen = [&](const char* drv) {
        // Override priority makes this choice win over the environment variable of the same name.
        if (drv) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drv, SDL_HINT_OVERRIDE);
        bool ok = false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (Mix_OpenAudio(kOutputRate, AUDIO_S16SYS, kOutputChannels, kChunkSize) != 0) {
            why = Mix_GetError();
            // Balances the init above; otherwise the subsystem would stay up with the failed
            // driver and the next attempt would not choose a new one.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            ok = true;
        }
        // The override is only for this attempt; later opens choose their driver afresh.
        if (drv) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        return ok;
    };

    bool ok = tryOpen(driver);
    bool wantedDummy = driver && std::string(driver) == "dummy";
    if (!ok && !wantedDummy) {
        log("audio: cannot open the sound device (%s); continuing without sound", why.c_str());
        ok = tryOpen("dummy");
    }
    if (!ok) {
        log("audio: no audio driver could be opened (%s); sounds are disabled", why.c_str());
        return false;
    }
    // Not fatal: formats that need no MP3 decoder still play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log("audio: MP3 decoding is unavailable (%s)", Mix_GetError());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may have opened with another rate or channel count than requested, so the real
    // values are kept for streamFormat().
    Mix_QuerySpec(&rate, &format, &channels);
    rate_ = rate;
    format_ = format;
    channels_ = channels;
    // SDL_mixer marks a paused channel with the SDL tick count of the pause, so a pause in the
    // very first millisecond after SDL started (tick 0) would leave the channel playing.
    while (SDL_GetTicks64() == 0) SDL_Delay(1);
    open_ = true;
    return true;
}

std::string SdlAudio::driverName() const {
    if (!open_) return {};
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

// A cut file plays up to the cut and stops as if it had ended: said once, and it plays on.
void SdlAudio::reportCut(const char* what, const std::string& path, const std::string& file) {
    // Only cut files are remembered here. A whole file is scanned again if it is loaded again,
    // which costs a full read.
    if (cutReported_.count(path)) return;
    const std::string cut = mp3CutShort(file);
    if (cut.empty()) return;
    cutReported_.insert(path);
    log("audio: %s '%s' plays only up to where %s", what, path.c_str(), cut.c_str());
}

// --- music -------------------------------------------------------------------------------

void SdlAudio::playBackgroundMusic(const std::string& path, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    musicStarted_ = false;
    // The same path reuses the loaded music and starts it from the beginning. A failed load leaves
    // music_ null and the path empty, so the next call tries the file again.
    if (!music_ || path != musicPath_) {
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
        std::string file, reason;
        if (!findMediaFile(path, file, reason)) {
            log("audio: cannot play music '%s': %s", path.c_str(), reason.c_str());
            return;
        }
        music_ = Mix_LoadMUS(file.c_str());
        if (!music_) {
            log("audio: cannot play music '%s': %s", path.c_str(), Mix_GetError());
            return;
        }
        musicPath_ = path;
        reportCut("music", path, file);
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // A loop count of -1 repeats without end, and 0 plays once.
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        log("audio: cannot play music '%s': %s", path.c_str(), Mix_GetError());
        return;
    }
    musicStarted_ = true;
    musicLoops_ = loop;
}

// Without release the loaded music stays, so playing the same path again needs no file access.
void SdlAudio::stopBackgroundMusic(bool release) {
    if (!open_) return;
    Mix_HaltMusic();
    musicStarted_ = false;
    if (release && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }
}

void SdlAudio::pauseBackgroundMusic() {
    if (open_ && musicStarted_) Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic() {
    if (open_ && musicStarted_) Mix_ResumeMusic();
}

// Paused music counts as playing. The mixer has to be asked as well, because musicStarted_ stays
// true when a track reaches its end by itself.
bool SdlAudio::isBackgroundMusicPlaying() const {
    return open_ && musicStarted_ && Mix_PlayingMusic() != 0;
}

bool SdlAudio::isMusicPaused() const {
    return isBackgroundMusicPlaying() && Mix_PausedMusic() != 0;
}

void SdlAudio::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

// --- chunks and channels -----------------------------------------------------------------

Mix_Chunk* SdlAudio::loadChunk(const std::string& path) {
    // A hit renews the chunk's place in the order by which trimCache() evicts.
    if (auto it = chunks_.find(path); it != chunks_.end()) {
        it->second.lastUse = ++useCounter_;
        return it->second.chunk;
    }
    // A file that failed once is not read again; each play still says why it is silent.
    if (auto bad = unplayable_.find(path); bad != unplayable_.end()) {
        log("audio: cannot play sound '%s': %s", path.c_str(), bad->second.c_str());
        return nullptr;
    }
    std::string file, reason;
    if (!findMediaFile(path, file, reason)) {
        log("audio: cannot play sound '%s': %s", path.c_str(), reason.c_str());
        unplayable_[path] = reason;
        return nullptr;
    }
    // The stream is ours to close: the mixer's own closing on a failed decode leaks.
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        std::string why = Mix_GetError();
        log("audio: cannot play sound '%s': %s", path.c_str(), why.c_str());
        unplayable_[path] = why;
        return nullptr;
    }
    // A file can decode without error and still hold no samples; it is remembered as unplayable
    // like a failed decode.
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        log("audio: cannot play sound '%s': no audio in the file", path.c_str());
        unplayable_[path] = "no audio in the file";
        return nullptr;
    }
    reportCut("sound", path, file);
    chunks_.emplace(path, Cached{chunk, ++useCounter_});
    // The cache counts decoded bytes, which for a compressed file are far more than its size on
    // disk.
    cachedBytes_ += chunk->alen;
    // The new chunk is on no channel yet, so without being named here it could be evicted before
    // its caller plays it.
    trimCache(chunk);
    return chunk;
}

// A channel keeps its chunk pointer after the sound ends, so the pointer alone proves nothing and
// the mixer is asked too. A paused sound counts as playing.
bool SdlAudio::isChunkPlaying(const Mix_Chunk* chunk) const {
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].chunk == chunk && Mix_Playing(int(ch))) return true;
    return false;
}

// The callers make sure that the chunk is not playing. Idle channels may still point to it, so
// those pointers are cleared before the memory goes.
void SdlAudio::freeCached(std::unordered_map<std::string, Cached>::iterator it) {
    Mix_Chunk* chunk = it->second.chunk;
    for (auto& c : chans_)
        if (c.chunk == chunk) c.chunk = nullptr;
    cachedBytes_ -= chunk->alen;
    Mix_FreeChunk(chunk);
    chunks_.erase(it);
}

// Evicts the least recently used chunk until the total fits, passing over `keep` and whatever is
// playing. With last uses 3, 5 and 7 and the first still playing, the one used at 5 goes first.
// The total may stay above the limit while sounds play.
void SdlAudio::trimCache(const Mix_Chunk* keep) {
    while (cachedBytes_ > cacheLimit_) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
            if (it->second.chunk == keep || isChunkPlaying(it->second.chunk)) continue;
            if (oldest == chunks_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        if (oldest == chunks_.end()) return;  // everything left is playing
        freeCached(oldest);
    }
}

// Nothing is about to be played here, so only playing chunks are exempt.
void SdlAudio::setEffectCacheLimit(size_t bytes) {
    cacheLimit_ = bytes;
    trimCache(nullptr);
}

// A chunk that is playing stays cached, and the call does not free it later.
void SdlAudio::unloadEffect(const std::string& path) {
    unplayable_.erase(path);  // the next play reads the file again
    auto it = chunks_.find(path);
    if (it == chunks_.end() || isChunkPlaying(it->second.chunk)) return;
    freeCached(it);
}

// Looks for a channel in order of cost: an idle one of the group, an unassigned one, a newly
// allocated one, and last the group's oldest sound. A channel taken by a group stays with it.
// Returns -1 when nothing can be had.
int SdlAudio::freeChannel(Group g) {
    // A lent channel is skipped even when silent, since its owner may not have started it yet or
    // may still ask about it. Paused channels count as playing and are not reused.
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == g && !chans_[ch].lent && !Mix_Playing(int(ch))) return int(ch);
    for (size_t ch = 0; ch < chans_.size(); ++ch) {
        if (chans_[ch].group == Group::Free) {
            chans_[ch].group = g;
            return int(ch);
        }
    }
    if (chans_.size() < size_t(kMaxChannels)) {
        int old = int(chans_.size());
        // Grows by eight up to the limit: from 24 to 32, say, with channel 24 going to the caller.
        int n = Mix_AllocateChannels(std::min(old + kGrowBy, kMaxChannels));
        if (n > old) {
            chans_.resize(size_t(n));
            chans_[size_t(old)].group = g;
            return old;
        }
    }
    // A lent channel is never taken from its owner, so a new stream fails instead.
    if (g == Group::Lent) return -1;
    // Full: the group's oldest sound makes room (ids only grow within a group).
    int oldest = -1;
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == g &&
            (oldest < 0 || chans_[ch].playId < chans_[size_t(oldest)].playId))
            oldest = int(ch);
    if (oldest >= 0) Mix_HaltChannel(oldest);
    return oldest;
}

// The group is part of the key because effects and the second engine number their sounds
// separately. A match may be a sound that has already ended, so callers that report state also ask
// the mixer.
int SdlAudio::findChannel(Group g, uint64_t playId) const {
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == g && chans_[ch].hasId && chans_[ch].playId == playId)
            return int(ch);
    return -1;
}

// The sound's own gain is multiplied by the common volume: 0.5 and 0.5 give 0.25, which is mixer
// volume 32.
void SdlAudio::applyEffectVolume(int ch) {
    Mix_Volume(ch, mixerVolume(chans_[size_t(ch)].gain * effectsVolume_));
}

// --- effects -----------------------------------------------------------------------------

unsigned SdlAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                              float gain) {
    if (!open_) return 0;
    // The requested pitch is ignored; one warning covers the life of this player.
    if (pitch != 1.0f && !pitchWarned_) {
        pitchWarned_ = true;
        log("audio: effect pitch %.2f is not supported; effects play at their own pitch",
            double(pitch));
    }
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) return 0;
    int ch = freeChannel(Group::Effects);
    if (ch < 0) {
        log("audio: no free channel for sound '%s'", path.c_str());
        return 0;
    }
    // Must come before the panning call: halting a playing channel removes its registered effects,
    // and panning is one of them.
    Mix_HaltChannel(ch);
    // Pan -1 is hard left, +1 hard right; the far side fades out linearly.
    float p = std::clamp(pan, -1.0f, 1.0f);
    // Pan 0.5 gives left 128 and right 255; pan 0 leaves both at 255.
    auto left = Uint8(std::lround(255 * (p > 0 ? 1 - p : 1)));
    auto right = Uint8(std::lround(255 * (p < 0 ? 1 + p : 1)));
    Mix_SetPanning(ch, left, right);
    Channel& c = chans_[size_t(ch)];
    c.gain = std::clamp(gain, 0.0f, 1.0f);
    applyEffectVolume(ch);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play sound '%s': %s", path.c_str(), Mix_GetError());
        // The channel may still carry the id of an earlier sound, which must not match any more.
        c.hasId = false;
        return 0;
    }
    unsigned id = unsigned(nextEffectId_++);
    if (id == 0) id = unsigned(nextEffectId_++);  // 0 means "not played"
    c.hasId = true;
    c.playId = id;
    c.chunk = chunk;
    c.mark = effectMark();
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    if (!open_ || id == 0) return;
    int ch = findChannel(Group::Effects, id);
    if (ch >= 0) Mix_HaltChannel(ch);
}

// Checks the group first, so streams and second-engine sounds play on.
void SdlAudio::stopAllEffects() {
    if (!open_) return;
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == Group::Effects && !sparedByStopAll(chans_[ch].mark))
            Mix_HaltChannel(int(ch));
}

// The flag outlasts this call: a stream started or resumed by its owner meanwhile stays silent
// until resumeAllEffects().
void SdlAudio::pauseAllEffects() {
    if (!open_) return;
    effectsPausedForApp_ = true;
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == Group::Effects || chans_[ch].group == Group::Lent)
            Mix_Pause(int(ch));
}

void SdlAudio::resumeAllEffects() {
    if (!open_) return;
    effectsPausedForApp_ = false;
    for (size_t ch = 0; ch < chans_.size(); ++ch) {
        const Channel& c = chans_[ch];
        // Effects have no pause of their own and simply resume. A lent channel resumes only if its
        // owner has not paused it as well.
        if (c.group == Group::Effects || (c.group == Group::Lent && c.lent && !c.ownerPaused))
            Mix_Resume(int(ch));
    }
}

// Recomputes from each channel's stored gain, so sounds already playing keep their relative
// loudness.
void SdlAudio::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (!open_) return;
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == Group::Effects) applyEffectVolume(int(ch));
}

bool SdlAudio::isEffectPlaying(unsigned id) const {
    int ch = open_ && id ? findChannel(Group::Effects, id) : -1;
    return ch >= 0 && Mix_Playing(ch);
}

bool SdlAudio::isEffectPaused(unsigned id) const {
    return isEffectPlaying(id) && Mix_Paused(findChannel(Group::Effects, id));
}

int SdlAudio::effectChannelVolume(unsigned id) const {
    if (!isEffectPlaying(id)) return -1;
    // A volume of -1 asks for the current value without changing it.
    return Mix_Volume(findChannel(Group::Effects, id), -1);
}

// --- second engine -----------------------------------------------------------------------

int SdlAudio::play2d(const std::string& path, bool loop, float volume) {
    if (!open_) return -1;
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) return -1;
    int ch = freeChannel(Group::Engine2);
    if (ch < 0) {
        log("audio: no free channel for sound '%s'", path.c_str());
        return -1;
    }
    Mix_HaltChannel(ch);
    // Full level on both sides clears any panning, as this engine has none.
    Mix_SetPanning(ch, 255, 255);
    // The volume is fixed at the start; setEffectsVolume() does not reach this group.
    Mix_Volume(ch, mixerVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play sound '%s': %s", path.c_str(), Mix_GetError());
        return -1;
    }
    // Keeps handles non-negative, since -1 means failure: after 2147483647 comes 0.
    if (nextHandle_ > uint64_t(INT32_MAX)) nextHandle_ = 0;
    int handle = int(nextHandle_++);
    Channel& c = chans_[size_t(ch)];
    c.hasId = true;
    c.playId = uint64_t(handle);
    c.chunk = chunk;
    return handle;
}

void SdlAudio::stop(int handle) {
    if (!open_ || handle < 0) return;
    int ch = findChannel(Group::Engine2, uint64_t(handle));
    if (ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudio::stopAll() {
    if (!open_) return;
    for (size_t ch = 0; ch < chans_.size(); ++ch)
        if (chans_[ch].group == Group::Engine2) Mix_HaltChannel(int(ch));
}

bool SdlAudio::isPlaying2d(int handle) const {
    int ch = open_ && handle >= 0 ? findChannel(Group::Engine2, uint64_t(handle)) : -1;
    return ch >= 0 && Mix_Playing(ch);
}

bool SdlAudio::isPaused2d(int handle) const {
    return isPlaying2d(handle) && Mix_Paused(findChannel(Group::Engine2, uint64_t(handle)));
}

// --- lent channels -----------------------------------------------------------------------

int SdlAudio::lendChannel() {
    // Hands out a silent channel at full volume, outside the effects volume. It stays reserved
    // until returnChannel(), even when nothing plays on it.
    if (!open_) return -1;
    int ch = freeChannel(Group::Lent);
    if (ch < 0) return -1;
    Mix_HaltChannel(ch);
    Mix_SetPanning(ch, 255, 255);
    Mix_Volume(ch, MIX_MAX_VOLUME);
    Channel& c = chans_[size_t(ch)];
    c.lent = true;
    c.ownerPaused = false;
    c.chunk = nullptr;
    return ch;
}

// The channel stays in the lent group, so only a later loan can reuse it. An index belonging to
// another group is ignored, which protects sounds playing there.
void SdlAudio::returnChannel(int channel) {
    if (!open_ || channel < 0 || channel >= int(chans_.size())) return;
    Channel& c = chans_[size_t(channel)];
    if (c.group != Group::Lent) return;
    Mix_HaltChannel(channel);
    c.lent = false;
    c.ownerPaused = false;
    c.chunk = nullptr;
}

// Plays the chunk once. The caller keeps ownership and must not free it while the channel plays.
bool SdlAudio::playOnLentChannel(int channel, Mix_Chunk* chunk) {
    if (!open_ || !chunk || channel < 0 || channel >= int(chans_.size())) return false;
    Channel& c = chans_[size_t(channel)];
    if (c.group != Group::Lent || !c.lent) return false;
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        log("audio: cannot play a sound track: %s", Mix_GetError());
        return false;
    }
    c.chunk = chunk;
    c.ownerPaused = false;
    // Starting a channel clears its paused state, so a pause of the whole app has to be applied
    // again afterwards.
    if (effectsPausedForApp_) Mix_Pause(channel);
    return true;
}

// The channel sounds only when neither the owner nor the app pauses it. An owner's resume during
// an app pause just clears ownerPaused, and resumeAllEffects() then does the rest.
void SdlAudio::setLentChannelPaused(int channel, bool paused) {
    if (!open_ || channel < 0 || channel >= int(chans_.size())) return;
    Channel& c = chans_[size_t(channel)];
    if (c.group != Group::Lent || !c.lent) return;
    c.ownerPaused = paused;
    if (paused)
        Mix_Pause(channel);
    else if (!effectsPausedForApp_)
        Mix_Resume(channel);
}

bool SdlAudio::isLentChannelPlaying(int channel) const {
    if (!open_ || channel < 0 || channel >= int(chans_.size())) return false;
    const Channel& c = chans_[size_t(channel)];
    return c.group == Group::Lent && c.lent && Mix_Playing(channel);
}

bool SdlAudio::isLentChannelPaused(int channel) const {
    return isLentChannelPlaying(channel) && Mix_Paused(channel);
}

// --- streams ------------------------------------------------------------------------------

StreamFormat SdlAudio::streamFormat() const {
    if (!open_) return {};
    SampleType t = format_ == AUDIO_U8       ? SampleType::U8
                   : format_ == AUDIO_S32SYS ? SampleType::S32
                   : format_ == AUDIO_F32SYS ? SampleType::F32
                                             : SampleType::S16;
    // A device format outside these four cannot be described by SampleType, so the empty format,
    // with rate 0, is returned and playStream() refuses to play.
    if (format_ != AUDIO_U8 && format_ != AUDIO_S16SYS && format_ != AUDIO_S32SYS &&
        format_ != AUDIO_F32SYS)
        return {};
    return {rate_, channels_, t};
}

unsigned SdlAudio::playStream(const std::string& name, SoundBuffer pcm, double offset) {
    const StreamFormat f = streamFormat();
    // Written as a negated comparison so that a NaN offset is refused along with negative ones.
    if (!open_ || !pcm || f.rate <= 0 || !(offset >= 0)) return 0;
    const size_t frame = size_t(f.frameBytes());
    // Skips whole frames, so the channels stay in step: 0.5 s of stereo S16 at 44100 Hz is 22050
    // frames of 4 bytes, 88200 bytes. An offset past the end leaves nothing, and the call returns
    // 0.
    const size_t skip = std::min(pcm->size(), size_t(offset * f.rate) * frame);
    const size_t left = pcm->size() - skip;
    // The mixer holds a chunk's length in 32 bits.
    if (left == 0 || left > 0xffffffffu) return 0;
    Stream st;
    st.channel = lendChannel();
    if (st.channel < 0) return 0;
    // The chunk points into the buffer without copying it, so the stream keeps a share of the
    // buffer for as long as the chunk exists.
    st.chunk = Mix_QuickLoad_RAW(const_cast<uint8_t*>(pcm->data()) + skip, Uint32(left));
    st.pcm = std::move(pcm);
    if (!st.chunk || !playOnLentChannel(st.channel, st.chunk)) {
        log("audio: cannot play the sound of '%s'", name.c_str());
        if (st.chunk) Mix_FreeChunk(st.chunk);
        returnChannel(st.channel);
        return 0;
    }
    unsigned id = nextStreamId_++;
    streams_[id] = std::move(st);
    return id;
}

void SdlAudio::pauseStream(unsigned id, bool paused) {
    if (auto it = streams_.find(id); it != streams_.end())
        setLentChannelPaused(it->second.channel, paused);
}

// The order matters: returning the channel halts it, and only then may the chunk and the samples
// it points to go.
void SdlAudio::stopStream(unsigned id) {
    auto it = streams_.find(id);
    if (it == streams_.end()) return;
    returnChannel(it->second.channel);
    Mix_FreeChunk(it->second.chunk);  // the header only: the samples are the buffer's
    streams_.erase(it);
}

// A stream that has run to its end reports false here but keeps its entry and its channel until
// stopStream().
bool SdlAudio::isStreamPlaying(unsigned id) const {
    auto it = streams_.find(id);
    return it != streams_.end() && isLentChannelPlaying(it->second.channel);
}

// True for either kind of pause, since both act on the mixer channel itself.
bool SdlAudio::isStreamPaused(unsigned id) const {
    auto it = streams_.find(id);
    return it != streams_.end() && isLentChannelPaused(it->second.channel);
}

}  // namespace px
