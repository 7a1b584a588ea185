// The one-shot sound effects, one recipe each. Every recipe is seeded by its name, so the same
// recipe always gives the same samples.
#include <cmath>
#include <functional>
#include <map>

#include "tools/assets/media/music.h"

namespace assets::media {

namespace {

uint64_t seedOf(const std::string& name) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// A struck bell-like note.
void chime(Mix& m, double t, double midi, double amp, double decay = 0.35) {
    m.tone(t, decay * 4, midiHz(midi), midiHz(midi), amp, {0.002, decay, 0.0, 0.05}, timbre(6));
}
// A plain sine blip gliding from f0 to f1.
void blip(Mix& m, double t, double dur, double f0, double f1, double amp) {
    m.tone(t, dur, f0, f1, amp, {0.002, dur * 0.4, 0.0, dur * 0.3}, {{1, 1.0}, {2, 0.15}});
}
// A short filtered click.
void tick(Mix& m, double t, double amp, double bright, Rng& rng) {
    m.noise(t, 0.025, amp, {0.0005, 0.005, 0.0, 0.005}, 1500, bright, bright, rng);
    m.tone(t, 0.03, 2200, 1400, amp * 0.4, {0.0005, 0.006, 0.0, 0.005}, {{1, 1.0}});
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
void fanfare(Mix& m, double t, int root, double amp) {
    const int seq[] = {0, 4, 7, 12};
    for (int i = 0; i < 4; ++i) {
        double note = root + seq[i];
        double start = t + i * 0.12;
        double dur = i == 3 ? 0.9 : 0.2;
        m.tone(start, dur, midiHz(note), midiHz(note), amp, {0.01, i == 3 ? 0.5 : 1e9, 0.4, 0.08},
               timbre(3), 5.5, 0.004);
    }
    for (int k : {0, 4, 7}) {
        double note = root + k - 12;
        m.tone(t + 0.36, 0.9, midiHz(note), midiHz(note), amp * 0.5, {0.02, 0.5, 0.2, 0.2},
               timbre(4));
    }
}
void sparkle(Mix& m, double t, double dur, int count, double amp, Rng& rng) {
    const int penta[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < count; ++i) {
        double when = t + rng.range(0, dur);
        double note = 84 + penta[rng.below(5)] + 12 * rng.below(2);
        chime(m, when, note, amp * rng.range(0.5, 1.0), 0.12);
    }
}
void crowd(Mix& m, double t, double dur, int voices, double amp, Rng& rng) {
    for (int i = 0; i < voices; ++i) {
        double start = t + rng.range(0, 0.25);
        yay(m, start, dur * rng.range(0.6, 0.9), rng.range(260, 480), amp * rng.range(0.6, 1.0));
    }
    for (int i = 0; i < voices * 2; ++i) clap(m, t + rng.range(0.1, dur * 0.9), amp * 0.5, rng);
}

using Recipe = std::function<Pcm(Rng&)>;

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> r = {
        {"back",
         [](Rng& rng) {  // a soft "bloop" downwards
             Mix m(kAudioRate, 0.35);
             blip(m, 0.0, 0.22, 900, 380, 0.8);
             tick(m, 0.0, 0.3, 5000, rng);
             return m.finish(0.8);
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
         [](Rng& rng) {  // rising sparkle: a card is yours
             Mix m(kAudioRate, 1.0);
             const int seq[] = {72, 76, 79, 84, 88};
             for (int i = 0; i < 5; ++i) chime(m, i * 0.07, seq[i], 0.5, 0.2);
             sparkle(m, 0.3, 0.5, 8, 0.25, rng);
             return m.finish(0.8);
         }},
        {"balloon",
         [](Rng&) {  // rubbery squeak going up
             Mix m(kAudioRate, 0.6);
             m.tone(0.0, 0.45, 320, 760, 0.8, {0.01, 1e9, 1.0, 0.1},
                    {{1, 1.0}, {2, 0.35}, {3, 0.15}}, 14, 0.04);
             return m.finish(0.8);
         }},
        {"button",
         [](Rng& rng) {  // a quick pop-click
             Mix m(kAudioRate, 0.18);
             blip(m, 0.0, 0.09, 1300, 600, 0.8);
             tick(m, 0.0, 0.4, 7000, rng);
             return m.finish(0.8);
         }},
        {"select",
         [](Rng& rng) {  // "ta-da" for the world that opens
             Mix m(kAudioRate, 0.9);
             chime(m, 0.0, 79, 0.6, 0.2);
             chime(m, 0.12, 84, 0.8, 0.3);
             sparkle(m, 0.15, 0.4, 5, 0.2, rng);
             return m.finish(0.8);
         }},
        {"whoosh",
         [](Rng& rng) {
             Mix m(kAudioRate, 0.4);
             whoosh(m, 0.0, 0.38, 800, 5000, 0.9, rng);
             return m.finish(0.7);
         }},
        {"twinkle",
         [](Rng& rng) {  // stars of the planetarium
             Mix m(kAudioRate, 1.4);
             sparkle(m, 0.0, 1.0, 14, 0.5, rng);
             m.tone(0.0, 1.3, midiHz(84), midiHz(96), 0.08, {0.3, 1e9, 1.0, 0.4}, {{1, 1.0}}, 7,
                    0.01);
             return m.finish(0.8);
         }},
        {"cheer",
         [](Rng& rng) {  // the crowd at the singer's stage
             Mix m(kAudioRate, 2.2);
             crowd(m, 0.0, 1.9, 9, 0.5, rng);
             return m.finish(0.8, 0.002, 0.3);
         }},
        {"horn",
         [](Rng&) {  // "beep beep"
             Mix m(kAudioRate, 0.75);
             for (double t : {0.0, 0.32}) {
                 m.tone(t, 0.22, 440, 440, 0.5, {0.01, 1e9, 1.0, 0.03}, timbre(3));
                 m.tone(t, 0.22, 554, 554, 0.4, {0.01, 1e9, 1.0, 0.03}, timbre(3));
             }
             return m.finish(0.75);
         }},
        {"projector",
         [](Rng& rng) {  // film projector rattling under a little fanfare
             Mix m(kAudioRate, 1.8);
             for (int i = 0; i < 40; ++i)
                 m.noise(i * 0.042, 0.012, 0.25, {0.0005, 0.004, 0.0, 0.004}, 2000, 8000, 8000,
                         rng);
             fanfare(m, 0.3, 67, 0.35);
             return m.finish(0.8, 0.002, 0.2);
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
         [](Rng& rng) {  // "wheee" down the slide
             Mix m(kAudioRate, 2.7);
             m.tone(0.0, 2.4, 1400, 380, 0.6, {0.1, 1e9, 1.0, 0.5}, timbre(1), 6, 0.02);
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
             Mix m(kAudioRate, 1.4);
             chime(m, 0.0, 76, 0.7, 0.35);
             chime(m, 0.35, 72, 0.7, 0.4);
             return m.finish(0.8, 0.002, 0.1);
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
         [](Rng& rng) {
             Mix m(kAudioRate, 0.12);
             tick(m, 0.0, 0.9, 8000, rng);
             return m.finish(0.8);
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
             Mix m(kAudioRate, 1.0);
             chime(m, 0.0, 88, 0.8, 0.25);
             chime(m, 0.0, 76, 0.3, 0.3);
             return m.finish(0.8, 0.002, 0.1);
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
         [](Rng&) {  // one step of the progress bar
             Mix m(kAudioRate, 0.3);
             blip(m, 0.0, 0.1, 660, 700, 0.6);
             blip(m, 0.09, 0.16, 990, 1050, 0.6);
             return m.finish(0.75);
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
             Mix m(kAudioRate, 2.0);
             fanfare(m, 0.0, 72, 0.5);
             sparkle(m, 0.3, 1.2, 16, 0.25, rng);
             for (int i = 0; i < 6; ++i) clap(m, 0.5 + i * 0.2, 0.2, rng);
             return m.finish(0.8, 0.002, 0.3);
         }},
        {"right",
         [](Rng&) {  // correct: two rising notes
             Mix m(kAudioRate, 0.7);
             chime(m, 0.0, 76, 0.6, 0.15);
             chime(m, 0.1, 83, 0.8, 0.22);
             return m.finish(0.8, 0.002, 0.1);
         }},
        {"wrong",
         [](Rng&) {  // not there: a low "bwomp bwomp"
             Mix m(kAudioRate, 0.6);
             m.tone(0.0, 0.22, 233, 220, 0.5, {0.01, 1e9, 1.0, 0.05}, timbre(3));
             m.tone(0.26, 0.3, 208, 185, 0.5, {0.01, 1e9, 1.0, 0.08}, timbre(3));
             return m.finish(0.7);
         }},
        {"hooray",
         [](Rng& rng) {  // all shadows matched
             Mix m(kAudioRate, 2.0);
             crowd(m, 0.2, 1.6, 7, 0.35, rng);
             fanfare(m, 0.0, 67, 0.45);
             return m.finish(0.8, 0.002, 0.3);
         }},
        {"whoosh_up",
         [](Rng& rng) {  // a card grows big
             Mix m(kAudioRate, 0.55);
             whoosh(m, 0.0, 0.35, 700, 6000, 0.7, rng);
             chime(m, 0.28, 84, 0.4, 0.1);
             return m.finish(0.75);
         }},
        {"whoosh_down",
         [](Rng& rng) {  // and shrinks back
             Mix m(kAudioRate, 0.4);
             whoosh(m, 0.0, 0.35, 6000, 700, 0.7, rng);
             return m.finish(0.7);
         }},
        {"key",
         [](Rng& rng) {  // a key of the number pad
             Mix m(kAudioRate, 0.12);
             tick(m, 0.0, 0.6, 6000, rng);
             blip(m, 0.0, 0.06, 1500, 1400, 0.4);
             return m.finish(0.75);
         }},
        {"right2",
         [](Rng&) {  // the right answer
             Mix m(kAudioRate, 0.8);
             chime(m, 0.0, 72, 0.5, 0.15);
             chime(m, 0.09, 76, 0.5, 0.15);
             chime(m, 0.18, 79, 0.8, 0.25);
             return m.finish(0.8, 0.002, 0.1);
         }},
        {"buzzer",
         [](Rng&) {  // the wrong answer
             Mix m(kAudioRate, 0.55);
             m.tone(0.0, 0.5, 150, 140, 0.6, {0.005, 1e9, 1.0, 0.05}, timbre(3), 8, 0.02);
             m.tone(0.0, 0.5, 151.5, 141, 0.4, {0.005, 1e9, 1.0, 0.05}, timbre(3));
             return m.finish(0.7);
         }},
        {"swish",
         [](Rng& rng) {  // the jigsaw carousel
             Mix m(kAudioRate, 0.35);
             whoosh(m, 0.0, 0.32, 1500, 7000, 0.8, rng);
             return m.finish(0.7);
         }},
        {"tick",
         [](Rng& rng) {  // a jigsaw theme chosen
             Mix m(kAudioRate, 0.35);
             tick(m, 0.0, 0.5, 7000, rng);
             chime(m, 0.0, 81, 0.5, 0.08);
             return m.finish(0.8);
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
         [](Rng& rng) {  // a piece clicks into place
             Mix m(kAudioRate, 0.25);
             m.tone(0.0, 0.12, 300, 160, 0.7, {0.001, 0.03, 0.0, 0.03}, {{1, 1.0}, {2, 0.3}});
             tick(m, 0.0, 0.6, 5000, rng);
             return m.finish(0.8);
         }},
        {"win",
         [](Rng& rng) {  // the puzzle is complete
             Mix m(kAudioRate, 2.0);
             fanfare(m, 0.0, 69, 0.5);
             sparkle(m, 0.4, 1.1, 14, 0.25, rng);
             return m.finish(0.8, 0.002, 0.3);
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
