// The parents' centre: an about page laid over the title scene, with the mascot peeking over
// the information picture and a back button that rebuilds the title scene.
#pragma once
#include <string>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

class ParentCenter : public px::Layer {
  public:
    static px::RefPtr<ParentCenter> create();
    std::string typeName() const override { return "ParentCenter"; }

    void MenuCallback(px::Ref* sender);

    px::Layer* contentLayer = nullptr;
    px::Sprite* aboutPicture = nullptr;
    px::Sprite* mascotHead = nullptr;
    px::Sprite* mascotHand = nullptr;

  private:
    bool init();

    // The mascot's atlas: its frames and every texture left unused go when the page dies.
    px::SceneAssets assets_{this, px::services().frames(), px::services().armatures()};
};
