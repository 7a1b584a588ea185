/*
 * Makes the shared state on first request; a reset overwrites it in place, keeping earlier
 * pointers valid.
 */
#include "app/global.h"

namespace {
Global* gGlobal = nullptr;
}

Global* Global::getInstance() {
    if (!gGlobal) gGlobal = new Global();
    return gGlobal;
}

void Global::resetForNewProcess() {
    if (gGlobal) *gGlobal = Global();
}
