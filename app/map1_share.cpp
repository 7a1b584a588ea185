/*
 * Keeps a single callback in a function-local static, paired with an owner pointer that is
 * compared but never dereferenced.
 */
#include "app/map1_share.h"

namespace {
struct Registration {
    const void* owner = nullptr;
    std::function<void()> callback;
};
Registration& registration() {
    static Registration r;
    return r;
}
}  // namespace

void setMap1ShareCallback(const void* owner, std::function<void()> callback) {
    registration() = {owner, std::move(callback)};
}

void clearMap1ShareCallback(const void* owner) {
    // Clearing also resets the owner to null, so a repeated call from the same layer changes
    // nothing.
    if (registration().owner == owner) registration() = {};
}

bool hasMap1ShareCallback() {
    return bool(registration().callback);
}

void runMap1ShareCallback() {
    // A copy: the callback may replace or withdraw the registration.
    std::function<void()> callback = registration().callback;
    if (callback) callback();
}
