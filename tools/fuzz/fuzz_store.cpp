// The store's reading path: any file where the store file should be opens (or is moved aside)
// and is read without a crash, and a write afterwards reads back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tools/fuzz/fuzz_common.h"

#include "engine/platform/log.h"
#include "engine/storage/store.h"

PEBBLOX_FUZZ_ENTRY(store) {
    static std::filesystem::path dir = [] {
        px::setLogToStderr(false);
        std::string t = (std::filesystem::temp_directory_path() / "pebblox-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return std::filesystem::path(t);
    }();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto file = dir / "store.sqlite";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    px::Store store(file);
    for (const auto& [key, value] : store.entries()) {
        (void)store.getBool(key);
        (void)store.getInt(key);
        (void)store.getString(key);
    }
    (void)store.getBool("card_1");
    if (store.isPersistent()) {
        if (!store.setBool("card_7", true)) return 0;  // a file sqlite cannot write: reported
        if (!store.getBool("card_7")) PEBBLOX_FUZZ_FAIL();
    }
    return 0;
}
