/*
 * Fills the screen with a colour and a number that init receives, and leads back to the chooser
 * through one button. The entry type is set before the chooser is built, because SecondScene reads
 * it while it is being created.
 */
#include "maps/placeholder_map.h"

#include "app/global.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/resources/texture_cache.h"
#include "engine/text/label.h"
#include "engine/widgets/menu.h"
#include "navigation/second_scene.h"

namespace {
constexpr int kBackTag = 1;
}

PlaceholderMap::~PlaceholderMap() {
    // The children hold textures, so they go before the sweep, which drops only those no longer in
    // use.
    removeAllChildren();
    px::TextureCache::current().removeUnusedTextures();
}

bool PlaceholderMap::init(int number, px::Color4B background) {
    auto* director = px::Director::getInstance();
    const px::Size visible = director->getVisibleSize();

    addChild(px::LayerColor::create(background), 0);

    auto label = px::Label::createWithTTF(std::to_string(number), "fonts/Overlock-Bold.ttf", 400);
    label->setTextColor({60, 60, 60, 255});
    label->setPosition(visible.width / 2, visible.height / 2);
    addChild(label, 1);

    auto back = px::MenuItemImage::create("res/public/image/backBegan.png",
                                          "res/public/image/backEnded.png",
                                          [this](px::Ref* sender) { MenuCallback(sender); });
    back->setPosition(100, visible.height - 80);
    back->setScale(director->screenFitFactor());
    back->setTag(kBackTag);
    auto menu = px::Menu::create({back.get()});
    // With the menu at the origin, the button's position counts from the layer's corner.
    menu->setPosition(0, 0);
    addChild(menu, 5);
    return true;
}

void PlaceholderMap::onExit() {
    px::AudioPlayer::current().stopAllEffects();
    px::AudioPlayer::current().stopBackgroundMusic(true);
    px::Layer::onExit();
}

void PlaceholderMap::MenuCallback(px::Ref* sender) {
    px::AudioPlayer::current().playEffect("res/public/audio/a7back.mp3", false, 1, 0, 1);
    auto* item = dynamic_cast<px::Node*>(sender);
    // A sender that is no node or carries another tag gets the sound but no scene change.
    if (!item || item->getTag() != kBackTag) return;
    Global::getInstance()->setChooseEnterType(ENTER_RETURN);
    px::Director::getInstance()->replaceScene(SecondScene::createScene());
}
