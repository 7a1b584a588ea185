// The jigsaw theme chooser: four theme pictures on the carousel (three in view, one waiting
// off-screen). A tap on the centre picture opens its puzzle, a tap on a side picture turns it
// to the centre; the theme last chosen stands in the centre when the child comes back.
#pragma once
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "navigation/carousel.h"

class ChooseScene : public px::Layer, public Carousel {
  public:
    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<ChooseScene> create();
    ChooseScene();
    std::string typeName() const override { return "ChooseScene"; }

    void onEnter() override;
    void onExit() override;

    // Opens the puzzle of theme n (1..4) and remembers it; 0 does nothing.
    void chooseTheme(int n);
    // One carousel step to the left / right, with its sound.
    void moveLeft();
    void moveRight();
    // The back button: to the title scene, at any moment.
    void MenuCallback(px::Ref* sender);

    bool onTouchBegan(px::Touch& touch);
    void onTouchMoved(px::Touch& touch);
    void onTouchEnded(px::Touch& touch);
    void onTouchCancelled(px::Touch& touch);

    // Where items 1..4 stood when this arrival was laid out.
    std::vector<px::Vec2> startPositions;
    // Taps count in these: the centre picture opens, a side picture turns to the centre.
    px::Rect centreArea, leftArea, rightArea;

    static constexpr int kThemes = 4;
    static constexpr int kCentreSlot = 2;

  protected:
    void carouselTap(px::Vec2 point) override;

  private:
    bool init();
    // The theme item (tag 1..4) whose bounding box holds the point, 0 for none.
    int itemAt(px::Vec2 point) const;
};
