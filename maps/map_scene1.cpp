/*
 * Runs one town map from its tables: an entrance, idle decorations, tap handling and the jump to a
 * game. The animated entrance is a chain, hillside then menu then meadow, where the end callback
 * of one item starts the next stage; initPosition places the same items at once instead, and both
 * ways end in finishEntrance, which opens the map for taps. A tap saves the scroll, addAnimate
 * plays the effects of the place, and after its delay gotoScene leaves the map or puts up the
 * share prompt. A place index must mean the same entry in the tap rectangles and in places().
 */
#include "maps/map_scene1.h"

#include <vector>

#include "app/app_work_api.h"
#include "app/map1_share.h"
#include "app/personal_api.h"
#include "cards/card_store.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/widgets/scroll_view.h"
#include "games/popcorn_scene.h"
#include "games/shadow_scene.h"
#include "parents/share_layer.h"

px::WeakRef<MapScene1> _mapLayer1;
SavedScroll MapScene1::saved;

namespace {

const std::string kDir = "res/second_scene/image/scene1/";

// Both ends are included, so tags(21, 29) gives nine tags; from greater than to gives an empty
// list.
std::vector<int> tags(int from, int to) {
    std::vector<int> v;
    for (int t = from; t <= to; ++t) v.push_back(t);
    return v;
}

// MapFrame keeps a reference to this table, not a copy, so it has to be a static that outlives
// every map built from it.
const MapData& map1() {
    static const MapData d = [] {
        MapData m;
        m.name = "MapScene1";
        m.imageDir = kDir;
        m.animDir = kDir + "animation/";
        m.audioDir = "res/second_scene/audio/scene1/";
        m.background = {187, 255, 226, 255};
        m.atlas = "imagePlist1.plist";
        m.layoutFile = "scene_plist1.plist";
        // Menu and small items are built at scale 0 and stay invisible until popIn or scaleAtOnce
        // grows them. Hillside items are built at full size and are moved into place instead.
        m.groups = {{"hillside", false, 1, tags(101, 105)},
                    {"menu", true, 0, tags(1, 9)},
                    {"small", true, 0, tags(21, 29)}};
        // The order counts: afterLayout takes entry 0 as the left hill and entry 1 as the right
        // one. With divisor 3, a scroll offset of -1500 puts the right edge of the right hill at
        // -500 + 3240 = 2740.
        m.hills = {{"left_hill.png", {0, 0}, -600, 0, 1, 3},
                   {"right_hill.png", {1, 0}, 3240, 0, 1, 3}};
        // The index of a rectangle is the place number used in places(). Some overlap and the
        // earlier one wins: (3100, 300) lies in both of the last two and starts place 8, while
        // (2900, 300) starts place 9.
        m.placeRects = {{184, 202, 350, 650},  {765, 567, 90, 130},   {995, 562, 400, 400},
                        {1032, 210, 180, 180}, {1545, 165, 500, 500}, {2035, 847, 210, 100},
                        {2353, 777, 300, 500}, {2303, 387, 400, 260}, {3076, 93, 400, 600},
                        {2845, 85, 800, 400}};
        m.music = "sceneBg1.mp3";
        m.scrollFromStart = false;
        m.swallowTouches = true;
        m.menuGuard = true;
        m.albumMode = 1;
        m.scrollTag = MapScene1::kScrollTag;
        return m;
    }();
    return d;
}

constexpr float kRiseY = 1.2f;
// Item 105 must stay the last to finish, because its end starts the menu: 0.3 s of delay plus
// three steps of 0.2 s makes 0.9 s, against 0.8 s for item 104.
const Rise kHillside[] = {
    {101, 2400, 0}, {102, 895, 0.1f}, {103, 2824, 0.1f}, {104, 1700, 0.2f}, {105, 496, 0.3f}};
// Item 5 carries the callback to the meadow and ends at 0.6 + 0.6 = 1.2 s. Item 2 ends at 1.4 s,
// so it is still growing when the meadow starts.
const Pop kMenuPops[] = {{1, 0}, {2, 0.8f}, {3, 0.2f}, {4, 0.4f}, {5, 0.6f}};

// The not-yet-played badges: the visit key, the item that wears it and where on the item.
struct Badge {
    int theme;  // the shadow theme whose visit lifts it
    int tag;
    px::Vec2 at;
};
// The first number is a theme, not a place. The popcorn game at place 4 has no theme, so the
// numbers part there: theme 4 belongs to place 5.
const Badge kBadges[] = {{1, 2, {55, 60}}, {2, 24, {50, 50}}, {4, 27, {45, 28}}};
constexpr int kBadgeTag = 1;
const char* const kBadgePicture = "guangdian.png";
const char* const kShareBadge = "res/share/image/shareBt.png";

// What each place does: sound, items hidden, animation sprites, delay, event label and game
// (theme; -1 the popcorn game).
struct Place {
    // A sprite with repeat 0 loops until the map goes. The ones that play once have times at least
    // 0.5 s shorter than the delay of their place, so they can finish before the game opens.
    const char* sound;
    std::vector<int> hides;
    std::vector<PlaceSprite> sprites;
    float delay;
    const char* label;
    int theme;
};

const PlaceSprite kCrowd{"huanhu-0001.png", {1145, 476}, 4, "huanhu-", 2, 0, 0.5f};
const PlaceSprite kMall{"shangchang-0001.png", {3315, 345}, 20, "shangchang-", 3, 1, 1};

const std::vector<Place>& places() {
    static const std::vector<Place> p = {
        {"xing.mp3",
         {21},
         {{"tianwenguan-0001.png", {382, 721}, 20, "tianwenguan-", 5, 1, 1},
          {"xing0001.png", {680, 936}, 20, "xing", 6, 1, 1}},
         1.5f,
         "天文馆",
         0},
        {"huanhu.mp3", {2, 26}, {kCrowd}, 2.5f, "歌手", 1},  // and the walking singer
        {"huanhu.mp3",
         {24, 26},
         {{"jita-0001.png", {1320, 690}, 20, "jita-", 4, 0, 1}, kCrowd},
         1.5f,
         "剧院",
         2},
        {"didi.mp3", {}, {}, 1, "汽车", 3},
        {"dianying.mp3",
         {},
         {{"baomihua-0001.png", {1780, 430}, 20, "baomihua-", 5, 1, 1.5f, 1.5f}},
         2,
         "爆米花",
         -1},
        {"qiaoqiaoban.mp3", {}, {}, 2, "跷跷板", 4},
        {"huati.mp3",
         {},
         {{"huati-0001.png", {2496, 883}, 20, "huati-", 9, 1, 2.5f}},
         3,
         "树屋",
         5},
        {"penquan.mp3",
         {8},
         {{"penquan-0001.png", {2500, 562}, 20, "penquan-", 4, 1, 1}},
         2,
         "天文馆",
         6},
        {"shangchang.mp3", {}, {kMall}, 1.5f, "喷泉", 7},
        {"shangchang.mp3", {}, {kMall}, 1.5f, "商场", 7},
    };
    return p;
}

const PlaceSprite kSinger{"geshou-0001.png", {800, 619}, 8, "geshou-", 2, 0, 0.5f};
const PlaceSprite kSinging{"changge0001.png", {1123, 685}, 8, "changge", 2, 0, 0.5f};
// End of the singer's walk and also the centre of the singing sprite, so the swap between the two
// shows no jump.
constexpr px::Vec2 kStage{1123, 685};
constexpr int kStageMic = 25;

// The first two are item tags from the layout, while kCarPlace is an index into places() and the
// rectangles. The two numberings are unrelated.
constexpr int kParkedCar = 4;
constexpr int kSwing = 6;
constexpr int kCarPlace = 3;

}  // namespace

