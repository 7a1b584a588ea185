/*
 * Builds the album over its opener and runs its two states, told apart by cardOverlay: while it is
 * null a touch is tested against the grid, otherwise against the enlarged card. A tap on a
 * collected card calls shooseCard, whose action chain later calls showCardName; after that a touch
 * replays the voice or closes the card. The grid's scrolling is off for as long as a card is
 * enlarged. The back button returns input to the opener first and only then removes the album,
 * because the opener is found as its parent.
 */
#include "cards/card_list_scene.h"

#include <cmath>
#include <vector>

#include "app/global.h"
#include "cards/card_list.h"
#include "cards/card_store.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "engine/text/label.h"
#include "engine/widgets/menu.h"
#include "engine/widgets/widget_scroll_view.h"
#include "games/popcorn_scene.h"
#include "games/shadow_scene.h"
#include "maps/map_layer.h"

namespace {

const std::string kImageDir = "res/game_card/image/";
const std::string kAudioDir = "res/game_card/audio/";
const std::string kPublicImageDir = "res/public/image/";
const std::string kBackSound = "res/public/audio/a7back.mp3";

// The grid: four columns of five rows inside a 1920 x 2800 scroll content.
constexpr int kColumns = 4;
// Card centres in the scroll content: x is 345, 765, 1185 or 1605, and the rows go down from y
// 2390 to 2390 - 4 * 528 = 278.
constexpr float kColumnX0 = 345, kColumnStep = 420;
constexpr float kRowY0 = 2390, kRowStep = 528;
constexpr float kCardScale = 1.1f;
// The visible window of the grid. The content is 2800 high, so 2800 - 1280 = 1520 units of it can
// be scrolled through.
constexpr px::Size kGridSize{1920, 1280};
constexpr px::Size kScrollContent{1920, 2800};

// The enlarged card and its names (x on the 1920-wide reference).
constexpr float kBigCardY = 740, kBigCardScale = 2.0f;
constexpr float kGrowSeconds = 0.3f, kNameDelay = 0.5f;
constexpr float kEnglishY = 250, kChineseY = 150;
constexpr float kEnglishSize = 88, kChineseSize = 60;
const std::string kEnglishFont = "fonts/Overlock-Bold.ttf";
const std::string kChineseFont = "fonts/zhongyuan.ttf";
constexpr px::Color4B kDim{0, 0, 0, 180};

// Asked anew at each use, so voices and names follow the language set at that moment. Any value
// other than AUDIO_ENGLISH is treated as Chinese.
bool english() {
    return Global::getInstance()->getLangueType() == AUDIO_ENGLISH;
}

void playSound(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

// The voice a card list entry names in the current language, played if its file exists.
void playVoice(int n, const cards::CardText& text) {
    const std::optional<std::string>& file = english() ? text.englishVoice : text.chineseVoice;
    if (!file) return;  // the reader has said what is missing
    const std::string path = kAudioDir + *file;
    // The name comes from a data file, so the path is checked and looked up before it is played.
    // The log line tells a path that check refuses from one that merely has no file behind it.
    px::ResolvedPath where = px::FileSystem::check(path);
    if (!where.ok() || !px::FileSystem::exists(where.relative)) {
        px::log("cards: %s names the voice \"%s\" for card %d, but %s", cards::kCardListFile,
                file->c_str(), n, where.ok() ? "there is no such file" : where.error.c_str());
        return;
    }
    playSound(where.relative);
}

// A sprite of a card frame. A frame its atlas lacks shows a placeholder; the caller reports it.
px::RefPtr<px::Sprite> cardSprite(const std::string& frameName, bool& missing) {
    // Both outcomes write the missing flag, so a caller can reuse the variable without resetting
    // it.
    if (auto frame = px::services().frames().getSpriteFrameByName(frameName)) {
        missing = false;
        return px::Sprite::createWithSpriteFrame(frame.get());
    }
    missing = true;
    return px::Sprite::createWithTexture(px::TextureCache::makePlaceholder(frameName).get());
}

// One line per atlas for the frames it lacks.
void reportMissingFrames(const char* atlas, const std::vector<std::string>& frames) {
    // An empty list logs nothing, so callers can pass their lists without testing them.
    if (frames.empty()) return;
    std::string list;
    for (const std::string& f : frames) list += (list.empty() ? "" : ", ") + f;
    px::log("cards: %s has no frame %s; the album shows a placeholder there", atlas, list.c_str());
}

}  // namespace

px::RefPtr<CardListScene> CardListScene::createLayer(int mode) {
    auto layer = px::make<CardListScene>();
    if (!layer->init(mode)) return nullptr;
    return layer;
}

bool CardListScene::init(int mode) {
    auto* director = px::Director::getInstance();
    const float W = director->getVisibleSize().width;
    const float H = director->getVisibleSize().height;
    const float fit = director->screenFitFactor();
    albumMode = mode;
    lastAwardedCard = Global::getInstance()->getCardNumId();

    auto background = px::loadSprite(px::services().textures(), kImageDir + "card_bg.png");
    // 960 / 1920 is half the reference width, so the picture stays centred: a visible width of
    // 1440 gives x 720. W * 960 is worked out first, in float, so no integer division cuts the
    // result to 0.
    background->setPosition(W * 960 / 1920, 640);
    background->setScale(director->coverFactor());
    addChild(background, 1);

    auto corner = px::loadSprite(px::services().textures(), kImageDir + "card.png");
    corner->setAnchorPoint({1, 1});
    corner->setPosition(W, H);
    corner->setScale(fit);
    addChild(corner, 1);

    auto leftHill = px::loadSprite(px::services().textures(), kImageDir + "hill1.png");
    leftHill->setAnchorPoint({0, 0});
    leftHill->setPosition(0, 0);
    leftHill->setScale(fit);
    addChild(leftHill, 1);

    auto rightHill = px::loadSprite(px::services().textures(), kImageDir + "hill2.png");
    rightHill->setAnchorPoint({1, 0});
    rightHill->setPosition(W, 0);
    rightHill->setScale(fit);
    addChild(rightHill, 1);

    auto grid = px::Layer::create();
    grid->setContentSize(kGridSize);
    // With the anchor point in force and set to the middle, the grid is both placed and scaled
    // about the centre of the visible area.
    grid->setIgnoreAnchorPointForPosition(false);
    grid->setAnchorPoint({0.5f, 0.5f});
    grid->setPosition(W / 2, H / 2);
    grid->setScale(fit);
    addChild(grid, 2);
    gridLayer = grid.get();

    auto back = px::MenuItemImage::create(
        px::services().textures(), kPublicImageDir + "backBegan.png",
        kPublicImageDir + "backEnded.png", [this](px::Ref* sender) { MenuCallback(sender); });
    back->setPosition(100, H - 80);
    back->setScale(fit);
    back->setTag(kBackTag);
    auto menu = px::Menu::create({back.get()});
    // With the menu at the origin, the back button's own position counts from the album's lower
    // left corner, which puts it 80 below the top edge.
    menu->setPosition(0, 0);
    addChild(menu, kMenuZ);

    // Must come after gridLayer is set, since the scroll view is added to it.
    initScrollView();

    auto touch = std::make_shared<px::TouchListener>();
    // The touch is left for others too, so the scroll view can drag with the same finger while the
    // album only watches for taps.
    touch->swallow = false;
    touch->onBegan = [this](px::Touch& t) { return onTouchBegan(t); };
    touch->onMoved = [this](px::Touch& t) { onTouchMoved(t); };
    touch->onEnded = [this](px::Touch& t) { onTouchEnded(t); };
    addTouchListener(touch);
    return true;
}

void CardListScene::initScrollView() {
    // The openers load both card atlases; one that is not loaded is held by the album.
    for (const char* atlas : {cards::kBrightAtlas, cards::kDarkAtlas})
        if (!px::services().frames().isAtlasLoaded(atlas)) ownAtlases_.addAtlas(atlas);

    auto scroll = px::WidgetScrollView::create(kGridSize);
    scroll->setPosition(0, 0);
    scroll->setDirection(px::ScrollDirection::Vertical);
    scroll->setTouchEnabled(true);
    scroll->setScrollBarEnabled(false);
    scroll->setBounceable(true);
    scroll->setInnerContainerSize(kScrollContent);
    // Comes after the container size is set, because where the top lies depends on it. The album
    // thus opens on the row of cards 1 to 4.
    scroll->jumpToTop();
    gridLayer->addChild(scroll, 4);
    cardScroll = scroll.get();

    std::vector<std::string> missingBright, missingDark;
    for (int n = 1; n <= cards::kCardCount; ++n) {
        // Read once here: a card collected while the album is open keeps this picture.
        const bool collected = cards::isCardCollected(n);
        const std::string frame = collected ? cards::brightFrameName(n) : cards::darkFrameName(n);
        bool missing = false;
        auto card = cardSprite(frame, missing);
        if (missing) (collected ? missingBright : missingDark).push_back(frame);
        // Numbers run left to right, then down. Card 6 has column 5 % 4 = 1 and row 5 / 4 = 1, so
        // it sits at x 765, y 1862. The row division is done in integers before the cast, which
        // keeps all four cards of a row at one height.
        card->setPosition(float((n - 1) % kColumns) * kColumnStep + kColumnX0,
                          kRowY0 - float((n - 1) / kColumns) * kRowStep);
        card->setScale(kCardScale);
        // The card number doubles as the child's tag, by which onTouchEnded finds the card again.
        scroll->getInnerContainer()->addChild(card, 1, n);
    }
    reportMissingFrames(cards::kBrightAtlas, missingBright);
    reportMissingFrames(cards::kDarkAtlas, missingDark);
}

bool CardListScene::onTouchBegan(px::Touch& touch) {
    touchBeganPoint = convertToNodeSpace(touch.location);
    // Accepting each touch is what brings its end to onTouchEnded, where all the deciding is done.
    return true;
}

void CardListScene::onTouchMoved(px::Touch&) {
    // The scroll view scrolls by itself while its touches are on.
}

void CardListScene::onTouchEnded(px::Touch& touch) {
    const px::Vec2 end = convertToNodeSpace(touch.location);
    // In card mode the distance the finger moved does not matter: ending on the big card replays
    // its voice, ending anywhere else closes it. The return keeps the same touch from also
    // reaching a grid card underneath.
    if (cardOverlay) {
        px::Node* big = cardOverlay->getChildByTag(kBigCardTag);
        if (big &&
            big->getBoundingBox().containsPoint(cardOverlay->convertToNodeSpace(touch.location))) {
            playEffect();
        } else {
            closeCard();
        }
        return;
    }
    // Measured from where this finger began: with two fingers down, touchBeganPoint holds
    // the later one's start, which would turn one finger's drag into a tap or the reverse.
    const px::Vec2 began = convertToNodeSpace(touch.start);
    // Only vertical travel counts: a finger lifted 9 units higher still taps, one lifted 10 units
    // higher has scrolled. A sideways slip is accepted as a tap.
    if (std::abs(end.y - began.y) >= kTapTravel || !cardScroll) return;
    // Only the visible part of the grid can be tapped: a card scrolled out of the view is
    // hidden by the clipping and must not answer a tap beside the view.
    const px::Size view = cardScroll->getViewSize();
    if (!px::Rect(0, 0, view.width, view.height)
             .containsPoint(cardScroll->convertToNodeSpace(touch.location)))
        return;
    px::Node* content = cardScroll->getInnerContainer();
    // The cards are children of the scrolled content, so the point is taken into that space; it
    // then matches their bounding boxes however far the grid has moved.
    const px::Vec2 p = content->convertToNodeSpace(touch.location);
    for (int n = 1; n <= cards::kCardCount; ++n) {
        px::Node* card = content->getChildByTag(n);
        if (!card || !card->getBoundingBox().containsPoint(p)) continue;
        // Asked again at the tap, unlike the picture, which was chosen when the grid was built. A
        // card collected since then still looks dark but can be enlarged.
        if (cards::isCardCollected(n)) {
            playSound(kAudioDir + "cardBig.mp3");
            selectedCard = n;
            shooseCard(n);
            // Keeps the grid from scrolling behind the dim layer; closeCard turns it on again.
            cardScroll->setTouchEnabled(false);
        } else {
            // Stops the previous hint first, so quick taps on dark cards do not pile up voices.
            px::services().audio().stopAllEffects();
            playSound(kAudioDir + (english() ? "shoujikapian_e.mp3" : "shoujikapian_c.mp3"));
        }
        return;
    }
}

void CardListScene::shooseCard(int n) {
    const float W = px::Director::getInstance()->getVisibleSize().width;
    auto overlay = px::LayerColor::create(kDim);
    addChild(overlay, kOverlayZ, kOverlayTag);
    // A plain pointer: the album owns the overlay as its child, and closeCard clears the field
    // when it removes it. Setting it here is what switches touches to card mode.
    cardOverlay = overlay.get();

    bool missing = false;
    auto big = cardSprite(cards::brightFrameName(n), missing);
    if (missing) reportMissingFrames(cards::kBrightAtlas, {cards::brightFrameName(n)});
    big->setPosition(W * 960 / 1920, kBigCardY);
    // Starts at zero so that the ScaleTo below grows the card from nothing to twice its size.
    big->setScale(0);
    overlay->addChild(big, 10, kBigCardTag);
    // The chain runs on the big card, so closing the overlay drops the name step with it.
    px::LayerColor* shown = overlay.get();
    // The callback carries the overlay it was made for, so showCardName can tell whether that one
    // is still on show.
    big->runAction(px::Sequence::create(
        px::ScaleTo::create(kGrowSeconds, kBigCardScale), px::DelayTime::create(kNameDelay),
        px::CallFunc::create([this, n, shown] { showCardName(n, shown); })));
}

void CardListScene::showCardName(int n, px::LayerColor* overlay) {
    // Only the addresses are compared here; the overlay is not used until it is known to be the
    // current one.
    if (!cardOverlay || cardOverlay != overlay) return;
    px::services().audio().stopAllEffects();
    const char* voiceKey = english() ? cards::kEnglishVoiceKey : cards::kChineseVoiceKey;
    // One read gives the voice and the names, so a damaged entry is reported once.
    const cards::CardText text =
        english() ? cards::readCardText(n, {voiceKey, cards::kEnglishKey})
                  : cards::readCardText(n, {voiceKey, cards::kEnglishKey, cards::kChineseKey});
    playVoice(n, text);

    const float W = px::Director::getInstance()->getVisibleSize().width;
    // The English name appears in either language. In Chinese the second label goes 100 units
    // below it, and a name the entry lacks simply leaves its line out.
    if (text.english) {
        auto label = px::Label::createWithTTF(*text.english, kEnglishFont, kEnglishSize);
        label->setPosition(W * 960 / 1920, kEnglishY);
        overlay->addChild(label, 10);
    }
    if (!english() && text.chinese) {
        auto label = px::Label::createWithTTF(*text.chinese, kChineseFont, kChineseSize);
        label->setPosition(W * 960 / 1920, kChineseY);
        overlay->addChild(label, 10);
    }
}

void CardListScene::playEffect() {
    // selectedCard is 0 until a card is enlarged, and no entry exists for that number.
    if (selectedCard < 1 || selectedCard > cards::kCardCount) return;
    const char* voiceKey = english() ? cards::kEnglishVoiceKey : cards::kChineseVoiceKey;
    // Only the voice is asked for, so a missing name, already logged when the card opened, is not
    // logged again at each replay.
    playVoice(selectedCard, cards::readCardText(selectedCard, {voiceKey}));
}

void CardListScene::closeCard() {
    px::services().audio().stopAllEffects();
    playSound(kAudioDir + "cardSmall.mp3");
    // Holds the overlay until the function ends, so it outlives its removal from the album. The
    // field is cleared beforehand, so nothing that runs during the removal finds a card still
    // shown. selectedCard keeps its value.
    px::RefPtr<px::Node> overlay(cardOverlay);
    cardOverlay = nullptr;
    removeChild(overlay.get());
    if (cardScroll) cardScroll->setTouchEnabled(true);
}

void CardListScene::MenuCallback(px::Ref* sender) {
    auto* item = dynamic_cast<px::Node*>(sender);
    // The cast gives null for a sender that is not a node, which is tested before its tag is read.
    if (!item || item->getTag() != kBackTag) return;
    px::services().audio().stopAllEffects();
    playSound(kBackSound);
    // Has to precede the removal: the opener is reached through getParent, which no longer leads
    // to it once the album is detached.
    handBackToOpener();
    // Held until the call is over: removal may be the last reference to the album.
    px::RefPtr<CardListScene> self(this);
    removeFromParent();
}

void CardListScene::handBackToOpener() {
    px::Node* opener = getParent();
    const bool videoShowing = Global::getInstance()->getVideoIsShow();
    // The mode says which opener to expect and the cast confirms it. On a mismatch the case breaks
    // to the log line at the end and the opener is left untouched; a null parent fails the cast
    // and ends there too.
    switch (albumMode) {
        case 1:
        case 2:
            if (auto* map = dynamic_cast<MapLayer*>(opener)) {
                // A map gets back both its scrolling and its own touch flag.
                if (map->scrollView) map->scrollView->setTouchEnabled(true);
                map->isTouchReady = true;
                return;
            }
            break;
        case 3:
            if (auto* game = dynamic_cast<ShadowScene*>(opener)) {
                // The video is shown again only if Global says one is showing; the menu is made
                // ready in either case.
                if (videoShowing) game->setVideoShow();
                game->isMenuReady = true;
                return;
            }
            break;
        case 4:
            if (auto* game = dynamic_cast<PopcornScene*>(opener)) {
                if (videoShowing) game->setVideoShow();
                game->isMenuReady = true;
                // Besides what the shadow game gets, this one has its hint timer started, calling
                // updateCustom once a second without end. It is scheduled on the game itself,
                // since the album is about to go.
                game->schedule([game](float dt) { game->updateCustom(dt); },
                               PopcornScene::kHintTimerKey, 1.0f, px::kRepeatForever, 0);
                return;
            }
            break;
        // Also catches the initial mode 0. Returning here avoids a second log line from the end of
        // the function.
        default:
            px::log("cards: the album was opened in mode %d, which has no opener to hand back to",
                    albumMode);
            return;
    }
    px::log(
        "cards: the album in mode %d closes over a %s, which is not its opener; nothing to "
        "hand back",
        albumMode, opener ? opener->typeName().c_str() : "scene it is not part of");
}
