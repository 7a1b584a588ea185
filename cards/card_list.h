// The card description file "res/game_card/image/cardList.plist": under "cardVec", entry n - 1
// names card n in Chinese and English and gives its two voice files. Nothing caches it: every
// look-up reads the whole file again.
#pragma once
#include <initializer_list>
#include <optional>
#include <string>

namespace cards {

inline constexpr const char* kCardListFile = "res/game_card/image/cardList.plist";
// Directory the voice file names of the card list are relative to.
inline constexpr const char* kCardAudioDir = "res/game_card/audio/";

// The keys of one entry.
inline constexpr const char* kChineseKey = "Chinese";
inline constexpr const char* kEnglishKey = "English";
inline constexpr const char* kChineseVoiceKey = "cEffect";
inline constexpr const char* kEnglishVoiceKey = "eEffect";

// One entry; a field is empty when the entry lacks it (or holds no text there).
struct CardText {
    std::optional<std::string> chinese;
    std::optional<std::string> english;
    std::optional<std::string> chineseVoice;  // file name under kCardAudioDir
    std::optional<std::string> englishVoice;
};

// Reads the file whole and returns entry n - 1 of "cardVec". When the file cannot be read, has
// no entry for card n, or the entry lacks one of the `needed` keys, writes one log line naming
// the file and what is missing; the fields that were found are returned either way.
CardText readCardText(int n, std::initializer_list<const char*> needed);

}  // namespace cards
