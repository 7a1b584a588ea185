// The entries the game keeps across launches and the numbering of the twenty cards. Every key
// the game reads or writes is formed here; scenes never spell one by hand. Entries are
// booleans, false when absent, and only ever written true.
#pragma once
#include <optional>
#include <string>

namespace cards {

constexpr int kCardCount = 20;
// The popcorn game's card.
constexpr int kPopcornCard = 5;
// Shadow themes run 0..18.
constexpr int kThemeCount = 19;

// "card_%d" for n in 1..20; nullopt for any other n (nothing is formed for it).
std::optional<std::string> cardKey(int n);
// The card a shadow theme awards: themes 0..3 give cards 1..4, themes 4..18 give 6..20;
// nullopt outside 0..18.
std::optional<int> cardForTheme(int theme);
// The visit key of a shadow theme whose building on town map 1 wears a badge until visited:
// theme 1 "game_2", theme 2 "game_3", theme 4 "game_6"; nullopt for the others.
std::optional<std::string> visitKeyForTheme(int theme);
inline constexpr const char* kShareKey = "isShare";

// The card pictures: sprite frames of two atlases, one for collected cards and one for the
// others. The maps load both, the games the bright one; the album shows them.
inline constexpr const char* kBrightAtlas = "res/game_card/image/brightPlist.plist";
inline constexpr const char* kDarkAtlas = "res/game_card/image/darkPlist.plist";
// "kp_bright_%d.png" / "kp_dark_%d.png".
std::string brightFrameName(int n);
std::string darkFrameName(int n);

// Reads through the engine's store (false with no store or when absent).
bool isCardCollected(int n);
bool isThemeVisited(int theme);
bool isShared();
// Write true; each write is durable on its own. Returns false when the store could not make
// it durable (the value is still kept for the session).
bool collectCard(int n);
bool recordThemeVisit(int theme);
bool recordShare();

}  // namespace cards
