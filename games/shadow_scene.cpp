/*
 * Plays one round of a drag-and-match game and hands over to the reward sequence when the round is
 * won. init() builds the buttons, the 1920 by 1280 game layer, the shadows and the strip of small
 * pieces, then wires the reward callbacks and the touch listener. A touch selects a strip piece, a
 * move to the left turns it into a drag copy, and the release ends in IntersectsRect() or
 * wrongDrop(). The handlers share selectedPiece, isDragging, isTouchReady and stripPieces, so each
 * way out of a drag has to reset them. Piece numbers start at 1 and tie together the strip sprite,
 * the shadow's tag and the drag copy's tag.
 */
#include "games/shadow_scene.h"

#include <cmath>
#include <set>

#include "app/app_work_api.h"
#include "app/global.h"
#include "cards/card_list_scene.h"
#include "cards/card_store.h"
#include "engine/actions/actions.h"
#include "engine/animation/particles.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "engine/widgets/menu.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"

namespace {

const std::string kImageDir = "res/game_shadow/image/";
const std::string kAudioDir = "res/game_shadow/audio/";
// Built from kImageDir during static initialization, so it has to stay below it: objects in one
// file are initialized in order of definition.
const std::string kThemeData = kImageDir + "yingzi_Plist.plist";
const std::string kCardIdData = kImageDir + "curCardIdPlist.plist";
const std::string kCardAtlas = "res/game_card/image/brightPlist.plist";

const char* const kThemeNames[] = {"planetarium", "singer",   "theatre",   "car",   "seesaw",
                                   "slide",       "fountain", "shopping",  "dog",   "painter",
                                   "mouse",       "jelly",    "alpaca",    "bread", "cat",
                                   "rabbit",      "family",   "neighbour", "pipsy"};
// The theme number is the index into this table, so a new theme needs both a name here and a
// higher cards::kThemeCount.
static_assert(std::size(kThemeNames) == cards::kThemeCount);
// Themes from here on belong to town map 2.
constexpr int kFirstMap2Theme = 8;

// Pictures that complete the scene when some pieces are placed.
struct Extra {
    const char* theme;
    // Piece number, counted from 1, whose correct drop adds the picture.
    int piece;
    const char* frame;
    // In gameLayer coordinates, like the positions in the theme data.
    px::Vec2 position;
    int z;
};
// Several rows may name the same theme and piece, and all of them are added: piece 3 of "family"
// brings two pictures. The numbers inside a frame name need not match the piece, as "painter"
// piece 4 shows painter_big_5_2.png.
const Extra kExtras[] = {
    {"singer", 4, "singer_big_4_1.png", {601, 452}, 4},
    {"alpaca", 1, "alpaca_big_1_1.png", {710, 945}, 1},
    {"family", 1, "family_big_1_1.png", {603, 361}, 4},
    {"family", 3, "family_big_3_1.png", {702, 310}, 4},
    {"family", 3, "family_big_3_2.png", {881, 321}, 4},
    {"neighbour", 4, "neighbour_big_4_1.png", {800, 568}, 3},
    {"painter", 4, "painter_big_5_2.png", {791, 388}, 4},
    {"painter", 5, "painter_big_5_1.png", {105, 490}, 4},
};

void playEffect(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

// Frame of the full-size piece, used for the drag copy and for the solved shadow: "cat" and 3 give
// "cat_big_3.png".
std::string bigFrame(const std::string& theme, int n) {
    return theme + "_big_" + std::to_string(n) + ".png";
}

bool validTheme(int t) {
    return t >= 0 && t < cards::kThemeCount;
}

}  // namespace

// When the layer cannot be built the result is an empty scene, not null.
px::RefPtr<px::Scene> ShadowScene::createScene(int theme) {
    auto scene = px::Scene::create();
    if (auto layer = createLayer(theme)) scene->addChild(layer);
    return scene;
}

px::RefPtr<ShadowScene> ShadowScene::createLayer(int theme) {
    auto layer = px::make<ShadowScene>();
    if (!layer->init(theme)) return nullptr;
    return layer;
}

std::string ShadowScene::atlasPath() const {
    return kImageDir + themeName + "Plist.plist";
}

// Order matters here: the atlas is loaded before sprites ask for frames, and gameLayer exists
// before initSprite() adds to it. An invalid theme leaves themeName empty, which the later steps
// read as "no pieces" instead of failing.
bool ShadowScene::init(int t) {
    auto* director = px::Director::getInstance();
    if (!director) return false;
    const px::Size v = director->getVisibleSize();
    const float W = v.width, H = v.height;
    const float s = director->screenFitFactor();

    themeIndex = t;
    matchedCount = 0;
    selectedPiece = 0;
    isDragging = isTouchReady = isMenuReady = false;
    if (validTheme(t)) {
        themeName = kThemeNames[t];
    } else {
        // Nothing to play; the background and the buttons still come, so back works.
        px::log("ShadowScene: theme %d is not one of 0..18; the scene has no pieces", t);
    }
    cardNumber = cards::cardForTheme(t).value_or(0);

    // With an empty name atlasPath() would still yield a path, ending in "/Plist.plist", so the
    // name is tested first.
    if (!themeName.empty()) assets_.addAtlas(atlasPath());
    // The maps hold the card atlas too and drop it themselves; the game only makes sure it is
    // there, so that releasing the game does not take it from the map that follows.
    px::services().frames().addSpriteFramesWithFile(kCardAtlas);

    cards::recordThemeVisit(t);
    Global::getInstance()->setVideoIsShow(false);

    // All three buttons share this callback; MenuCallback() tells them apart by tag.
    auto callback = [this](px::Ref* sender) { MenuCallback(sender); };
    auto back =
        px::MenuItemImage::create(px::services().textures(), "res/public/image/backBegan.png",
                                  "res/public/image/backEnded.png", callback);
    // Evaluated left to right in float, so a width of 1920 gives 100. Written as 100 / 1920 * W,
    // the integer division would come first and give 0.
    back->setPosition(W * 100 / 1920, 1200);
    back->setScale(s);
    back->setTag(kBackTag);
    auto card =
        px::MenuItemImage::create(px::services().textures(), "res/public/image/cardBegan.png",
                                  "res/public/image/cardEnded.png", callback);
    card->setPosition(W - 100, H - 80);
    card->setScale(s);
    card->setTag(kCardTag);
    addChild(px::Menu::create({back.get(), card.get()}), 10, kButtonMenuTag);

    auto replay = px::MenuItemImage::create(px::services().textures(), "res/public/image/start.png",
                                            "res/public/image/start.png", callback);
    replay->setPosition(W * 960 / 1920, 640);
    replay->setScale(s);
    replay->setTag(kReplayTag);
    replay->runAction(px::RepeatForever::create(
        px::Sequence::create(px::ScaleTo::create(1, 1.2f), px::ScaleTo::create(1, 1.0f))));
    auto replayMenu = px::Menu::create({replay.get()});
    // The menu starts hidden. It and its item carry tags defined in games::reward, so both sides
    // refer to them by the same numbers.
    replayMenu->setVisible(false);
    addChild(replayMenu.get(), 10, kReplayMenuTag);

    const bool map1 = themeIndex < kFirstMap2Theme;
    auto background = px::loadSprite(px::services().textures(),
                                     kImageDir + (map1 ? "yingzi_bg1.png" : "yingzi_bg2.png"));
    background->setPosition(W / 2, H / 2);
    background->setScale(director->coverFactor());
    addChild(background.get(), 0);

    // A fixed 1920 by 1280 space, centred and scaled as a whole, so the theme data and kExtras can
    // use the same coordinates at any window size.
    auto game = px::Layer::create();
    game->setContentSize({1920, 1280});
    game->setAnchorPoint({0.5f, 0.5f});
    game->setIgnoreAnchorPointForPosition(false);
    game->setPosition(W / 2, H / 2);
    game->setScale(s);
    addChild(game.get(), 2);
    gameLayer = game.get();

    // initSprite() comes first because it reads the pieces that initScrollView() then lays out in
    // the strip.
    initSprite();
    initScrollView();

    games::RewardConfig config = games::RewardConfig::forShadow(themeName, cardNumber);
    // The address of the member is passed, not its value, so both sides work on one flag.
    config.isMenuReady = &isMenuReady;
    config.isCardCollected = [this] { return getCardIsLock(); };
    config.recordCard = [this] { setCardIsLock(cardNumber); };
    config.cardNumIdValue = [this] { return cardIdForAward(); };
    config.award = [this] { receiveMessageShadow(); };
    // Hides the buttons and the strip's box; showControls brings back just the buttons, because
    // the strip itself is gone for good after flashRemoved.
    config.hideControls = [this] {
        if (px::Node* menu = getChildByTag(kButtonMenuTag)) menu->setVisible(false);
        if (px::Node* box = getChildByTag(kStripBoxTag)) box->setVisible(false);
    };
    config.showControls = [this] {
        if (px::Node* menu = getChildByTag(kButtonMenuTag)) menu->setVisible(true);
    };
    config.flashRemoved = [this] {
        // The pointer is cleared along with the node because other methods test pieceStrip before
        // using it. stripPieces holds plain pointers to sprites inside the strip, so it must be
        // emptied at the same time.
        if (pieceStrip) pieceStrip->removeFromParent();
        pieceStrip = nullptr;
        stripPieces.clear();
    };
    reward.configure(std::move(config));

    // MenuCallback() ignores the buttons for this first half second.
    runAction(px::Sequence::create(px::DelayTime::create(0.5f),
                                   px::CallFunc::create([this] { isMenuReady = true; })));

    auto touch = std::make_shared<px::TouchListener>();
    // Touches are passed on to other listeners as well, so the strip can scroll with the same
    // finger that this layer watches for a drag.
    touch->swallow = false;
    touch->onBegan = [this](px::Touch& t) { return onTouchBegan(t); };
    touch->onMoved = [this](px::Touch& t) { onTouchMoved(t); };
    touch->onEnded = [this](px::Touch& t) { onTouchEnded(t); };
    touch->onCancelled = [this](px::Touch& t) { onTouchCancelled(t); };
    addTouchListener(touch);
    return true;
}

void ShadowScene::onEnter() {
    px::Layer::onEnter();
    auto& audio = px::services().audio();
    audio.setBackgroundMusicVolume(1.0f);
    audio.setEffectsVolume(0.8f);
    audio.playBackgroundMusic(
        kAudioDir + (themeIndex < kFirstMap2Theme ? "bgMusic1.mp3" : "bgMusic2.mp3"), true);
}

void ShadowScene::onExit() {
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    px::Layer::onExit();
}

// An empty map stands for three cases: no theme, an unreadable file or a missing entry. Callers
// then find empty arrays and build a scene without pieces. The log line is skipped for an empty
// root because the reader has already reported an unreadable file.
px::ValueMap ShadowScene::themeEntry() const {
    if (themeName.empty()) return {};
    px::ValueMap root = px::readPlistDict(kThemeData);  // logs a file it cannot read
    const px::Value* entry = root.find(themeName);
    if (!entry || !entry->isDict()) {
        if (!root.empty())
            px::log("ShadowScene: %s has no dictionary for theme \"%s\"", kThemeData.c_str(),
                    themeName.c_str());
        return {};
    }
    return entry->asDict();
}

// A missing frame yields a placeholder sprite, so callers use the result without a null check.
px::RefPtr<px::Sprite> ShadowScene::frameSprite(const std::string& frame) const {
    if (auto f = px::services().frames().getSpriteFrameByName(frame))
        return px::Sprite::createWithSpriteFrame(f.get());
    px::log("ShadowScene: %s has no frame \"%s\"", atlasPath().c_str(), frame.c_str());
    px::RefPtr<px::Texture> t = px::TextureCache::makePlaceholder(frame);
    return px::Sprite::createWithTexture(t.get());
}

// Reduces the two arrays to equally long lists in which small piece n belongs to the shadow tagged
// n. Bad data shortens or renumbers the lists and is logged; it does not stop the game.
void ShadowScene::readPieces(const px::ValueMap& entry) {
    if (piecesRead_) return;
    // Set even when the entry turns out empty, so initScrollView() does not read the file again
    // and repeat the log lines.
    piecesRead_ = true;
    const char* file = kThemeData.c_str();
    const char* name = themeName.c_str();
    px::ValueVector kuang = entry.getArray("kuang");
    std::vector<std::string> small;
    for (const px::Value& v : entry.getArray("small")) {
        if (!v.isString()) {
            px::log("ShadowScene: %s: \"%s\" small entry %zu is a %s, not a frame name", file, name,
                    small.size() + 1, v.typeName());
            // Stops instead of skipping, because the position in the list is the piece number:
            // dropping the second of three names would turn the third into piece 2 and pair it
            // with the wrong shadow.
            break;
        }
        small.push_back(v.asString());
    }
    size_t n = std::min(kuang.size(), small.size());
    if (kuang.size() != small.size())
        px::log("ShadowScene: %s: \"%s\" has %zu shadows and %zu small pieces; playing %zu", file,
                name, kuang.size(), small.size(), n);
    // The limit also keeps tags apart. Shadows use 1..10 and drag copies n + 10, so 11..20; a
    // shadow tagged 11 would clash with the copy of piece 1.
    if (n > size_t(kMaxPieces)) {
        px::log("ShadowScene: %s: \"%s\" has %zu pieces, more than %d; playing the first %d", file,
                name, n, kMaxPieces, kMaxPieces);
        n = size_t(kMaxPieces);
    }
    kuang.resize(n);
    small.resize(n);
    // Piece n is the shadow tagged n; when the tags are not exactly 1..N the entries' order
    // decides instead, so every piece keeps one shadow and the game can be finished.
    std::set<int> tags;
    bool tagsOk = true;
    for (size_t i = 0; i < n; ++i) {
        const px::Value& tag = kuang[i].asDict().at("tag");
        const int value = tag.asInt(0);
        // insert().second is false for a repeated tag, so n accepted tags are exactly 1..n in some
        // order. For n = 3, tags 3, 1, 2 pass, while 1, 1, 3 fail at the second entry and all
        // three are renumbered 1, 2, 3.
        if (!tag.isInteger() || value < 1 || value > int(n) || !tags.insert(value).second) {
            px::log(
                "ShadowScene: %s: \"%s\" shadow %zu has tag %s, not a piece number 1..%zu; "
                "shadows are numbered in order",
                file, name, i + 1, tag.asString("(none)").c_str(), n);
            tagsOk = false;
            break;
        }
    }
    if (!tagsOk) {
        for (size_t i = 0; i < n; ++i)
            if (px::ValueMap* d = kuang[i].dictPtr()) d->set("tag", int(i + 1));
    }
    shadowList = std::move(kuang);
    smallList = std::move(small);
}

void ShadowScene::initSprite() {
    px::ValueMap entry = themeEntry();
    readPieces(entry);
    // A missing "isChai" counts as false, so the "zhuti" pictures are drawn unless the data sets
    // it.
    if (!entry.getBool("isChai", false)) {
        for (const px::Value& v : entry.getArray("zhuti")) {
            const px::ValueMap& d = v.asDict();
            auto part = frameSprite(d.getString("image"));
            part->setPosition(d.getFloat("pos_x"), d.getFloat("pos_y"));
            gameLayer->addChild(part.get(), d.getInt("zoder"));
        }
    }
    for (const px::Value& v : shadowList) {
        const px::ValueMap& d = v.asDict();
        auto shadow = frameSprite(d.getString("image"));
        shadow->setPosition(d.getFloat("pos_x"), d.getFloat("pos_y"));
        // The tag is the piece number; onTouchEnded() finds the target shadow by it.
        gameLayer->addChild(shadow.get(), d.getInt("zoder"), d.getInt("tag"));
    }
}

void ShadowScene::initScrollView() {
    const px::Size v = px::Director::getInstance()->getVisibleSize();
    auto box = px::loadSprite(px::services().textures(), kImageDir + "kuangzi.png");
    box->setPosition(v.width - 250, 600);
    addChild(box.get(), 1, kStripBoxTag);

    // The pieces were read with the shadows; the data file is read again only for a theme
    // whose shadows were not (initSprite not run).
    if (!piecesRead_) readPieces(themeEntry());

    const int N = pieceCount();
    auto strip = px::WidgetScrollView::create({300, 750});
    strip->setAnchorPoint({0.5f, 0.5f});
    strip->setPosition(v.width - 250, 600);
    strip->setTouchEnabled(false);
    strip->setScrollBarEnabled(false);
    strip->setBounceable(true);
    // One slot of 299 for each piece: six pieces make 1794.
    strip->setInnerContainerSize({300, kSlot * float(N)});
    strip->setDirection(px::ScrollDirection::Vertical);
    addChild(strip.get(), 1);
    pieceStrip = strip.get();

    for (int n = 1; n <= N; ++n) {
        auto piece = frameSprite(smallList[size_t(n - 1)]);
        const float h = piece->getContentSize().height;
        // Centres piece n in its slot, since the position is the sprite's middle: with a height of
        // 299, piece 1 sits at 149.5 and piece 2 at 448.5.
        piece->setPosition(150, h * float(n) - h / 2);
        pieceStrip->getInnerContainer()->addChild(piece.get(), 0, n);
        // The strip owns the sprite and the map just points at it. An entry here means the piece
        // has not been placed yet.
        stripPieces[n] = piece.get();
    }

    // The opening scroll runs to the bottom and then back to the top, d seconds each way. Touches
    // are accepted once the first half is over.
    const float d = N < 5 ? 1.0f : 2.0f;
    pieceStrip->scrollToBottom(d, false);
    runAction(px::Sequence::create(px::DelayTime::create(d), px::CallFunc::create([this, d] {
                                       if (pieceStrip) {
                                           pieceStrip->scrollToTop(d, false);
                                           pieceStrip->setTouchEnabled(true);
                                       }
                                       isTouchReady = true;
                                   })));
}

void ShadowScene::scrollViewClick(px::WidgetScrollView* strip, px::Vec2 point) {
    if (!strip) return;
    px::Node* inner = strip->getInnerContainer();
    // `point` goes from this layer to world space and then into the scrolled container, so the hit
    // test takes the current scroll position into account.
    const px::Vec2 p = inner->convertToNodeSpace(convertToWorldSpace(point));
    for (int n = 1; n <= pieceCount(); ++n) {
        px::Node* piece = inner->getChildByTag(n);
        if (piece && piece->getBoundingBox().containsPoint(p)) selectedPiece = n;
    }
}

bool ShadowScene::onTouchBegan(px::Touch& t) {
    // One finger drags at a time; a second one must not move the first one's start.
    if (isDragging) return false;
    const px::Vec2 p = convertToNodeSpace(t.location);
    // Kept in gameLayer space because onTouchMoved() measures the distance there, in design units
    // that do not depend on the window size.
    touchStartPoint = gameLayer->convertToNodeSpace(t.location);
    if (!isTouchReady) return false;
    // The album lets touches through; the pieces under it stay still while it is open.
    if (albumOpen()) return false;
    if (pieceStrip && pieceStrip->getBoundingBox().containsPoint(p)) scrollViewClick(pieceStrip, p);
    dragTouchId_ = t.id;
    return true;
}

// Closes the gap of a lifted piece with a positive dy and opens it again with the negative. With
// 299-high sprites and n = 3, pieces 1 and 2 go from 149.5 and 448.5 to 448.5 and 747.5, the
// latter being where piece 3 was.
void ShadowScene::shiftPiecesBelow(int n, float dy) {
    for (auto& [number, piece] : stripPieces) {
        // Stopping here relies on std::map iterating in ascending key order.
        if (number >= n) break;
        piece->setPositionY(piece->getPositionY() + dy);
    }
}

bool ShadowScene::albumOpen() const {
    return getChildByTag(CardListScene::kTag) != nullptr;
}

void ShadowScene::onTouchMoved(px::Touch& t) {
    if (t.id != dragTouchId_ || albumOpen()) return;
    const px::Vec2 q = gameLayer->convertToNodeSpace(t.location);
    const int n = selectedPiece;
    // A drag starts once the finger is more than 100 units left of where it went down: from x =
    // 1700, 1601 is not enough and 1599 is. Smaller or vertical movement stays with the strip as
    // scrolling.
    if (n == 0 || !(touchStartPoint.x - q.x > 100)) return;
    if (!isDragging) {
        auto it = stripPieces.find(n);
        if (it == stripPieces.end()) return;  // already placed
        isDragging = true;
        dragStartPoint = q;
        // Keeps the strip from scrolling under the finger during the drag; both endings of a drag
        // turn it on again.
        if (pieceStrip) pieceStrip->setTouchEnabled(false);
        // Hidden, not removed, so that wrongDrop() can bring the same sprite back.
        it->second->setVisible(false);
        shiftPiecesBelow(n, kSlot);
        auto copy = frameSprite(bigFrame(themeName, n));
        copy->setPosition(q);
        // At z 5 the copy is above the pictures from kExtras, whose highest z is 4.
        gameLayer->addChild(copy.get(), 5, n + kDragTagOffset);
    }
    if (px::Node* copy = gameLayer->getChildByTag(n + kDragTagOffset)) copy->setPosition(q);
}

void ShadowScene::onTouchEnded(px::Touch& t) {
    if (t.id != dragTouchId_) return;
    dragTouchId_ = -1;
    const int n = selectedPiece;
    // A tap or a scroll that never became a drag ends here, with nothing to undo.
    if (n == 0 || !isDragging) return;
    px::Node* copy = gameLayer->getChildByTag(n + kDragTagOffset);
    auto* shadow = dynamic_cast<px::Sprite*>(gameLayer->getChildByTag(n));
    // A drag still held when the album opened is no drop: it springs back under the album.
    if (!copy || !shadow || albumOpen()) {
        wrongDrop(n, copy);
        return;
    }
    // Truncation is toward zero, so the tolerance is just under 100 units on each axis: an offset
    // of 99.9 or -99.9 becomes 99 or -99 and is accepted, while 100 is refused.
    const int dx = int(std::trunc(shadow->getPositionX() - copy->getPositionX()));
    const int dy = int(std::trunc(shadow->getPositionY() - copy->getPositionY()));
    if (std::abs(dx) <= 99 && std::abs(dy) <= 99) {
        // Erased before IntersectsRect(), which lays the strip out again from this map and then
        // destroys the sprite; an entry left in place would keep its slot and point to a dead
        // node.
        stripPieces.erase(n);
        IntersectsRect(shadow);
    } else {
        wrongDrop(n, copy);
    }
}

void ShadowScene::onTouchCancelled(px::Touch& t) {
    // A cancelled drag is no drop: the piece goes back to the strip.
    if (t.id != dragTouchId_) return;
    dragTouchId_ = -1;
    if (selectedPiece != 0 && isDragging)
        wrongDrop(selectedPiece, gameLayer->getChildByTag(selectedPiece + kDragTagOffset));
}

void ShadowScene::wrongDrop(int n, px::Node* copy) {
    // Blocks new touches while the copy springs back; done() lifts the block.
    isTouchReady = false;
    shiftPiecesBelow(n, -kSlot);
    playEffect(kAudioDir + "wrong.mp3");
    // Looks the copy and the strip piece up again when it runs, half a second later on the normal
    // path, because either may be gone by then. Without a copy it runs at once, so the drag state
    // is still reset.
    auto done = [this, n] {
        if (px::Node* c = gameLayer->getChildByTag(n + kDragTagOffset)) c->removeFromParent();
        if (auto it = stripPieces.find(n); it != stripPieces.end()) it->second->setVisible(true);
        isTouchReady = true;
        selectedPiece = 0;
        isDragging = false;
        if (pieceStrip) pieceStrip->setTouchEnabled(true);
    };
    if (!copy) {
        done();
        return;
    }
    // The drag began more than 100 units left of the first touch, so adding 100 brings the copy
    // back close to it: touched at x = 1700 and lifted at 1595, it springs to 1695.
    auto spring = px::MoveTo::create(0.5f, {dragStartPoint.x + 100, dragStartPoint.y});
    copy->runAction(px::Sequence::create(px::EaseElasticOut::create(spring.get(), 0.3f),
                                         px::CallFunc::create(done)));
}

// Makes no test of its own: the caller has already accepted the drop and erased the piece from
// stripPieces. It needs selectedPiece still set, as that number chooses the frame, the extras and
// the nodes to remove.
void ShadowScene::IntersectsRect(px::Sprite* shadow) {
    const int n = selectedPiece;
    playEffect(kAudioDir + "right.mp3");
    playParticle(shadow);
    ++matchedCount;
    // Recomputes all strip positions, replacing the shift made when the piece was lifted.
    setScrollContentSize();

    // The shadow sprite itself becomes the finished piece. If the frame is missing it keeps its
    // old picture, but the match still counts, so the round can end.
    if (auto f = px::services().frames().getSpriteFrameByName(bigFrame(themeName, n)))
        shadow->setSpriteFrame(f.get());
    else
        px::log("ShadowScene: %s has no frame \"%s\"", atlasPath().c_str(),
                bigFrame(themeName, n).c_str());
    shadow->runAction(
        px::Sequence::create(px::ScaleTo::create(0.2f, 1.2f), px::ScaleTo::create(0.1f, 1.0f)));
    for (const Extra& e : kExtras) {
        if (themeName != e.theme || n != e.piece) continue;
        auto extra = frameSprite(e.frame);
        extra->setPosition(e.position);
        gameLayer->addChild(extra.get(), e.z);
    }

    if (px::Node* copy = gameLayer->getChildByTag(n + kDragTagOffset)) copy->removeFromParent();
    if (pieceStrip) pieceStrip->getInnerContainer()->removeChildByTag(n);
    selectedPiece = 0;
    isDragging = false;
    if (pieceStrip) pieceStrip->setTouchEnabled(true);

    // Each match adds one and a placed piece cannot be lifted again, so this holds on the last
    // piece: with five shadows, on the fifth match.
    if (matchedCount == int(shadowList.size())) gameOver();
}

void ShadowScene::playParticle(px::Node* shadow) {
    auto sparkle = px::ParticleSystem::create(px::services().textures(), px::services().random(),
                                              kImageDir + "yingziduishang.plist");
    const px::Size size = shadow->getContentSize();
    // The sparkle is a child of the shadow, so half its size is the shadow's centre in its own
    // coordinates.
    sparkle->setPosition(size.width / 2, size.height / 2);
    sparkle->setAutoRemoveOnFinish(true);
    shadow->addChild(sparkle.get(), 10);
}

// Packs the remaining pieces by rank instead of by number. With 1, 2 and 4 left, the height is 897
// and piece 4 takes the third slot, at 747.5 for a 299-high sprite, while its tag stays 4.
void ShadowScene::setScrollContentSize() {
    if (!pieceStrip) return;
    pieceStrip->setInnerContainerSize({300, kSlot * float(stripPieces.size())});
    int k = 1;
    for (auto& [number, piece] : stripPieces) {
        const float h = piece->getContentSize().height;
        piece->setPosition(150, h * float(k) - h / 2);
        ++k;
    }
}

void ShadowScene::gameOver() {
    // No new drag can start from here on, while the scene waits for the reward.
    isTouchReady = false;
    playEffect(kAudioDir + "celebrate.mp3");
    runAction(px::Sequence::create(px::DelayTime::create(2.0f),
                                   px::CallFunc::create([this] { startRewardWhenFree(); })));
}

void ShadowScene::startRewardWhenFree() {
    // An album opened in the 2 s after the last piece would hide the whole reward: the flash
    // waits until it is closed.
    if (!albumOpen()) {
        captureAnimation();
        return;
    }
    // Checks again every 0.1 s by scheduling itself, and stops once the reward has started.
    runAction(px::Sequence::create(px::DelayTime::create(0.1f),
                                   px::CallFunc::create([this] { startRewardWhenFree(); })));
}

// Returns true when the card is collected, despite the name. For a theme without a card both
// members keep their previous values.
bool ShadowScene::getCardIsLock() {
    if (auto card = cards::cardForTheme(themeIndex)) {
        cardNumber = *card;
        cardCollected = cards::isCardCollected(cardNumber);
    }
    return cardCollected;
}

void ShadowScene::setCardIsLock(int n) {
    cards::collectCard(n);
}

// Takes the card number from the data file and falls back to cardNumber when the entry is missing
// or not an integer, so the award has a number to record in either case.
int ShadowScene::cardIdForAward() const {
    px::ValueMap root = px::readPlistDict(kCardIdData);
    const px::Value* entry = root.find(themeName);
    const px::Value* id = entry ? entry->asDict().find("cardId") : nullptr;
    if (id && id->isInteger()) return id->asInt();
    if (!root.empty() || themeName.empty())
        px::log("ShadowScene: %s has no integer \"cardId\" for theme \"%s\"; recording card %d",
                kCardIdData.c_str(), themeName.c_str(), cardNumber);
    return cardNumber;
}

// The award callback goes through this virtual method, so a subclass can replace the award step.
void ShadowScene::receiveMessageShadow() {
    reward.receiveMessage();
}

// Clicks are dropped until isMenuReady is set and for as long as the album is open, so a second
// click cannot stack another album.
void ShadowScene::MenuCallback(px::Ref* sender) {
    if (!isMenuReady || getChildByTag(CardListScene::kTag)) return;
    auto* item = dynamic_cast<px::Node*>(sender);
    if (!item) return;
    playEffect("res/public/audio/a7back.mp3");
    switch (item->getTag()) {
        case kCardTag: {
            AppWorkApi::umCountEvent("kapianku_click");
            // A reward video that is showing is hidden and paused before the album is added.
            if (Global::getInstance()->getVideoIsShow()) setVideoHidden();
            isMenuReady = false;
            if (auto album = CardListScene::createLayer(3)) {
                addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
            } else {
                isMenuReady = true;  // no album: the game keeps its buttons
            }
            break;
        }
        case kReplayTag:
            px::log("type=========1");
            setVideoShow();
            break;
        case kBackTag:
            // Set before createScene(), so the value is in place while the map is being built. The
            // theme limit is the one used for background and music: theme 7 returns to map 1,
            // theme 8 to map 2.
            Global::getInstance()->setMapEnterType(ENTER_RETURN);
            if (themeIndex < kFirstMap2Theme)
                px::Director::getInstance()->replaceScene(MapScene1::createScene());
            else
                px::Director::getInstance()->replaceScene(MapScene2::createScene());
            break;
        default:
            break;
    }
}