// When the layer cannot be built the caller still gets a scene, only an empty one, and neither the
// global reference nor the share registration is touched.
px::RefPtr<px::Scene> MapScene1::createScene() {
    auto scene = px::Scene::create();
    auto layer = create();
    if (!layer) return scene;
    scene->addChild(layer, 0, kLayerTag);
    _mapLayer1 = layer.get();
    // The host's share completion reaches the live layer through this registration.
    setMap1ShareCallback(layer.get(), [] {
        // Looks the layer up when the call arrives instead of capturing it, so a share that
        // completes after the map is gone does nothing.
        if (MapScene1* live = _mapLayer1.get()) live->shareCallback();
    });
    return scene;
}

px::RefPtr<MapScene1> MapScene1::create() {
    auto layer = px::make<MapScene1>();
    if (!layer->build()) return nullptr;
    return layer;
}

MapScene1::MapScene1() : MapFrame(map1()) {}

MapScene1::~MapScene1() {
    // _mapLayer1 turns null by itself; the registration goes too, unless a newer layer's.
    clearMap1ShareCallback(this);
}

void MapScene1::initFlags() {
    // Read once per build: a map already on stage keeps its answer even if the clock passes the
    // moment meanwhile.
    isShareLockOn = px::services().clock().now() > kShareLockMoment;
}

