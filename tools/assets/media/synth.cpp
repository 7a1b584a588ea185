/*
 * Synthesises sound into a buffer of float samples and converts it to and from 16-bit WAV. Tones,
 * filtered noise and vowels are each added on top of what a Mix already holds, with positions
 * either wrapping round the buffer or cut off at its ends; vowel works by building a list of
 * partials for tone. Once the sounds are added, finish copies the buffer out with its level set.
 * Randomness comes from a seeded generator, so equal seeds and calls repeat the same noise.
 */
#include "tools/assets/media/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace assets::media {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A sine table with linear interpolation: fast and identical on every run.
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;

// The extra last entry gives the final interval a right-hand neighbour to interpolate towards.
const std::array<float, kTableSize + 1>& sineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[size_t(i)] = float(std::sin(kTwoPi * i / kTableSize));
        return t;
    }();
    return table;
}

// sin(2*pi*phase), phase in cycles.
inline float sinCycles(double phase) {
    const auto& t = sineTable();
    // Keeps only the fraction of a cycle, for negative phases too: -0.25 becomes 0.75, which is
    // entry 3072 of 4096, where the sine is -1.
    phase -= std::floor(phase);
    double x = phase * kTableSize;
    int i = int(x);
    float f = float(x - i);
    return t[size_t(i)] + (t[size_t(i) + 1] - t[size_t(i)]) * f;
}

// A linear attack to 1, then an exponential approach to the sustain level, with a linear release
// that lies inside `dur`. With attack 0.1, decay 0.2, sustain 0.5, release 0.4 and dur 0.5, t =
// 0.3 gives 0.5 + 0.5 * exp(-1) = 0.68, halved to 0.34 because 0.2 of the 0.4 release remains.
double envAt(const Env& e, double t, double dur) {
    if (t < 0 || t >= dur) return 0.0;
    double level;
    if (t < e.attack) {
        level = t / e.attack;
    } else {
        level = e.sustain + (1.0 - e.sustain) * std::exp(-(t - e.attack) / e.decay);
    }
    double tail = dur - t;
    if (tail < e.release) level *= tail / e.release;
    return level;
}

void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
}
void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

}  // namespace

// SplitMix64: the state only steps by a constant, wrapping at 64 bits, and the shifts and
// multiplications scramble a copy of it. Changing any constant changes every sound drawn from a
// seed.
uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // The top 53 bits, as many as a double holds exactly, are scaled by 2^-53, so the result can
    // be 0 but never 1.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

std::vector<uint8_t> pcm16Bytes(const Pcm& pcm) {
    std::vector<uint8_t> out;
    out.reserve(pcm.samples.size() * 2);
    for (float s : pcm.samples) {
        // Clamping comes before the conversion because a value beyond the 16-bit range would not
        // fit. The scale is symmetric: -1 becomes -32767, and 0.5 becomes 16383.5, rounded to
        // 16384.
        double v = std::clamp(double(s), -1.0, 1.0) * 32767.0;
        auto q = int16_t(std::lround(v));
        putLe16(out, uint16_t(q));
    }
    return out;
}

