/*
 * Sets up the title layer with its buttons and the balloon, and answers touches on release by
 * testing each picture's box. The language kept in Global picks the button picture, the balloon's
 * idle and its tap reaction, so a switch changes all of them together. Tapping the balloon sets
 * the chooser's entry type and plays the reaction, and a delayed action then replaces the scene.
 * Once the parents' page has opened, parentCenterOpen_ makes the title ignore later touches.
 */
#include "navigation/main_scene.h"

#include "app/app_work_api.h"
#include "app/global.h"
#include "engine/actions/actions.h"
#include "engine/animation/armature.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/clock.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "navigation/second_scene.h"
#include "parents/parent_center.h"

namespace {

const std::string kImageDir = "res/mainScene/image/";
const std::string kAudioDir = "res/mainScene/audio/";
const std::string kArmatureFile = kImageDir + "qiqiu.ExportJson";

constexpr int kMoreTag = 101;
constexpr int kParentTag = 102;
constexpr int kLanguageTag = 103;
constexpr int kParentCenterZ = 1000;

void playEffect(const std::string& file) {
    px::services().audio().playEffect(kAudioDir + file, false, 1, 0, 1);
}

bool chinese() {
    return Global::getInstance()->getLangueType() == AUDIO_CHINESE;
}

}  // namespace