float MapScene1::itemRotation(int tag) const {
    if (tag == kParkedCar) return 52;
    if (tag == 30) return -18;
    return 0;
}

void MapScene1::afterLayout() {
    leftHill = hillPieces.at(0);
    rightHill = hillPieces.at(1);
}

void MapScene1::hillsideComeOn() {
    for (const Rise& r : kHillside) {
        std::function<void()> then;
        if (r.tag == 105) then = [this] { menuComeOn(); };
        rise(r.tag, r.x, r.delay, kRiseY, then);
    }
}

void MapScene1::menuComeOn() {
    // These four have no entry in kMenuPops, so without this line they would stay at scale 0.
    scaleAtOnce({6, 7, 8, 9});
    for (const Pop& p : kMenuPops) {
        std::function<void()> then;
        if (p.tag == 5) then = [this] { meadowComeOn(); };
        popIn(p.tag, p.delay, then);
    }
}

void MapScene1::meadowComeOn() {
    scrollView->setTouchEnabled(true);
    for (int t = 21; t <= 29; ++t) popIn(t, 0);
    // A pop-in takes 0.6 s, so after 1 s the small items have reached full size before badges are
    // hung on them and taps are accepted. Scrolling is allowed from the start of this stage.
    after(1, [this] { finishEntrance(); });
}

// Puts everything where the animated entrance would have left it, with the scroll taken from the
// saved state, and accepts taps without a wait.
void MapScene1::initPosition() {
    scrollView->setTouchEnabled(true);
    restoreScroll();
    for (const Rise& r : kHillside)
        if (px::Node* n = item(r.tag)) n->setPosition(r.x, 0);
    scaleAtOnce(tags(21, 29));
    scaleAtOnce(tags(1, 9));
    finishEntrance();
}

void MapScene1::finishEntrance() {
    addBadges();
    isTouchReady = true;
    isCardReady = true;
    addRepeatAnimate();
}

void MapScene1::addBadges() {
    auto pulse = [](px::Node* n) {
        n->runAction(px::RepeatForever::create(
            px::Sequence::create(px::ScaleTo::create(1, 1.2f), px::ScaleTo::create(1, 1))));
    };
    // A badge is a child of its item, so its position is relative to that item and it is hidden
    // along with it. A missing item or an already visited theme gets none.
    for (const Badge& b : kBadges) {
        px::Node* owner = item(b.tag);
        if (!owner || cards::isThemeVisited(b.theme)) continue;
        auto badge = pictureOrNothing(data().imageDir + kBadgePicture, "not-yet-played badge");
        if (!badge) continue;
        badge->setPosition(b.at);
        owner->addChild(badge, 0, kBadgeTag);
        pulse(badge);
    }
    // Unlike the other badges this one sits directly in the content, and its pointer is kept so
    // that shareCallback can remove it. A non-null pointer also prevents a second badge.
    if (isShareLockOn && !cards::isShared() && !shareButton) {
        auto badge = pictureOrNothing(kShareBadge, "share badge");
        if (badge) {
            badge->setPosition(1813, 456);
            content()->addChild(badge, 10);
            shareButton = badge.get();
            pulse(badge);
        }
    }
}

void MapScene1::addRepeatAnimate() {
    // The parked picture gives way to a separate sprite that can drive. If the sprite's picture is
    // missing, car stays null and tapAt skips its test.
    hideItem(kParkedCar);
    auto driving = pictureOrNothing(data().animDir + "che1-0001.png", "car");
    if (driving) {
        car = driving.get();
        car->setPosition(1107, 290);
        content()->addChild(car, 8);
        PersonalApi::init_Action((data().animDir + "che1-").c_str(), 4, car, 0, 0, 1);
        px::Sprite* self = car;
        // Puts the car back at the start of the long path. Both paths end at (1260, -108), below
        // the bottom edge of the content, so the jump is made from there.
        auto restart = [self] {
            self->setPosition(36, 513);
            self->setRotation(-80);
        };
        // Out of the parking spot along path A, then round the road along path B for ever.
        auto loop = px::RepeatForever::create(px::Sequence::create(
            px::Spawn::create(px::RotateTo::create(8, 20),
                              px::BezierTo::create(8, {{665, 700}, {1230, 400}, {1260, -108}})),
            px::CallFunc::create(restart)));
        // The closure holds a counted reference, because the loop is started only when the first
        // drive of 1.5 s is over and has to stay alive until then.
        px::RefPtr<px::Action> loopAction = loop;
        car->runAction(px::Sequence::create(
            px::Spawn::create(px::RotateTo::create(1.5f, 20),
                              px::BezierTo::create(1.5f, {{1213, 90}, {1237, 0}, {1260, -108}})),
            px::CallFunc::create([self, restart, loopAction] {
                restart();
                self->runAction(loopAction.get());
            })));
    }
    if (px::Node* swing = item(kSwing)) {
        // Swings between -20 degrees and the built angle: the first turn goes to -20, then the
        // loop adds 20 and takes it away again.
        swing->runAction(px::Sequence::create(
            px::RotateBy::create(1, -20), px::CallFunc::create([swing] {
                swing->runAction(px::RepeatForever::create(px::Sequence::create(
                    px::RotateBy::create(1, 20), px::RotateBy::create(1, -20))));
            })));
    }
}

