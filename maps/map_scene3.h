// PLACEHOLDER for town map 3: shows the number 3 on its own colour with a working back button.
#pragma once
#include "maps/placeholder_map.h"

class MapScene3 : public PlaceholderMap {
  public:
    static px::RefPtr<px::Scene> createScene();
    std::string typeName() const override { return "MapScene3"; }
};
