// The popcorn game: tap kernels until the bucket is full, then the reward sequence.
#pragma once
#include <string>

#include "engine/core/sprite.h"

class PopcornScene : public px::Layer {
  public:
    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<PopcornScene> create();
    std::string typeName() const override { return "PopcornScene"; }

    // The hint cycle's timer (every 1.0 s while the game waits for a touch).
    void updateCustom(float dt);
    // Shows and plays the reward video again (replay button, album closed).
    void setVideoShow();
    // Hides and pauses the reward video (card button).
    void setVideoHidden();

    bool isMenuReady = false;

  private:
    bool init();
};
