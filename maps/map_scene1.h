// PLACEHOLDER for town map 1: shows the number 1 on its own colour with a working back button.
#pragma once
#include "maps/placeholder_map.h"

class MapScene1 : public PlaceholderMap {
  public:
    static px::RefPtr<px::Scene> createScene();
    std::string typeName() const override { return "MapScene1"; }
};
