/*
 * Builds a scrolling map from a MapData record and handles the ways out of it. build lays down
 * background, buttons and hills, then initScrollView fills the scroll content from the layout file
 * and starts the entrance or the return. A tap goes from onTouchEnded to tapAt, which saves the
 * scroll position and calls addAnimate; beginPlace plays a sound and calls gotoScene after a
 * delay. isTouchReady, isMenuReady and isCardReady decide which input counts. The scroll view must
 * exist before items are added or looked up.
 */
#include "maps/map_frame.h"

#include <cmath>
#include <set>

#include "app/app_work_api.h"
#include "app/global.h"
#include "app/personal_api.h"
#include "cards/card_list_scene.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "engine/widgets/menu.h"
#include "engine/widgets/scroll_view.h"
#include "navigation/second_scene.h"

namespace {

// The layout item keys, all integers but "image".
constexpr const char* kIntKeys[] = {"pos_x", "pos_y", "tag", "zoder"};

}  // namespace

MapFrame::MapFrame(const MapData& data)
    : data_(data), assets_(this, px::services().frames(), px::services().armatures()) {}

MapFrame::~MapFrame() {
    // Children first (they hold the pictures), then the map atlas, then unused textures.
    assets_.release();
    removeAllChildren();
    // Comes after the children are gone, because a texture still held by a sprite counts as used
    // and would stay in the cache.
    px::services().textures().removeUnusedTextures();
}

bool MapFrame::build() {
    auto& frames = px::services().frames();
    {
        // The card atlases are for the album and the cards a place gives; their pixels (26 MB)
        // are decoded once a card of them is about to show, not for every visit of a map.
        px::ScopedDeferredDecoding later(px::services().textures());
        frames.addSpriteFramesWithFile(kBrightAtlas);
        frames.addSpriteFramesWithFile(kDarkAtlas);
    }
    // Has to precede initScrollView: readLayout looks up the frames of atlas groups by name and
    // leaves out an item whose frame is not loaded.
    if (!data_.atlas.empty()) assets_.addAtlas(data_.imageDir + data_.atlas);

    // These rectangles are in the space of the scroll content, since tapAt compares them with a
    // point converted to it.
    placeRects = data_.placeRects;
    isTouchReady = false;
    isMenuReady = false;
    isCardReady = false;
    // Called after the three resets above, so a flag it sets is not cleared again, and before the
    // scroll view and the items exist.
    initFlags();

    addChild(px::LayerColor::create(data_.background), 0);
    addButtons();
    addHills();
    initScrollView();

    // Only maps with menuGuard need this timer; without the guard MenuCallback does not look at
    // isMenuReady.
    if (data_.menuGuard) after(0.5f, [this] { isMenuReady = true; });

    auto listener = std::make_shared<px::TouchListener>();
    listener->swallow = data_.swallowTouches;
    listener->onBegan = [this](px::Touch& t) { return onTouchBegan(t); };
    listener->onMoved = [this](px::Touch& t) { onTouchMoved(t); };
    listener->onEnded = [this](px::Touch& t) { onTouchEnded(t); };
    addTouchListener(listener);
    return true;
}

void MapFrame::addButtons() {
    auto* director = px::Director::getInstance();
    const px::Size visible = director->getVisibleSize();
    const float fit = director->screenFitFactor();
    // Both buttons share this one callback; MenuCallback tells them apart by the tags set below.
    auto callback = [this](px::Ref* sender) { MenuCallback(sender); };
    auto back =
        px::MenuItemImage::create(px::services().textures(), "res/public/image/backBegan.png",
                                  "res/public/image/backEnded.png", callback);
    back->setPosition(100, visible.height - 80);
    back->setScale(fit);
    back->setTag(kBackTag);
    auto card =
        px::MenuItemImage::create(px::services().textures(), "res/public/image/cardBegan.png",
                                  "res/public/image/cardEnded.png", callback);
    card->setPosition(visible.width - 100, visible.height - 80);
    card->setScale(fit);
    card->setTag(kCardTag);
    auto menu = px::Menu::create({back.get(), card.get()});
    menu->setPosition(0, 0);
    addChild(menu, 5);
}

