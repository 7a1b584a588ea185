// The jigsaw theme chooser: four themes on the carousel, the chosen one opens the puzzle.
#pragma once
#include <string>

#include "engine/core/sprite.h"

class ChooseScene : public px::Layer {
  public:
    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<ChooseScene> create();
    std::string typeName() const override { return "ChooseScene"; }

  private:
    bool init();
};
