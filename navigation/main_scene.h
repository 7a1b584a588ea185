// The title scene: the balloon character that leads on to the world chooser, the language
// button, the parents' button and, after the release moment, the more-apps button.
#pragma once
#include <string>

#include "engine/core/sprite.h"

namespace px {
class Armature;
}

class MainScene : public px::Layer {
  public:
    // Device clock seconds after which the more-apps button is shown.
    static constexpr long long kReleaseMoment = 1503043060;

    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<MainScene> create();
    ~MainScene() override;
    std::string typeName() const override { return "MainScene"; }

    void onEnter() override;
    void onExit() override;

    // Creates the balloon character and starts the idle of the current language.
    void addArmature();
    // 1, 2: idle in English / Chinese; 3, 4: tap reaction in English / Chinese, then the world
    // chooser 0.7 s later. Other values do nothing.
    void changeArmature(int n);

    bool onTouchBegan(px::Touch& touch);
    void onTouchEnded(px::Touch& touch);
    void onKeyReleased(int keyCode);

    px::Armature* balloonArmature = nullptr;

  private:
    bool init();

    // Set once the parents' centre lies over the title; it stays until the title is replaced.
    bool parentCenterOpen_ = false;
};
