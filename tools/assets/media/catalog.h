// The media files of the asset pack and of the desktop host, as tables.
// Shared by the generator (what to make) and the checker (what must be there).
#pragma once

#include <string>
#include <vector>

namespace assets::media {

enum class Lang { Chinese, English };

// The General MIDI programs (instruments.h) a track is played on.
struct Band {
    int lead;  // the melody
    int pad;   // the held chords
    int bass;
    int arp;  // the broken chords
};

// One looping background track. Its length is a whole number of bars of 4/4.
struct MusicTrack {
    std::string path;  // relative to the asset root
    int bpm;           // 44100 * 60 / bpm is a whole number of samples
    int bars;
    int rootMidi;             // key (MIDI note of the tonic)
    std::vector<int> chords;  // scale degree (0-6) of the chord of each bar, cycled
    Band band;                // who plays what: the track's character
    int drums;                // 0 none, 1 light kit, 2 shaker and claps
    bool arpeggio;            // eighth-note broken chords in a high register
    unsigned long long seed;  // melody and variation
};

// One short one-shot sound effect; `recipe` names the synthesis in effects.cpp.
struct Effect {
    std::string path;
    std::string recipe;
};

// One spoken line.
struct VoiceLine {
    std::string path;  // relative to the asset root, or to the host directory when `host`
    Lang lang;
    std::string text;   // what is said (Chinese characters for Chinese)
    double maxSeconds;  // recommended upper bound of the length; 0 = none
    bool host = false;  // one of the host's own sounds, not part of the pack
};

// One short video with a sound track.
struct Video {
    std::string path;   // relative to the asset root, or to the host directory when `host`
    std::string scene;  // which drawing (video.cpp)
    std::string title;  // text shown at the top
    double seconds;
    bool host = false;
};

// One font copied from a Debian font package.
struct Font {
    std::string path;       // in the pack
    std::string source;     // absolute path of the system font
    std::string package;    // Debian package that ships `source`
    std::string copyright;  // that package's copyright file
    std::string licence;    // one-line licence summary
    std::string coverage;   // which script it is for: "latin" or "chinese"
};

const std::vector<MusicTrack>& musicTracks();
const std::vector<Effect>& effects();
// The fixed voice lines of the pack and the host's two sounds; card voices come from
// cardList.plist.
const std::vector<VoiceLine>& voiceLines();
const std::vector<Video>& videos();
const std::vector<Font>& fonts();

inline constexpr int kAudioRate = 44100;  // music, effects, video sound tracks
inline constexpr int kVoiceRate = 22050;  // espeak-ng's native rate
inline constexpr int kVideoWidth = 480;
inline constexpr int kVideoHeight = 320;
inline constexpr int kVideoFps = 20;

// Samples in one beat of `track`.
inline long samplesPerBeat(const MusicTrack& track) {
    return 60L * kAudioRate / track.bpm;
}
// Samples in the whole loop of `track`.
inline long loopSamples(const MusicTrack& track) {
    return samplesPerBeat(track) * 4L * track.bars;
}

inline constexpr const char* kCardListPath = "res/game_card/image/cardList.plist";
inline constexpr const char* kCardAudioDir = "res/game_card/audio/";

}  // namespace assets::media
