// Helpers the fuzz targets share: the log kept quiet, and a walk over a value tree that reads
// every node the way the game's readers do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/log.h"
#include "engine/resources/value.h"

// The entry of a target: libFuzzer's in fuzz builds; a named function when the ordinary test
// suite replays kept inputs (PEBBLOX_FUZZ_REPLAY).
#ifdef PEBBLOX_FUZZ_REPLAY
#define PEBBLOX_FUZZ_ENTRY(name) int pebblox_fuzz_##name(const uint8_t* data, size_t size)
#else
#define PEBBLOX_FUZZ_ENTRY(name) \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#endif
// A broken promise of the reader: stops the run with the place named.
#define PEBBLOX_FUZZ_FAIL()                                                       \
    do {                                                                          \
        std::fprintf(stderr, "fuzz check failed at %s:%d\n", __FILE__, __LINE__); \
        std::abort();                                                             \
    } while (0)

namespace pebblox_fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Reads every value through each accessor; a reader must never crash on any of them.
inline size_t touchAll(const px::Value& v, int depth = 0) {
    size_t n = 1;
    (void)v.toInteger();
    (void)v.toReal();
    (void)v.toBool();
    (void)v.toString();
    (void)v.asInt();
    (void)v.asFloat();
    (void)v.asString();
    (void)v.typeName();
    if (depth > 64) return n;
    for (const px::Value& item : v.asArray()) n += touchAll(item, depth + 1);
    const px::ValueMap& dict = v.asDict();
    for (const auto& [key, item] : dict.entries()) {
        n += touchAll(item, depth + 1);
        (void)dict.at(key);
        (void)dict.find(key);
    }
    return n;
}

}  // namespace pebblox_fuzz
