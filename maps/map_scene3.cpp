/*
 * Builds a scrolling map from one table of data handed to the base class and runs its entrance as
 * a chain of waves half a second apart, each method scheduling the next. The last wave adds the
 * signboards and sets isTouchReady, which a tapped place clears again for as long as its squash
 * lasts. The index of a place rectangle selects the item that is squashed, so the rectangle list
 * and kPlaceItem have to stay in step.
 */
#include "maps/map_scene3.h"

#include "app/personal_api.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"

namespace {

const std::string kDir = "res/second_scene/image/scene3/";

const MapData& map3() {
    static const MapData d = [] {
        MapData m;
        m.name = "MapScene3";
        m.imageDir = kDir;
        m.animDir = kDir;
        m.audioDir = "res/second_scene/audio/scene3/";
        m.background = {255, 245, 185, 255};
        m.layoutFile = "scene_plist3.plist";
        m.groups = {{"menu", false, 0}, {"animat", false, 0}, {"small", false, 0}};
        m.hills = {{"zuoshanbao.png", {0.5f, 0.5f}, 850, 740, 1, 3},
                   {"zuoshanpo.png", {0.5f, 0.5f}, 960, 576, 2, 2},
                   {"youshanbao.png", {0.5f, 0.5f}, 3100, 568, 1, 3},
                   {"youshanpo.png", {0.5f, 0.5f}, 2594, 711, 2, 2}};
        // The position in this list is the place number: the eight rectangles pair one to one with
        // the eight entries of kPlaceItem, so the second one, index 1, squashes item 7.
        m.placeRects = {{150, 240, 450, 800},  {863, 230, 150, 200},  {718, 502, 800, 400},
                        {1615, 488, 100, 150}, {1786, 623, 500, 600}, {2515, 317, 450, 450},
                        {3080, 647, 450, 450}, {3251, 218, 400, 200}};
        m.music = "sceneBg3.mp3";
        m.scrollFromStart = true;
        m.swallowTouches = false;
        m.menuGuard = false;
        m.albumMode = 0;
        m.scrollTag = px::kNoTag;
        // These three ranges are the tags the entrance touches: 1 to 11 in menuComeOn, 21 to 29 in
        // personComeOn and 31 to 38 in grassComecOn.
        for (int t = 1; t <= 11; ++t) m.requiredTags.push_back(t);
        for (int t = 21; t <= 29; ++t) m.requiredTags.push_back(t);
        for (int t = 31; t <= 38; ++t) m.requiredTags.push_back(t);
        return m;
    }();
    return d;
}

constexpr float kStepWait = 0.5f;
// The item each place squashes.
constexpr int kPlaceItem[] = {1, 7, 2, 8, 3, 4, 5, 6};
const char* const kPlaceSound = "tap.mp3";
constexpr float kSquash = 0.1f;

struct Signboard {
    const char* first;
    px::Vec2 centre;
    const char* prefix;
};
const Signboard kSignboards[] = {{"shuiguozhaopai0001.png", {360, 978}, "shuiguozhaopai"},
                                 {"zhaopai0001.png", {1085, 968}, "zhaopai"}};

}  // namespace

px::RefPtr<px::Scene> MapScene3::createScene() {
    auto scene = px::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

px::RefPtr<MapScene3> MapScene3::create() {
    auto layer = px::make<MapScene3>();
    if (!layer->build()) return nullptr;
    return layer;
}

MapScene3::MapScene3() : MapFrame(map3()) {}

void MapScene3::addGroundPieces() {
    for (auto [file, x] : {std::pair{"dimian1.png", 373.0f}, std::pair{"dimian2.png", 3464.0f}}) {
        if (auto ground = pictureOrNothing(data().imageDir + file, "ground")) {
            ground->setPosition(x, 541);
            content()->addChild(ground, 0);
        }
    }
}

void MapScene3::afterLayout() {
    // The indices rely on the order of m.hills in map3(); a hill inserted there shifts them.
    leftMound = hillPieces.at(0);
    leftSlope = hillPieces.at(1);
    rightMound = hillPieces.at(2);
    rightSlope = hillPieces.at(3);
}

void MapScene3::menuComeOn() {
    scaleAtOnce({5, 6, 7, 8, 9, 10, 11});
    for (int t = 1; t <= 4; ++t) popIn(t, 0);
    after(kStepWait, [this] { personComeOn(); });
}

void MapScene3::personComeOn() {
    for (int t = 21; t <= 24; ++t) popIn(t, 0);
    scaleAtOnce({25, 26, 27, 28, 29});
    after(kStepWait, [this] { grassComecOn(); });
}

void MapScene3::grassComecOn() {
    for (int t = 31; t <= 38; ++t) popIn(t, 0);
    after(kStepWait, [this] { addAnimat(); });
}

void MapScene3::addAnimat() {
    for (const Signboard& s : kSignboards) {
        auto board = pictureOrNothing(data().imageDir + s.first, "signboard");
        // A board whose picture is missing is passed over, and the map still opens to taps.
        if (!board) continue;
        board->setPosition(s.centre);
        content()->addChild(board, 1);
        PersonalApi::init_Action((data().imageDir + s.prefix).c_str(), 5, board, 1, 0, 1);
    }
    // The last pop-ins end with the signboards' start; taps on places are taken from here.
    isTouchReady = true;
}

void MapScene3::tapAt(px::Vec2 q) {
    for (size_t i = 0; i < placeRects.size(); ++i) {
        // The first rectangle that holds the point wins; a point outside all of them does nothing.
        if (placeRects[i].containsPoint(q)) {
            addAnimat(int(i));
            return;
        }
    }
}

void MapScene3::addAnimat(int place) {
    if (place < 0 || place >= int(std::size(kPlaceItem))) return;
    isTouchReady = false;
    px::services().audio().playEffect(data().audioDir + kPlaceSound, false, 1, 0, 1);
    const float total = 3 * kSquash;
    if (px::Node* node = item(kPlaceItem[place])) {
        // The scales are absolute and end at 1, so repeated taps leave no lasting change: wide and
        // flat, then narrow and tall, then normal, 0.1 s each.
        node->runAction(px::Sequence::create(px::ScaleTo::create(kSquash, 1.12f, 0.85f),
                                             px::ScaleTo::create(kSquash, 0.95f, 1.08f),
                                             px::ScaleTo::create(kSquash, 1, 1)));
    }
    // Scheduled outside the test for the item, so taps come back after 3 x 0.1 = 0.3 s even if the
    // item does not exist.
    after(total, [this] { isTouchReady = true; });
}
