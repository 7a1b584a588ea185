// The card album: an overlay of the twenty cards that a map or a game puts over itself
// (tag 777, z 100). Modes: 1 town map 1, 2 town map 2, 3 shadow game, 4 popcorn game.
//
// Grid mode shows the cards in a vertical scroll, bright when collected; a tap on a collected
// card enlarges it over a dim layer (card mode), names it and plays its voice; a tap on a card
// not yet collected plays a hint line. The back button hands input back to the opener, chosen
// by the mode, and removes the album.
#pragma once
#include <string>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

namespace px {
class WidgetScrollView;
class LayerColor;
}  // namespace px

class CardListScene : public px::Layer {
  public:
    static constexpr int kTag = 777;
    static constexpr int kZ = 100;
    // Tags and z-orders inside the album.
    static constexpr int kBackTag = 1;       // the back button (menu item)
    static constexpr int kMenuZ = 10;        // the back button's menu
    static constexpr int kOverlayTag = 10;   // cardOverlay
    static constexpr int kOverlayZ = 5;      // cardOverlay, under the back button
    static constexpr int kBigCardTag = 100;  // the enlarged card inside cardOverlay
    static constexpr float kTapTravel = 10;  // vertical travel from which a touch scrolls

    // A new album for its opener's mode, or nullptr if building failed.
    static px::RefPtr<CardListScene> createLayer(int mode);
    std::string typeName() const override { return "CardListScene"; }

    // The grid part of the build: the scroll view and its 20 cards.
    void initScrollView();
    // Enlarges card n over a dim layer; its name and voice follow 0.8 s later.
    void shooseCard(int n);
    // Plays the voice line of selectedCard in the current language.
    void playEffect();
    // The back button: hands input back to the opener and removes the album.
    void MenuCallback(px::Ref* sender);

    bool onTouchBegan(px::Touch& touch);
    void onTouchMoved(px::Touch& touch);
    void onTouchEnded(px::Touch& touch);

    // Who opened the album: 1 town map 1, 2 town map 2, 3 shadow game, 4 popcorn game.
    int albumMode = 0;
    // The card last enlarged (1..20), 0 before any.
    int selectedCard = 0;
    // Where the current touch began, in the album's space.
    px::Vec2 touchBeganPoint;
    // The dim layer of the enlarged card while it is shown (a child of the album), else null.
    px::LayerColor* cardOverlay = nullptr;
    // The holder of the grid and the grid itself (children of the album).
    px::Layer* gridLayer = nullptr;
    px::WidgetScrollView* cardScroll = nullptr;
    // Global's last awarded card when the album was built (shown nowhere).
    int lastAwardedCard = 0;

  private:
    bool init(int mode);
    // The name step of an enlarged card; does nothing unless `overlay` is still shown.
    void showCardName(int n, px::LayerColor* overlay);
    void closeCard();
    void handBackToOpener();

    // The card atlases the album had to load itself because its opener had not.
    px::SceneAssets ownAtlases_{this, px::services().frames(), px::services().armatures()};
};
