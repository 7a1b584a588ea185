#include "parents/share_layer.h"

#include "app/app_work_api.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "engine/widgets/menu.h"
#include "maps/map_layer.h"

namespace {
const std::string kDir = "res/share/image/";
}  // namespace

px::RefPtr<ShareLayer> ShareLayer::create() {
    auto layer = px::make<ShareLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

ShareLayer::~ShareLayer() {
    // The children (and an open gate) go first, so that their pictures count as unused.
    removeAllChildren();
    px::services().textures().removeUnusedTextures();
    // The prompt usually dies inside a press of its own button or an action walk, which hold
    // some of its nodes a little longer; their pictures are dropped at the next frame.
    if (px::Director* director = px::Director::getInstance())
        director->performOnGameThread([] { px::services().textures().removeUnusedTextures(); });
}

bool ShareLayer::init() {
    const px::Size visible = px::Director::getInstance()->getVisibleSize();

    auto dim = px::LayerColor::create({0, 0, 0, 180});
    addChild(dim.get(), 10, kDimTag);

    auto panel = px::loadSprite(px::services().textures(), kDir + "shareBg.png");
    panel->setPosition(visible.width * 960 / 1920, 640);
    dim->addChild(panel.get(), 1);

    auto callback = [this](px::Ref* sender) { MenuCallback(sender); };
    auto close = px::MenuItemImage::create(px::services().textures(), kDir + "closeB.png",
                                           kDir + "closeE.png", callback);
    close->setPosition(1250, 773);
    close->setTag(kCloseTag);
    auto share = px::MenuItemImage::create(px::services().textures(), kDir + "shareB.png",
                                           kDir + "shareE.png", callback);
    share->setPosition(630, 97);
    share->setTag(kShareTag);
    auto menu = px::Menu::create({close.get(), share.get()});
    menu->setPosition(0, 0);
    panel->addChild(menu.get(), 5);

    // Whatever the buttons do not take stops here: the map below gets nothing.
    auto listener = std::make_shared<px::TouchListener>();
    listener->swallow = true;
    listener->onBegan = [](px::Touch&) { return true; };
    addTouchListener(listener);
    return true;
}

void ShareLayer::MenuCallback(px::Ref* sender) {
    px::log("call===========");
    auto* item = dynamic_cast<px::Node*>(sender);
    if (!item) return;
    if (item->getTag() == kCloseTag) {
        // The prompt is meant to lie on a town map; on anything else it just goes.
        if (auto* map = dynamic_cast<MapLayer*>(getParent()); map && map->scrollView)
            map->scrollView->setTouchEnabled(true);
        removeFromParent(true);
    } else if (item->getTag() == kShareTag) {
        auto gate = CheckLayer::create();
        if (!gate) return;
        gate->setDelegate(this);
        addChild(gate.get(), kGateZ);
    }
}

void ShareLayer::checkSuccess() {
    px::log("ok........");
    AppWorkApi::callShare();
}

void ShareLayer::checkLayerRemoved() {}
