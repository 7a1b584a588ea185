/*
 * Runs a second town map on the same frame, with eleven places that each open one theme of the
 * shadow game. Sprite data for the places is read from a property list before the map is built,
 * and a bad entry costs only its own sprite. The entrance runs hillside, menu, meadow through end
 * callbacks, while initPosition sets the same final state at once. A started place plays its sound
 * and effect, and after the delay gotoScene sends the event and leaves.
 */
#include "maps/map_scene2.h"

#include "app/app_work_api.h"
#include "app/personal_api.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/widgets/scroll_view.h"
#include "games/shadow_scene.h"

SavedScroll MapScene2::saved;

namespace {

const std::string kDir = "res/second_scene/image/scene2/";
const char* const kAnimationFile = "animation2.plist";
// Sizes both kPlaces and placeAnimations and bounds each place index. Raising it without adding a
// row to kPlaces still compiles, but leaves a row with null strings.
constexpr int kPlaceCount = 11;

const MapData& map2() {
    static const MapData d = [] {
        MapData m;
        m.name = "MapScene2";
        m.imageDir = kDir;
        m.animDir = kDir + "animation/";
        m.audioDir = "res/second_scene/audio/scene2/";
        m.background = {255, 255, 224, 255};
        m.atlas = "imagePlist2.plist";
        m.layoutFile = "scene_plist2.plist";
        m.groups = {{"hillside", false, 1, {101, 102, 103, 104, 105, 106}},
                    {"menu", true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                    {"small", true, 0, {21, 22, 23, 24, 25, 26}}};
        // Entry 0 must be the left hill and entry 1 the right one, as afterLayout reads them by
        // index.
        m.hills = {{"left_hill.png", {0, 0}, -1000, 0, 1, 3},
                   {"right_hill.png", {1, 0}, 3740, 0, 1, 3}};
        m.placeRects = {{252, 772, 500, 350},  {117, 443, 280, 180},  {428, 90, 400, 220},
                        {905, 450, 400, 500},  {1373, 98, 300, 300},  {1484, 676, 500, 300},
                        {1927, 180, 370, 370}, {2502, 400, 370, 400}, {2623, 47, 200, 230},
                        {2916, 745, 180, 500}, {3192, 211, 480, 650}};
        m.music = "sceneBg2.mp3";
        m.scrollFromStart = false;
        m.swallowTouches = false;
        m.menuGuard = true;
        m.albumMode = 2;
        m.scrollTag = px::kNoTag;
        return m;
    }();
    return d;
}

constexpr float kRiseY = 1.3f;
// Only tag and x are used from these rows; both entrances set the items directly, without a rise.
const Rise kPlacedAtOnce[] = {{101, 3356, 0}, {103, 3407, 0}, {105, 2975, 0}};
// Item 106 has the longest delay and carries the callback to the menu, so the other two have
// settled when the menu starts.
const Rise kRisen[] = {{102, 919, 0.1f}, {104, 855, 0.2f}, {106, 803, 0.3f}};
// The callback to the meadow hangs on item 6, which ends at 0.9 + 0.6 = 1.5 s, just before item 2
// at 1.6 s.
const Pop kMenuPops[] = {{1, 0}, {2, 1}, {3, 0.4f}, {4, 0.6f}, {5, 0.8f}, {6, 0.9f}};

// The swing and the floating piece are item tags, whereas kEarsPlace is a place index. Item 7 is a
// different thing from place 7.
constexpr int kSwing = 23;
constexpr int kFloat = 10;
constexpr int kEarsPlace = 7;
constexpr int kAnimationZ = 20;

// Sound, item hidden (0: none), animation time (0: no sprite), delay, event label.
struct Place {
    const char* sound;
    int hides;
    float animation;
    float delay;
    const char* label;
};
// Apart from the rabbit's row, the delay is the animation time plus 0.5 s, for example 2 and 2.5,
// so the sprite finishes before the game opens.
const Place kPlaces[kPlaceCount] = {
    {"turn.mp3", 0, 1, 1.5f, "热狗狗家"},   {"click.mp3", 2, 1.5f, 2, "画家"},
    {"turn.mp3", 0, 1.5f, 2, "橡果鼠家"},   {"guodong.mp3", 0, 2, 2.5f, "果冻象家"},
    {"turn.mp3", 0, 1.5f, 2, "羊驼家"},     {"mianbao.mp3", 0, 2, 2.5f, "面包棍家"},
    {"hanbao.mp3", 0, 2.5f, 3, "汉堡猫家"}, {"ear.mp3", 0, 0, 1.5f, "饼干兔家"},
    {"click.mp3", 9, 1, 1.5f, "家庭"},      {"click.mp3", 0, 0, 0.5f, "邻居"},
    {"click.mp3", 0, 0.8f, 1.3f, "皮帕家"},
};
// Themes follow the place order from here: place 0 opens theme 8 and place 10 opens theme 18.
constexpr int kFirstTheme = 8;

}  // namespace

px::RefPtr<px::Scene> MapScene2::createScene() {
    auto scene = px::Scene::create();
    if (auto layer = create()) scene->addChild(layer, 0, kLayerTag);
    return scene;
}

px::RefPtr<MapScene2> MapScene2::create() {
    auto layer = px::make<MapScene2>();
    if (!layer->build()) return nullptr;
    return layer;
}

MapScene2::MapScene2() : MapFrame(map2()) {}

// Done before anything is built, so the list already has its eleven slots when addAnimate indexes
// it.
void MapScene2::initFlags() {
    readPlaceAnimations();
}

void MapScene2::readPlaceAnimations() {
    const std::string path = data().animDir + kAnimationFile;
    // Filled with empty slots before the first early return, so a lookup by place stays in range
    // even when the file cannot be read.
    placeAnimations.assign(kPlaceCount, std::nullopt);
    px::PlistResult file = px::loadPlist(path);
    if (!file.ok()) {
        px::log("MapScene2: place animations '%s' not read: %s; places start without them",
                path.c_str(), file.error.c_str());
        return;
    }
    const px::ValueVector& anim = file.value.asDict().getArray("anim");
    std::string missing;
    // Collects all problems into one log line, joined like: entry 2; entry 5 key "num".
    auto note = [&](const std::string& what) { missing += (missing.empty() ? "" : "; ") + what; };
    // The position in the array is the place number, so a faulty entry is skipped but still
    // counts; dropping it from the file would shift the sprites of later places.
    for (int i = 0; i < kPlaceCount; ++i) {
        if (size_t(i) >= anim.size() || !anim[size_t(i)].isDict()) {
            note("entry " + std::to_string(i));
            continue;
        }
        const px::ValueMap& e = anim[size_t(i)].asDict();
        std::string keys;
        auto image = e.at("image").toString();
        if (!image || image->empty()) keys += " \"image\"";
        auto x = e.at("pos_x").toInteger(), y = e.at("pos_y").toInteger();
        auto num = e.at("num").toInteger();
        // Tests whether a number was read, not its value, so a coordinate of 0 is accepted.
        if (!x) keys += " \"pos_x\"";
        if (!y) keys += " \"pos_y\"";
        // A frame count must be positive and sane: it sizes the flip-book.
        if (!num || *num < 1 || *num > 9999) keys += " \"num\"";
        if (!keys.empty()) {
            note("entry " + std::to_string(i) + " key" + keys);
            continue;
        }
        placeAnimations[size_t(i)] = PlaceAnimation{*image, int(*x), int(*y), int(*num)};
    }
    if (!missing.empty())
        px::log("MapScene2: place animations '%s' lack %s; those places start without a sprite",
                path.c_str(), missing.c_str());
}

void MapScene2::afterLayout() {
    leftHill = hillPieces.at(0);
    rightHill = hillPieces.at(1);
    auto ear = [this](const char* frame, px::Vec2 anchor, px::Vec2 at) -> px::Sprite* {
        auto f = px::services().frames().getSpriteFrameByName(frame);
        if (!f) {
            px::log("MapScene2: frame '%s' is in no loaded atlas ('%s'); left out", frame,
                    (data().imageDir + data().atlas).c_str());
            return nullptr;
        }
        auto sprite = px::Sprite::createWithSpriteFrame(f.get());
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(at);
        content()->addChild(sprite, 6);
        return sprite.get();
    };
    // The ears turn about their anchors, so each is anchored at a bottom corner: the right one for
    // the first ear, the left one for the second. Either pointer may be null if its frame is
    // missing.
    rabbit1 = ear("rabbit1.png", {1, 0}, {2643, 801});
    rabbit2 = ear("rabbit2.png", {0, 0}, {2700, 821});
}

void MapScene2::hillsideComeOn() {
    for (const Rise& r : kPlacedAtOnce)
        if (px::Node* n = item(r.tag)) n->setPosition(r.x, 0);
    for (const Rise& r : kRisen) {
        std::function<void()> then;
        if (r.tag == 106) then = [this] { menuComeOn(); };
        rise(r.tag, r.x, r.delay, kRiseY, then);
    }
}

void MapScene2::menuComeOn() {
    // These have no row in kMenuPops and would otherwise remain at scale 0.
    scaleAtOnce({7, 8, 9, 10, 11});
    for (const Pop& p : kMenuPops) {
        std::function<void()> then;
        if (p.tag == 6) then = [this] { meadowComeOn(); };
        popIn(p.tag, p.delay, then);
    }
}

// Taps are accepted as soon as this stage begins, while the small items are still growing for
// another 0.6 s.
void MapScene2::meadowComeOn() {
    addRepeatAnimate();
    scrollView->setTouchEnabled(true);
    for (int t = 21; t <= 26; ++t) popIn(t, 0);
    isTouchReady = true;
    isCardReady = true;
}

// Leaves the map in the state the animated entrance ends in, at the saved scroll, with no
// callbacks to wait for.
void MapScene2::initPosition() {
    isTouchReady = true;
    isCardReady = true;
    scrollView->setTouchEnabled(true);
    restoreScroll();
    for (const Rise& r : kPlacedAtOnce)
        if (px::Node* n = item(r.tag)) n->setPosition(r.x, 0);
    for (const Rise& r : kRisen)
        if (px::Node* n = item(r.tag)) n->setPosition(r.x, 0);
    scaleAtOnce({21, 22, 23, 24, 25, 26, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    addRepeatAnimate();
}

void MapScene2::addRepeatAnimate() {
    if (px::Node* swing = item(kSwing)) {
        // The first turn of -20 puts the swing at one extreme; the loop of 40 there and back then
        // keeps it between -20 and +20 around its built angle.
        swing->runAction(px::Sequence::create(
            px::RotateBy::create(1, -20), px::CallFunc::create([swing] {
                swing->runAction(px::RepeatForever::create(px::Sequence::create(
                    px::RotateBy::create(2, 40), px::RotateBy::create(2, -40))));
            })));
    }
    if (px::Node* floating = item(kFloat)) {
        // Same idea with height: up 50 first, then 100 down and 100 up for ever, which keeps the
        // item within 50 of its layout position.
        floating->runAction(px::Sequence::create(
            px::MoveBy::create(1, {0, 50}), px::CallFunc::create([floating] {
                floating->runAction(px::RepeatForever::create(px::Sequence::create(
                    px::MoveBy::create(3, {0, -100}), px::MoveBy::create(3, {0, 100}))));
            })));
    }
}

void MapScene2::addAnimate(int place) {
    if (place < 0 || place >= kPlaceCount) return;
    const Place& p = kPlaces[place];
    // Runs before each of the early returns below, so the sound and the delayed game do not depend
    // on there being a sprite.
    beginPlace(place, p.sound, p.delay);
    if (place == kEarsPlace) {
        wiggleEars();
        return;
    }
    if (p.animation <= 0) return;
    const auto& entry = placeAnimations[size_t(place)];
    if (!entry) return;  // reported at build; the game still opens after the delay
    // Hidden only once the sprite data is known to exist; otherwise the building would vanish with
    // nothing drawn in its place.
    if (p.hides) hideItem(p.hides);
    // Kept in a named local because PlaceSprite stores bare character pointers, which must stay
    // valid during the call below.
    const std::string first = entry->image + "0001.png";
    addPlaceSprite({first.c_str(),
                    {float(entry->x), float(entry->y)},
                    kAnimationZ,
                    entry->image.c_str(),
                    entry->frames,
                    1,
                    p.animation});
}

// The ears turn 40 degrees in opposite directions in 0.5 s and return in 0.3 s, 0.8 s in all,
// within the 1.5 s delay of this place. The pointers are tested again in the second half because
// either ear may be absent.
void MapScene2::wiggleEars() {
    if (rabbit1) rabbit1->runAction(px::RotateBy::create(0.5f, 40));
    if (rabbit2) rabbit2->runAction(px::RotateBy::create(0.5f, -40));
    after(0.5f, [this] {
        if (rabbit1) rabbit1->runAction(px::RotateBy::create(0.3f, -40));
        if (rabbit2) rabbit2->runAction(px::RotateBy::create(0.3f, 40));
    });
}

void MapScene2::gotoScene(int place) {
    // Stops a late call from counting the event again once the map is already on its way out.
    if (place < 0 || place >= kPlaceCount || isLeaving()) return;
    AppWorkApi::umCountEventAndLabel("friend_click", kPlaces[place].label);
    leaveTo(ShadowScene::createScene(kFirstTheme + place));
}
