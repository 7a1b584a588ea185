// Where the host's share completion reaches town map 1. The live map-1 layer registers its
// share callback here and withdraws it when it is destroyed; with no live layer a share
// completion does nothing.
#pragma once
#include <functional>

// Registers `owner`'s callback (the latest registration wins).
void setMap1ShareCallback(const void* owner, std::function<void()> callback);
// Withdraws the callback if `owner` is the one registered (an older layer dying after a newer
// one registered leaves the newer one in place).
void clearMap1ShareCallback(const void* owner);
bool hasMap1ShareCallback();
// Calls the registered callback, if any. Game-loop thread only.
void runMap1ShareCallback();
