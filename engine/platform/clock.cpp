/*
 * Answers with the stored seconds while the clock is fixed, else with the system time.
 */
#include "engine/platform/clock.h"

#include <ctime>

namespace px {

int64_t DeviceClock::now() const {
    if (fixed_.load()) return seconds_.load();
    return int64_t(std::time(nullptr));
}

void DeviceClock::fix(std::optional<int64_t> seconds) {
    // Stored before the flag, so no reader sees the clock fixed without it.
    if (seconds) seconds_.store(*seconds);
    fixed_.store(seconds.has_value());
}

std::optional<int64_t> DeviceClock::fixedValue() const {
    if (!fixed_.load()) return std::nullopt;
    return seconds_.load();
}

}  // namespace px