void MapFrame::addHills() {
    for (const HillPiece& piece : data_.hills) {
        auto sprite = pictureOrNothing(data_.imageDir + piece.file, "hill piece");
        // Stored before the null test, so a picture that failed to load still takes its slot.
        // applyParallax pairs hillPieces[i] with data_.hills[i], and skipping a slot would give
        // later hills the wrong numbers.
        hillPieces.push_back(sprite.get());
        if (!sprite) continue;
        sprite->setAnchorPoint(piece.anchor);
        sprite->setPosition(piece.x0, piece.y);
        addChild(sprite, piece.z);
    }
}

void MapFrame::initScrollView() {
    const px::Size visible = px::Director::getInstance()->getVisibleSize();
    auto view = px::ScrollView::create({visible.width, kContentHeight});
    view->setContainerSize({kContentWidth, kContentHeight});
    view->setDirection(px::ScrollDirection::Horizontal);
    view->setBounceable(true);
    view->setDelegate(this);
    // On a map that does not scroll from the start, scrolling stays off until something turns it
    // on, for example once an entrance has ended.
    view->setTouchEnabled(data_.scrollFromStart);
    view->setPosition(0, 0);
    addChild(view, 2, data_.scrollTag);
    // Must be set before the calls below: content() returns null until then, and readLayout adds
    // its sprites to content() without a test. The node tree owns the view; this is only a pointer
    // to it.
    scrollView = view.get();

    addGroundPieces();
    readLayout();
    afterLayout();

    // Runs after the layout is read, so the entrance or the restored position can work on items
    // already in place. Any other enter type leaves the map as laid out.
    switch (Global::getInstance()->getMapEnterType()) {
        case ENTER_NEW:
            startEntrance();
            break;
        case ENTER_RETURN:
            initPosition();
            break;
        default:
            break;
    }
}

// Turns each group's list into sprites under content(), tagged so that item() can find them. A
// fault costs only the item or group it is in and is logged; at the end the required tags are
// checked against what was really added.
void MapFrame::readLayout() {
    const std::string path = data_.imageDir + data_.layoutFile;
    px::PlistResult file = px::loadPlist(path);
    if (!file.ok()) {
        px::log("%s: layout '%s' not read: %s; the map shows no items", data_.name, path.c_str(),
                file.error.c_str());
        return;
    }
    // A root of another kind holds none of the groups: said in one line, not one per group.
    if (!file.value.isDict()) {
        px::log(
            "%s: layout '%s' not read: its root is a%s %s, not a dictionary; the map shows no "
            "items",
            data_.name, path.c_str(), file.value.isArray() || file.value.isInteger() ? "n" : "",
            file.value.typeName());
        return;
    }
    const px::ValueMap& root = file.value.asDict();
    auto& frames = px::services().frames();
    std::set<int> reported;  // tags of items already named in a log line
    std::vector<int> required;
    // The groups that are missing or not lists, named together in one line.
    std::string missingGroups;
    int missingCount = 0;
    for (const LayoutGroup& group : data_.groups) {
        const px::Value* list = root.find(group.name);
        if (!list || !list->isArray()) {
            ++missingCount;
            missingGroups +=
                std::string(missingGroups.empty() ? "" : ", ") + "\"" + group.name + "\"";
            continue;
        }
        // A group's own tags are required only when its list is there, so a missing group gives
        // one message and not a second one for its items.
        required.insert(required.end(), group.tags.begin(), group.tags.end());
        int index = -1;
        for (const px::Value& entry : list->asArray()) {
            ++index;
            const px::ValueMap& it = entry.asDict();
            std::string missing;
            // Filled in the order of kIntKeys: 0 is pos_x, 1 is pos_y, 2 is tag and 3 is zoder.
            // The range test below keeps a larger number from being cut down by the cast to int.
            int values[4] = {};
            for (int k = 0; k < 4; ++k) {
                auto v = it.at(kIntKeys[k]).toInteger();
                if (!v || *v < INT32_MIN || *v > INT32_MAX)
                    missing += std::string(missing.empty() ? "" : ", ") + "\"" + kIntKeys[k] + "\"";
                else
                    values[k] = int(*v);
            }
            auto image = it.at("image").toString();
            if (!image || image->empty())
                missing += std::string(missing.empty() ? "" : ", ") + "\"image\"";
            if (!missing.empty()) {
                // An item that still has a tag is noted as reported, so the check for absent tags
                // at the end does not name it a second time.
                if (it.at("tag").toInteger()) reported.insert(values[2]);
                px::log("%s: layout '%s' group \"%s\" item %d lacks %s; left out", data_.name,
                        path.c_str(), group.name, index, missing.c_str());
                continue;
            }
            const int tag = values[2];
            px::RefPtr<px::Sprite> sprite;
            if (group.fromAtlas) {
                if (auto frame = frames.getSpriteFrameByName(*image))
                    sprite = px::Sprite::createWithSpriteFrame(frame.get());
                else
                    px::log(
                        "%s: layout '%s' item tag %d: frame '%s' is in no loaded atlas; left "
                        "out",
                        data_.name, path.c_str(), tag, image->c_str());
            } else {
                sprite = pictureOrNothing(data_.imageDir + *image,
                                          "layout item tag " + std::to_string(tag));
            }
            if (!sprite) {
                reported.insert(tag);
                continue;
            }
            // The anchor is the middle of the lower edge, so pos_x and pos_y give the item's foot.
            // The stretching in popIn and rise then grows upward from the ground.
            sprite->setAnchorPoint({0.5f, 0});
            sprite->setPosition(float(values[0]), float(values[1]));
            // Groups may start at another size than 1; popIn and rise later bring an item to scale
            // 1.
            sprite->setScale(group.startScale);
            sprite->setRotation(itemRotation(tag));
            content()->addChild(sprite, values[3], tag);
        }
    }
    if (missingCount > 0)
        px::log("%s: layout '%s' has no group%s %s; the map goes on without %s", data_.name,
                path.c_str(), missingCount > 1 ? "s" : "", missingGroups.c_str(),
                missingCount > 1 ? "them" : "it");
    // A missing group was reported already; tags that may sit in any group are then unknown.
    if (missingCount == 0)
        required.insert(required.end(), data_.requiredTags.begin(), data_.requiredTags.end());
    // Names only tags that no earlier message covered. If 3 and 4 are required, 3 is nowhere in
    // the file and item 4 lacks its image, this line names 3 alone.
    std::string absent;
    for (int tag : required)
        if (!item(tag) && !reported.count(tag))
            absent += (absent.empty() ? "" : ", ") + std::to_string(tag);
    if (!absent.empty())
        px::log("%s: layout '%s' lacks the items tagged %s; the map goes on without them",
                data_.name, path.c_str(), absent.c_str());
}

