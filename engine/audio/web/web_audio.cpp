/*
 * Forwards every play, stop, pause and volume call to the page's pxAudio object, which does the
 * actual playing; this side keeps only ids, effect marks and one music flag. A play call first
 * resolves the asset path through FileSystem, then sends the full path with an id and a group
 * number. Single sounds are stopped by id, while pausing and volume work on whole groups.
 */
#include "engine/audio/web/web_audio.h"

#include <emscripten/emscripten.h>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"

// The page's side lives in web_audio.js (linked as a pre-js); these forward to it.
// clang-format off
EM_JS(void, px_wa_play, (unsigned id, const char* file, int loop, float pitch, float pan,
                          float gain, int group), {
    Module.pxAudio.play(id, UTF8ToString(file), !!loop, pitch, pan, gain, group);
});
EM_JS(void, px_wa_stop, (unsigned id), { Module.pxAudio.stop(id); });
EM_JS(void, px_wa_stop_group, (int group), { Module.pxAudio.stopGroup(group); });
EM_JS(int, px_wa_alive, (unsigned id), { return Module.pxAudio.alive(id) ? 1 : 0; });
EM_JS(void, px_wa_pause_group, (int group, int paused), {
    Module.pxAudio.pauseGroup(group, !!paused);
});
EM_JS(void, px_wa_volume, (int group, float v), { Module.pxAudio.volume(group, v); });
// clang-format on

namespace px {

namespace {
// Groups on the page: the music, the effects, the second engine's sounds.
constexpr int kMusic = 0, kEffects = 1, kEngine2 = 2;
// Reserved for the music: nextId_ starts at 1, so effects and second-engine sounds don't start out
// on this id.
constexpr unsigned kMusicId = 0;
bool musicPlaying = false;

// The file's place in the page's file system, or empty (logged) when it is not in the pack.
std::string fileFor(const std::string& path) {
    ResolvedPath p = FileSystem::check(path);
    if (!p.ok()) {
        log("audio: %s: %s", path.c_str(), p.error.c_str());
        return {};
    }
    return p.full;
}
}  // namespace

WebAudio::WebAudio() = default;

WebAudio::~WebAudio() {
    px_wa_stop(kMusicId);
    for (const auto& [id, mark] : effects_) px_wa_stop(id);
    musicPlaying = false;
}

void WebAudio::playBackgroundMusic(const std::string& path, bool loop) {
    // The old track stops before the new path is checked, so a missing file leaves silence, not
    // the previous music.
    px_wa_stop(kMusicId);
    musicPlaying = false;
    std::string file = fileFor(path);
    if (file.empty()) return;
    px_wa_play(kMusicId, file.c_str(), loop, 1, 0, 1, kMusic);
    musicPlaying = true;
}

void WebAudio::stopBackgroundMusic(bool) {
    px_wa_stop(kMusicId);
    musicPlaying = false;
}

void WebAudio::pauseBackgroundMusic() {
    px_wa_pause_group(kMusic, 1);
}

void WebAudio::resumeBackgroundMusic() {
    px_wa_pause_group(kMusic, 0);
}

bool WebAudio::isBackgroundMusicPlaying() const {
    // Nothing here clears the flag when a track ends by itself, so the page is asked as well.
    return musicPlaying && px_wa_alive(kMusicId);
}

unsigned WebAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                              float gain) {
    std::string file = fileFor(path);
    if (file.empty()) return 0;
    // Effects and play2d draw from one counter: an effect that gets 1 is followed by a play2d
    // handle of 2. A file that isn't found uses up no id.
    unsigned id = nextId_++;
    px_wa_play(id, file.c_str(), loop, pitch, pan, gain, kEffects);
    effects_[id] = effectMark();
    return id;
}

void WebAudio::stopEffect(unsigned id) {
    // Only ids still in the map reach the page, so the 0 from a failed playEffect cannot stop the
    // music, whose id is also 0.
    if (effects_.erase(id)) px_wa_stop(id);
}

void WebAudio::stopAllEffects() {
    // Ended effects are dropped from the map here, spared ones stay in it for a later call, and
    // the rest are stopped. erase returns the next iterator, so only the spared branch advances
    // it.
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (!px_wa_alive(it->first)) {
            it = effects_.erase(it);
        } else if (!sparedByStopAll(it->second)) {
            px_wa_stop(it->first);
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
}

void WebAudio::pauseAllEffects() {
    px_wa_pause_group(kEffects, 1);
    px_wa_pause_group(kEngine2, 1);
}

void WebAudio::resumeAllEffects() {
    px_wa_pause_group(kEffects, 0);
    px_wa_pause_group(kEngine2, 0);
}

void WebAudio::setBackgroundMusicVolume(float v) {
    px_wa_volume(kMusic, v);
}

void WebAudio::setEffectsVolume(float v) {
    px_wa_volume(kEffects, v);
}

int WebAudio::play2d(const std::string& path, bool loop, float volume) {
    std::string file = fileFor(path);
    if (file.empty()) return -1;
    unsigned id = nextId_++;
    px_wa_play(id, file.c_str(), loop, 1, 0, volume, kEngine2);
    return int(id);
}

void WebAudio::stop(int handle) {
    // Rejects the -1 of a failed play2d, and 0, which would stop the music.
    if (handle > 0) px_wa_stop(unsigned(handle));
}

void WebAudio::stopAll() {
    px_wa_stop_group(kEngine2);
}

}  // namespace px
