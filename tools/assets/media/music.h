// Background music, effects and video jingles, composed as notes and played by General MIDI
// instruments (instruments.h), into PCM.
#pragma once

#include <string>

#include "tools/assets/media/catalog.h"
#include "tools/assets/media/synth.h"

namespace assets::media {

// The whole loop of `track`: exactly loopSamples(track) samples at kAudioRate. Notes that ring past
// the end continue at the start, and the loop begins on an upward zero crossing, so that playing it
// again and again has no seam.
Pcm composeMusic(const MusicTrack& track);

// A short non-looping tune for a video's sound track, `seconds` long, ending in a fade; the tune
// is played on the General MIDI program `leadProgram`.
Pcm composeJingle(unsigned long long seed, double seconds, int rootMidi, int leadProgram);

// The effect named by `recipe` (see catalog.cpp); empty samples for an unknown recipe.
Pcm synthEffect(const std::string& recipe);

}  // namespace assets::media
