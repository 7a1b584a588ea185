/*
 * Runs one jigsaw round. init loads the theme's atlas, sets up a board scaled to the screen and
 * lets readLayout put the usable pieces on their final places, so the picture is first seen whole.
 * A timer then calls starGame, which moves the pieces to the sides and sets piecesReady; from then
 * on onTouchBegan, onTouchMoved and dropPiece carry a drag. unplaced ties the steps together:
 * readLayout enters the pieces, onTouchBegan picks only loose ones, and dropPiece compares its
 * size with placedCount to call win.
 */
#include "jigsaw/jigsaw_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/actions/actions.h"
#include "engine/animation/particles.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/widgets/menu.h"
#include "jigsaw/choose_scene.h"

namespace {

const std::string kImageDir = "res/game_jigsaw/image/";
const std::string kAudioDir = "res/game_jigsaw/audio/";

// The board's size in its own units. init scales the board as a whole, so layout positions and the
// snap distance keep these units whatever the screen size.
constexpr float kBoardW = 1920, kBoardH = 1280;
constexpr float kShowTime = 2.0f;  // the finished picture, before the scatter
constexpr float kScatterTime = 0.2f;
constexpr float kScatterScale = 0.5f;
// Out of 255, so the guide shows at about a third of full strength.
constexpr uint8_t kGuideOpacity = 90;

void playEffect(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

// Gathers many faults into one log line; the separator goes in only from the second fault on.
void addProblem(std::string& list, const std::string& text) {
    list += (list.empty() ? "" : "; ") + text;
}

}  // namespace

// The scene is returned even when the layer could not be made; it is then empty, not null.
px::RefPtr<px::Scene> JigsawScene::createScene(int theme) {
    auto scene = px::Scene::create();
    if (auto layer = createLayer(theme)) scene->addChild(layer);
    return scene;
}

px::RefPtr<JigsawScene> JigsawScene::createLayer(int theme) {
    auto layer = px::make<JigsawScene>();
    if (!layer->init(theme)) return nullptr;
    return layer;
}

bool JigsawScene::init(int chosen) {
    px::Director* director = px::Director::getInstance();
    const px::Size visible = director->getVisibleSize();
    const float W = visible.width, H = visible.height;
    const float k = director->screenFitFactor();

    // The number becomes part of the atlas file name below, so it is corrected first: 0 or 5 both
    // lead to PintuList2.plist.
    if (chosen < 1 || chosen > ChooseScene::kThemes) {
        px::log("JigsawScene: theme %d is not one of 1 to %d; theme 2 is shown", chosen,
                ChooseScene::kThemes);
        chosen = 2;
    }
    theme = chosen;
    selectedPiece = 0;
    placedCount = 0;
    piecesReady = false;

    char atlas[64];
    std::snprintf(atlas, sizeof atlas, "PintuList%d.plist", theme);
    // Must come before readLayout, which finds the piece pictures by frame name in the shared
    // frame cache.
    const bool atlasLoaded = assets_.addAtlas(kImageDir + atlas);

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
    addChild(menu, 2);

    auto board = px::Layer::create();
    board->setContentSize({kBoardW, kBoardH});
    // A layer's position counts from its anchor only with this switched off. With the anchor in
    // the middle, scaling by k then leaves the board centred.
    board->setIgnoreAnchorPointForPosition(false);
    board->setAnchorPoint({0.5f, 0.5f});
    board->setPosition(W / 2, H / 2);
    board->setScale(k);
    addChild(board, 0);
    // A plain pointer: the node tree owns the board, as it does the frame below, so both hold only
    // while they remain children.
    boardLayer = board.get();

    auto frame = px::loadSprite(px::services().textures(), kImageDir + "kuang.png");
    frame->setPosition(960, H / 2);
    boardLayer->addChild(frame, 0);
    frameSprite = frame.get();

    if (atlasLoaded) readLayout();

    runAction(px::Sequence::create(px::DelayTime::create(kShowTime),
                                   px::CallFunc::create([this] { starGame(); })));

    addTouchListener(px::forwardingTouchListener(this));
    return true;
}

// Entry n - 1 of the layout describes piece n. An entry that cannot be used leaves its piece
// out; the puzzle is made of the rest. Each kind of fault is one log line.
void JigsawScene::readLayout() {
    const std::string path = kLayoutFile;
    px::PlistResult file = px::loadPlist(path);
    if (!file.ok()) {
        px::log("JigsawScene: layout '%s' not read: %s; the puzzle has no pieces", path.c_str(),
                file.error.c_str());
        return;
    }
    if (!file.value.isArray()) {
        px::log(
            "JigsawScene: layout '%s' holds a %s instead of an array; the puzzle has no "
            "pieces",
            path.c_str(), file.value.typeName());
        return;
    }
    const px::ValueVector& entries = file.value.asArray();
    if (entries.size() != size_t(kPieces))
        px::log("JigsawScene: layout '%s' holds %zu entries instead of %d; %s", path.c_str(),
                entries.size(), kPieces,
                entries.size() > size_t(kPieces) ? "the rest are left out"
                                                 : "the puzzle is made of those");
    const size_t count = std::min(entries.size(), size_t(kPieces));

    auto& frames = px::services().frames();
    std::string badEntries, missingFrames;
    // One slot for each entry read, also for those left out, so that index tag - 1 stays right
    // when an earlier piece is missing.
    targetPositions.assign(count, {});
    for (size_t i = 0; i < count; ++i) {
        const int tag = int(i) + 1;
        const px::ValueMap& entry = entries[i].asDict();
        const std::string where = "entry " + std::to_string(i);
        if (!entries[i].isDict()) {
            addProblem(badEntries, where + " is a " + entries[i].typeName());
            continue;
        }
        std::string lacks;
        auto image = entry.at("image").toString();
        if (!entry.at("image").isString() || !image || image->empty()) lacks += " \"image\"";
        std::optional<int64_t> xy[2];
        const char* keys[2] = {"pos_x", "pos_y"};
        const float limits[2] = {kBoardW, kBoardH};
        std::string outside;
        // Both axes are read before the entry is judged, so one log line can name everything wrong
        // with it. The limits themselves are on the board: pos_x 0 and 1920 pass, 1921 does not.
        for (int a = 0; a < 2; ++a) {
            xy[a] = entry.at(keys[a]).toInteger();
            if (!xy[a])
                lacks += std::string(" \"") + keys[a] + "\"";
            else if (*xy[a] < 0 || *xy[a] > int64_t(limits[a]))
                outside += " " + std::string(keys[a]) + " " + std::to_string(*xy[a]);
        }
        if (!lacks.empty()) {
            addProblem(badEntries, where + " lacks" + lacks);
            continue;
        }
        if (!outside.empty()) {
            // A place off the board could never be reached, and the puzzle never won.
            addProblem(badEntries, where + " has" + outside + " off the board");
            continue;
        }
        const px::Vec2 target{float(*xy[0]), float(*xy[1])};
        targetPositions[i] = target;
        px::RefPtr<px::SpriteFrame> frame = frames.getSpriteFrameByName(*image);
        if (!frame) {
            addProblem(missingFrames, "'" + *image + "' (" + where + ")");
            continue;
        }
        // Guide and piece share frame and place, with the guide underneath by its z order. Only
        // the piece is given the tag, so a lookup by tag finds the piece.
        auto guide = px::Sprite::createWithSpriteFrame(frame.get());
        guide->setPosition(target);
        guide->setOpacity(kGuideOpacity);
        boardLayer->addChild(guide, kGuideZ);
        auto piece = px::Sprite::createWithSpriteFrame(frame.get());
        piece->setPosition(target);
        boardLayer->addChild(piece, kPieceZ, tag);
        // Entered only once the sprite exists, so the size of unplaced is the number of pieces to
        // place: with two of twenty left out, the 18th placed piece wins.
        unplaced[tag] = true;
    }
    if (!badEntries.empty())
        px::log("JigsawScene: layout '%s': %s; those pieces are left out", path.c_str(),
                badEntries.c_str());
    if (!missingFrames.empty())
        px::log("JigsawScene: atlas '%s' lacks the frames %s; those pieces are left out",
                assets_.atlases().front().c_str(), missingFrames.c_str());
}

void JigsawScene::onEnter() {
    px::Layer::onEnter();
    px::services().audio().playBackgroundMusic(kAudioDir + "a5bg.mp3", true);
}

// Runs whether win or the back button replaced the scene, so neither has to stop the music itself.
void JigsawScene::onExit() {
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    px::Layer::onExit();
}

void JigsawScene::starGame() {
    // The loop below asks only whether a tag is in unplaced, not whether the piece is still loose,
    // so a second call would scatter placed pieces too.
    if (piecesReady) return;
    px::Director* director = px::Director::getInstance();
    const float W = director->getVisibleSize().width;
    const float k = director->screenFitFactor();
    // The margins between the frame and the screen's edges, in board space.
    const float R = boardLayer->convertToNodeSpace({W, 0}).x;
    // Half the free width beside the frame gives the middle of the right margin, mirrored to the
    // left about the frame's centre. With k = 1, R = 1920 and a frame 1200 wide: h is 600, gap is
    // (1920 - 1560) / 2 = 180, and the centres are 1740 and 180.
    const float c = frameSprite->getPositionX();
    const float h = frameSprite->getContentSize().width / 2 * k;
    const float gap = (R - (c + h)) / 2;
    const float rightCentre = c + h + gap, leftCentre = c - h - gap;

    px::Random& random = px::services().random();
    for (int tag = 1; tag <= kPieces; ++tag) {
        px::Node* piece = unplaced.count(tag) ? boardLayer->getChildByTag(tag) : nullptr;
        if (!piece) continue;
        // Odd tags go right and even tags left. The spread is 80 toward the screen's edge but only
        // 50 toward the frame: around 1740, x falls between 1690 and 1820.
        const float x = tag % 2 ? random.uniformReal(rightCentre - 50, rightCentre + 80)
                                : random.uniformReal(leftCentre - 80, leftCentre + 50);
        const int y = random.uniformInt(172, 1122);
        piece->runAction(px::ScaleTo::create(kScatterTime, kScatterScale));
        piece->runAction(px::MoveTo::create(kScatterTime, {x, float(y)}));
    }
    playEffect(kAudioDir + "a5sanluo.mp3");
    // Set while the pieces are still flying, so a piece can be caught before it lands.
    piecesReady = true;
}

px::Vec2 JigsawScene::boardPoint(const px::Touch& touch) const {
    return boardLayer->convertToNodeSpace(touch.location);
}

// Accepts the touch even when no piece lies under the finger. It is refused only before the
// scatter, after the win or while a piece is held.
bool JigsawScene::onTouchBegan(px::Touch& touch) {
    if (!piecesReady || won_) return false;
    // One piece at a time: another finger does not take over the held piece.
    if (selectedPiece != 0) return false;
    const px::Vec2 at = boardPoint(touch);
    // Tags are tried in rising order, so where loose pieces overlap the lowest tag is taken.
    // Placed pieces are skipped and cannot be pulled out again.
    for (int tag = 1; tag <= kPieces; ++tag) {
        auto it = unplaced.find(tag);
        if (it == unplaced.end() || !it->second) continue;
        px::Node* piece = boardLayer->getChildByTag(tag);
        if (!piece || !piece->getBoundingBox().containsPoint(at)) continue;
        // A piece caught while still flying out stops there instead of being pulled on.
        piece->stopAllActions();
        piece->setScale(1.0f);
        piece->setLocalZOrder(kHeldZ);
        selectedPiece = tag;
        // A finger that hit nothing was accepted as well and may still be down; the id keeps its
        // moves and its lifting from acting on the piece held by another finger.
        heldTouch_ = touch.id;
        break;
    }
    return true;
}

// The piece goes to the finger itself; the offset at which it was grasped is not kept, so it jumps
// a little at the first move.
void JigsawScene::onTouchMoved(px::Touch& touch) {
    if (selectedPiece == 0 || touch.id != heldTouch_) return;
    if (px::Node* piece = boardLayer->getChildByTag(selectedPiece))
        piece->setPosition(boardPoint(touch));
}

void JigsawScene::onTouchEnded(px::Touch& touch) {
    if (touch.id == heldTouch_) dropPiece(true);
}

void JigsawScene::onTouchCancelled(px::Touch& touch) {
    // Taken away by the system: the piece stays loose where the finger left it.
    if (touch.id == heldTouch_) dropPiece(false);
}

void JigsawScene::dropPiece(bool mayPlace) {
    const int tag = selectedPiece;
    // The hold is cleared before any early return, so the next touch can pick a piece however this
    // drop ends.
    selectedPiece = 0;
    heldTouch_ = -1;
    if (tag == 0 || !mayPlace) return;
    px::Node* piece = boardLayer->getChildByTag(tag);
    if (!piece) return;
    const px::Vec2 target = targetPositions[size_t(tag - 1)];
    // The distance in whole units, truncated toward zero.
    const double dx = std::trunc(double(target.x) - double(piece->getPositionX()));
    const double dy = std::trunc(double(target.y) - double(piece->getPositionY()));
    // Each axis is tested alone, and either can refuse the place. Because of the truncation 99.9
    // units off counts as 99 and snaps in, while 100 does not.
    if (std::fabs(dx) > kSnap || std::fabs(dy) > kSnap) return;  // stays loose, full size
    ++placedCount;
    piece->setPosition(target);
    piece->setLocalZOrder(kPieceZ);
    // Set to false rather than erased: the size of the map must stay the total for the test below.
    unplaced[tag] = false;
    playEffect(kAudioDir + "a5put.mp3");
    if (placedCount == int(unplaced.size())) win();
}

void JigsawScene::win() {
    // Makes onTouchBegan refuse touches during the second before the chooser replaces this scene.
    won_ = true;
    // 960 * s is half the visible width: at a width of 1440, s is 0.75 and the hearts start at x
    // 720.
    const float s = px::Director::getInstance()->getVisibleSize().width / 1920.0f;
    playEffect(kAudioDir + "a5win.mp3");
    auto hearts = px::ParticleSystem::create(px::services().textures(), px::services().random(),
                                             kImageDir + "H.plist");
    hearts->setPosition(960 * s, 640);
    hearts->setAutoRemoveOnFinish(true);
    addChild(hearts, 10);
    px::log("Over..........");
    runAction(px::Sequence::create(px::DelayTime::create(1.0f), px::CallFunc::create([] {
                                       px::Director::getInstance()->replaceScene(
                                           ChooseScene::createScene());
                                   })));
}

void JigsawScene::MenuCallback(px::Ref* /*sender*/) {
    playEffect("res/mainScene/audio/main_button.mp3");
    px::Director::getInstance()->replaceScene(ChooseScene::createScene());
}