bool writeWav(const std::filesystem::path& path, const Pcm& pcm) {
    std::vector<uint8_t> data = pcm16Bytes(pcm);
    std::vector<uint8_t> head;
    head.insert(head.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    putLe32(head, uint32_t(36 + data.size()));
    head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe32(head, 16);
    putLe16(head, 1);  // PCM
    putLe16(head, 1);  // mono
    putLe32(head, uint32_t(pcm.rate));
    putLe32(head, uint32_t(pcm.rate * 2));
    putLe16(head, 2);
    putLe16(head, 16);
    head.insert(head.end(), {'d', 'a', 't', 'a'});
    putLe32(head, uint32_t(data.size()));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(f);
}

// Walks the chunks up to the first "data" and mixes its channels down to mono. A file it cannot
// use comes back with rate 0 and no samples; the format chunk has to come before the data, since
// channels and bits are checked there.
Pcm readWav(const std::filesystem::path& path) {
    Pcm pcm;
    pcm.rate = 0;
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto le16 = [&](size_t at) { return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8); };
    auto le32 = [&](size_t at) { return le16(at) | (le16(at + 2) << 16); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return pcm;
    size_t at = 12;
    int channels = 0, bits = 0, rate = 0;
    while (at + 8 <= b.size()) {
        uint32_t len = le32(at + 4);
        size_t body = at + 8;
        // espeak-ng writes a streaming header whose data size may be 0 or 0xffffffff.
        size_t avail = b.size() - body;
        size_t n = (len == 0 || len > avail) ? avail : len;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && n >= 16) {
            channels = int(le16(body + 2));
            rate = int(le32(body + 4));
            bits = int(le16(body + 14));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (channels <= 0 || bits != 16) return pcm;
            // Whole frames only: 7 bytes of stereo data hold one 4-byte frame, and the other 3 are
            // ignored.
            size_t frames = n / size_t(2 * channels);
            pcm.rate = rate;
            pcm.samples.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += int16_t(le16(body + (i * size_t(channels) + size_t(c)) * 2));
                // The mean of the channels, scaled to -1 up to just below 1: 16384 on the left and
                // 0 on the right give 0.25.
                pcm.samples[i] = float(sum / channels / 32768.0);
            }
            return pcm;
        }
        // Chunks are padded to an even length, so a 5-byte body is followed by one byte to skip.
        at = body + n + (n & 1);
    }
    return pcm;
}

Mix::Mix(int rate, double seconds, bool wrap)
    : Mix(rate, long(std::lround(seconds * rate)), wrap) {}

// At least one sample is kept even for a length of 0 or less, so the modulo by size() in the
// wrapping code never divides by zero.
Mix::Mix(int rate, long samples, bool wrap)
    : rate_(rate), wrap_(wrap), buf_(size_t(std::max(samples, 1L)), 0.0f) {}

void Mix::add(long index, float value) {
    long n = size();
    if (wrap_) {
        index %= n;
        // The remainder of a negative index is negative in C++: with 100 samples, -3 stays -3 and
        // needs the 100 added to become 97.
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        return;
    }
    buf_[size_t(index)] += value;
}

void Mix::tone(double t0, double dur, double f0, double f1, double amp, const Env& env,
               std::initializer_list<Partial> partials, double vibratoHz, double vibratoDepth) {
    tone(t0, dur, f0, f1, amp, env, std::vector<Partial>(partials), vibratoHz, vibratoDepth);
}

// Adds `data` in contiguous runs, which saves a modulo per sample. When wrapping, 5 samples at
// position 8 of 10 fill 8 and 9, then 0 to 2; a span longer than the buffer laps round and adds
// onto itself. Without wrapping, the parts before 0 and past the end are dropped.
void Mix::addSpan(long start, const std::vector<float>& data) {
    long n = size();
    long count = long(data.size());
    if (wrap_) {
        long at = ((start % n) + n) % n;
        for (long i = 0; i < count;) {
            long run = std::min(count - i, n - at);
            for (long k = 0; k < run; ++k) buf_[size_t(at + k)] += data[size_t(i + k)];
            i += run;
            at = 0;
        }
        return;
    }
    long from = std::max(0L, -start);
    long to = std::min(count, n - start);
    for (long i = from; i < to; ++i) buf_[size_t(start + i)] += data[size_t(i)];
}

