// The device clock: whole seconds since the Unix epoch, injectable for tests.
#pragma once
#include <cstdint>
#include <optional>

namespace px {

class DeviceClock {
  public:
    // Seconds since 1970-01-01 00:00:00 UTC: the fixed value if one is set, else the system's.
    static int64_t now();
    // Fixes the clock (tests, PEBBLOX_CLOCK); std::nullopt returns to the system clock.
    static void fix(std::optional<int64_t> seconds);
    static std::optional<int64_t> fixedValue();
};

}  // namespace px
