// Notes played by General MIDI instruments: FluidSynth renders them offline with a soundfont
// that Debian ships (TimGM6mb, 6 MB: small enough for every fresh machine to install, and
// every instrument the pack uses sounds like itself in it).
#pragma once

#include <string>
#include <vector>

#include "tools/assets/media/catalog.h"
#include "tools/assets/media/synth.h"

namespace assets::media {

// General MIDI programs (0-based) and percussion keys the pack plays.
namespace gm {
inline constexpr int kPiano = 0, kCelesta = 8, kGlockenspiel = 9, kMusicBox = 10, kVibraphone = 11,
                     kMarimba = 12, kXylophone = 13, kTubularBells = 14, kAccordion = 21,
                     kNylonGuitar = 24, kAcousticBass = 32, kFingeredBass = 33, kPizzicato = 45,
                     kHarp = 46, kTimpani = 47, kStrings = 48, kSlowStrings = 49, kTrumpet = 56,
                     kTuba = 58, kFrenchHorn = 60, kBrass = 61, kClarinet = 71, kFlute = 73,
                     kRecorder = 74, kOcarina = 79, kWarmPad = 89, kKalimba = 108,
                     kSteelDrums = 114, kWoodblock = 115;
// Played on the percussion channel.
inline constexpr int kDrums = -1;
inline constexpr int kKick = 36, kSnare = 38, kClap = 39, kClosedHat = 42, kTambourine = 54,
                     kSplash = 55, kHighBongo = 60, kTriangle = 81, kShaker = 82, kHighWood = 76,
                     kLowWood = 77, kMuteTriangle = 80, kCabasa = 69;
}  // namespace gm

struct NoteEvent {
    double start;   // seconds
    double length;  // seconds the key is held (the instrument's release rings on after it)
    int program;    // gm program, or gm::kDrums
    int key;        // MIDI note (or percussion key)
    int velocity;   // 1..127
};

// A piece as notes. At most 15 programs at once (one channel each) beside the percussion.
class Score {
  public:
    void note(double start, double length, int program, int key, int velocity);
    void drum(double start, int key, int velocity);
    const std::vector<NoteEvent>& events() const { return events_; }
    bool empty() const { return events_.empty(); }

  private:
    std::vector<NoteEvent> events_;
};

// Renders `score` into mono PCM at kAudioRate, `seconds` long. With `wrap`, what still rings past
// the end is added at the start, so that the piece loops without a seam; without it, the
// instruments' tails are cut at the end (choose `seconds` long enough for them). The same score
// always gives the same samples. Empty samples (with `error` set) when the soundfont cannot be
// loaded.
Pcm renderScore(const Score& score, double seconds, bool wrap, std::string* error = nullptr);

// What identifies the rendering (FluidSynth's version and the soundfont's path and size), for
// the generator's stamps.
std::string instrumentsIdentity();

}  // namespace assets::media
