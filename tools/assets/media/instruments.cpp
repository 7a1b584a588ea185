/*
 * Plays a Score through FluidSynth offline and returns it as mono samples. Score collects notes
 * with times in seconds; renderScore turns each into a strike and a release at sample positions,
 * sorts them, and alternates between rendering audio and sending the next event. What rings on
 * past the requested length is either cut or folded back to the start. instrumentsIdentity
 * describes the library version and soundfont that shape the sound.
 */
#include "tools/assets/media/instruments.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace assets::media {

namespace {

constexpr const char* kSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Channels count from 0 here, so 9 is General MIDI's percussion channel 10.
constexpr int kPercussionChannel = 9;
// How long the instruments may ring on past the last note before the tail is cut.
constexpr double kTailSeconds = 4.0;

struct KeyEvent {
    long sample;
    bool on;
    int channel;
    int key;
    int velocity;
};

// FluidSynth says nothing on its own: the generator reports failures itself.
void quietFluid() {
    static bool done = false;
    if (done) return;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    done = true;
}

// The synth is deleted before the settings it was created from; early returns rely on this too.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

}  // namespace

// MIDI keys run from 0 to 127. Velocity starts at 1 because a strike with velocity 0 means a
// release.
void Score::note(double start, double length, int program, int key, int velocity) {
    events_.push_back(
        {start, length, program, std::clamp(key, 0, 127), std::clamp(velocity, 1, 127)});
}

void Score::drum(double start, int key, int velocity) {
    note(start, 0.1, gm::kDrums, key, velocity);
}

// A length that rounds to zero or less gives empty samples and no error text; a soundfont that
// fails to load gives empty samples and fills `error` if the caller passed one.
Pcm renderScore(const Score& score, double seconds, bool wrap, std::string* error) {
    quietFluid();
    Pcm out;
    out.rate = kAudioRate;
    const long length = std::lround(seconds * kAudioRate);
    if (length <= 0) return out;

    Synth s;
    s.settings = new_fluid_settings();
    // The settings come first because the synth reads them when it is created.
    fluid_settings_setnum(s.settings, "synth.sample-rate", double(kAudioRate));
    fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
    fluid_settings_setint(s.settings, "synth.chorus.active", 0);
    fluid_settings_setint(s.settings, "synth.reverb.active", 1);
    fluid_settings_setint(s.settings, "synth.polyphony", 256);
    fluid_settings_setnum(s.settings, "synth.gain", 0.4);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth || fluid_synth_sfload(s.synth, kSoundfont, 1) == FLUID_FAILED) {
        if (error) *error = std::string("cannot load the soundfont ") + kSoundfont;
        return out;
    }

    // One channel per program, in order of first use; percussion on its own channel.
    std::map<int, int> channels;
    std::vector<KeyEvent> keys;
    for (const NoteEvent& n : score.events()) {
        int channel = kPercussionChannel;
        if (n.program != gm::kDrums) {
            auto it = channels.find(n.program);
            if (it == channels.end()) {
                // Skips the percussion channel: the tenth program gets channel 10, the fifteenth
                // gets 15, and a sixteenth finds none left.
                int next = int(channels.size());
                if (next >= kPercussionChannel) ++next;
                if (next > 15) continue;  // more programs than channels: the note is dropped
                it = channels.emplace(n.program, next).first;
                fluid_synth_program_change(s.synth, next, n.program);
            }
            channel = it->second;
        }
        long on = std::lround(n.start * kAudioRate);
        // At least one sample long, so that a note of zero length is not sorted with its release
        // ahead of its own strike.
        long off = std::max(on + 1, std::lround((n.start + n.length) * kAudioRate));
        keys.push_back({on, true, channel, n.key, n.velocity});
        keys.push_back({off, false, channel, n.key, 0});
    }
    // Time order; at one instant releases come before new strikes, then score order.
    std::stable_sort(keys.begin(), keys.end(), [](const KeyEvent& a, const KeyEvent& b) {
        if (a.sample != b.sample) return a.sample < b.sample;
        // The other way round, the release of a note could silence a new strike of the same key at
        // that instant.
        return !a.on && b.on;
    });

    const long total = length + long(kTailSeconds * kAudioRate);
    std::vector<float> left(size_t(total), 0.0f), right(size_t(total), 0.0f);
    long pos = 0;
    auto renderTo = [&](long until) {
        // Events beyond the buffers are still sent but render nothing more.
        until = std::min(until, total);
        while (pos < until) {
            int n = int(std::min<long>(until - pos, 4096));
            fluid_synth_write_float(s.synth, n, left.data(), int(pos), 1, right.data(), int(pos),
                                    1);
            pos += n;
        }
    };
    for (const KeyEvent& k : keys) {
        // Audio up to the event is rendered first, so the change affects only what follows.
        renderTo(k.sample);
        if (k.on)
            fluid_synth_noteon(s.synth, k.channel, k.key, k.velocity);
        else
            fluid_synth_noteoff(s.synth, k.channel, k.key);
    }
    renderTo(total);

    out.samples.assign(size_t(length), 0.0f);
    // With `wrap`, the tail is added onto the beginning so that a loop joins smoothly. A 2 s loop
    // gets its 4 s tail folded over it twice.
    for (long i = 0; i < total; ++i) {
        float mono = 0.5f * (left[size_t(i)] + right[size_t(i)]);
        if (i < length)
            out.samples[size_t(i)] += mono;
        else if (wrap)
            out.samples[size_t(i % length)] += mono;
    }
    return out;
}

std::string instrumentsIdentity() {
    std::error_code ec;
    // The error_code form does not throw, so an absent soundfont shows up as "missing" in the
    // text.
    auto size = std::filesystem::file_size(kSoundfont, ec);
    return std::string("fluidsynth ") + fluid_version_str() + " " + kSoundfont + " " +
           (ec ? std::string("missing") : std::to_string(size));
}

}  // namespace assets::media
