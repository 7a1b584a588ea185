// The jigsaw puzzle of one theme (1..4).
#pragma once
#include <string>

#include "engine/core/sprite.h"

class JigsawScene : public px::Layer {
  public:
    static px::RefPtr<px::Scene> createScene(int theme);
    static px::RefPtr<JigsawScene> createLayer(int theme);
    std::string typeName() const override { return "JigsawScene"; }

  private:
    bool init(int theme);
};
