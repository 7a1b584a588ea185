#include "tools/assets/media/music.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assets/media/instruments.h"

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
    const double beat = double(beatSamples) / kAudioRate;
    const int tonic = track.rootMidi;
    const Band& band = track.band;
    Score score;

    for (int bar = 0; bar < track.bars; ++bar) {
        int degree = track.chords[size_t(bar) % track.chords.size()];
        double t = bar * 4 * beat;
        // Pad: the triad, held for the bar.
        for (int i = 0; i < 3; ++i)
            score.note(t, 4 * beat, band.pad, tonic + scaleSemis(degree + 2 * i), 38);
        // Bass: root on beat 1, fifth on beat 3, a passing root on the "and" of 4 in every other
        // bar.
        int root = tonic - 12 + scaleSemis(degree);
        if (root > tonic - 5) root -= 12;
        int fifth = tonic - 12 + scaleSemis(degree + 4);
        if (fifth > tonic) fifth -= 12;
        score.note(t, 1.8 * beat, band.bass, root, 80);
        score.note(t + 2 * beat, 1.4 * beat, band.bass, fifth, 72);
        if (bar % 2 == 1) score.note(t + 3.5 * beat, 0.45 * beat, band.bass, root, 64);
        // Broken chords in eighths, high and soft.
        if (track.arpeggio) {
            static const int pattern[8] = {0, 2, 4, 7, 4, 2, 0, 2};
            for (int e = 0; e < 8; ++e)
                score.note(t + e * 0.5 * beat, 0.45 * beat, band.arp,
                           tonic + 12 + scaleSemis(degree + pattern[e]), e % 2 == 0 ? 46 : 36);
        }
        // Drums: a light kit, or shaker and claps; velocities vary a little, as a player's do.
        for (int b = 0; b < 4; ++b) {
            double tb = t + b * beat;
            auto vel = [&](int base) { return base + rng.below(9) - 4; };
            if (track.drums == 1) {
                if (b == 0 || b == 2) score.drum(tb, gm::kKick, vel(72));
                if (b == 1 || b == 3) score.drum(tb, gm::kSnare, vel(44));
                score.drum(tb, gm::kClosedHat, vel(40));
                score.drum(tb + 0.5 * beat, gm::kClosedHat, vel(28));
            } else if (track.drums == 2) {
                if (b == 0) score.drum(tb, gm::kKick, vel(66));
                if (b == 2) score.drum(tb, gm::kKick, vel(50));
                if (b == 1 || b == 3) score.drum(tb, gm::kClap, vel(46));
                score.drum(tb, gm::kShaker, vel(42));
                score.drum(tb + 0.5 * beat, gm::kShaker, vel(30));
            }
        }
    }

    // Melody: strong beats a little louder.
    for (const Note& n : composeMelody(track, rng)) {
        bool strong = std::fmod(n.beat, 2.0) == 0.0;
        score.note(n.beat * beat, n.length * beat * 0.92, band.lead,
                   tonic + 12 + scaleSemis(n.step), strong ? 92 : 78);
    }

    // Rendered round the loop: what rings past the end sounds again at its start.
    Pcm played = renderScore(score, double(loopSamples(track)) / kAudioRate, /*wrap=*/true);
    if (played.samples.empty()) return played;
    Mix mix(kAudioRate, loopSamples(track), /*wrap=*/true);
    mix.addSpan(0, played.samples);
    Pcm pcm = mix.finish(0.8);
    // Start the loop on a gentle upward zero crossing within 10 ms of the downbeat: rotation keeps
    // the length and the continuity of the circular mix, and both ends are then close to zero.
    long k = gentlestCrossing(pcm.samples, kAudioRate / 100);
    std::rotate(pcm.samples.begin(), pcm.samples.begin() + k, pcm.samples.end());
    return pcm;
}

Pcm composeJingle(unsigned long long seed, double seconds, int rootMidi, int leadProgram) {
    Rng rng(seed);
    Score score;
    const double beat = 0.25;
    // A rising arpeggio on the glockenspiel, a short tune, then the tonic chord that rings out.
    static const int arp[4] = {0, 2, 4, 7};
    for (int i = 0; i < 4; ++i)
        score.note(i * 0.5 * beat, 0.5, gm::kGlockenspiel, rootMidi + 12 + scaleSemis(arp[i]), 70);
    int step = 4;
    const int notes = 5;
    for (int i = 0; i < notes; ++i) {
        step = std::clamp(step + rng.below(5) - 2, 0, 9);
        if (i == notes - 1) step = 7;
        score.note(2 * beat + i * beat, beat * 1.2, leadProgram, rootMidi + 12 + scaleSemis(step),
                   i == notes - 1 ? 100 : 86);
    }
    double tEnd = 2 * beat + notes * beat;
    double ring = std::max(0.3, seconds - tEnd);
    for (int i = 0; i < 3; ++i)
        score.note(tEnd - beat, ring + beat, gm::kStrings, rootMidi + scaleSemis(2 * i), 56);
    score.note(tEnd - beat, ring + beat, gm::kAcousticBass, rootMidi - 12, 84);
    score.drum(0.0, gm::kKick, 70);
    score.drum(tEnd - beat, gm::kKick, 70);
    score.drum(tEnd - beat, gm::kTriangle, 60);
    Pcm played = renderScore(score, seconds, /*wrap=*/false);
    if (played.samples.empty()) return played;
    Mix mix(kAudioRate, seconds);
    mix.addSpan(0, played.samples);
    return mix.finish(0.75, 0.002, 0.25);
}

}  // namespace assets::media