// Fills a private buffer with the envelope, multiplies it by the sum of the partials and hands it
// to addSpan. Pitches must be above zero when f0 and f1 differ, because the glide uses their
// ratio.
void Mix::tone(double t0, double dur, double f0, double f1, double amp, const Env& env,
               const std::vector<Partial>& partials, double vibratoHz, double vibratoDepth) {
    long start = long(std::lround(t0 * rate_));
    long count = long(dur * rate_);
    if (count <= 0) return;
    const double nyquist = rate_ * 0.45;
    std::vector<float> out(size_t(count), 0.0f);

    // The envelope, times the overall amplitude.
    {
        long attack = std::max(1L, long(env.attack * rate_));
        long release = std::max(1L, long(env.release * rate_));
        // The decay is one multiplication per sample instead of an exp call, and it starts only
        // when the attack is over.
        double decayStep = std::exp(-1.0 / (env.decay * rate_));
        double decay = 1.0;
        for (long i = 0; i < count; ++i) {
            double e;
            if (i < attack) {
                e = double(i) / double(attack);
            } else {
                e = env.sustain + (1.0 - env.sustain) * decay;
                decay *= decayStep;
            }
            long tail = count - i;
            if (tail < release) e *= double(tail) / double(release);
            out[size_t(i)] = float(amp * e);
        }
    }

    if (f0 == f1 && vibratoHz <= 0) {
        // Steady pitch: each partial is a rotating phasor (no table, no per-sample trigonometry);
        // the partials advance side by side so that their chains overlap in the CPU.
        constexpr size_t kMax = 16;
        double re[kMax], im[kMax], cr[kMax], sr[kMax], g[kMax], gs[kMax];
        size_t m = 0;
        for (const Partial& p : partials) {
            // The pitch is constant here, so one check keeps out partials too high for the sample
            // rate, which would alias. Once the kMax slots are full the rest of the list is
            // ignored, so its order matters.
            if (m == kMax || f0 * p.ratio >= nyquist) continue;
            double w = kTwoPi * f0 * p.ratio / rate_;
            re[m] = 1.0;
            im[m] = 0.0;
            cr[m] = std::cos(w);
            sr[m] = std::sin(w);
            g[m] = p.amp;
            gs[m] = std::exp(-p.damp / rate_);
            ++m;
        }
        for (long i = 0; i < count; ++i) {
            double v = 0.0;
            for (size_t k = 0; k < m; ++k) {
                v += g[k] * im[k];
                // Turns the point (re, im) by the angle w; `im` is the sine and starts at 0. The
                // new `re` waits in r2 because the next line still needs the old one.
                double r2 = re[k] * cr[k] - im[k] * sr[k];
                im[k] = im[k] * cr[k] + re[k] * sr[k];
                re[k] = r2;
                g[k] *= gs[k];
            }
            out[size_t(i)] *= float(v);
        }
    } else {
        // A constant ratio per sample makes the glide even in musical intervals: 220 to 440 Hz
        // over 1000 samples multiplies by 2^(1/1000) each time, passing 311 Hz halfway.
        double glide = (f0 == f1) ? 1.0 : std::pow(f1 / f0, 1.0 / double(count));
        std::vector<double> gains, steps;
        for (const Partial& p : partials) {
            gains.push_back(p.amp);
            steps.push_back(std::exp(-p.damp / rate_));
        }
        double f = f0;
        double phase = 0.0;  // of the fundamental, in cycles
        for (long i = 0; i < count; ++i) {
            double fi = f;
            if (vibratoHz > 0) fi *= 1.0 + vibratoDepth * sinCycles(vibratoHz * double(i) / rate_);
            // Adding up the phase keeps the wave continuous while the pitch moves. Vibrato bends
            // only `fi`, so it never builds up in the glide itself.
            phase += fi / rate_;
            f *= glide;
            double v = 0.0;
            for (size_t k = 0; k < partials.size(); ++k) {
                if (fi * partials[k].ratio < nyquist)
                    v += gains[k] * sinCycles(phase * partials[k].ratio);
                // The gain decays even while a partial is too high to be heard, so it comes back
                // at the right level if the pitch falls.
                gains[k] *= steps[k];
            }
            out[size_t(i)] *= float(v);
        }
    }
    addSpan(start, out);
}

