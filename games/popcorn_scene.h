// The popcorn game: tap kernels until the bucket is full, then the reward sequence.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "games/reward_sequence.h"

class PopcornScene : public px::Layer {
  public:
    // Layer children the game and its tests find by tag.
    static constexpr int kSeedTag = 1;
    static constexpr int kHandTag = 2;
    static constexpr int kBucketTag = 5;
    static constexpr int kButtonMenuTag = 10;
    static constexpr int kReplayMenuTag = 22;
    static constexpr int kBackItemTag = 1;
    static constexpr int kCardItemTag = 2;
    static constexpr int kReplayItemTag = 3;
    // The schedule key of the hint timer (the album starts it again under this key).
    static constexpr const char* kHintTimerKey = "updateCustom";
    // Landings that fill the bucket, and the pieces alive at once that stop taps and hints.
    static constexpr int kFullBucket = 50;
    static constexpr int kMaxLivePieces = 50;

    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<PopcornScene> create();
    PopcornScene();
    ~PopcornScene() override;
    std::string typeName() const override { return "PopcornScene"; }

    void onEnter() override;
    void onExit() override;

    // The hint cycle's timer (every 1.0 s while the game waits for a touch).
    void updateCustom(float dt);
    // Starts the hint timer: every 1.0 s for ever, the first call `firstDelay` s from now
    // (a delay of 0 means one interval). Stopping it is unschedule(kHintTimerKey).
    void startHintTimer(float firstDelay = 1.0f);
    void stopHintTimer();
    // A new seed when one was tapped, then the hand next to the seed.
    void addHint();

    // Bursts of a tapped piece of kind 3, 1 and 2.
    void newBigPopcorn();
    void newMiddlePopcorn();
    void newSmallPopcorn();
    // A piece reached the bucket.
    void addPopcorn(px::Sprite* piece);
    // Redraws the bar for progressLevel (and plays its sound).
    void setProgress();

    // The mascot: reaction 1 intro, 2 celebration.
    void addArmation(int reaction);
    void playArmationAudio(int reaction);
    void playParticle();

    // The back (1), card (2) and replay (3) buttons.
    void MenuCallback(px::Ref* sender);

    // Reward sequence.
    void captureAnimation();
    void capture();
    void playVideo(px::Sprite* spot, float, float);
    void videoEventCallback(px::Ref* sender, px::VideoEvent event);
    void videoPlayOverCallback();
    void receiveMessagePop();
    void sendMessage();
    // Shows and plays the reward video again (replay button, album closed).
    void setVideoShow();
    // Hides and pauses the reward video (card button).
    void setVideoHidden();

    // A piece and what a tap on it makes (1, 2 or 3).
    struct Piece {
        px::Sprite* sprite;
        int kind;
    };

    int landedCount = 0;
    int progressLevel = 0;
    int overflowSlot = -1;
    int livePieces = 0;
    bool isTouchReady = false;
    bool isCardReady = false;
    bool isMenuReady = false;
    bool seedPending = false;
    int hintTick = 0;
    // The reward sequence's steps; its nodes are the photo frame, the photo and the video.
    games::RewardSequence reward{this};
    px::Sprite*& framePicture = reward.framePicture;
    px::Sprite* progressBackground = nullptr;
    px::Sprite* progressBar = nullptr;
    px::Sprite* character = nullptr;
    px::Sprite*& photo = reward.photo;
    std::vector<px::Vec2> overflowPositions;
    // Every piece not tapped (landed or not), in the order it was made: the hit test walks
    // this order, so which of two overlapping pieces a tap bursts is the same on every run.
    std::vector<Piece> pieces;
    std::set<const px::Sprite*> landedPieces;
    px::TouchListenerPtr touchListener;
    px::VideoPlayer*& videoPlayer = reward.videoPlayer;

  private:
    bool init();
    bool onTouchBegan(px::Touch& touch);
    // Adds a piece of a kind at a design point (tag: kSeedTag or none) and lists it.
    px::Sprite* addPiece(int kind, px::Vec2 at, float scale, int tag);
    // A seed (kind 1, tag 1) that shakes with its sound 1.0 s later.
    void addSeed(px::Vec2 at);
    // Both pieces of a burst; fallScale < 0 keeps a piece's scale while it falls.
    void burst(int kindA, float fallScaleA, int kindB, float fallScaleB);
    void land(px::Sprite* piece);
    // The progress frame, the bar and the button menu, hidden by the flash.
    void showControls(bool on);
    void finale();
    // Moves the mascot out, removes it, then the end of the reaction.
    void mascotLeaves(int reaction);
    static void shakeNode(px::Node* node);
    static void playEffect(const std::string& path);

    px::SceneAssets assets_;
};
