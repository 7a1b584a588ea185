/*
 * Holds the scene-change rule that backends share and a player that logs calls instead of sounding
 * them. A recording method first updates the small state its queries read, then hands an AudioCall
 * to record(), which stores it and tells the listener. Effects and streams draw ids from one
 * counter, while second-engine handles have their own. Nothing ends by itself here, so an id stays
 * playing until a stop call removes it.
 */
#include "engine/audio/audio.h"

namespace px {

// Where clock_ points until useClock() is called, so the two mark functions need no null test.
const GameClock AudioPlayer::kStillClock;

uint64_t AudioPlayer::effectMark() const {
    return clock_->frameSerial();
}

// Both conditions are needed: an effect marked 41 survives a stop at serial 41 during a scene
// change, but not at serial 42, nor at 41 outside a change.
bool AudioPlayer::sparedByStopAll(uint64_t mark) const {
    return clock_->isChangingScene() && mark == clock_->frameSerial();
}

// The listener gets the stored entry, a reference that holds only until calls_ grows or is
// cleared.
void RecordingAudio::record(AudioCall c) {
    calls_.push_back(c);
    if (onCall) onCall(calls_.back());
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    music_ = path;
    musicPlaying_ = true;
    musicPaused_ = false;
    record({"playBackgroundMusic", path, {loop ? 1.0f : 0.0f}});
}
// Without release, currentMusic() goes on naming the stopped track.
void RecordingAudio::stopBackgroundMusic(bool release) {
    musicPlaying_ = false;
    musicPaused_ = false;
    if (release) music_.clear();
    record({"stopBackgroundMusic", {}, {release ? 1.0f : 0.0f}});
}
void RecordingAudio::pauseBackgroundMusic() {
    if (musicPlaying_) musicPaused_ = true;
    record({"pauseBackgroundMusic", {}, {}});
}
void RecordingAudio::resumeBackgroundMusic() {
    musicPaused_ = false;
    record({"resumeBackgroundMusic", {}, {}});
}
unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) {
    unsigned id = nextId_++;
    playing_[id] = effectMark();
    record({"playEffect", path, {loop ? 1.0f : 0.0f, pitch, pan, gain}, id});
    return id;
}
void RecordingAudio::stopEffect(unsigned id) {
    playing_.erase(id);
    record({"stopEffect", {}, {float(id)}});
}
void RecordingAudio::stopAllEffects() {
    // Spared effects keep their entries, so playingEffects() still lists them.
    std::erase_if(playing_, [this](const auto& e) { return !sparedByStopAll(e.second); });
    record({"stopAllEffects", {}, {}});
}
void RecordingAudio::pauseAllEffects() {
    effectsPaused_ = true;
    record({"pauseAllEffects", {}, {}});
}
void RecordingAudio::resumeAllEffects() {
    effectsPaused_ = false;
    record({"resumeAllEffects", {}, {}});
}
unsigned RecordingAudio::playStream(const std::string& name, SoundBuffer pcm, double offset) {
    unsigned id = nextId_++;
    streams_[id] = {};
    const int bytes = streamFormat_.frameBytes();
    // Whole length of the buffer, offset not subtracted: 176400 bytes of stereo S16 at 44100 Hz
    // are 4 bytes a frame, so 1 second. A null buffer or unset format gives 0.
    const double seconds = pcm && bytes > 0 && streamFormat_.rate > 0
                               ? double(pcm->size()) / bytes / streamFormat_.rate
                               : 0.0;
    record({"playStream", name, {float(offset), float(seconds)}, id});
    return id;
}
// Unlike stopEffect(), an unknown id leaves no record.
void RecordingAudio::pauseStream(unsigned id, bool paused) {
    auto it = streams_.find(id);
    if (it == streams_.end()) return;
    it->second.paused = paused;
    record({paused ? "pauseStream" : "resumeStream", {}, {float(id)}});
}
void RecordingAudio::stopStream(unsigned id) {
    if (!streams_.erase(id)) return;
    record({"stopStream", {}, {float(id)}});
}
bool RecordingAudio::isStreamPlaying(unsigned id) const {
    return streams_.count(id) > 0;
}
// The two pauses are kept apart, so resumeAllEffects() does not wake a stream its owner paused.
bool RecordingAudio::isStreamPaused(unsigned id) const {
    auto it = streams_.find(id);
    return it != streams_.end() && (it->second.paused || effectsPaused_);
}
void RecordingAudio::setBackgroundMusicVolume(float v) {
    record({"setBackgroundMusicVolume", {}, {v}});
}
void RecordingAudio::setEffectsVolume(float v) {
    record({"setEffectsVolume", {}, {v}});
}
int RecordingAudio::play2d(const std::string& path, bool loop, float volume) {
    int h = nextHandle_++;
    record({"play2d", path, {loop ? 1.0f : 0.0f, volume}, unsigned(h)});
    return h;
}
void RecordingAudio::stop(int handle) {
    record({"stop2d", {}, {float(handle)}});
}
void RecordingAudio::stopAll() {
    record({"stopAll2d", {}, {}});
}

std::vector<unsigned> RecordingAudio::playingEffects() const {
    std::vector<unsigned> out;
    for (const auto& [id, mark] : playing_) out.push_back(id);
    return out;
}

std::vector<std::string> RecordingAudio::effectPaths() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.op == "playEffect") out.push_back(c.path);
    return out;
}

}  // namespace px