// White noise through two low-pass stages, minus a slower low-pass of the result, which removes
// what lies below `lowCut`. It draws one random number per sample, so changing `dur` or the rate
// shifts whatever is drawn from `rng` afterwards.
void Mix::noise(double t0, double dur, double amp, const Env& env, double lowCut, double highCut0,
                double highCut1, Rng& rng) {
    long start = long(std::lround(t0 * rate_));
    long count = long(dur * rate_);
    if (count <= 0) return;
    double lp = 0.0, hpState = 0.0, lp2 = 0.0;
    double aHigh = 1.0 - std::exp(-kTwoPi * lowCut / rate_);
    double cut = highCut0;
    double glide =
        (highCut0 == highCut1) ? 1.0 : std::pow(highCut1 / highCut0, 1.0 / double(count));
    double aLow = 1.0 - std::exp(-kTwoPi * std::min(cut, rate_ * 0.49) / rate_);
    for (long i = 0; i < count; ++i) {
        double t = double(i) / rate_;
        // The cutoff moves with every sample, but the costly exp is refreshed only every 32.
        if (glide != 1.0 && (i & 31) == 0) {
            aLow = 1.0 - std::exp(-kTwoPi * std::min(cut, rate_ * 0.49) / rate_);
        }
        cut *= glide;
        double x = rng.uniform() * 2.0 - 1.0;
        lp += aLow * (x - lp);
        lp2 += aLow * (lp - lp2);  // two poles: a softer hiss
        hpState += aHigh * (lp2 - hpState);
        double y = lp2 - hpState;
        add(start + i, float(amp * envAt(env, t, dur) * y * 2.0));
    }
}

void Mix::vowel(double t0, double dur, double f0, double f1, double amp, const Env& env, double F1,
                double F2, double F3, double vibratoHz, double vibratoDepth) {
    // Harmonic amplitudes follow three resonances; recomputed for the mean pitch (good enough for
    // short syllables).
    double fm = std::sqrt(f0 * f1);
    std::vector<Partial> parts;
    for (int h = 1; h * fm < 5000; ++h) {
        double f = h * fm;
        // A resonance peaks at 1 on F and falls to half at a distance B: for F = 700 and B = 90,
        // 790 Hz gives 0.5.
        auto res = [&](double F, double B) {
            double x = (f - F) / B;
            return 1.0 / (1.0 + x * x);
        };
        double g = res(F1, 90) + 0.7 * res(F2, 120) + 0.3 * res(F3, 180) + 0.02;
        parts.push_back({double(h), g / std::sqrt(double(h))});
    }
    tone(t0, dur, f0, f1, amp, env, parts, vibratoHz, vibratoDepth);
}

// Works on a copy, so the mix can be added to and finished again.
Pcm Mix::finish(double peak, double fadeIn, double fadeOut, double maxRms) const {
    Pcm pcm;
    pcm.rate = rate_;
    pcm.samples = buf_;
    float maxAbs = 0.0f;
    double energy = 0.0;
    for (float s : pcm.samples) {
        maxAbs = std::max(maxAbs, std::fabs(s));
        energy += double(s) * s;
    }
    double rms = pcm.samples.empty() ? 0.0 : std::sqrt(energy / double(pcm.samples.size()));
    // Scales the loudest sample to `peak`, unless that makes the average too loud. With a maximum
    // of 2, an RMS of 0.5 and a peak of 0.8 the gain is 0.4 and the RMS 0.2; a maxRms of 0.1
    // lowers the gain to 0.2. Silence keeps a gain of 1.
    double g = maxAbs > 0 ? peak / maxAbs : 1.0;
    if (rms > 0 && g * rms > maxRms)
        g = maxRms / rms;  // sustained sounds: not louder than the rest
    float gain = float(g);
    for (float& s : pcm.samples) s *= gain;
    // A wrapping mix gets no fades, as they would put a dip at the loop's seam. Otherwise the
    // first and last samples become exactly 0 when their fades span at least one sample.
    if (!wrap_) {
        long n = long(pcm.samples.size());
        long in = std::min(n, long(fadeIn * rate_));
        long out = std::min(n, long(fadeOut * rate_));
        for (long i = 0; i < in; ++i) pcm.samples[size_t(i)] *= float(i) / float(in);
        for (long i = 0; i < out; ++i) pcm.samples[size_t(n - 1 - i)] *= float(i) / float(out);
    }
    return pcm;
}

// Note 69 is 440 Hz and every 12 notes double it, so 60 gives about 261.6 Hz; fractions of a note
// work too.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

}  // namespace assets::media
