#include "hosts/runner/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace pebblox {

using json = nlohmann::ordered_json;

Trace::Trace(const std::string& path, std::function<double()> clock) : clock_(std::move(clock)) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        ok_ = false;
        error_ = "cannot write trace file " + path + ": " + std::strerror(errno);
    }
}

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

void Trace::write(const std::string& line) {
    lines_.push_back(line);
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
}

namespace {
double roundTime(double t) {
    return std::round(t * 1e4) / 1e4;
}
// Invalid UTF-8 (a log line can hold anything) is replaced rather than thrown on.
std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

void Trace::scene(const std::string& name) {
    write(dump({{"t", roundTime(clock_())}, {"kind", "scene"}, {"name", name}}));
}

void Trace::audio(const px::AudioCall& c) {
    json j = {{"t", roundTime(clock_())}, {"kind", "audio"}, {"op", c.op}};
    if (!c.path.empty()) j["path"] = c.path;
    if (!c.args.empty()) j["args"] = c.args;
    write(dump(j));
}

void Trace::host(const px::HostCall& c) {
    write(dump({{"t", roundTime(clock_())},
                {"kind", "host"},
                {"method", c.method},
                {"args", c.args},
                {"present", c.present}}));
}

void Trace::log(const std::string& text) {
    write(dump({{"t", roundTime(clock_())}, {"kind", "log"}, {"text", text}}));
}

void Trace::store(const std::string& key, const std::string& value) {
    json v;
    if (value == "true" || value == "false")
        v = value == "true";
    else
        v = value;
    write(dump({{"t", roundTime(clock_())}, {"kind", "store"}, {"key", key}, {"value", v}}));
}

TracingAudio::TracingAudio(px::AudioPlayer& player, px::AudioEngine2& engine2,
                           std::function<void(const px::AudioCall&)> listener)
    : player_(player), engine2_(engine2), listener_(std::move(listener)) {}

void TracingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    tell({"playBackgroundMusic", path, {loop ? 1.0f : 0.0f}});
    player_.playBackgroundMusic(path, loop);
}
void TracingAudio::stopBackgroundMusic(bool release) {
    tell({"stopBackgroundMusic", {}, {release ? 1.0f : 0.0f}});
    player_.stopBackgroundMusic(release);
}
void TracingAudio::pauseBackgroundMusic() {
    tell({"pauseBackgroundMusic", {}, {}});
    player_.pauseBackgroundMusic();
}
void TracingAudio::resumeBackgroundMusic() {
    tell({"resumeBackgroundMusic", {}, {}});
    player_.resumeBackgroundMusic();
}
bool TracingAudio::isBackgroundMusicPlaying() const {
    return player_.isBackgroundMusicPlaying();
}
unsigned TracingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                  float gain) {
    tell({"playEffect", path, {loop ? 1.0f : 0.0f, pitch, pan, gain}});
    return player_.playEffect(path, loop, pitch, pan, gain);
}
void TracingAudio::stopEffect(unsigned id) {
    tell({"stopEffect", {}, {float(id)}});
    player_.stopEffect(id);
}
void TracingAudio::stopAllEffects() {
    tell({"stopAllEffects", {}, {}});
    player_.stopAllEffects();
}
void TracingAudio::pauseAllEffects() {
    tell({"pauseAllEffects", {}, {}});
    player_.pauseAllEffects();
}
void TracingAudio::resumeAllEffects() {
    tell({"resumeAllEffects", {}, {}});
    player_.resumeAllEffects();
}
void TracingAudio::setBackgroundMusicVolume(float v) {
    tell({"setBackgroundMusicVolume", {}, {v}});
    player_.setBackgroundMusicVolume(v);
}
void TracingAudio::setEffectsVolume(float v) {
    tell({"setEffectsVolume", {}, {v}});
    player_.setEffectsVolume(v);
}
int TracingAudio::play2d(const std::string& path, bool loop, float volume) {
    tell({"play2d", path, {loop ? 1.0f : 0.0f, volume}});
    return engine2_.play2d(path, loop, volume);
}
void TracingAudio::stop(int handle) {
    tell({"stop2d", {}, {float(handle)}});
    engine2_.stop(handle);
}
void TracingAudio::stopAll() {
    tell({"stopAll2d", {}, {}});
    engine2_.stopAll();
}

}  // namespace pebblox
