/*
 * Runs the chooser scene: three icons on a Carousel over a decorated sky, entered in one of two
 * ways. On a new entry the sky drops in, the icons slide in, and a character performs and speaks;
 * touches open only after it has left. On a return the icons are placed at once around the one
 * chosen last, and touches open immediately. The delays are separate actions on the layer, so the
 * order of the entrance rests on their lengths. A tap on the second icon locks the carousel,
 * stores the choice in Global and replaces the scene through the loading layer.
 */
#include "navigation/second_scene.h"

#include <cstdio>

#include "app/app_work_api.h"
#include "app/global.h"
#include "app/loading_layer.h"
#include "app/personal_api.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/random.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "engine/widgets/menu.h"
#include "navigation/main_scene.h"

namespace {

const std::string kImageDir = "res/second_scene/image/scene/";
const std::string kAudioDir = "res/second_scene/audio/scene/";
const std::string kPublicImageDir = "res/public/image/";
const std::string kPublicAudioDir = "res/public/audio/";

constexpr int kLeftShadowTag = 11;
constexpr int kCentreShadowTag = 12;
constexpr int kRightShadowTag = 13;
constexpr int kCharacterZ = 20;
constexpr float kCharacterY = 380;
constexpr float kCharacterOutX = 2273;
constexpr float kCharacterRestX = 1582;

void playEffect(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

// The swing of the clouds and stars: from +tilt to -tilt and back, 2 s each way, for ever.
px::RefPtr<px::Action> swing(float tilt) {
    // The turns are relative, so the piece must already be at +tilt: with tilt 5 it goes by -10 to
    // -5, then by +10 back to 5.
    return px::RepeatForever::create(px::Sequence::create(px::RotateBy::create(2, -2 * tilt),
                                                          px::RotateBy::create(2, 2 * tilt)));
}

}  // namespace

px::RefPtr<px::Scene> SecondScene::createScene() {
    auto scene = px::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

px::RefPtr<SecondScene> SecondScene::create() {
    auto layer = px::make<SecondScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

SecondScene::SecondScene() : Carousel(this) {}

SecondScene::~SecondScene() {
    // Let go of this scene's pictures first so that the cache can drop them.
    removeAllChildren();
    px::services().textures().removeUnusedTextures();
}

bool SecondScene::init() {
    const px::Size visible = px::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    const float fit = px::Director::getInstance()->screenFitFactor();
    const float cover = px::Director::getInstance()->coverFactor();
    scale_ = W / 1920.0f;

    moveArmed = true;
    acceptsTouches = false;
    backReady = false;

    // Index 0 is the left slot, 1 the centre and 2 the right; slotIndex holds such an index for
    // each icon, at its tag minus 1.
    slotPositions = {{sx(0), 730}, {sx(960), 730}, {sx(1920), 730}};
    // Each point lies 2400 to the right of its slot, so the icons slide in with their spacing
    // unchanged.
    offscreenPositions = {{sx(2400), 730}, {sx(3360), 730}, {sx(4320), 730}};
    // On a screen 1920 wide this covers x from 520 to 1400, which takes in the centre slot at 960
    // and leaves out the side slots at 0 and 1920.
    tapArea = px::Rect(sx(520), 296, 880 * W / 1920, 700);

    carouselConfig.itemCount = 3;
    carouselConfig.wrapBelowIndex = 2;
    // One slot spacing beyond the right end: an icon pushed off the left is put at 2880 and slides
    // to 1920. The other wrap point mirrors this with -960 and 0. Both lie 30 lower than the
    // slots, so a wrapped icon also rises a little.
    carouselConfig.wrapBelowPoint = {sx(2880), 700};
    carouselConfig.wrapAboveIndex = 0;
    carouselConfig.wrapAbovePoint = {sx(-960), 700};
    carouselConfig.stepSound = kAudioDir + "change.mp3";
    carouselConfig.stepSoundFirst = false;
    carouselConfig.stepMove = 0.3f;
    carouselConfig.stepScale = 0.2f;
    carouselConfig.stepReenable = 0.3f;
    carouselConfig.snapMove = 0.2f;
    carouselConfig.snapScale = 0.2f;
    carouselConfig.snapReenable = 0.3f;
    carouselConfig.sideScale = 0.8f;
    // Of the slots at 0, 960 and 1920 only the middle one falls in this band, so a step leaves
    // just one icon at full size.
    carouselConfig.fullMin = sx(100);
    carouselConfig.fullMax = sx(1870);
    carouselConfig.dragMin = sx(50);
    carouselConfig.dragMax = sx(1820);
    carouselConfig.centreX = W / 2;
    carouselConfig.dragDivisor = 960;
    carouselConfig.dragShrink = 0.2f;
    carouselConfig.restMin = sx(50);
    carouselConfig.restMax = sx(1870);

    addChild(px::LayerColor::create({255, 255, 255, 255}), 0);

    auto back = px::MenuItemImage::create(
        px::services().textures(), kPublicImageDir + "backBegan.png",
        kPublicImageDir + "backEnded.png", [this](px::Ref* sender) { MenuCallback(sender); });
    back->setPosition(100, H - 80);
    back->setScale(fit);
    auto menu = px::Menu::create({back.get()});
    menu->setPosition(0, 0);
    addChild(menu, 3);

    auto hill = px::loadSprite(px::services().textures(), kImageDir + "hillBg.png");
    hill->setAnchorPoint({0.5f, 0});
    hill->setPosition(sx(960), 0);
    hill->setScale(cover);
    addChild(hill, 2);

    auto low1 = px::loadSprite(px::services().textures(), kImageDir + "cloudBottom1.png");
    low1->setPosition(sx(985), 0);
    addChild(low1, 1);
    auto low2 = px::loadSprite(px::services().textures(), kImageDir + "cloudBottom2.png");
    low2->setPosition(sx(1553), 64);
    addChild(low2, 1);

    slotIndex.assign(3, 0);
    auto addIcons = [this](const std::vector<px::Vec2>& at) {
        for (int n = 1; n <= 3; ++n) {
            char name[32];
            if (n == 1)
                std::snprintf(name, sizeof name, "choose_android.png");
            else
                std::snprintf(name, sizeof name, "choose%d.png", n);
            auto icon = px::loadSprite(px::services().textures(), kImageDir + name);
            icon->setPosition(at[size_t(n - 1)]);
            icon->setScale(0.8f);
            addChild(icon, 5, n);
        }
    };

    if (Global::getInstance()->getChooseEnterType() == ENTER_NEW) {
        startPositions = slotPositions;
        slotIndex = {0, 1, 2};
        addIcons(offscreenPositions);
        initCloud();
    } else {
        int middle = Global::getInstance()->getMiddleIconTag();
        // Any stored value outside 1 to 3 puts the second icon in the centre.
        if (middle < 1 || middle > 3) middle = 2;
        startPositions.assign(3, {});
        for (int k = 1; k <= 3; ++k) {
            // Puts the icon tagged middle in slot 1. With middle 3, icon 1 gives -1 and lands in
            // slot 2, icon 2 in slot 0 and icon 3 in slot 1; adding 3 is needed because the
            // remainder of a negative number is negative in C++.
            int slot = ((k - middle + 1) % 3 + 3) % 3;
            slotIndex[size_t(k - 1)] = slot;
            startPositions[size_t(k - 1)] = slotPositions[size_t(slot)];
        }
        addIcons(startPositions);
        backInitScene();
        adjustSpriteScale();
    }

    // Until this half second is over MenuCallback ignores the back button.
    runAction(px::Sequence::create(px::DelayTime::create(0.5f),
                                   px::CallFunc::create([this] { backReady = true; })));

    addTouchListener(px::forwardingTouchListener(this));
    return true;
}

void SecondScene::onEnter() {
    px::Layer::onEnter();
    px::services().audio().playBackgroundMusic(kAudioDir + "sceneBg.mp3", true);
}

void SecondScene::onExit() {
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    px::Layer::onExit();
}

void SecondScene::addSkyPiece(const std::string& file, px::Vec2 rest, float startY, float tilt,
                              bool dropIn) {
    auto piece = px::loadSprite(px::services().textures(), kImageDir + file);
    // Anchored at the top middle, the piece swings as if hung from its upper edge.
    piece->setAnchorPoint({0.5f, 1});
    addChild(piece, 1);
    if (dropIn) {
        piece->setPosition(rest.x, startY);
        piece->runAction(px::Sequence::create(px::MoveTo::create(0.2f, rest),
                                              px::RotateBy::create(1, tilt), swing(tilt)));
    } else {
        piece->setPosition(rest);
        piece->runAction(px::Sequence::create(px::RotateBy::create(1, tilt), swing(tilt)));
    }
}

void SecondScene::initCloud() {
    addSkyPiece("cloudUp.png", {sx(513), 1510}, 1810, 5, true);
    addSkyPiece("cloudUp1.png", {sx(1511), 1512}, 1821, -5, true);
    addSkyPiece("star1.png", {sx(212), 1420}, 1720, -5, true);
    addSkyPiece("star2.png", {sx(1820), 1483}, 1783, 5, true);
    // The sky pieces land after 0.2 s, so they are down before the icons set off.
    runAction(px::Sequence::create(px::DelayTime::create(0.5f),
                                   px::CallFunc::create([this] { iconOut(); })));
}

void SecondScene::iconOut() {
    for (int n = 1; n <= 3; ++n)
        if (px::Node* icon = getChildByTag(n))
            icon->runAction(px::MoveTo::create(0.5f, startPositions[size_t(n - 1)]));
    // adjustSpriteScale judges by position, so it waits 0.1 s beyond the 0.5 s slide; earlier the
    // icons might still be on their way.
    runAction(px::Sequence::create(px::DelayTime::create(0.6f),
                                   px::CallFunc::create([this] { adjustSpriteScale(); })));
    runAction(px::Sequence::create(px::DelayTime::create(0.7f), px::CallFunc::create([this] {
                                       addShadows(355);
                                       addArmation(px::services().random().uniformInt(1, 4));
                                   })));
}

void SecondScene::backInitScene() {
    addSkyPiece("cloudUp.png", {sx(513), 1510}, 1510, 5, false);
    addSkyPiece("cloudUp1.png", {sx(1511), 1512}, 1512, -5, false);
    addSkyPiece("star1.png", {sx(212), 1420}, 1420, -5, false);
    addSkyPiece("star2.png", {sx(1820), 1483}, 1483, 5, false);
    addShadows(350);
    // No character appears on this way in, and otherwise it is its departure that opens touches,
    // so they are opened here.
    acceptsTouches = true;
}

void SecondScene::addShadows(float rightY) {
    auto left = px::loadSprite(px::services().textures(), kImageDir + "leftShadow.png");
    left->setPosition(sx(-300), 360);
    left->setScale(1.5f);
    addChild(left, 4, kLeftShadowTag);
    auto centre = px::loadSprite(px::services().textures(), kImageDir + "centreShadow.png");
    centre->setPosition(sx(940), -62);
    centre->setScale(2.0f);
    addChild(centre, 4, kCentreShadowTag);
    auto right = px::loadSprite(px::services().textures(), kImageDir + "rightShadow.png");
    right->setPosition(sx(2225), rightY);
    right->setScale(1.5f);
    addChild(right, 4, kRightShadowTag);
}

void SecondScene::setShadow(bool visible) {
    // A shadow that has not been added yet is skipped, as during the new entrance before
    // addShadows has run.
    for (int tag : {kLeftShadowTag, kCentreShadowTag, kRightShadowTag})
        if (px::Node* shadow = getChildByTag(tag)) shadow->setVisible(visible);
}

void SecondScene::addArmation(int reaction) {
    static const char* const kFirst[] = {"haixiu-0001.png", "hi-0001.png", "laugh-0001.png",
                                         "sikao-0001.png"};
    if (reaction < 1 || reaction > 4) return;
    auto sprite = px::loadSprite(px::services().textures(), kPublicImageDir + kFirst[reaction - 1]);
    sprite->setPosition(sx(kCharacterOutX), kCharacterY);
    addChild(sprite, kCharacterZ);
    // A plain pointer to a child that the layer keeps, so whoever removes the sprite must replace
    // or clear it.
    characterSprite = sprite.get();
    sprite->runAction(px::MoveTo::create(0.3f, {sx(kCharacterRestX), kCharacterY}));

    // The delays run on the layer, not on the sprite, so they outlive the stopAllActions and the
    // sprite change made during a reaction. The delayed lambda below captures this helper by value
    // because it runs after the method has returned.
    auto after = [this](float delay, std::function<void()> fn) {
        runAction(px::Sequence::create(px::DelayTime::create(delay),
                                       px::CallFunc::create(std::move(fn))));
    };
    // The reaction starts once the character stands.
    after(0.3f, [this, reaction, after] {
        const std::string dir = kPublicImageDir;
        switch (reaction) {
            case 1:
                PersonalApi::init_Action((dir + "haixiu-").c_str(), 2, characterSprite, 1, 0, 0.5f);
                // The delay equals the last number given to init_Action above, here 0.5, and the
                // same pairing holds in the other cases; change both together.
                after(0.5f, [this] {
                    startTalkingLoop();
                    playArmationAudio(1);
                });
                break;
            case 2:
                // Here the speech starts together with the gesture, so its waiting time in
                // playArmationAudio also covers these 0.7 s; in the other cases the speech comes
                // after the gesture.
                playArmationAudio(2);
                PersonalApi::init_Action((dir + "hi-").c_str(), 4, characterSprite, 1, 0, 0.7f);
                after(0.7f, [this] { talkingSpriteReplaces(); });
                break;
            case 3:
                PersonalApi::init_Action((dir + "laugh-").c_str(), 2, characterSprite, 0, 0, 2.0f);
                playEffect(kPublicAudioDir + "pipsa_daxiao.mp3");
                after(2.0f, [this] {
                    talkingSpriteReplaces();
                    playArmationAudio(3);
                });
                break;
            case 4:
                PersonalApi::init_Action((dir + "sikao-").c_str(), 2, characterSprite, 1, 0, 0.5f);
                after(0.5f, [this] {
                    startTalkingLoop();
                    playArmationAudio(4);
                });
                break;
        }
    });
}

void SecondScene::startTalkingLoop() {
    if (!characterSprite) return;
    characterSprite->stopAllActions();
    PersonalApi::init_Action((kPublicImageDir + "shuohua-").c_str(), 3, characterSprite, 0, 0,
                             0.8f);
}

void SecondScene::talkingSpriteReplaces() {
    if (characterSprite) characterSprite->removeFromParent();
    auto sprite = px::loadSprite(px::services().textures(), kPublicImageDir + "shuohua-0001.png");
    sprite->setPosition(sx(kCharacterRestX), kCharacterY);
    addChild(sprite, kCharacterZ);
    characterSprite = sprite.get();
    startTalkingLoop();
}

void SecondScene::playArmationAudio(int reaction) {
    const bool chinese = Global::getInstance()->getLangueType() == AUDIO_CHINESE;
    // Seconds until the character moves off, set per clip and, for reactions 2 and 3, per
    // language; nothing here learns when a clip has really ended.
    float wait = 0;
    switch (reaction) {
        case 1:
            playEffect(kPublicAudioDir + (chinese ? "haoxiangni_c.mp3" : "haoxiangni_e.mp3"));
            wait = 5.0f;
            break;
        case 2:
            AppWorkApi::callJavaPlayEffect(chinese ? "chinese" : "english");
            wait = chinese ? 8.5f : 7.8f;
            break;
        case 3:
            playEffect(kPublicAudioDir + (chinese ? "dianying_c.mp3" : "dianying_e.mp3"));
            wait = chinese ? 4.0f : 5.2f;
            break;
        case 4:
            playEffect(kPublicAudioDir + (chinese ? "tansuo_c.mp3" : "tansuo_e.mp3"));
            wait = 3.0f;
            break;
        default:
            return;
    }
    characterLeavesAfter(wait);
}

void SecondScene::characterLeavesAfter(float wait) {
    runAction(
        px::Sequence::create(px::DelayTime::create(wait), px::CallFunc::create([this] {
                                 if (!characterSprite) {
                                     acceptsTouches = true;
                                     return;
                                 }
                                 characterSprite->runAction(px::Sequence::create(
                                     px::MoveTo::create(0.2f, {sx(kCharacterOutX), kCharacterY}),
                                     px::CallFunc::create([this] {
                                         if (characterSprite) characterSprite->removeFromParent();
                                         characterSprite = nullptr;
                                         // For a new entry with reaction 3 in Chinese this comes
                                         // about 0.5 + 0.7 + 0.3 + 2.0 + 4.0 + 0.2 = 7.7 s after
                                         // init.
                                         if (!carouselLocked) acceptsTouches = true;
                                     })));
                             })));
}

bool SecondScene::onTouchBegan(px::Touch& touch) {
    return carouselTouchBegan(touch);
}
void SecondScene::onTouchMoved(px::Touch& touch) {
    carouselTouchMoved(touch);
}
void SecondScene::onTouchEnded(px::Touch& touch) {
    carouselTouchEnded(touch);
}
void SecondScene::onTouchCancelled(px::Touch& touch) {
    carouselTouchCancelled(touch);
}

void SecondScene::carouselTap(px::Vec2 point) {
    // A step taken during this same touch clears acceptsTouches, so a finger that returns near its
    // start cannot choose an icon until the step has settled.
    if (!acceptsTouches || !tapArea.containsPoint(point)) return;
    for (int tag = 1; tag <= 3; ++tag) {
        px::Node* icon = getChildByTag(tag);
        if (!icon || !icon->getBoundingBox().containsPoint(point)) continue;
        if (tag == 2) {
            // carouselLocked keeps a pending settle from opening touches again, and makes the rest
            // of carouselTouchEnded skip its snap-back, so the icon can finish growing.
            acceptsTouches = false;
            carouselLocked = true;
            icon->setLocalZOrder(6);
            playEffect(kAudioDir + "clickMap.mp3");
            if (px::Node* shadow = getChildByTag(kCentreShadowTag))
                shadow->runAction(px::ScaleTo::create(0.3f, 2.2f));
            icon->runAction(px::Sequence::create(px::ScaleTo::create(0.3f, 1.2f),
                                                 px::CallFunc::create([this] { chooseScene(2); })));
        } else {
            const bool chinese = Global::getInstance()->getLangueType() == AUDIO_CHINESE;
            // The other two icons only answer with a sound; the scene stays and touches remain
            // open.
            playEffect(kPublicAudioDir + (chinese ? "qidai_c.mp3" : "qidai_e.mp3"));
        }
    }
}

void SecondScene::chooseScene(int tag) {
    SCENE_VALUE value;
    // The icon numbers and the map numbers do not run alike: icon 1 leads to SCENE_MAP2 and icon 2
    // to SCENE_MAP1. carouselTap passes only 2.
    switch (tag) {
        case 1:
            value = SCENE_MAP2;
            break;
        case 2:
            value = SCENE_MAP1;
            break;
        case 3:
            value = SCENE_MAP3;
            break;
        default:
            return;
    }
    // init reads this on the way back to put the same icon in the centre slot again.
    Global::getInstance()->setMiddleIconTag(tag);
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    px::Director::getInstance()->replaceScene(LoadingLayer::createScene(value));
}

void SecondScene::MenuCallback(px::Ref* /*sender*/) {
    if (!backReady) return;
    // Goes to the Java side, where the speech of reaction 2 was started.
    AppWorkApi::callJavaStaticVoidMathod("stopPlaySound");
    playEffect(kPublicAudioDir + "a7back.mp3");
    px::Director::getInstance()->replaceScene(MainScene::createScene());
}
