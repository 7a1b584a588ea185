#include "engine/audio/audio.h"

namespace px {

namespace {
RecordingAudio& defaultAudio() {
    static RecordingAudio a;
    return a;
}
AudioPlayer* currentPlayer = nullptr;
AudioEngine2* currentEngine2 = nullptr;
}  // namespace

AudioPlayer& AudioPlayer::current() {
    return currentPlayer ? *currentPlayer : defaultAudio();
}
void AudioPlayer::setCurrent(AudioPlayer* p) {
    currentPlayer = p;
}
AudioEngine2& AudioEngine2::current() {
    return currentEngine2 ? *currentEngine2 : defaultAudio();
}
void AudioEngine2::setCurrent(AudioEngine2* e) {
    currentEngine2 = e;
}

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
    record({"playEffect", path, {loop ? 1.0f : 0.0f, pitch, pan, gain}, id});
    return id;
}
void RecordingAudio::stopEffect(unsigned id) {
    record({"stopEffect", {}, {float(id)}});
}
void RecordingAudio::stopAllEffects() {
    record({"stopAllEffects", {}, {}});
}
void RecordingAudio::pauseAllEffects() {
    record({"pauseAllEffects", {}, {}});
}
void RecordingAudio::resumeAllEffects() {
    record({"resumeAllEffects", {}, {}});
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

std::vector<std::string> RecordingAudio::effectPaths() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.op == "playEffect") out.push_back(c.path);
    return out;
}

}  // namespace px
