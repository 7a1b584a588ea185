/*
 * Builds an information page with a back button and a short mascot animation, and keeps touches
 * from reaching whatever lies below. The background and the menu are placed in screen coordinates,
 * while the picture and the mascot sit on a centred panel that is scaled as one piece. Leaving the
 * page replaces the whole running scene with a newly created main scene.
 */
#include "parents/parent_center.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/resources/sprite_loader.h"
#include "engine/widgets/menu.h"
#include "navigation/main_scene.h"

namespace {

const std::string kDir = "parent_center/";
const std::string kAtlas = kDir + "Parents_center.plist";
constexpr int kBackTag = 1;

}  // namespace

px::RefPtr<ParentCenter> ParentCenter::create() {
    auto layer = px::make<ParentCenter>();
    if (!layer->init()) return nullptr;
    return layer;
}

bool ParentCenter::init() {
    auto* director = px::Director::getInstance();
    const px::Size visible = director->getVisibleSize();
    const float fit = director->screenFitFactor();

    // Must come before the head and hand sprites, which are looked up by frame name.
    assets_.addAtlas(kAtlas);

    auto background = px::loadSprite(px::services().textures(), kDir + "BG.png");
    background->setPosition(visible.width / 2, visible.height / 2);
    background->setScale(director->coverFactor());
    addChild(background, 0);

    const std::string backPicture = "res/public/image/backBegan.png";
    auto back = px::MenuItemImage::create(px::services().textures(), backPicture, backPicture,
                                          [this](px::Ref* sender) { MenuCallback(sender); });
    back->setPosition(100, visible.height - 80);
    back->setScale(fit);
    back->setTag(kBackTag);
    auto menu = px::Menu::create({back.get()});
    // With the menu at the origin, the back button's position is measured from the layer's own
    // corner.
    menu->setPosition(0, 0);
    addChild(menu, 2);

    auto content = px::Layer::create();
    // Children of this panel use 1920 by 1280 coordinates whatever the screen size; (960, 640) is
    // its centre.
    content->setContentSize({1920, 1280});
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint({0.5f, 0.5f});
    content->setPosition(visible.width / 2, visible.height / 2);
    content->setScale(fit);
    addChild(content, 0);
    // A plain pointer, as are the picture and mascot members below: the node tree owns these
    // nodes.
    contentLayer = content.get();

    auto about = px::loadSprite(px::services().textures(), kDir + "about_android.png");
    about->setPosition(960, 640);
    about->setScale(0.8f);
    contentLayer->addChild(about, 1);
    aboutPicture = about.get();

    // Head and hand start at the same point with z 0, behind the picture at z 1.
    auto head = px::spriteFromFrame(px::services().frames(), "pispa_head.png");
    head->setPosition(1450, 906);
    contentLayer->addChild(head, 0);
    mascotHead = head.get();

    auto hand = px::spriteFromFrame(px::services().frames(), "pispa_hand.png");
    hand->setPosition(1450, 906);
    contentLayer->addChild(hand, 0);
    mascotHand = hand.get();

    // The hand comes up over the picture's top edge first, then the head rises behind it.
    mascotHand->runAction(
        px::Sequence::create(px::MoveTo::create(0.8f, {1450, 1027}), px::CallFunc::create([this] {
                                 // Raising the hand to z 2 puts it in front of the picture, while
                                 // the head stays at z 0 and climbs 200 units behind it, from 906
                                 // to 1106.
                                 mascotHand->setLocalZOrder(2);
                                 mascotHead->runAction(px::MoveTo::create(0.8f, {1450, 1106}));
                             })));

    // Everything the back button does not take stops here: the title below gets nothing.
    auto swallow = std::make_shared<px::TouchListener>();
    swallow->swallow = true;
    swallow->onBegan = [](px::Touch&) { return true; };
    addTouchListener(swallow);
    return true;
}

// A sender that isn't a node, or that has another tag, is ignored.
void ParentCenter::MenuCallback(px::Ref* sender) {
    auto* item = dynamic_cast<px::Node*>(sender);
    if (item && item->getTag() == kBackTag)
        px::Director::getInstance()->replaceScene(MainScene::createScene());
}
