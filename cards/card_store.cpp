/*
 * Keeps progress as boolean flags in the key-value store: cards collected, themes visited and the
 * share. Numbers are first turned into keys, and one without a key reads as false and writes
 * nothing, so a bad number leaves no stray entry in the store.
 */
#include "cards/card_store.h"

#include "engine/director/director.h"
#include "engine/platform/log.h"

namespace cards {

namespace {

bool read(const std::string& key) {
    return px::services().store().getBool(key, false);
}

bool writeTrue(const std::string& key) {
    return px::services().store().setBool(key, true);
}

}  // namespace

std::optional<std::string> cardKey(int n) {
    if (n < 1 || n > kCardCount) return std::nullopt;
    return "card_" + std::to_string(n);
}

std::optional<int> cardForTheme(int theme) {
    if (theme < 0 || theme >= kThemeCount) return std::nullopt;
    // Card 5 belongs to no theme: theme 3 gives 3 + 1 = 4, while the formula takes theme 4 to 4 +
    // 2 = 6.
    return theme < 4 ? theme + 1 : theme + 2;
}

std::optional<std::string> visitKeyForTheme(int theme) {
    switch (theme) {
        case 1:
            return "game_2";
        case 2:
            return "game_3";
        case 4:
            return "game_6";
        // For these themes isThemeVisited and recordThemeVisit both return false.
        default:
            return std::nullopt;
    }
}

std::string brightFrameName(int n) {
    return "kp_bright_" + std::to_string(n) + ".png";
}

std::string darkFrameName(int n) {
    return "kp_dark_" + std::to_string(n) + ".png";
}

bool isCardCollected(int n) {
    auto key = cardKey(n);
    // The key is tested first, so an empty optional is never dereferenced.
    return key && read(*key);
}

bool isThemeVisited(int theme) {
    auto key = visitKeyForTheme(theme);
    return key && read(*key);
}

bool isShared() {
    return read(kShareKey);
}

bool collectCard(int n) {
    auto key = cardKey(n);
    if (!key) {
        px::log("cards: no card %d (cards run 1 to %d)", n, kCardCount);
        return false;
    }
    return writeTrue(*key);
}

bool recordThemeVisit(int theme) {
    auto key = visitKeyForTheme(theme);
    return key && writeTrue(*key);
}

bool recordShare() {
    return writeTrue(kShareKey);
}

}  // namespace cards
