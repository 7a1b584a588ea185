// The game's readers on top of property lists: the card list as the album reads it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tools/fuzz/fuzz_common.h"

#include "cards/card_list.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"

// Writes the input where the asset root keeps the card list, then reads five card numbers back
// through readCardText.
PEBBLOX_FUZZ_ENTRY(card_list) {
    // Runs on the first input only; later ones reuse the same directory and asset root.
    static std::filesystem::path root = [] {
        px::setLogToStderr(false);
        std::string t = (std::filesystem::temp_directory_path() / "pebblox-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        std::filesystem::path r(t);
        std::filesystem::create_directories(
            r / std::filesystem::path(cards::kCardListFile).parent_path());
        px::FileSystem::setAssetRoot(r.string());
        return r;
    }();
    {
        // The block closes the stream, so the bytes are written out before readCardText runs.
        std::ofstream out(root / cards::kCardListFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (int n : {0, 1, 2, 20, 21}) {
        cards::CardText t =
            cards::readCardText(n, {cards::kChineseKey, cards::kEnglishKey, cards::kChineseVoiceKey,
                                    cards::kEnglishVoiceKey});
        // Only 0 among the numbers tried is below 1, and it must give no text.
        if (n < 1 && (t.chinese || t.english)) PEBBLOX_FUZZ_FAIL();
    }
    return 0;
}
