// Sound in the browser build: both players on the page's Web Audio context. mp3 files are
// read from the page's file system and decoded by the browser; an effect starts once its file
// is decoded (at once when it was decoded before). Browsers keep audio silent until the first
// touch; the page resumes the context then (hosts/web/index.html).
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/audio.h"

namespace px {

class WebAudio : public AudioPlayer, public AudioEngine2 {
  public:
    WebAudio();
    ~WebAudio() override;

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

  private:
    // Effects that may still sound, with the mark they started with (ended ones are pruned).
    std::map<unsigned, uint64_t> effects_;
    unsigned nextId_ = 1;
};

}  // namespace px
