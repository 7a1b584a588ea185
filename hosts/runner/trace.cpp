/*
 * Turns what happens in a session into single-line JSON objects, keeps the latest ones in memory
 * and, when a path was given, writes them to a file as well. Each recorder reads the clock, rounds
 * the time, builds its object and hands both to write, which alone adds to the deque and the file.
 * linesSince then searches the deque by time, which works only while the clock does not run
 * backwards. TracingAudio stands in front of the two players: it tells the listener about a
 * command first and then forwards it, while queries pass straight through.
 */
#include "hosts/runner/trace.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace pebblox {

using json = nlohmann::ordered_json;

Trace::Trace(const std::string& path, std::function<double()> clock) : clock_(std::move(clock)) {
    if (path.empty()) return;
    // Mode "w" empties any trace already at this path.
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        // A failed open does not throw: the caller has to check ok(). file_ stays null, so lines
        // are still kept in memory.
        ok_ = false;
        error_ = "cannot write trace file " + path + ": " + std::strerror(errno);
    }
}

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

void Trace::write(double t, const std::string& line) {
    // Dropping before adding holds the limit exactly: with 200000 lines kept, one goes and the new
    // one makes 200000 again. The file is not trimmed.
    if (events_.size() >= kKeptEvents) events_.pop_front();
    events_.push_back({t, line});
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        // Flushed line by line, so a session that ends without running the destructor still leaves
        // its lines in the file.
        std::fflush(file_);
    }
}

// The pointers lead into events_ itself. A later write may drop the oldest line and leave its
// pointer dangling, so use the result before anything else is traced.
std::vector<const std::string*> Trace::linesSince(double since) const {
    // Times never decrease along the trace, so the first line at or after `since` bounds it.
    auto first = std::lower_bound(events_.begin(), events_.end(), since,
                                  [](const Event& e, double t) { return e.t < t; });
    std::vector<const std::string*> out;
    out.reserve(size_t(events_.end() - first));
    for (auto it = first; it != events_.end(); ++it) out.push_back(&it->line);
    return out;
}

double roundTime(double t) {
    // For example 1.23456 becomes 12345.6, rounds to 12346 and gives 1.2346.
    return std::round(t * 1e4) / 1e4;
}

namespace {
// Invalid UTF-8 (a log line can hold anything) is replaced rather than thrown on.
std::string dump(const json& j) {
    // Indent -1 puts the whole object on one line, and line breaks inside strings are escaped,
    // which keeps the trace at one object per line.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

void Trace::scene(const std::string& name) {
    double t = roundTime(clock_());
    write(t, dump({{"t", t}, {"kind", "scene"}, {"name", name}}));
}

void Trace::audio(const px::AudioCall& c) {
    double t = roundTime(clock_());
    json j = {{"t", t}, {"kind", "audio"}, {"op", c.op}};
    // Empty fields are left out, so a reader must take a missing "path" or "args" as empty.
    if (!c.path.empty()) j["path"] = c.path;
    if (!c.args.empty()) j["args"] = c.args;
    write(t, dump(j));
}

void Trace::host(const px::HostCall& c) {
    double t = roundTime(clock_());
    write(t, dump({{"t", t},
                   {"kind", "host"},
                   {"method", c.method},
                   {"args", c.args},
                   {"present", c.present}}));
}

void Trace::log(const std::string& text) {
    double t = roundTime(clock_());
    write(t, dump({{"t", t}, {"kind", "log"}, {"text", text}}));
}

void Trace::store(const std::string& key, const std::string& value) {
    json v;
    // Only these exact spellings become JSON booleans; "1" or "True" stays a string.
    if (value == "true" || value == "false")
        v = value == "true";
    else
        v = value;
    double t = roundTime(clock_());
    write(t, dump({{"t", t}, {"kind", "store"}, {"key", key}, {"value", v}}));
}

// Both players are held by reference and must outlive this object.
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
    // The listener hears of the call before the player has returned an id, so the id is not among
    // the arguments.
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
    // The "2d" suffix in the op tells calls to engine2_ from those to player_.
    tell({"stop2d", {}, {float(handle)}});
    engine2_.stop(handle);
}
void TracingAudio::stopAll() {
    tell({"stopAll2d", {}, {}});
    engine2_.stopAll();
}
unsigned TracingAudio::playStream(const std::string& name, px::SoundBuffer pcm, double offset) {
    // The listener gets the name and offset but not the samples, which are moved on to the player.
    tell({"playStream", name, {float(offset)}});
    return player_.playStream(name, std::move(pcm), offset);
}
void TracingAudio::pauseStream(unsigned id, bool paused) {
    tell({paused ? "pauseStream" : "resumeStream", {}, {}});
    player_.pauseStream(id, paused);
}
void TracingAudio::stopStream(unsigned id) {
    tell({"stopStream", {}, {}});
    player_.stopStream(id);
}

}  // namespace pebblox
