/*
 * Builds the screen on which a jigsaw theme is picked from a carousel of pictures. init works out
 * the slots, hit areas and settings for the Carousel base, places one sprite per theme and
 * registers for touches at the end. The touch handlers hand everything to the base, and
 * carouselTap turns a tap into a step to either side or a choice. A sprite's tag is its theme
 * number, from 1 to kThemes, which leaves 0 free to mean no picture. Choosing a theme and going
 * back both lock the carousel before replacing the scene.
 */
#include "jigsaw/choose_scene.h"

#include <cstdio>

#include "app/game_app.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/sprite_loader.h"
#include "engine/widgets/menu.h"
#include "jigsaw/jigsaw_scene.h"
#include "navigation/main_scene.h"

namespace {

const std::string kImageDir = "res/game_jigsaw/image/";
const std::string kAudioDir = "res/game_jigsaw/audio/";

void playEffect(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

}  // namespace

px::RefPtr<px::Scene> ChooseScene::createScene() {
    auto scene = px::Scene::create();
    // If the layer fails to initialise, the caller gets an empty scene, not null.
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

px::RefPtr<ChooseScene> ChooseScene::create() {
    auto layer = px::make<ChooseScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

ChooseScene::ChooseScene() : Carousel(this) {}

bool ChooseScene::init() {
    px::Director* director = px::Director::getInstance();
    const px::Size visible = director->getVisibleSize();
    const float W = visible.width, H = visible.height;
    // Horizontal positions are laid out for a width of 1920 and scaled by s; heights are used as
    // they are. At W = 1440, s is 0.75 and the centre slot falls at 720, still W / 2.
    const float s = W / 1920.0f;
    const float k = director->screenFitFactor();

    moveArmed = true;
    acceptsTouches = true;

    // Slots run from left to right: 1, 2 and 3 are the left, centre and right places, while 0 and
    // 4 lie beyond the screen's edges.
    slotPositions = {
        {-860 * s, 640}, {50 * s, 640}, {960 * s, 640}, {1870 * s, 640}, {2730 * s, 640}};
    // The three areas leave gaps between them: before scaling, left ends at 336, centre spans 541
    // to 1388 and right starts at 1538. A tap in a gap does nothing.
    centreArea = px::Rect(541 * s, 285, 847 * s, 711);
    leftArea = px::Rect(-276 * s, 360, 612 * s, 514);
    rightArea = px::Rect(1538 * s, 360, 612 * s, 514);

    CarouselConfig& c = carouselConfig;
    c.itemCount = kThemes;
    // A wrapping item waits on the off-screen slot of its side, so it glides in from beyond
    // the screen's edge whatever the screen's shape.
    c.wrapBelowIndex = 3;
    c.wrapBelowPoint = slotPositions[4];
    c.wrapAboveIndex = 1;
    c.wrapAbovePoint = slotPositions[0];
    c.stepSound = kAudioDir + "a6change.mp3";
    c.stepSoundFirst = true;
    c.stepMove = 0.3f;
    c.stepScale = 0.2f;
    c.stepReenable = 0.5f;
    c.snapMove = 0.2f;
    c.snapScale = 0.2f;
    c.snapReenable = 0.5f;
    c.sideScale = 0.65f;
    c.fullMin = 100 * k;
    c.fullMax = 1870 * k;
    c.dragMin = 100 * s;
    c.dragMax = 1820 * s;
    c.centreX = W / 2;
    // 910 is the unscaled distance between neighbouring slots (960 - 50), and a shrink of 0.35
    // from full size gives the sideScale of 0.65. Keep these in step with slotPositions.
    c.dragDivisor = 910;
    c.dragShrink = 0.35f;
    // At rest the side pictures take the size a step gives them: with the band's edges
    // included, the right picture would stand at full size on a 3:2 screen until the first
    // step shrank it.
    c.restMin = 100 * k;
    c.restMax = 1870 * k;
    c.restEdgesIncluded = false;
    c.rearmOnEveryEnd = true;

    auto background = px::loadSprite(px::services().textures(), kImageDir + "jigsaw_bg.png");
    background->setPosition(W / 2, H / 2);
    background->setScale(director->coverFactor());
    addChild(background, 0);

    auto back = px::MenuItemImage::create(px::services().textures(), kImageDir + "back1.png",
                                          kImageDir + "back2.png",
                                          [this](px::Ref* sender) { MenuCallback(sender); });
    back->setPosition(100 * k, 1180);
    back->setScale(k);
    auto menu = px::Menu::create({back.get()});
    menu->setPosition(0, 0);
    // Drawn above the pictures (1) and the background (0).
    addChild(menu, 2);

    int middle = 0;
    if (GameApp* app = GameApp::getInstance()) middle = app->getMiddleStoryTag();
    px::log("middle======%d", middle);
    // Without an app the value is still 0, so that case also falls back to theme 2.
    if (middle < 1 || middle > kThemes) middle = 2;

    // The remembered theme in the centre slot, the others in cyclic order around it.
    slotIndex.assign(kThemes, 0);
    startPositions.assign(kThemes, {});
    for (int n = 1; n <= kThemes; ++n) {
        // The remembered theme gets 1 % kThemes + 1 = 2, the centre slot. Since % keeps the sign
        // in C++, kThemes is added before the second %: for n = 1 and middle = 3, -1 becomes
        // kThemes - 1 and the index kThemes. Indexes run from 1 to kThemes, so slotPositions must
        // reach that far.
        const int index = ((n - middle + 1) % kThemes + kThemes) % kThemes + 1;
        slotIndex[size_t(n - 1)] = index;
        startPositions[size_t(n - 1)] = slotPositions[size_t(index)];
    }
    for (int n = 1; n <= kThemes; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "choose%d.png", n);
        auto item = px::loadSprite(px::services().textures(), kImageDir + name);
        item->setPosition(startPositions[size_t(n - 1)]);
        // The tag is how itemAt finds the picture again.
        addChild(item, 1, n);
    }
    adjustSpriteScale();

    addTouchListener(px::forwardingTouchListener(this));
    return true;
}

void ChooseScene::onEnter() {
    px::Layer::onEnter();
    px::services().audio().playBackgroundMusic(kAudioDir + "a5bg.mp3", true);
}

void ChooseScene::onExit() {
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    px::Layer::onExit();
}

bool ChooseScene::onTouchBegan(px::Touch& touch) {
    return carouselTouchBegan(touch);
}
void ChooseScene::onTouchMoved(px::Touch& touch) {
    carouselTouchMoved(touch);
}
void ChooseScene::onTouchEnded(px::Touch& touch) {
    carouselTouchEnded(touch);
}
void ChooseScene::onTouchCancelled(px::Touch& touch) {
    carouselTouchCancelled(touch);
}

// Returns 0 when no picture is hit; where boxes overlap, the lowest tag wins. The point must be in
// this layer's coordinates, as the bounding boxes are.
int ChooseScene::itemAt(px::Vec2 point) const {
    for (int tag = 1; tag <= kThemes; ++tag) {
        px::Node* item = getChildByTag(tag);
        if (item && item->getBoundingBox().containsPoint(point)) return tag;
    }
    return 0;
}

void ChooseScene::carouselTap(px::Vec2 point) {
    if (centreArea.containsPoint(point)) {
        // The area can be larger than the picture: a tap beside it gives 0, which chooseTheme
        // ignores.
        chooseTheme(itemAt(point));
        return;
    }
    // At most one step per touch: a drag that stepped and came back is not stepped again.
    if (touchStepped()) return;
    if (leftArea.containsPoint(point)) {
        if (itemAt(point) == 0) return;
        // Closed before the step starts, so that another tap cannot start a second one while the
        // pictures move.
        acceptsTouches = false;
        // The left picture reaches the centre by everything moving right, from slot 1 to slot 2;
        // the right side mirrors this.
        moveRight();
    } else if (rightArea.containsPoint(point)) {
        if (itemAt(point) == 0) return;
        acceptsTouches = false;
        moveLeft();
    }
}

void ChooseScene::moveLeft() {
    allSpriteMove(-1);
}

void ChooseScene::moveRight() {
    allSpriteMove(1);
}

void ChooseScene::chooseTheme(int n) {
    if (n == 0) return;
    // Stored so that init can put this theme in the centre the next time the screen is built.
    if (GameApp* app = GameApp::getInstance()) app->setMiddleStoryTag(n);
    // Leaving: nothing on the carousel may move or take touches any more.
    acceptsTouches = false;
    carouselLocked = true;
    playEffect(kAudioDir + "a6click.mp3");
    px::Director::getInstance()->replaceScene(JigsawScene::createScene(n));
}

// Goes back to the main scene without touching the remembered theme.
void ChooseScene::MenuCallback(px::Ref* /*sender*/) {
    acceptsTouches = false;
    carouselLocked = true;
    playEffect("res/mainScene/audio/main_button.mp3");
    px::Director::getInstance()->replaceScene(MainScene::createScene());
}
