// The world chooser: three world icons on a carousel over a hill, a back button to the title,
// and on the first arrival a talking character that greets the child.
#pragma once
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "navigation/carousel.h"

class SecondScene : public px::Layer, public Carousel {
  public:
    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<SecondScene> create();
    SecondScene();
    ~SecondScene() override;
    std::string typeName() const override { return "SecondScene"; }

    void onEnter() override;
    void onExit() override;

    // First arrival: clouds and stars drop in, then the icons fly in and the character comes.
    void initCloud();
    void iconOut();
    // Return from a map: everything at rest at once.
    void backInitScene();
    // The greeting character with reaction 1..4 and its voice line.
    void addArmation(int reaction);
    void playArmationAudio(int reaction);
    void setShadow(bool visible);
    // Opens the map of world `tag` (1..3) through the loading screen.
    void chooseScene(int tag);
    void MenuCallback(px::Ref* sender);

    bool onTouchBegan(px::Touch& touch);
    void onTouchMoved(px::Touch& touch);
    void onTouchEnded(px::Touch& touch);
    void onTouchCancelled(px::Touch& touch);

    bool backReady = false;
    px::Rect tapArea;
    std::vector<px::Vec2> startPositions;
    std::vector<px::Vec2> offscreenPositions;
    px::Sprite* characterSprite = nullptr;

  protected:
    void carouselTap(px::Vec2 point) override;
    void carouselFollowing() override { setShadow(false); }
    void carouselReenabled() override { setShadow(true); }

  private:
    bool init();
    // A high cloud or star: drops from startY to its rest, tilts, then swings for ever.
    void addSkyPiece(const std::string& file, px::Vec2 rest, float startY, float tilt, bool dropIn);
    void addShadows(float rightY);
    // Replaces the character with the talking sprite and starts its loop.
    void talkingSpriteReplaces();
    void startTalkingLoop();
    // Slides the character out after `wait` seconds, then gives touches to the carousel.
    void characterLeavesAfter(float wait);
    float sx(float x) const { return x * scale_; }

    float scale_ = 1;  // visible width / 1920
};
