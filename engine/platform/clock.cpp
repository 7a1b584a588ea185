#include "engine/platform/clock.h"

#include <atomic>
#include <ctime>

namespace px {

namespace {
std::atomic<bool> isFixed{false};
std::atomic<int64_t> fixedSeconds{0};
}  // namespace

int64_t DeviceClock::now() {
    if (isFixed.load()) return fixedSeconds.load();
    return int64_t(std::time(nullptr));
}

void DeviceClock::fix(std::optional<int64_t> seconds) {
    if (seconds) fixedSeconds.store(*seconds);
    isFixed.store(seconds.has_value());
}

std::optional<int64_t> DeviceClock::fixedValue() {
    if (!isFixed.load()) return std::nullopt;
    return fixedSeconds.load();
}

}  // namespace px
