#include "tools/assets/media/music.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assets::media {

namespace {

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

// Semitones above the tonic of scale step `step` (any integer; 7 = the octave).
int scaleSemis(int step) {
    int oct = step >= 0 ? step / 7 : -((-step + 6) / 7);
    int idx = step - oct * 7;
    return oct * 12 + kMajor[idx];
}

bool isChordTone(int step, int degree) {
    int d = ((step - degree) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

struct Note {
    double beat;    // start, in beats from the loop start
    double length;  // in beats
    int step;       // scale step above the tonic (melody register)
};

// Rhythms of one bar (start beat, length), chosen per bar from the seed.
const std::vector<std::vector<std::pair<double, double>>>& rhythms() {
    static const std::vector<std::vector<std::pair<double, double>>> r = {
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
        {{0, 1.5}, {1.5, 0.5}, {2, 2}},
        {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
        {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}},
        {{0, 2}, {2, 1}, {3, 1}},
        {{0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 1.5}},
    };
    return r;
}

// A melody over `bars` bars: a two-bar motif, answered and repeated over the changing chords,
// ending on the tonic. Steps stay in a child-friendly range (a ninth above the tonic).
std::vector<Note> composeMelody(const MusicTrack& track, Rng& rng) {
    std::vector<Note> notes;
    const auto& rs = rhythms();
    int motifRhythm[2] = {rng.below(int(rs.size())), rng.below(int(rs.size()))};
    std::vector<int> motifMoves;
    for (int i = 0; i < 16; ++i) motifMoves.push_back(rng.below(5) - 2);
    int step = 4;
    for (int bar = 0; bar < track.bars; ++bar) {
        int degree = track.chords[size_t(bar) % track.chords.size()];
        bool last = bar == track.bars - 1;
        bool variation = (bar / 2) % 2 == 1;
        int rIndex = motifRhythm[bar % 2];
        if (variation && bar % 2 == 1)
            rIndex = (rIndex + 1 + rng.below(int(rs.size()) - 1)) % int(rs.size());
        const auto& rhythm = last ? rs[4] : rs[size_t(rIndex)];
        for (size_t k = 0; k < rhythm.size(); ++k) {
            int move = motifMoves[(size_t(bar % 2) * 4 + k) % motifMoves.size()];
            if (variation) move = (k % 2 == 0) ? move : -move;
            step += move;
            step = std::clamp(step, 0, 9);
            bool strong = rhythm[k].first == 0 || rhythm[k].first == 2;
            if (strong && !isChordTone(step, degree)) {
                // Move to the nearest chord tone, preferring the direction of travel.
                int up = step + 1, down = step - 1;
                step = (move >= 0 ? (isChordTone(up, degree) ? up : down)
                                  : (isChordTone(down, degree) ? down : up));
                step = std::clamp(step, 0, 9);
            }
            if (last && k == 0) step = (step > 4) ? 7 : 0;  // home
            notes.push_back({bar * 4.0 + rhythm[k].first, last ? 3.5 : rhythm[k].second, step});
            if (last) break;  // a long final note
        }
    }
    return notes;
}

// The upward zero crossing within `window` samples either side of index 0 (circularly) whose
// step is the smallest: the gentlest place to start and end a loop.
long gentlestCrossing(const std::vector<float>& s, long window) {
    long n = long(s.size());
    long best = 0;
    float bestStep = 1e9f;
    for (long d = -window; d <= window; ++d) {
        long i = ((d % n) + n) % n;
        long prev = (i - 1 + n) % n;
        if (s[size_t(prev)] < 0.0f && s[size_t(i)] >= 0.0f) {
            float step = s[size_t(i)] - s[size_t(prev)];
            if (step < bestStep) {
                bestStep = step;
                best = i;
            }
        }
    }
    return best;
}

}  // namespace

Pcm composeMusic(const MusicTrack& track) {
    Rng rng(track.seed);
    const long beatSamples = samplesPerBeat(track);
    Mix mix(kAudioRate, loopSamples(track), /*wrap=*/true);
    const double beat = double(beatSamples) / kAudioRate;
    const int tonic = track.rootMidi;

    for (int bar = 0; bar < track.bars; ++bar) {
        int degree = track.chords[size_t(bar) % track.chords.size()];
        double t = bar * 4 * beat;
        // Pad: the triad, held for the bar with soft edges.
        for (int i = 0; i < 3; ++i) {
            double note = tonic + scaleSemis(degree + 2 * i);
            mix.tone(t, 4 * beat + 0.15, midiHz(note), midiHz(note), 0.05, {0.25, 1e9, 1.0, 0.35},
                     timbre(4));
        }
        // Bass: root on beat 1, fifth on beat 3, a passing root on the "and" of 4 in every other
        // bar.
        double root = tonic - 12 + scaleSemis(degree);
        if (root > tonic - 5) root -= 12;
        double fifth = tonic - 12 + scaleSemis(degree + 4);
        if (fifth > tonic) fifth -= 12;
        mix.tone(t, 1.8 * beat, midiHz(root), midiHz(root), 0.28, {0.01, 0.5, 0.3, 0.08},
                 timbre(5));
        mix.tone(t + 2 * beat, 1.4 * beat, midiHz(fifth), midiHz(fifth), 0.24,
                 {0.01, 0.5, 0.3, 0.08}, timbre(5));
        if (bar % 2 == 1)
            mix.tone(t + 3.5 * beat, 0.45 * beat, midiHz(root), midiHz(root), 0.2,
                     {0.01, 0.3, 0.2, 0.05}, timbre(5));
        // Broken chords in eighths.
        if (track.arpeggio) {
            static const int pattern[8] = {0, 2, 4, 7, 4, 2, 0, 2};
            for (int e = 0; e < 8; ++e) {
                double note = tonic + 12 + scaleSemis(degree + pattern[e]);
                mix.tone(t + e * 0.5 * beat, 0.5 * beat + 0.2, midiHz(note), midiHz(note), 0.045,
                         {0.003, 0.18, 0.0, 0.06}, timbre(2));
            }
        }
        // Drums.
        for (int b = 0; b < 4; ++b) {
            double tb = t + b * beat;
            if (track.drums == 1) {
                if (b == 0 || b == 2) kick(mix, tb, 0.30);
                if (b == 1 || b == 3) snare(mix, tb, 0.10, rng);
                hat(mix, tb, 0.06, rng);
                hat(mix, tb + 0.5 * beat, 0.04, rng);
            } else if (track.drums == 2) {
                if (b == 0) kick(mix, tb, 0.26);
                if (b == 2) kick(mix, tb, 0.18);
                if (b == 1 || b == 3) clap(mix, tb, 0.09, rng);
                shaker(mix, tb, 0.045, rng);
                shaker(mix, tb + 0.5 * beat, 0.03, rng);
            }
        }
    }

    // Melody.
    const auto& lead = timbre(track.lead);
    Env leadEnv = track.lead == 1 ? Env{0.04, 1e9, 1.0, 0.08} : Env{0.004, 0.35, 0.0, 0.06};
    double vib = track.lead == 1 ? 5.0 : 0.0;
    for (const Note& n : composeMelody(track, rng)) {
        double note = tonic + 12 + scaleSemis(n.step);
        double dur =
            n.length * beat * (track.lead == 1 ? 0.92 : 1.0) + (track.lead == 1 ? 0.0 : 0.25);
        mix.tone(n.beat * beat, dur, midiHz(note), midiHz(note), 0.16, leadEnv, lead, vib, 0.006);
    }

    Pcm pcm = mix.finish(0.8);
    // Start the loop on a gentle upward zero crossing within 10 ms of the downbeat: rotation keeps
    // the length and the continuity of the circular mix, and both ends are then close to zero.
    long k = gentlestCrossing(pcm.samples, kAudioRate / 100);
    std::rotate(pcm.samples.begin(), pcm.samples.begin() + k, pcm.samples.end());
    return pcm;
}

Pcm composeJingle(unsigned long long seed, double seconds, int rootMidi, int lead) {
    Rng rng(seed);
    Mix mix(kAudioRate, seconds, false);
    const double beat = 0.25;
    // A rising arpeggio, a short tune, then the tonic chord that rings out.
    static const int arp[4] = {0, 2, 4, 7};
    for (int i = 0; i < 4; ++i) {
        double note = rootMidi + 12 + scaleSemis(arp[i]);
        mix.tone(i * 0.5 * beat, 0.6, midiHz(note), midiHz(note), 0.12, {0.003, 0.25, 0.0, 0.05},
                 timbre(2));
    }
    int step = 4;
    int notes = 5;
    for (int i = 0; i < notes; ++i) {
        step = std::clamp(step + rng.below(5) - 2, 0, 9);
        if (i == notes - 1) step = 7;
        double note = rootMidi + 12 + scaleSemis(step);
        double t = 2 * beat + i * beat;
        mix.tone(t, beat * 1.4, midiHz(note), midiHz(note), 0.2, {0.004, 0.3, 0.0, 0.05},
                 timbre(lead));
    }
    double tEnd = 2 * beat + notes * beat;
    double ring = std::max(0.3, seconds - tEnd);
    for (int i = 0; i < 3; ++i) {
        double note = rootMidi + scaleSemis(2 * i);
        mix.tone(tEnd - beat, ring + beat, midiHz(note), midiHz(note), 0.1, {0.05, 0.8, 0.0, 0.4},
                 timbre(4));
    }
    mix.tone(tEnd - beat, ring + beat, midiHz(rootMidi - 12), midiHz(rootMidi - 12), 0.22,
             {0.01, 0.6, 0.0, 0.4}, timbre(5));
    kick(mix, 0.0, 0.25);
    kick(mix, tEnd - beat, 0.25);
    return mix.finish(0.75, 0.002, 0.25);
}

}  // namespace assets::media
