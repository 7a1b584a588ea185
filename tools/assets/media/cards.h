// Reading the card names and voice file names from cardList.plist.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assets::media {

struct CardEntry {
    std::string chinese;  // "Chinese"
    std::string english;  // "English"
    std::string cEffect;  // "cEffect", relative to res/game_card/audio/
    std::string eEffect;  // "eEffect"
};

struct CardList {
    bool ok = false;
    std::string error;  // why not ok
    std::vector<CardEntry> cards;
};

// Parses the XML property list at `path`: root dictionary, key "cardVec", an array of dictionaries.
CardList readCardList(const std::filesystem::path& path);

// True when `name` is a plain relative file name or path without "..", absolute parts or NUL.
bool isSafeRelative(const std::string& name);

}  // namespace assets::media
