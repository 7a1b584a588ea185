// The one-shot sound effects, one recipe each. Every recipe is seeded by its name, so the same
// recipe always gives the same samples.
#include <cmath>
#include <functional>
#include <map>

#include "tools/assets/media/instruments.h"
#include "tools/assets/media/music.h"

namespace assets::media {

namespace {

uint64_t seedOf(const std::string& name) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// An effect being made: synthesised noises and glides in `m`, instrument notes in `notes`;
// finish() plays the notes into the mix and levels it.
struct Fx {
    Mix m;
    Score notes;
    explicit Fx(double seconds) : m(kAudioRate, seconds) {}
    Pcm finish(double peak, double fadeIn = 0.002, double fadeOut = 0.01) {
        if (!notes.empty()) {
            Pcm played = renderScore(notes, double(m.size()) / kAudioRate, /*wrap=*/false);
            if (played.samples.empty()) return played;  // no soundfont: nothing to make
            m.addSpan(0, played.samples);
        }
        return m.finish(peak, fadeIn, fadeOut);
    }
};

// A struck note (a glockenspiel unless told otherwise).
void chime(Fx& f, double t, int midi, int velocity, int program = gm::kGlockenspiel,
           double hold = 0.3) {
    f.notes.note(t, hold, program, midi, velocity);
}
// A plain sine blip gliding from f0 to f1: for pops and bubbles, which no instrument plays.
void blip(Mix& m, double t, double dur, double f0, double f1, double amp) {
    m.tone(t, dur, f0, f1, amp, {0.002, dur * 0.4, 0.0, dur * 0.3}, {{1, 1.0}, {2, 0.15}});
}
// A short filtered click.
void tick(Mix& m, double t, double amp, double bright, Rng& rng) {
    m.noise(t, 0.025, amp, {0.0005, 0.005, 0.0, 0.005}, 1500, bright, bright, rng);
}
// Air moving past: noise whose band glides.
void whoosh(Mix& m, double t, double dur, double from, double to, double amp, Rng& rng) {
    m.noise(t, dur, amp, {dur * 0.45, 1e9, 1.0, dur * 0.5}, 300, from, to, rng);
}
// A child's "yay": a vowel gliding up.
void yay(Mix& m, double t, double dur, double f0, double amp) {
    // "ye" -> "ay": formants of /e/ then /a/, approximated by two overlapping vowels.
    m.vowel(t, dur * 0.5, f0, f0 * 1.15, amp, {0.02, 1e9, 1.0, dur * 0.2}, 450, 2100, 2900);
    m.vowel(t + dur * 0.35, dur * 0.65, f0 * 1.15, f0 * 1.05, amp, {0.03, 0.4, 0.3, dur * 0.3}, 800,
            1300, 2600);
}
// Trumpets up the major triad to the octave over a horn chord.
void fanfare(Fx& f, double t, int root, int velocity) {
    const int seq[] = {0, 4, 7, 12};
    for (int i = 0; i < 4; ++i)
        f.notes.note(t + i * 0.12, i == 3 ? 0.8 : 0.11, gm::kTrumpet, root + seq[i],
                     velocity - (i == 3 ? 0 : 10));
    for (int k : {0, 4, 7})
        f.notes.note(t + 0.36, 0.8, gm::kFrenchHorn, root + k - 12, velocity - 20);
    f.notes.drum(t + 0.36, gm::kSplash, velocity - 60);
}
// Celesta notes scattered over `dur`, high in the pentatonic scale.
void sparkle(Fx& f, double t, double dur, int count, int velocity, Rng& rng) {
    const int penta[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < count; ++i) {
        double when = t + rng.range(0, dur);
        int note = 84 + penta[rng.below(5)] + 12 * rng.below(2);
        chime(f, when, note, int(velocity * rng.range(0.5, 1.0)), gm::kCelesta, 0.15);
    }
}
// Children cheering and clapping.
void crowd(Fx& f, double t, double dur, int voices, double amp, Rng& rng) {
    for (int i = 0; i < voices; ++i) {
        double start = t + rng.range(0, 0.25);
        yay(f.m, start, dur * rng.range(0.6, 0.9), rng.range(260, 480), amp * rng.range(0.6, 1.0));
    }
    for (int i = 0; i < voices * 2; ++i)
        f.notes.drum(t + rng.range(0.1, dur * 0.9), gm::kClap, 50 + rng.below(30));
}

using Recipe = std::function<Pcm(Rng&)>;

const std::map<std::string, Recipe>& recipes() {
    using namespace gm;
    static const std::map<std::string, Recipe> r = {
        {"back",
         [](Rng& rng) {  // a soft "bloop" downwards on the marimba
             Fx f(0.45);
             chime(f, 0.0, 79, 100, kMarimba, 0.1);
             chime(f, 0.07, 72, 92, kMarimba, 0.2);
             tick(f.m, 0.0, 0.15, 5000, rng);
             return f.finish(0.8);
         }},
        {"laugh",
         [](Rng& rng) {  // "ha-ha-ha-ha", falling
             Mix m(kAudioRate, 1.5);
             for (int i = 0; i < 4; ++i) {
                 double t = 0.05 + i * 0.3;
                 double f = 430 - i * 25;
                 m.noise(t, 0.06, 0.15, {0.01, 0.03, 0.0, 0.02}, 800, 6000, 4000,
                         rng);  // breathy "h"
                 m.vowel(t + 0.04, 0.2, f * 1.08, f * 0.92, 0.9, {0.015, 0.15, 0.4, 0.05}, 850,
                         1250, 2800, 6, 0.02);
             }
             return m.finish(0.8);
         }},
        {"shutter",
         [](Rng& rng) {  // camera: mirror up, shutter, mirror down
             Mix m(kAudioRate, 0.45);
             m.noise(0.0, 0.03, 0.9, {0.0005, 0.008, 0.0, 0.005}, 2000, 12000, 8000, rng);
             m.tone(0.0, 0.05, 3200, 1800, 0.3, {0.0005, 0.01, 0.0, 0.01}, {{1, 1.0}});
             m.noise(0.09, 0.06, 0.7, {0.001, 0.015, 0.0, 0.01}, 600, 6000, 3000, rng);
             m.tone(0.09, 0.08, 180, 120, 0.4, {0.001, 0.02, 0.0, 0.02}, {{1, 1.0}, {2, 0.3}});
             m.noise(0.2, 0.12, 0.25, {0.01, 0.04, 0.0, 0.04}, 1000, 5000, 2000,
                     rng);  // wind-on whirr
             return m.finish(0.8);
         }},
        {"collect",
         [](Rng& rng) {  // rising glockenspiel and sparkles: a card is yours
             Fx f(1.2);
             const int seq[] = {72, 76, 79, 84, 88};
             for (int i = 0; i < 5; ++i) chime(f, i * 0.07, seq[i], 90, kGlockenspiel, 0.2);
             sparkle(f, 0.3, 0.5, 8, 70, rng);
             return f.finish(0.8, 0.002, 0.15);
         }},
        {"balloon",
         [](Rng&) {  // rubbery squeak going up
             Mix m(kAudioRate, 0.6);
             m.tone(0.0, 0.45, 320, 760, 0.8, {0.01, 1e9, 1.0, 0.1},
                    {{1, 1.0}, {2, 0.35}, {3, 0.15}}, 14, 0.04);
             return m.finish(0.8);
         }},
        {"button",
         [](Rng&) {  // a quick wooden pop
             Fx f(0.25);
             f.notes.drum(0.0, kHighWood, 110);
             chime(f, 0.0, 84, 70, kXylophone, 0.08);
             return f.finish(0.8);
         }},
        {"select",
         [](Rng& rng) {  // "ta-da" for the world that opens
             Fx f(1.0);
             chime(f, 0.0, 79, 90, kVibraphone, 0.15);
             chime(f, 0.12, 84, 110, kVibraphone, 0.4);
             sparkle(f, 0.15, 0.4, 5, 60, rng);
             return f.finish(0.8, 0.002, 0.15);
         }},
        {"whoosh",
         [](Rng& rng) {
             Mix m(kAudioRate, 0.4);
             whoosh(m, 0.0, 0.38, 800, 5000, 0.9, rng);
             return m.finish(0.7);
         }},
        {"twinkle",
         [](Rng& rng) {  // stars of the planetarium
             Fx f(1.5);
             sparkle(f, 0.0, 1.0, 14, 90, rng);
             chime(f, 0.0, 84, 50, kVibraphone, 1.0);
             return f.finish(0.8, 0.002, 0.2);
         }},
        {"cheer",
         [](Rng& rng) {  // the crowd at the singer's stage
             Fx f(2.2);
             crowd(f, 0.0, 1.9, 9, 0.5, rng);
             return f.finish(0.8, 0.002, 0.3);
         }},
        {"horn",
         [](Rng&) {  // "beep beep": a brass third, twice
             Fx f(0.8);
             for (double t : {0.0, 0.32})
                 for (int k : {69, 73}) f.notes.note(t, 0.2, kBrass, k, 96);
             return f.finish(0.75, 0.002, 0.05);
         }},
        {"projector",
         [](Rng& rng) {  // film projector rattling under a little fanfare
             Fx f(1.8);
             for (int i = 0; i < 40; ++i)
                 f.m.noise(i * 0.042, 0.012, 0.25, {0.0005, 0.004, 0.0, 0.004}, 2000, 8000, 8000,
                           rng);
             fanfare(f, 0.3, 67, 90);
             return f.finish(0.8, 0.002, 0.2);
         }},
        {"seesaw",
         [](Rng& rng) {  // up ... and down, with a creak each way
             Mix m(kAudioRate, 1.8);
             m.tone(0.0, 0.7, 260, 620, 0.6, {0.05, 1e9, 1.0, 0.1}, {{1, 1.0}, {2, 0.3}}, 6, 0.01);
             m.tone(0.9, 0.7, 620, 260, 0.6, {0.05, 1e9, 1.0, 0.1}, {{1, 1.0}, {2, 0.3}}, 6, 0.01);
             for (double t : {0.0, 0.9}) {
                 for (int i = 0; i < 12; ++i)
                     m.noise(t + i * 0.018, 0.01, 0.12, {0.0005, 0.004, 0.0, 0.003}, 600, 3000,
                             3000, rng);
             }
             return m.finish(0.8);
         }},
        {"slide",
         [](Rng& rng) {  // "wheee" down the slide: a slide whistle and the air
             Mix m(kAudioRate, 2.7);
             m.tone(0.0, 2.4, 1400, 380, 0.6, {0.1, 1e9, 1.0, 0.5}, {{1, 1.0}, {2, 0.08}}, 6, 0.02);
             whoosh(m, 0.0, 2.5, 600, 2500, 0.3, rng);
             return m.finish(0.8, 0.002, 0.2);
         }},
        {"fountain",
         [](Rng& rng) {  // splashing water with bubbles
             Mix m(kAudioRate, 1.9);
             m.noise(0.0, 1.9, 0.5, {0.2, 1e9, 1.0, 0.4}, 400, 3000, 2500, rng);
             for (int i = 0; i < 14; ++i) {
                 double t = rng.range(0.05, 1.6);
                 double f = rng.range(500, 1100);
                 m.tone(t, 0.06, f, f * 1.9, 0.25, {0.003, 0.03, 0.0, 0.02}, {{1, 1.0}});
             }
             return m.finish(0.75, 0.002, 0.2);
         }},
        {"dingdong",
         [](Rng&) {  // the mall's door chime
             Fx f(1.6);
             chime(f, 0.0, 76, 100, kTubularBells, 0.35);
             chime(f, 0.35, 72, 100, kTubularBells, 0.6);
             return f.finish(0.8, 0.002, 0.2);
         }},
        {"turn",
         [](Rng& rng) {  // a quick turn: ratchet and air
             Mix m(kAudioRate, 0.5);
             for (int i = 0; i < 7; ++i)
                 m.noise(i * 0.05 * (1.0 - i * 0.06), 0.012, 0.3, {0.0005, 0.004, 0.0, 0.004}, 1200,
                         6000, 6000, rng);
             whoosh(m, 0.0, 0.45, 1000, 4000, 0.6, rng);
             return m.finish(0.75);
         }},
        {"click",
         [](Rng&) {  // a wood block
             Fx f(0.15);
             f.notes.drum(0.0, kHighWood, 120);
             return f.finish(0.8);
         }},
        {"jelly",
         [](Rng&) {  // wobble: a boing whose vibrato slows down
             Mix m(kAudioRate, 0.9);
             m.tone(0.0, 0.85, 240, 200, 0.8, {0.005, 0.35, 0.0, 0.1}, {{1, 1.0}, {2, 0.2}}, 9,
                    0.12);
             return m.finish(0.8);
         }},
        {"oven",
         [](Rng&) {  // bread is ready: a bright "ding"
             Fx f(1.2);
             chime(f, 0.0, 88, 110, kGlockenspiel, 0.3);
             f.notes.drum(0.0, kTriangle, 90);
             return f.finish(0.8, 0.002, 0.2);
         }},
        {"munch",
         [](Rng& rng) {  // "nom nom"
             Mix m(kAudioRate, 0.8);
             for (double t : {0.0, 0.35}) {
                 m.noise(t, 0.12, 0.6, {0.005, 0.04, 0.0, 0.03}, 300, 3000, 1500, rng);
                 m.vowel(t + 0.02, 0.18, 220, 200, 0.5, {0.02, 0.1, 0.3, 0.05}, 300, 900, 2400, 5,
                         0.01);
             }
             return m.finish(0.8);
         }},
        {"boing",
         [](Rng&) {  // the rabbit's ears spring up
             Mix m(kAudioRate, 0.7);
             m.tone(0.0, 0.3, 200, 800, 0.7, {0.003, 0.2, 0.2, 0.05}, {{1, 1.0}, {2, 0.3}}, 20,
                    0.05);
             m.tone(0.3, 0.35, 260, 900, 0.6, {0.003, 0.2, 0.2, 0.08}, {{1, 1.0}, {2, 0.3}}, 20,
                    0.05);
             return m.finish(0.8);
         }},
        {"rattle",
         [](Rng& rng) {  // the seed shaking
             Mix m(kAudioRate, 0.4);
             for (int i = 0; i < 10; ++i)
                 m.noise(i * 0.035 + rng.range(0, 0.01), 0.02, rng.range(0.4, 0.8),
                         {0.0005, 0.006, 0.0, 0.006}, 2500, 9000, 9000, rng);
             return m.finish(0.75);
         }},
        {"pop",
         [](Rng& rng) {  // popcorn bursting
             Mix m(kAudioRate, 0.25);
             m.noise(0.0, 0.04, 0.9, {0.0005, 0.01, 0.0, 0.01}, 500, 9000, 3000, rng);
             blip(m, 0.0, 0.12, 900, 220, 0.6);
             return m.finish(0.85);
         }},
        {"blip",
         [](Rng&) {  // one step of the progress bar: two rising xylophone notes
             Fx f(0.4);
             chime(f, 0.0, 84, 90, kXylophone, 0.1);
             chime(f, 0.09, 91, 105, kXylophone, 0.15);
             return f.finish(0.75, 0.002, 0.08);
         }},
        {"bucket",
         [](Rng& rng) {  // the bucket shaking, deeper than the seed
             Mix m(kAudioRate, 0.6);
             for (int i = 0; i < 8; ++i) {
                 m.noise(i * 0.065, 0.04, 0.6, {0.001, 0.015, 0.0, 0.01}, 400, 4000, 2500, rng);
                 m.tone(i * 0.065, 0.06, 160, 120, 0.3, {0.001, 0.02, 0.0, 0.02}, {{1, 1.0}});
             }
             return m.finish(0.8);
         }},
        {"fanfare",
         [](Rng& rng) {  // the popcorn finale
             Fx f(2.0);
             fanfare(f, 0.0, 72, 100);
             sparkle(f, 0.3, 1.2, 16, 70, rng);
             for (int i = 0; i < 6; ++i) f.notes.drum(0.5 + i * 0.2, kClap, 70);
             return f.finish(0.8, 0.002, 0.3);
         }},
        {"right",
         [](Rng&) {  // correct: two rising notes
             Fx f(0.8);
             chime(f, 0.0, 76, 90, kGlockenspiel, 0.12);
             chime(f, 0.1, 83, 110, kGlockenspiel, 0.3);
             return f.finish(0.8, 0.002, 0.15);
         }},
        {"wrong",
         [](Rng&) {  // not there: a low "bwomp bwomp" on the tuba
             Fx f(0.75);
             f.notes.note(0.0, 0.22, kTuba, 46, 100);
             f.notes.note(0.26, 0.3, kTuba, 42, 100);
             return f.finish(0.7, 0.002, 0.1);
         }},
        {"hooray",
         [](Rng& rng) {  // all shadows matched
             Fx f(2.0);
             crowd(f, 0.2, 1.6, 7, 0.35, rng);
             fanfare(f, 0.0, 67, 95);
             return f.finish(0.8, 0.002, 0.3);
         }},
        {"whoosh_up",
         [](Rng& rng) {  // a card grows big
             Fx f(0.6);
             whoosh(f.m, 0.0, 0.35, 700, 6000, 0.7, rng);
             chime(f, 0.28, 84, 80, kCelesta, 0.15);
             return f.finish(0.75, 0.002, 0.08);
         }},
        {"whoosh_down",
         [](Rng& rng) {  // and shrinks back
             Mix m(kAudioRate, 0.4);
             whoosh(m, 0.0, 0.35, 6000, 700, 0.7, rng);
             return m.finish(0.7);
         }},
        {"key",
         [](Rng&) {  // a key of the number pad: a kalimba tine
             Fx f(0.25);
             chime(f, 0.0, 79, 100, kKalimba, 0.08);
             f.notes.drum(0.0, kLowWood, 60);
             return f.finish(0.75, 0.002, 0.05);
         }},
        {"right2",
         [](Rng&) {  // the right answer
             Fx f(0.9);
             chime(f, 0.0, 72, 90, kVibraphone, 0.12);
             chime(f, 0.09, 76, 90, kVibraphone, 0.12);
             chime(f, 0.18, 79, 110, kVibraphone, 0.4);
             return f.finish(0.8, 0.002, 0.15);
         }},
        {"buzzer",
         [](Rng&) {  // the wrong answer: two low brass notes rubbing
             Fx f(0.6);
             f.notes.note(0.0, 0.45, kBrass, 45, 100);
             f.notes.note(0.0, 0.45, kBrass, 46, 90);
             return f.finish(0.7, 0.002, 0.08);
         }},
        {"swish",
         [](Rng& rng) {  // the jigsaw carousel
             Mix m(kAudioRate, 0.35);
             whoosh(m, 0.0, 0.32, 1500, 7000, 0.8, rng);
             return m.finish(0.7);
         }},
        {"tick",
         [](Rng&) {  // a jigsaw theme chosen
             Fx f(0.4);
             f.notes.drum(0.0, kHighWood, 90);
             chime(f, 0.0, 81, 90, kCelesta, 0.1);
             return f.finish(0.8, 0.002, 0.08);
         }},
        {"scatter",
         [](Rng& rng) {  // pieces thrown over the board
             Mix m(kAudioRate, 0.8);
             whoosh(m, 0.0, 0.3, 800, 5000, 0.4, rng);
             for (int i = 0; i < 14; ++i)
                 tick(m, 0.1 + rng.range(0, 0.55), rng.range(0.3, 0.7), rng.range(3000, 8000), rng);
             return m.finish(0.8);
         }},
        {"snap",
         [](Rng&) {  // a piece clicks into place
             Fx f(0.3);
             f.notes.drum(0.0, kLowWood, 110);
             chime(f, 0.0, 67, 80, kMarimba, 0.1);
             return f.finish(0.8, 0.002, 0.05);
         }},
        {"win",
         [](Rng& rng) {  // the puzzle is complete
             Fx f(2.0);
             fanfare(f, 0.0, 69, 100);
             sparkle(f, 0.4, 1.1, 14, 70, rng);
             return f.finish(0.8, 0.002, 0.3);
         }},
    };
    return r;
}

}  // namespace

Pcm synthEffect(const std::string& recipe) {
    const auto& all = recipes();
    auto it = all.find(recipe);
    if (it == all.end()) return Pcm{};
    Rng rng(seedOf(recipe));
    return it->second(rng);
}

}  // namespace assets::media
