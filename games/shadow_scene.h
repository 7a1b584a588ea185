// The shadow-matching game in 19 themes (0..18): drag each piece out of the strip on the right
// onto its shadow in the scene, then the reward sequence with the theme's photo, video and
// card. Each theme is data: an atlas "<name>Plist.plist" and its entries in
// "yingzi_Plist.plist" and "curCardIdPlist.plist".
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/resources/value.h"
#include "engine/video/video_player.h"
#include "engine/widgets/widget_scroll_view.h"
#include "games/reward_sequence.h"

class ShadowScene : public px::Layer {
  public:
    // Tags in the layer and in gameLayer.
    static constexpr int kStripBoxTag = 20;
    static constexpr int kButtonMenuTag = 21;
    static constexpr int kReplayMenuTag = games::reward::kReplayMenuTag;
    static constexpr int kBackTag = 1;
    static constexpr int kCardTag = 2;
    static constexpr int kReplayTag = games::reward::kReplayItemTag;
    static constexpr int kDragTagOffset = 10;  // drag copy of piece n: tag n + 10
    static constexpr int kMaxPieces = 10;
    static constexpr float kSlot = 299;  // strip slot height

    static px::RefPtr<px::Scene> createScene(int theme);
    static px::RefPtr<ShadowScene> createLayer(int theme);
    ShadowScene() = default;
    ~ShadowScene() override = default;
    std::string typeName() const override { return "ShadowScene"; }

    // Build step; false only when the layer itself cannot be set up.
    virtual bool init(int theme);
    // The card award of the reward sequence.
    virtual void receiveMessageShadow();

    void onEnter() override;
    void onExit() override;

    // Theme picture and shadows; the strip and its small pieces.
    void initSprite();
    void initScrollView();
    // Picks the piece under `point` (in this layer's space) of the strip.
    void scrollViewClick(px::WidgetScrollView* strip, px::Vec2 point);
    // A correct drop on `shadow`.
    void IntersectsRect(px::Sprite* shadow);
    // Sparkle on a shadow.
    void playParticle(px::Node* shadow);
    // Closes the strip's gap after a piece has gone.
    void setScrollContentSize();
    // Every piece is placed.
    void gameOver();
    // Reads whether the theme's card is collected; remembers it and the card number.
    bool getCardIsLock();
    // Records card n as collected.
    void setCardIsLock(int n);
    // The back, card and replay buttons.
    void MenuCallback(px::Ref* sender);

    // The reward sequence's operations (games/reward_sequence.h does the work).
    void captureAnimation() { reward.captureAnimation(); }
    void capture() { reward.capture(); }
    void playVideo(px::Node* spot, float x, float y) { reward.playVideo(spot, x, y); }
    void videoEventCallback(px::VideoPlayer* sender, px::VideoEvent e) {
        reward.videoEventCallback(sender, e);
    }
    void videoPlayOverCallback() { reward.videoPlayOverCallback(); }
    void sendMessage() { reward.sendMessage(); }
    // Shows and plays the reward video again (replay button, album closed).
    void setVideoShow() { reward.setVideoShow(); }
    // Hides and pauses the reward video (card button).
    void setVideoHidden() { reward.setVideoHidden(); }

    // First, so that the member references below bind to a constructed object.
    games::RewardSequence reward{this};
    int themeIndex = 0;
    int& theme = themeIndex;  // the name the album and the maps knew first
    int selectedPiece = 0;
    int matchedCount = 0;
    bool isDragging = false;
    bool isTouchReady = false;
    bool isMenuReady = false;
    bool cardCollected = false;
    int cardNumber = 0;
    px::Vec2 touchStartPoint;
    px::Vec2 dragStartPoint;
    px::Sprite*& framePicture = reward.framePicture;
    px::Sprite*& photo = reward.photo;
    px::Node* gameLayer = nullptr;
    std::string themeName;
    px::ValueVector shadowList;
    std::vector<std::string> smallList;
    std::map<int, px::Sprite*> stripPieces;
    px::WidgetScrollView* pieceStrip = nullptr;
    px::VideoPlayer*& videoPlayer = reward.videoPlayer;

    // Number of pieces in play (N).
    int pieceCount() const { return int(smallList.size()); }

  private:
    bool onTouchBegan(px::Touch& t);
    void onTouchMoved(px::Touch& t);
    void onTouchEnded(px::Touch& t);
    void onTouchCancelled(px::Touch& t);
    void wrongDrop(int n, px::Node* copy);
    bool albumOpen() const;
    void startRewardWhenFree();
    // The theme's entry of "yingzi_Plist.plist" (empty, with one log line, when absent).
    px::ValueMap themeEntry() const;
    // Reads "kuang" and "small" and keeps the pieces that can be played.
    void readPieces(const px::ValueMap& entry);
    // A sprite of a theme frame; a missing frame logs one line naming the atlas.
    px::RefPtr<px::Sprite> frameSprite(const std::string& frame) const;
    int cardIdForAward() const;
    // Moves the strip pieces numbered below n by dy.
    void shiftPiecesBelow(int n, float dy);
    std::string atlasPath() const;

    bool piecesRead_ = false;
    int dragTouchId_ = -1;
    px::SceneAssets assets_{this, px::services().frames(), px::services().armatures()};
};
