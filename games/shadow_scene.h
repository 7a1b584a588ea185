// The shadow-matching game in 19 themes (0..18): drag each piece onto its shadow, then the
// reward sequence.
#pragma once
#include <string>

#include "engine/core/sprite.h"

class ShadowScene : public px::Layer {
  public:
    static px::RefPtr<px::Scene> createScene(int theme);
    static px::RefPtr<ShadowScene> createLayer(int theme);
    std::string typeName() const override { return "ShadowScene"; }

    // Shows and plays the reward video again (replay button, album closed).
    void setVideoShow();
    // Hides and pauses the reward video (card button).
    void setVideoHidden();

    bool isMenuReady = false;
    int theme = 0;

  private:
    bool init(int theme);
};
