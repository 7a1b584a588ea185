// Deterministic sound synthesis for what no instrument plays (noises, glides, voices): additive
// sines and filtered noise with envelopes, into mono PCM. Notes go through instruments.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace assets::media {

// Mono PCM in [-1, 1].
struct Pcm {
    int rate = 44100;
    std::vector<float> samples;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Writes 16-bit mono PCM as a WAV file; returns false on an I/O error.
[[nodiscard]] bool writeWav(const std::filesystem::path& path, const Pcm& pcm);
// Reads a 16-bit PCM WAV file (any channel count, mixed down to mono); empty samples on failure.
Pcm readWav(const std::filesystem::path& path);
// The 16-bit little-endian bytes writeWav stores for `pcm` (for hashing inputs).
std::vector<uint8_t> pcm16Bytes(const Pcm& pcm);

// A small seeded generator (splitmix64): the same seed gives the same sequence everywhere.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return int(next() % uint64_t(n)); }

  private:
    uint64_t state_;
};

// Amplitude envelope: linear attack, exponential decay towards `sustain`, linear release at the
// end.
struct Env {
    double attack = 0.005;  // s
    double decay = 1e9;     // time constant of the decay, s
    double sustain = 0.0;   // level the decay tends to (0..1)
    double release = 0.02;  // s, ramp to zero at the end of the note
};

// One partial of a tone: frequency ratio, relative amplitude, extra decay rate (1/s).
struct Partial {
    double ratio;
    double amp;
    double damp = 0.0;
};

// A buffer that tones and noises are mixed into. With `wrap`, writes past the end continue at
// the start, so that a loop's tails ring into its beginning (a seamless loop).
class Mix {
  public:
    Mix(int rate, double seconds, bool wrap = false);
    Mix(int rate, long samples, bool wrap);
    int rate() const { return rate_; }
    long size() const { return long(buf_.size()); }
    void add(long index, float value);
    // Adds `data` starting at `start` (wrapping or clipped like add()).
    void addSpan(long start, const std::vector<float>& data);

    // A tone from f0 to f1 (exponential glide) with the given partials, optional vibrato.
    void tone(double t0, double dur, double f0, double f1, double amp, const Env& env,
              std::initializer_list<Partial> partials, double vibratoHz = 0.0,
              double vibratoDepth = 0.0);
    void tone(double t0, double dur, double f0, double f1, double amp, const Env& env,
              const std::vector<Partial>& partials, double vibratoHz = 0.0,
              double vibratoDepth = 0.0);
    // Band-limited noise: one-pole high-pass at `lowCut`, low-pass gliding from `highCut0` to
    // `highCut1`.
    void noise(double t0, double dur, double amp, const Env& env, double lowCut, double highCut0,
               double highCut1, Rng& rng);
    // A sung vowel: harmonics of a gliding f0 shaped by formants (F1, F2, F3 in Hz).
    void vowel(double t0, double dur, double f0, double f1, double amp, const Env& env, double F1,
               double F2, double F3, double vibratoHz = 5.0, double vibratoDepth = 0.01);

    // Scales so that the peak is `peak` (less when that would make the RMS level exceed `maxRms`),
    // fades the first and last few ms (non-wrapping buffers), and returns the PCM.
    Pcm finish(double peak, double fadeIn = 0.002, double fadeOut = 0.01,
               double maxRms = 0.22) const;

  private:
    int rate_;
    bool wrap_;
    std::vector<float> buf_;
};

// The frequency of a MIDI note.
double midiHz(double note);

}  // namespace assets::media
