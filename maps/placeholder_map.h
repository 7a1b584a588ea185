// PLACEHOLDER town map: a coloured screen with the map's number and a back button, standing in
// for the real town maps until they are built. It leaves like a real map: back sets the
// chooser's entry type to ENTER_RETURN and returns to the world chooser.
#pragma once
#include <string>

#include "maps/map_layer.h"

class PlaceholderMap : public MapLayer {
  public:
    ~PlaceholderMap() override;
    // Leaving stops the effects and the music, as every map does.
    void onExit() override;
    // The back button (tag 1): back to the world chooser, entered on the way back.
    void MenuCallback(px::Ref* sender);

  protected:
    bool init(int number, px::Color4B background);
};
