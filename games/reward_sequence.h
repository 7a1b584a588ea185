// The reward sequence both minigames end with: a camera flash, a framed photo, the reward
// video in the photo's box and, the first time a game is won, its card flying into the card
// button. One component does every step; a game layer holds one as a member, fills a
// RewardConfig with what differs per game, and forwards its own operations to it.
//
// Usage (a game layer `G` with members `reward` and `isMenuReady`):
//
//   RewardSequence reward{this};                          // member of G
//   // in G's build step, once the replay menu (tag 22) exists:
//   RewardConfig c = RewardConfig::forPopcorn();          // or forShadow(theme, card)
//   c.isMenuReady = &isMenuReady;
//   c.hideControls = [this] { ... };                      // hidden at the flash
//   c.showControls = [this] { ... };                      // shown again by capture()
//   c.award = [this] { receiveMessagePop(); };            // G's card-award operation
//   reward.configure(std::move(c));
//   // G's operations forward: void G::capture() { reward.capture(); } and so on;
//   // G::receiveMessagePop() { reward.receiveMessage(); }.
//
// The steps run as actions on the owner layer and its sprites, so leaving the scene drops
// them. The component keeps plain pointers to nodes of the owner's tree only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/sprite.h"
#include "engine/video/video_player.h"

namespace games {

// Tags and z-orders the sequence uses in the owner layer.
namespace reward {
constexpr int kReplayMenuTag = 22;
constexpr int kReplayItemTag = 3;
constexpr int kPhotoTag = 1;
constexpr int kCardGroupTag = 100;
constexpr int kFlashZ = 5;
constexpr int kDimZ = 4;
constexpr int kFrameZ = 6;
constexpr int kPhotoZ = 5;
constexpr int kSpotZ = 0;
constexpr int kVideoZ = 6;
constexpr int kAwardDimZ = 5;
constexpr int kCardGroupZ = 7;
// Tag of the owner's action that turns the menu back on after a video starts.
constexpr int kMenuReadyActionTag = 0x5e0;
}  // namespace reward

// What differs between the games. Every callable may be left empty (then that step does
// nothing) except isMenuReady, which must point at the owner's flag.
struct RewardConfig {
    std::string photoFile;  // asset path of the photo
    std::string videoFile;  // asset path of the reward video
    int cardNumber = 0;     // card shown by the award ("kp_bright_N.png")
    // Asked when the video starts: is the game's card already collected?
    std::function<bool()> isCardCollected;
    // At the end of the award: records the card as collected.
    std::function<void()> recordCard;
    // The value the award gives Global::setCardNumId.
    std::function<int()> cardNumIdValue;
    // The game's card-award operation (receiveMessagePop / receiveMessageShadow), which calls
    // RewardSequence::receiveMessage(). Empty: receiveMessage() is called directly.
    std::function<void()> award;
    std::function<void()> hideControls;  // at the flash
    std::function<void()> showControls;  // by capture()
    std::function<void()> flashRemoved;  // when the flash goes
    float flashSeconds = 0.9f;           // from the flash until it is removed
    std::string showLogLine;             // logged by setVideoShow()
    bool* isMenuReady = nullptr;

    // The popcorn game: "baomihua.png", "cinema.mp4", card 5 read and written under
    // "card_5", flash removed after 0.5 s, log "show1==========".
    static RewardConfig forPopcorn();
    // A shadow theme: its photo and video by name, its card, flash removed after 0.9 s, log
    // "show=========". The card callables are the scene's (getCardIsLock / setCardIsLock).
    static RewardConfig forShadow(const std::string& themeName, int cardNumber);
};

class RewardSequence {
  public:
    enum class State { Idle, Flash, Photo, Playing, PausedForAlbum, Award, Resting };

    // `owner` is the game layer holding this component; it outlives it.
    explicit RewardSequence(px::Layer* owner) : owner_(owner) {}
    ~RewardSequence();
    RewardSequence(const RewardSequence&) = delete;
    RewardSequence& operator=(const RewardSequence&) = delete;

    void configure(RewardConfig config) { config_ = std::move(config); }
    const RewardConfig& config() const { return config_; }

    // Flash: stops sounds and music, hides the controls, starts the sequence.
    void captureAnimation();
    // Frame, photo and the video's placeholder; the video follows 2.0 s later.
    void capture();
    // Creates and starts the video in the box of `spot`; the floats are unused.
    void playVideo(px::Node* spot, float, float);
    // The player's events: only COMPLETED does something.
    void videoEventCallback(px::VideoPlayer* sender, px::VideoEvent event);
    // The video has finished: rest with the replay button, or go on to the award.
    void videoPlayOverCallback();
    // The card award (what receiveMessagePop / receiveMessageShadow do).
    void receiveMessage();
    // Records the card and ends the award.
    void sendMessage();
    // Shows and plays the video again (replay button, album closed). Does nothing before
    // a video exists.
    void setVideoShow();
    // Hides and pauses the video (card button). Does nothing before a video exists.
    void setVideoHidden();

    State state() const { return state_; }

    // Nodes of the owner's tree, valid while the owner lives; nullptr until made.
    px::Sprite* framePicture = nullptr;
    px::Sprite* photo = nullptr;
    px::VideoPlayer* videoPlayer = nullptr;

  private:
    void setMenuReady(bool on);
    // After 1.0 s the menu reacts again, unless the award or the album came first.
    void menuReadyAfterVideoStart();
    void showReplayMenu(bool on);

    px::Layer* owner_;
    RewardConfig config_;
    State state_ = State::Idle;
    px::Node* awardDim_ = nullptr;
};

}  // namespace games