// Returns null after logging the reason, so a caller must test the result and go on without the
// picture. The text in what only tells the log reader which picture was meant.
px::RefPtr<px::Sprite> MapFrame::pictureOrNothing(const std::string& path,
                                                  const std::string& what) {
    std::string error;
    px::RefPtr<px::Texture> texture = px::services().textures().load(path, error);
    if (!texture) {
        px::log("%s: picture '%s' (%s) not loaded: %s; left out", data_.name, path.c_str(),
                what.c_str(), error.c_str());
        return nullptr;
    }
    return px::Sprite::createWithTexture(texture.get());
}

// The returned pointer does not own the sprite; content() does, so it is good only while the
// sprite stays a child there. Null means the first picture did not load, and no animation was
// started.
px::Sprite* MapFrame::addPlaceSprite(const PlaceSprite& s) {
    auto sprite = pictureOrNothing(data_.animDir + s.first, "place animation");
    if (!sprite) return nullptr;
    sprite->setPosition(s.centre);
    sprite->setScale(s.scale);
    content()->addChild(sprite, s.z);
    PersonalApi::init_Action((data_.animDir + s.prefix).c_str(), s.frames, sprite, s.repeat, 0,
                             s.seconds);
    return sprite.get();
}

void MapFrame::onEnter() {
    MapLayer::onEnter();
    if (!data_.music.empty())
        px::services().audio().playBackgroundMusic(data_.audioDir + data_.music, true);
}

void MapFrame::onExit() {
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    MapLayer::onExit();
}

px::Node* MapFrame::content() const {
    return scrollView ? scrollView->getContainer() : nullptr;
}

