// The share prompt that town map 1's popcorn place opens while the share lock holds (tag 999,
// z 100 on the map): a dimmed screen with a share panel. Its share button opens the parent
// gate; passing the gate asks the host to share. The map closes the prompt when the host
// reports a finished share.
#pragma once
#include <string>

#include "engine/core/sprite.h"
#include "parents/check_layer.h"

class ShareLayer : public px::Layer, public CheckDelegate {
  public:
    static constexpr int kTag = 999;
    static constexpr int kZ = 100;
    // Tags of the dim layer and the two buttons; the gate goes over everything at kGateZ.
    static constexpr int kDimTag = 999;
    static constexpr int kCloseTag = 3;
    static constexpr int kShareTag = 4;
    static constexpr int kGateZ = 10000;

    static px::RefPtr<ShareLayer> create();
    ~ShareLayer() override;
    std::string typeName() const override { return "ShareLayer"; }

    // Both buttons: close gives the map under the prompt its scrolling back and removes the
    // prompt; share opens the parent gate.
    void MenuCallback(px::Ref* sender);

    // The gate was passed: the host is asked to share (once per pass).
    void checkSuccess() override;
    // The gate was closed: the prompt stays open.
    void checkLayerRemoved() override;

  private:
    bool init();
};
