// What the overlays of a town map (the card album, the share prompt) reach in the map under
// them: its scroll view and its touch-ready flag.
#pragma once
#include "engine/core/sprite.h"
#include "engine/widgets/scroll_view.h"

class MapLayer : public px::Layer {
  public:
    // The map's horizontal scroll view (valid while the map lives).
    px::ScrollView* scrollView = nullptr;
    // Taps on places are taken only while this is true.
    bool isTouchReady = false;
};