// Null both before the scroll view exists and when the layout gave no such item. Callers here test
// for it, which is how the map keeps working with items left out.
px::Node* MapFrame::item(int tag) const {
    px::Node* c = content();
    return c ? c->getChildByTag(tag) : nullptr;
}

void MapFrame::popIn(int tag, float delay, std::function<void()> then) {
    px::Node* node = item(tag);
    // As long as the sequence below: the delay and three steps of kStep. A missing item therefore
    // calls then after the same time as a present one, and an entrance chained through it keeps
    // its rhythm.
    const float total = delay + 3 * kStep;
    if (!node) {
        if (then) after(total, std::move(then));
        return;
    }
    std::vector<px::RefPtr<px::Action>> steps;
    if (delay > 0) steps.push_back(px::DelayTime::create(delay));
    steps.push_back(px::ScaleTo::create(kStep, 1));
    // Only the height changes here: the item stretches to 1.3 times its height and settles back to
    // 1 in the next step.
    steps.push_back(px::ScaleTo::create(kStep, 1, 1.3f));
    steps.push_back(px::ScaleTo::create(kStep, 1, 1));
    if (then) steps.push_back(px::CallFunc::create(std::move(then)));
    node->runAction(px::Sequence::create(std::move(steps)));
}

// Like popIn, but the item first moves to x on the ground line, y 0, and k sets how far it
// stretches. A missing item still lets then run after the full time.
void MapFrame::rise(int tag, float x, float delay, float k, std::function<void()> then) {
    px::Node* node = item(tag);
    const float total = delay + 3 * kStep;
    if (!node) {
        if (then) after(total, std::move(then));
        return;
    }
    std::vector<px::RefPtr<px::Action>> steps;
    if (delay > 0) steps.push_back(px::DelayTime::create(delay));
    steps.push_back(px::MoveTo::create(kStep, {x, 0}));
    steps.push_back(px::ScaleTo::create(kStep, 1, k));
    steps.push_back(px::ScaleTo::create(kStep, 1, 1));
    if (then) steps.push_back(px::CallFunc::create(std::move(then)));
    node->runAction(px::Sequence::create(std::move(steps)));
}

void MapFrame::scaleAtOnce(std::initializer_list<int> tags, float scale) {
    for (int tag : tags)
        if (px::Node* node = item(tag)) node->setScale(scale);
}

void MapFrame::scaleAtOnce(const std::vector<int>& tags, float scale) {
    for (int tag : tags)
        if (px::Node* node = item(tag)) node->setScale(scale);
}

// The wait is an action of the map itself, not of an item, so it also serves when the item it
// stands in for is absent.
void MapFrame::after(float seconds, std::function<void()> fn) {
    runAction(
        px::Sequence::create(px::DelayTime::create(seconds), px::CallFunc::create(std::move(fn))));
}

void MapFrame::hideItem(int tag) {
    if (px::Node* node = item(tag)) node->setVisible(false);
}

// Does nothing when savedScroll gives no place to store to. Otherwise the scroll view must exist,
// since content() is used without a test; the hills may be missing.
void MapFrame::saveScroll() {
    SavedScroll* saved = savedScroll();
    if (!saved) return;
    if (hillPieces.size() > 0 && hillPieces[0])
        saved->savedLeftHillPos = hillPieces[0]->getPosition();
    if (hillPieces.size() > 1 && hillPieces[1])
        saved->savedRightHillPos = hillPieces[1]->getPosition();
    saved->savedContentPos = content()->getPosition();
}

void MapFrame::restoreScroll() {
    SavedScroll* saved = savedScroll();
    if (!saved) return;
    // The offset is kept within the ends (a tap during a bounce saved one beyond them), and
    // the hills follow the offset the content really has, so they always match it.
    scrollView->setContentOffset(saved->savedContentPos);
    applyParallax(scrollView->getContentOffset().x);
}

// Called by the scroll view, whose delegate is set in initScrollView, so the hills follow a drag
// as well as a bounce.
void MapFrame::scrollViewDidScroll(px::ScrollView* view) {
    applyParallax(view->getContentOffset().x);
}

