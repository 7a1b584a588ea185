/*
 * Turns a card number into the texts the album shows and plays, loading the property list afresh
 * on each call and walking from its root dict to the array and on to the entry. Each level is
 * type-checked before it is used, and a failed check logs one line and returns a CardText with
 * nothing set. Callers therefore test the single fields, as there is no status to ask.
 */
#include "cards/card_list.h"

#include "engine/platform/log.h"
#include "engine/resources/plist.h"

namespace cards {

namespace {

// The text under a key, when it is a non-empty string.
std::optional<std::string> text(const px::ValueMap& entry, const char* key) {
    const px::Value* v = entry.find(key);
    if (!v || !v->isString() || v->asString().empty()) return std::nullopt;
    return v->asString();
}

}  // namespace

CardText readCardText(int n, std::initializer_list<const char*> needed) {
    CardText out;
    px::PlistResult file = px::loadPlist(kCardListFile);
    if (!file.ok()) {
        // The reader's error already names the file.
        px::log("cards: no name or voice for card %d: %s", n, file.error.c_str());
        return out;
    }
    // A root that is not a dict leaves list null, so it shares the message for a missing array.
    const px::Value* list = file.value.isDict() ? file.value.asDict().find("cardVec") : nullptr;
    if (!list || !list->isArray()) {
        px::log("cards: %s: no \"cardVec\" array, so no name or voice for card %d", kCardListFile,
                n);
        return out;
    }
    const px::ValueVector& entries = list->asArray();
    // Testing n < 1 first keeps a negative number from becoming a huge size_t; with 20 entries,
    // cards 1 to 20 use indexes 0 to 19.
    if (n < 1 || size_t(n) > entries.size()) {
        px::log("cards: %s: no entry for card %d (\"cardVec\" holds %zu)", kCardListFile, n,
                entries.size());
        return out;
    }
    const px::Value& entry = entries[size_t(n - 1)];
    if (!entry.isDict()) {
        px::log("cards: %s: entry %d of \"cardVec\" is a %s, not a dict", kCardListFile, n - 1,
                entry.typeName());
        return out;
    }
    const px::ValueMap& fields = entry.asDict();
    out.chinese = text(fields, kChineseKey);
    out.english = text(fields, kEnglishKey);
    out.chineseVoice = text(fields, kChineseVoiceKey);
    out.englishVoice = text(fields, kEnglishVoiceKey);

    std::string missing;
    for (const char* key : needed) {
        if (text(fields, key)) continue;
        if (!missing.empty()) missing += ", ";
        missing += std::string("\"") + key + "\"";
    }
    if (!missing.empty())
        px::log("cards: %s: entry %d of \"cardVec\" (card %d) has no text for %s", kCardListFile,
                n - 1, n, missing.c_str());
    return out;
}

}  // namespace cards
