// PLACEHOLDER for town map 2: shows the number 2 on its own colour with a working back button.
#pragma once
#include "maps/placeholder_map.h"

class MapScene2 : public PlaceholderMap {
  public:
    static px::RefPtr<px::Scene> createScene();
    std::string typeName() const override { return "MapScene2"; }
};
