// The white loading screen between the world chooser and a town map: a looping nine-frame
// animation for one second, then the chosen map replaces it.
#pragma once
#include <vector>
#include "app/global.h"

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

class LoadingLayer : public px::Layer {
  public:
    static constexpr const char* kAtlas = "res/public/image/LoadingPlist.plist";
    static constexpr int kBackgroundTag = 999;
    static constexpr int kBackgroundZ = 10;
    static constexpr int kLoadingZ = 20;
    static constexpr float kWait = 1.0f;

    // A new scene holding a loading layer built for `target`; the caller replaces the running
    // scene with it.
    static px::RefPtr<px::Scene> createScene(SCENE_VALUE target);

    LoadingLayer() = default;
    // Lets go of the pictures decoded ahead that the map did not take; the loading frames
    // then leave the sprite-frame cache with the scene's assets.
    ~LoadingLayer() override;

    // Makes the target map's scene and replaces the running scene with it.
    void replace();
    SCENE_VALUE getTarget() const { return target; }

  private:
    void build(SCENE_VALUE t);
    // Hands the pictures decoded since the last frame to the renderer, up to a budget of
    // bytes per frame, so the map's first frame finds them on the GPU.
    void handOverDecoded();

    SCENE_VALUE target = SCENE_MAP1;
    // The loading atlas; released after prefetched_ (declared later, destroyed first), so the
    // sweep of unused textures also drops the pictures the map did not take.
    px::SceneAssets assets_{this, px::services().frames(), px::services().armatures()};
    // The map's pictures decoding ahead, held until the map has taken them.
    std::vector<px::RefPtr<px::Texture>> prefetched_;
    // Those of prefetched_ not handed to the renderer yet.
    std::vector<px::Texture*> waiting_;
};
