/*
 * Runs a game's closing steps as a chain of delayed actions on the owner layer: flash, framed
 * photo, video, then either rest or the card award. The choice hangs on Global's IsHiden flag,
 * which playVideo() sets when the card is still missing, videoPlayOverCallback() reads, and
 * sendMessage() clears so that replays go straight to rest. state_ tells delayed callbacks and the
 * destructor which step is current. configure() has to come before captureAnimation(), because the
 * steps read config_ as they run.
 */
#include "games/reward_sequence.h"

#include "app/global.h"
#include "app/personal_api.h"
#include "cards/card_store.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/sprite_loader.h"

namespace games {

namespace {

const std::string kPublicImage = "res/public/image/";
const std::string kPublicAudio = "res/public/audio/";

px::Size visible() {
    return px::Director::getInstance()->getVisibleSize();
}
float fit() {
    return px::Director::getInstance()->screenFitFactor();
}

void playEffect(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

// Runs `fn` on `node` after `seconds`.
// Fades the photo, replacing a fade still running (a fade-in right after a fade-out must win).
void fadePhoto(px::Sprite* photo, bool in, float seconds) {
    // The photo pointer stays null until capture() has built the picture.
    if (!photo) return;
    photo->stopAllActions();
    if (in)
        photo->runAction(px::FadeIn::create(seconds));
    else
        photo->runAction(px::FadeOut::create(seconds));
}

// The action is returned so that a caller can tag it and cancel it later. Stopping it on the node
// also drops `fn`.
px::Action* after(px::Node* node, float seconds, std::function<void()> fn) {
    return node->runAction(
        px::Sequence::create(px::DelayTime::create(seconds), px::CallFunc::create(std::move(fn))));
}

}  // namespace

RewardConfig RewardConfig::forPopcorn() {
    RewardConfig c;
    c.photoFile = "res/game_popcorn/image/baomihua.png";
    c.videoFile = "res/game_shadow/video/cinema.mp4";
    c.cardNumber = cards::kPopcornCard;
    c.isCardCollected = [] { return cards::isCardCollected(cards::kPopcornCard); };
    c.recordCard = [] { cards::collectCard(cards::kPopcornCard); };
    c.cardNumIdValue = [] { return cards::kPopcornCard; };
    c.flashSeconds = 0.5f;
    c.showLogLine = "show1==========";
    return c;
}

// Leaves the card callables empty. Unless the scene fills them in, playVideo() takes the card as
// collected, so the video ends without an award, and sendMessage() falls back to cardNumber.
RewardConfig RewardConfig::forShadow(const std::string& themeName, int cardNumber) {
    RewardConfig c;
    c.photoFile = "res/game_shadow/image/" + themeName + ".png";
    c.videoFile = "res/game_shadow/video/" + themeName + ".mp4";
    c.cardNumber = cardNumber;
    c.flashSeconds = 0.9f;
    c.showLogLine = "show=========";
    return c;
}

RewardSequence::~RewardSequence() {
    // A scene left while its video shows or waits under the album must not leave the flag
    // set for the next game's card button.
    if (state_ == State::Playing || state_ == State::PausedForAlbum)
        Global::getInstance()->setVideoIsShow(false);
}

// Writes through to the owner's own flag, so the game sees the change at once.
void RewardSequence::setMenuReady(bool on) {
    if (config_.isMenuReady) *config_.isMenuReady = on;
}

void RewardSequence::showReplayMenu(bool on) {
    if (px::Node* menu = owner_->getChildByTag(reward::kReplayMenuTag)) menu->setVisible(on);
}

// Restarts the wait instead of adding a second one: a replay begun 0.4 s into an earlier wait
// still gets its full 1.0 s.
void RewardSequence::menuReadyAfterVideoStart() {
    owner_->stopActionByTag(reward::kMenuReadyActionTag);
    px::Action* a = after(owner_, 1.0f, [this] {
        // The state is checked when the wait ends, not when it starts. A 0.6 s video that ends at
        // rest still gets its buttons at 1.0 s, while an award or an open album keeps them off.
        if (state_ == State::Playing || state_ == State::Resting) setMenuReady(true);
    });
    a->setTag(reward::kMenuReadyActionTag);
}

void RewardSequence::captureAnimation() {
    // No later step returns to Idle, so a second call is ignored even once the sequence rests.
    if (state_ != State::Idle) return;  // one sequence per game
    state_ = State::Flash;
    auto& audio = px::services().audio();
    audio.stopAllEffects();
    // Both stops come before the picture sound below, which would otherwise be cut off with the
    // rest.
    audio.stopBackgroundMusic(true);
    if (config_.hideControls) config_.hideControls();
    showReplayMenu(false);

    const px::Size v = visible();
    auto flash = px::loadSprite(px::services().textures(), kPublicImage + "picture0001.png");
    flash->setPosition(v.width / 2, v.height / 2);
    // Each axis has its own factor, so a 960 by 960 view gives 2 across and 3 up.
    flash->setScale(v.width / 480, v.height / 320);
    owner_->addChild(flash.get(), reward::kFlashZ);
    playEffect(kPublicAudio + "picture.mp3");
    px::Sprite* f = flash.get();
    f->runAction(px::Sequence::create(px::Blink::create(0.4f, 1), px::CallFunc::create([f] {
                                          PersonalApi::init_Action(
                                              (kPublicImage + "picture").c_str(), 4, f, 1, 0, 0.5f);
                                      })));
    // Runs on the owner because it removes the flash, whose own actions go with it. With
    // flashSeconds at 0.5, the flash goes at 0.5 s, capture() is called at 0.6 s, the photo
    // appears at 1.1 s and the video starts at 3.1 s.
    owner_->runAction(px::Sequence::create(
        px::DelayTime::create(config_.flashSeconds), px::CallFunc::create([this, f] {
            f->removeFromParent();
            if (config_.flashRemoved) config_.flashRemoved();
        }),
        px::DelayTime::create(0.1f), px::CallFunc::create([this] { capture(); })));
}

void RewardSequence::capture() {
    after(owner_, 0.5f, [this] {
        state_ = State::Photo;
        const px::Size v = visible();
        const float s = fit();
        // The dimming layer lies at 4, below the photo at 5 and the frame at 6, so the frame's
        // edge covers the photo.
        owner_->addChild(px::LayerColor::create({0, 0, 0, 180}), reward::kDimZ);
        if (config_.showControls) config_.showControls();

        auto frame = px::loadSprite(px::services().textures(), kPublicImage + "frame_ios.png");
        frame->setPosition(v.width / 2, 640);
        frame->setScale(s);
        owner_->addChild(frame.get(), reward::kFrameZ);
        framePicture = frame.get();

        auto picture = px::loadSprite(px::services().textures(), config_.photoFile);
        picture->setPosition(v.width / 2, 680);
        picture->setScale(s);
        owner_->addChild(picture.get(), reward::kPhotoZ, reward::kPhotoTag);
        photo = picture.get();

        auto spot = px::loadSprite(px::services().textures(), kPublicImage + "shadow.png");
        spot->setPosition(v.width / 2, 680);
        spot->setScale(s);
        // Never drawn: the spot only lends its position and box to the video player.
        spot->setVisible(false);
        owner_->addChild(spot.get(), reward::kSpotZ);

        // The buttons stay off from here until 1.0 s after the video starts.
        setMenuReady(false);
        px::Node* sp = spot.get();
        after(owner_, 2.0f, [this, sp] { playVideo(sp, 0, 0); });
    });
}

void RewardSequence::playVideo(px::Node* spot, float, float) {
    // One player serves the whole game; replays go through setVideoShow(), so a second call must
    // not add another.
    if (!spot || videoPlayer) return;
    Global::getInstance()->setVideoIsShow(true);
    fadePhoto(photo, false, 2.0f);
    const bool collected = config_.isCardCollected ? config_.isCardCollected() : true;
    // True here means an award is due when the video ends. The answer is fixed now, before
    // sendMessage() records the card.
    Global::getInstance()->setIsHiden(!collected);

    auto player = px::VideoPlayer::create(px::services().audio());
    const px::Rect box = spot->getBoundingBox();
    player->setPosition(spot->getPosition());
    player->setAnchorPoint({0.5f, 0.5f});
    player->setContentSize({box.size.width, box.size.height});
    owner_->addChild(player.get(), reward::kVideoZ);
    videoPlayer = player.get();
    state_ = State::Playing;
    videoPlayer->setFileName(config_.videoFile);
    videoPlayer->play();
    // The listener stays attached, so a replay's end also reaches videoPlayOverCallback().
    videoPlayer->addEventListener(
        [this](px::VideoPlayer* sender, px::VideoEvent e) { videoEventCallback(sender, e); });
    menuReadyAfterVideoStart();
}

void RewardSequence::videoEventCallback(px::VideoPlayer*, px::VideoEvent event) {
    if (event == px::VideoEvent::COMPLETED) videoPlayOverCallback();
}

void RewardSequence::videoPlayOverCallback() {
    Global::getInstance()->setVideoIsShow(false);
    if (!Global::getInstance()->getIsHiden()) {
        state_ = State::Resting;
        // Hidden but kept in the tree, because setVideoShow() plays this same player again.
        if (videoPlayer) videoPlayer->setVisible(false);
        fadePhoto(photo, true, 0.1f);
        showReplayMenu(true);
        // A video shorter than the menu's 1.0 s wait must not leave the buttons dead.
        if (!owner_->getActionByTag(reward::kMenuReadyActionTag)) setMenuReady(true);
        return;
    }
    // The award takes the buttons at once, not only when it starts 0.05 s later.
    state_ = State::Award;
    owner_->stopActionByTag(reward::kMenuReadyActionTag);
    setMenuReady(false);
    // The frame stays hidden through the award; sendMessage() brings it back.
    if (framePicture) framePicture->setVisible(false);
    after(owner_, 0.05f, [this] {
        if (videoPlayer) {
            videoPlayer->setVisible(false);
            videoPlayer->pausePlayback();
        }
        if (config_.award)
            config_.award();
        else
            receiveMessage();
    });
}

// Sets the state and locks the buttons itself, so it also holds when a game calls it without a
// video having just ended. From this call, sendMessage() follows after about 3.1 s: 0.1 + 2.0 +
// 0.5 + 0.5.
void RewardSequence::receiveMessage() {
    state_ = State::Award;
    owner_->stopActionByTag(reward::kMenuReadyActionTag);
    setMenuReady(false);
    after(owner_, 0.1f, [this] {
        playEffect(kPublicAudio + "shouji.mp3");
        const px::Size v = visible();
        auto dim = px::LayerColor::create({0, 0, 0, 180});
        owner_->addChild(dim.get(), reward::kAwardDimZ);
        awardDim_ = dim.get();

        auto group = px::Node::create();
        group->setPosition(v.width / 2, 640);
        owner_->addChild(group.get(), reward::kCardGroupZ, reward::kCardGroupTag);
        // Degrees per 6 s: the first two rays turn once in opposite directions, the third faster
        // at about 83 degrees a second.
        const float turns[] = {-360, 360, 500};
        for (int i = 0; i < 3; ++i) {
            auto ray = px::loadSprite(px::services().textures(),
                                      kPublicImage + "guang" + std::to_string(i + 1) + ".png");
            group->addChild(ray.get(), 0);
            ray->runAction(px::RepeatForever::create(px::RotateBy::create(6, turns[i])));
        }
        auto card = px::spriteFromFrame(px::services().frames(),
                                        "kp_bright_" + std::to_string(config_.cardNumber) + ".png");
        card->setScale(1.5f);
        group->addChild(card.get(), 2);

        px::Node* g = group.get();
        // The group pointer stays valid through this wait, since the group is removed only by
        // sendMessage(), after the flight.
        after(owner_, 2.0f, [this, g, v] {
            if (awardDim_) awardDim_->removeFromParent();
            awardDim_ = nullptr;
            auto tail = px::loadSprite(px::services().textures(), kPublicImage + "tail0001.png");
            tail->setAnchorPoint({1, 1});
            tail->setPosition(-200, -200);
            tail->setScale(2.5f);
            // Order 1 puts the tail between the rays at 0 and the card at 2.
            g->addChild(tail.get(), 1);
            PersonalApi::init_Action((kPublicImage + "tail").c_str(), 4, tail.get(), 0, 0, 1.0f);
            // Scales the whole group, so the card's own 1.5 shrinks to 0.75 in place and then to
            // 0.15 on the way to the corner.
            g->runAction(px::Sequence::create(
                px::ScaleTo::create(0.5f, 0.5f),
                px::Spawn::create(px::ScaleTo::create(0.5f, 0.1f),
                                  px::MoveTo::create(0.5f, {v.width - 100, v.height - 80})),
                px::CallFunc::create([this] { sendMessage(); })));
        });
    });
}

void RewardSequence::sendMessage() {
    if (config_.recordCard) config_.recordCard();
    // Cleared once the card is recorded; otherwise each replay would end in another award.
    Global::getInstance()->setIsHiden(false);
    owner_->removeChildByTag(reward::kCardGroupTag);
    Global::getInstance()->setCardNumId(config_.cardNumIdValue ? config_.cardNumIdValue()
                                                               : config_.cardNumber);
    // The buttons stay locked for these last 0.8 s, until the frame, photo and replay menu are
    // back.
    after(owner_, 0.8f, [this] {
        state_ = State::Resting;
        setMenuReady(true);
        px::log("type=========2");
        if (framePicture) framePicture->setVisible(true);
        fadePhoto(photo, true, 0.1f);
        showReplayMenu(true);
    });
}

// Leaves IsHiden alone: if the album interrupted the first showing, the award still follows when
// the video completes.
void RewardSequence::setVideoShow() {
    if (!videoPlayer) return;
    Global::getInstance()->setVideoIsShow(true);
    px::log("%s", config_.showLogLine.c_str());
    state_ = State::Playing;
    videoPlayer->setVisible(true);
    videoPlayer->play();
    fadePhoto(photo, false, 2.0f);
    showReplayMenu(false);
    menuReadyAfterVideoStart();
}

void RewardSequence::setVideoHidden() {
    if (!videoPlayer) return;
    px::log("hide1==========");
    // Global's video flag stays set while the album is open; this state lets the destructor clear
    // it if the scene is left now.
    state_ = State::PausedForAlbum;
    // Drops a pending wait, so that it can't run while the album is open.
    owner_->stopActionByTag(reward::kMenuReadyActionTag);
    videoPlayer->setVisible(false);
    videoPlayer->pausePlayback();
    fadePhoto(photo, true, 0.1f);
    showReplayMenu(true);
}

}  // namespace games
