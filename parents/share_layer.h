// The share prompt that town map 1's popcorn place opens while the share lock holds (tag 999,
// z 100 on the map); its share button opens the parent gate.
#pragma once
#include <string>

#include "engine/core/sprite.h"
#include "parents/check_layer.h"

class ShareLayer : public px::Layer, public CheckDelegate {
  public:
    static constexpr int kTag = 999;
    static constexpr int kZ = 100;

    static px::RefPtr<ShareLayer> create();
    std::string typeName() const override { return "ShareLayer"; }

    void checkSuccess() override;
    void checkLayerRemoved() override;

  private:
    bool init();
};