px::RefPtr<px::Scene> MainScene::createScene() {
    auto scene = px::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

px::RefPtr<MainScene> MainScene::create() {
    auto layer = px::make<MainScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

MainScene::~MainScene() {
    // The children go first so that their textures are unused when the cache is swept.
    removeAllChildren();
    // The pointer does not own the balloon, which went with the children above.
    balloonArmature = nullptr;
    px::services().armatures().removeArmatureFileInfo(kArmatureFile);
    px::services().textures().removeUnusedTextures();
}

bool MainScene::init() {
    auto* director = px::Director::getInstance();
    const float W = director->getVisibleSize().width;
    const float fit = director->screenFitFactor();

    addChild(px::LayerColor::create({167, 255, 238, 255}), 0);

    auto background = px::loadSprite(px::services().textures(), kImageDir + "main_bg.png");
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(W / 2, 0);
    background->setScale(director->coverFactor());
    addChild(background, 0);

    auto language = px::loadSprite(px::services().textures(),
                                   kImageDir + (chinese() ? "Chinese.png" : "English.png"));
    // x is given for a width of 1920 and scaled to the real one: at a width of 1440 the button
    // stands at 75.
    language->setPosition(W * 100 / 1920, 1180);
    language->setScale(fit);
    addChild(language, 0, kLanguageTag);

    // Decided once, when the layer is built; without the button, the lookup by tag in onTouchEnded
    // finds nothing and skips it.
    if (px::services().clock().now() > kReleaseMoment) {
        auto more = px::loadSprite(px::services().textures(), kImageDir + "weiba.png");
        more->setPosition(W * 50 / 1920, 100);
        more->setScale(fit);
        addChild(more, 0, kMoreTag);
        // The moves of +30 and -30 and the turns of 5 and -5 cancel out, so the picture does not
        // drift however often the 6.4 s cycle repeats.
        more->runAction(px::RepeatForever::create(
            px::Sequence::create(px::DelayTime::create(5), px::MoveBy::create(0.5f, {30, 0}),
                                 px::RotateBy::create(0.1f, 5), px::RotateBy::create(0.1f, -5),
                                 px::RotateBy::create(0.1f, 5), px::RotateBy::create(0.1f, -5),
                                 px::MoveBy::create(0.5f, {-30, 0}))));
    }

    auto parent = px::loadSprite(px::services().textures(), kImageDir + "parent_bt.png");
    parent->setPosition(W * 1800 / 1920, 1180);
    parent->setScale(fit);
    addChild(parent, 0, kParentTag);

    // Loaded before addArmature, which creates the balloon from this data by name.
    px::services().armatures().addArmatureFileInfo(kArmatureFile);
    addArmature();

    auto touch = std::make_shared<px::TouchListener>();
    touch->swallow = false;
    touch->onBegan = [this](px::Touch& t) { return onTouchBegan(t); };
    touch->onEnded = [this](px::Touch& t) { onTouchEnded(t); };
    addTouchListener(touch);

    auto keys = std::make_shared<px::KeyListener>();
    keys->onReleased = [this](int code) { onKeyReleased(code); };
    addKeyListener(keys);
    return true;
}

void MainScene::onEnter() {
    px::Layer::onEnter();
    px::services().audio().playBackgroundMusic(kAudioDir + "main_bg.mp3", true);
}

void MainScene::onExit() {
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    px::Layer::onExit();
}

void MainScene::addArmature() {
    auto* director = px::Director::getInstance();
    auto armature = px::Armature::create(px::services().armatures(), "qiqiu");
    // The rest of the title is built even without the balloon; balloonArmature then stays null,
    // which changeArmature and the touch test both check for.
    if (!armature) return;
    armature->setPosition(director->getVisibleSize().width / 2, 170);
    armature->setScale(director->screenFitFactor());
    addChild(armature, 1);
    balloonArmature = armature.get();
    balloonArmature->getAnimation()->play(chinese() ? "DAIJI2" : "DAIJI1");
}

void MainScene::changeArmature(int n) {
    if (!balloonArmature || n < 1 || n > 4) return;
    static const char* const kNames[] = {"DAIJI1", "DAIJI2", "DIANJI1", "DIANJI2"};
    balloonArmature->getAnimation()->play(kNames[n - 1]);
    if (n >= 3) {
        // The delay runs on the layer, and the next scene is created only when it ends, so the
        // chooser reads the globals as they are then.
        runAction(px::Sequence::create(px::DelayTime::create(0.7f), px::CallFunc::create([] {
                                           px::Director::getInstance()->replaceScene(
                                               SecondScene::createScene());
                                       })));
    }
}

bool MainScene::onTouchBegan(px::Touch&) {
    // Taking each touch is what brings its end to onTouchEnded, where the hit tests are made.
    return true;
}

void MainScene::onTouchEnded(px::Touch& touch) {
    // The page takes every touch; one that began on the title before it opened ends here
    // and must not reach the title either.
    if (parentCenterOpen_) return;
    // The boxes of the children are in this layer's space, so the point is converted first.
    const px::Vec2 p = convertToNodeSpace(touch.location);

    if (balloonArmature && balloonArmature->getBoundingBox().containsPoint(p)) {
        // Set before the chooser is created, whose init takes ENTER_NEW as the sign to play the
        // full entrance.
        Global::getInstance()->setChooseEnterType(ENTER_NEW);
        playEffect("main_qiqiu.mp3");
        changeArmature(chinese() ? 4 : 3);
    }

    if (auto* language = dynamic_cast<px::Sprite*>(getChildByTag(kLanguageTag));
        language && language->getBoundingBox().containsPoint(p)) {
        playEffect("main_button.mp3");
        // Each branch stores the other language, then swaps in its picture and its idle, 1 for
        // English and 2 for Chinese.
        if (chinese()) {
            Global::getInstance()->setLangueType(AUDIO_ENGLISH);
            px::setSpriteFile(px::services().textures(), language, kImageDir + "English.png");
            changeArmature(1);
        } else {
            Global::getInstance()->setLangueType(AUDIO_CHINESE);
            px::setSpriteFile(px::services().textures(), language, kImageDir + "Chinese.png");
            changeArmature(2);
        }
    }

    if (px::Node* more = getChildByTag(kMoreTag); more && more->getBoundingBox().containsPoint(p)) {
        playEffect("main_button.mp3");
        AppWorkApi::callMore();
        AppWorkApi::umCountEvent("more");
    }

    if (px::Node* parent = getChildByTag(kParentTag);
        parent && parent->getBoundingBox().containsPoint(p)) {
        playEffect("main_button.mp3");
        if (auto centre = ParentCenter::create()) {
            addChild(centre, kParentCenterZ);
            // Set only if the page was created, so a failed creation leaves the title answering
            // touches.
            parentCenterOpen_ = true;
        }
        AppWorkApi::umCountEvent("parent");
    }
}

void MainScene::onKeyReleased(int) {
    // The key code is ignored: releasing any key sends this request.
    AppWorkApi::callJavaStaticVoidMathod("sendMSG_ColoseAPPDialog");
}