// Rectangles are tried in list order and the first hit ends the search. The moving box of the car
// is tested only for points outside all of them.
void MapScene1::tapAt(px::Vec2 q) {
    for (size_t i = 0; i < placeRects.size(); ++i) {
        if (!placeRects[i].containsPoint(q)) continue;
        // Has to come before the place starts, since the game replaces this scene and the static
        // copy is what a rebuilt map reads its scroll from.
        saveScroll();
        // Rectangle 3 is the car's parking spot: the car itself is the place, wherever it is.
        if (int(i) != kCarPlace) addAnimate(int(i));
        return;
    }
    if (car && car->getBoundingBox().containsPoint(q)) {
        saveScroll();
        addAnimate(kCarPlace);
    }
}

void MapScene1::addAnimate(int place) {
    if (place < 0 || place >= int(places().size())) return;
    px::log("num====%d", place);
    const Place& p = places()[size_t(place)];
    // Comes first so that further taps are refused before any effect is added.
    beginPlace(place, p.sound, p.delay);
    for (int tag : p.hides) hideItem(tag);
    // The badge of a place goes with its building (places 1 and 2) or alone (place 5).
    for (const Badge& b : kBadges) {
        bool ownPlace = (place == 1 && b.tag == 2) || (place == 2 && b.tag == 24) ||
                        (place == 5 && b.tag == 27);
        if (!ownPlace) continue;
        if (px::Node* owner = item(b.tag))
            if (px::Node* badge = owner->getChildByTag(kBadgeTag)) badge->setVisible(false);
    }
    for (const PlaceSprite& s : p.sprites) addPlaceSprite(s);
    // The walk takes 1 s of this place's 2.5 s delay, which leaves 1.5 s of singing. If the
    // walking sprite is missing, the timer brings the singing on at the same moment.
    if (place == 1) {
        if (px::Sprite* singer = addPlaceSprite(kSinger)) {
            singer->runAction(px::Sequence::create(px::MoveTo::create(1, kStage),
                                                   px::CallFunc::create([this, singer] {
                                                       singer->removeFromParent();
                                                       singerArrives();
                                                   })));
        } else {
            after(1, [this] { singerArrives(); });
        }
    }
}

void MapScene1::singerArrives() {
    hideItem(kStageMic);
    addPlaceSprite(kSinging);
}

void MapScene1::gotoScene(int place) {
    if (place < 0 || place >= int(places().size()) || isLeaving()) return;
    const Place& p = places()[size_t(place)];
    if (p.theme < 0) {
        // With the lock on and no share recorded, the map stays: the prompt opens, scrolling stops
        // until shareCallback turns it on again, and no play event is sent.
        if (isShareLockOn && !cards::isShared()) {
            auto prompt = ShareLayer::create();
            if (!prompt) {
                px::log("MapScene1: the share prompt could not be built");
                return;
            }
            scrollView->setTouchEnabled(false);
            addChild(prompt, ShareLayer::kZ, ShareLayer::kTag);
            return;
        }
        AppWorkApi::umCountEventAndLabel("play_click", p.label);
        leaveTo(PopcornScene::createScene());
        return;
    }
    AppWorkApi::umCountEventAndLabel("play_click", p.label);
    leaveTo(ShadowScene::createScene(p.theme));
}

void MapScene1::shareCallback() {
    px::log("回调成功。。。。。。");
    after(0.2f, [this] {
        // Recorded when the badge shows, and also when the prompt is open without it (its
        // picture missing), so that a completed share always lifts the lock.
        if (shareButton || getChildByTag(ShareLayer::kTag)) cards::recordShare();
        // The field is a plain pointer, so it is cleared together with the removal; a second
        // completion then skips this block instead of touching a removed sprite.
        if (shareButton) {
            shareButton->removeFromParent();
            shareButton = nullptr;
        }
        scrollView->setTouchEnabled(true);
        removeChildByTag(ShareLayer::kTag);
    });
}