void MapFrame::applyParallax(float offsetX) {
    for (size_t i = 0; i < hillPieces.size() && i < data_.hills.size(); ++i) {
        if (!hillPieces[i]) continue;
        const HillPiece& piece = data_.hills[i];
        // Each hill starts from its own x0 and moves by a fraction of the offset, so a larger
        // divisor makes it seem farther away. The divisor must not be 0. Example: offset -600,
        // divisor 3 and x0 100 give -600 / 3 + 100 = -100.
        hillPieces[i]->setPositionX(offsetX / piece.divisor + piece.x0);
    }
}

// The point is stored even when the touch is refused. While isTouchReady is false no tap gets
// through, which is how beginPlace and openAlbum lock the places.
bool MapFrame::onTouchBegan(px::Touch& touch) {
    touchBeganPoint = convertToNodeSpace(touch.location);
    return isTouchReady;
}

void MapFrame::onTouchMoved(px::Touch&) {}

void MapFrame::onTouchEnded(px::Touch& touch) {
    const px::Vec2 p = convertToNodeSpace(touch.location);
    // Only the sideways distance counts, as the map scrolls sideways; a finger that moved just up
    // or down still taps. A distance of exactly kTapSlop is a tap too.
    if (std::fabs(touchBeganPoint.x - p.x) > kTapSlop) return;  // a drag
    if (!content()) return;
    // The point is converted to content space, so the place rectangles move along with the
    // scrolled map.
    tapAt(content()->convertToNodeSpace(touch.location));
}

void MapFrame::tapAt(px::Vec2 q) {
    // The whole list is searched; the rectangles of a map using this rule do not overlap.
    for (size_t i = 0; i < placeRects.size(); ++i) {
        if (!placeRects[i].containsPoint(q)) continue;
        // Saved before the animation starts, so a later return to the map can find the position at
        // which the place was tapped.
        saveScroll();
        addAnimate(int(i));
    }
}

void MapFrame::beginPlace(int place, const std::string& sound, float delay) {
    // Locks the places for the length of the delay; a second tap would otherwise start another
    // sound and another gotoScene.
    isTouchReady = false;
    px::services().audio().playEffect(data_.audioDir + sound, false, 1, 0, 1);
    after(delay, [this, place] {
        // Unlocked before gotoScene, so the map still takes taps if that call does not leave it.
        isTouchReady = true;
        gotoScene(place);
    });
}

void MapFrame::leaveTo(px::RefPtr<px::Scene> next) {
    // The first way out wins: a place's delay ending in the frame after back was pressed
    // must not open its game over the chooser.
    if (leaving_ || !next) return;
    leaving_ = true;
    px::Director::getInstance()->replaceScene(next);
}

void MapFrame::MenuCallback(px::Ref* sender) {
    // With the guard on, buttons do nothing until the timer from build has run, nor while the
    // album lies over the map, found by its tag.
    if (data_.menuGuard && (!isMenuReady || getChildByTag(CardListScene::kTag))) return;
    auto* node = dynamic_cast<px::Node*>(sender);
    if (!node) return;
    px::services().audio().playEffect(kClick, false, 1, 0, 1);
    if (node->getTag() == kBackTag) {
        back();
    } else if (node->getTag() == kCardTag && data_.albumMode != 0 && isCardReady) {
        openAlbum();
    }
}

// Takes back the two card atlases that build added to the shared frame cache; the map's own atlas
// is left to the destructor.
void MapFrame::back() {
    auto& frames = px::services().frames();
    frames.removeSpriteFramesFromFile(kBrightAtlas);
    frames.removeSpriteFramesFromFile(kDarkAtlas);
    // Set before createScene, so the value is already in place while the chooser is being built.
    Global::getInstance()->setChooseEnterType(ENTER_RETURN);
    leaveTo(SecondScene::createScene());
}

// Scrolling and taps are still off when this returns with an album open, so whatever closes the
// album has to turn both on again.
void MapFrame::openAlbum() {
    AppWorkApi::umCountEvent("kapianku_click");
    scrollView->setTouchEnabled(false);
    isTouchReady = false;
    auto album = CardListScene::createLayer(data_.albumMode);
    if (!album) {
        // No album to close later: give the map its input back now.
        px::log("%s: the card album could not be built", data_.name);
        scrollView->setTouchEnabled(true);
        isTouchReady = true;
        return;
    }
    // The tag is what MenuCallback looks for to tell that the album is open.
    addChild(album, CardListScene::kZ, CardListScene::kTag);
}
