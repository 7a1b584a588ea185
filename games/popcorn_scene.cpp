/*
 * Runs a popping game: a tap on a piece replaces it with two new ones that pop up, wait and drop
 * into a bucket, and each landing moves the count towards a full bucket. init() builds the stage
 * and brings in a mascot, whose departure sets the flag that taps wait for. pieces lists what is
 * on the stage, livePieces limits how far it grows and landedPieces marks what can no longer be
 * tapped. A full bucket leads through finale(), playParticle() and a second mascot visit to
 * captureAnimation(), where the reward sequence takes over.
 */
#include "games/popcorn_scene.h"

#include <algorithm>
#include <array>

#include "app/app_work_api.h"
#include "app/global.h"
#include "app/personal_api.h"
#include "cards/card_list_scene.h"
#include "cards/card_store.h"
#include "engine/actions/actions.h"
#include "engine/animation/armature.h"
#include "engine/animation/particles.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/widgets/menu.h"
#include "maps/map_scene1.h"

namespace {

const std::string kImageDir = "res/game_popcorn/image/";
const std::string kAudioDir = "res/game_popcorn/audio/";
const std::string kPublicImage = "res/public/image/";
const std::string kPublicAudio = "res/public/audio/";
// Built from kImageDir, so it has to stay below it: globals of one file are initialised from top
// to bottom.
const std::string kAtlas = kImageDir + "popcornList.plist";
const std::string kHandArmatureFile = kImageDir + "xiaoshoutishi.ExportJson";

// Lower than the bucket, which init() adds at 4, so a piece dropped at the bucket mouth is drawn
// behind the bucket.
constexpr int kPieceZ = 1;
constexpr int kAlbumTag = 777;
// Above everything else this scene adds; the highest of those is the mascot at 20.
constexpr int kAlbumZ = 100;

// Where pieces appear: x on the 1920-wide reference, y as is, both ends included.
constexpr int kMinX = 350, kMaxX = 1740, kMinY = 680, kMaxY = 1130;

// Overflow entries 10..21, the same on every width.
constexpr std::array<px::Vec2, 12> kCommonOverflow{{{682, 482},
                                                    {746, 503},
                                                    {805, 512},
                                                    {871, 514},
                                                    {965, 519},
                                                    {1035, 514},
                                                    {1108, 514},
                                                    {1177, 482},
                                                    {1166, 482},
                                                    {1182, 476},
                                                    {1182, 476},
                                                    {1182, 476}}};

// A kind is 1, 2 or anything else. onTouchBegan() divides them the same way, so a new kind needs a
// case in both; without one it looks and bursts like kind 3.
const char* frameForKind(int kind) {
    switch (kind) {
        case 1:
            return "pop1.png";
        case 2:
            return "pop2.png";
        default:
            return "pop3.png";
    }
}

float visibleWidth() {
    return px::Director::getInstance()->getVisibleSize().width;
}
float visibleHeight() {
    return px::Director::getInstance()->getVisibleSize().height;
}
// x of a point given on the 1920-wide reference.
float refX(float n) {
    // On a view 1600 wide, 960 becomes 800. Only x is converted; the y values of the scene are
    // used as they are.
    return visibleWidth() * n / 1920.0f;
}
float fit() {
    return px::Director::getInstance()->screenFitFactor();
}

}  // namespace

px::RefPtr<px::Scene> PopcornScene::createScene() {
    auto scene = px::Scene::create();
    // When init() fails, create() gives null and the caller still gets a scene, just an empty one.
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

px::RefPtr<PopcornScene> PopcornScene::create() {
    auto layer = px::make<PopcornScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

PopcornScene::PopcornScene() : assets_(this, px::services().frames(), px::services().armatures()) {}

// assets_ lets the children go, then the popcorn atlas and the hand armature, then the
// textures no longer used.
PopcornScene::~PopcornScene() = default;

void PopcornScene::playEffect(const std::string& path) {
    px::services().audio().playEffect(path, false, 1, 0, 1);
}

bool PopcornScene::init() {
    const float W = visibleWidth();
    const float H = visibleHeight();
    const float s = fit();
    auto* director = px::Director::getInstance();

    // The atlas and the armature go in before anything is built, because the sprites below and the
    // hand in addHint() are looked up by name.
    assets_.addAtlas(kAtlas);
    assets_.addArmature(kHandArmatureFile);
    // The card atlas belongs to the maps, which drop it on the way back to the world chooser.
    // It is added here for the award, but not held: the map that the back button builds
    // before this game dies would lose its frames if the game released them.
    px::services().frames().addSpriteFramesWithFile(cards::kBrightAtlas);

    // A reward video left showing by an earlier game (left through its back button) must not
    // make this game's card button pause a player that does not exist.
    Global::getInstance()->setVideoIsShow(false);

    static const std::array<px::Vec2, 10> kNarrow{{{640, 355},
                                                   {660, 384},
                                                   {741, 384},
                                                   {806, 384},
                                                   {872, 384},
                                                   {950, 384},
                                                   {1017, 384},
                                                   {1089, 384},
                                                   {1170, 384},
                                                   {1260, 360}}};
    static const std::array<px::Vec2, 10> kWide{{{680, 384},
                                                 {680, 384},
                                                 {741, 384},
                                                 {806, 384},
                                                 {872, 384},
                                                 {950, 384},
                                                 {1017, 384},
                                                 {1089, 384},
                                                 {1170, 384},
                                                 {1230, 384}}};
    overflowPositions.clear();
    // Ten entries chosen by width and then the twelve common ones make 22 slots, numbered 0 to 21.
    // addPopcorn() takes them by index, so the order of these two loops matters.
    for (px::Vec2 p : W < 1920 ? kNarrow : kWide) overflowPositions.push_back({refX(p.x), p.y});
    for (px::Vec2 p : kCommonOverflow) overflowPositions.push_back({refX(p.x), p.y});

    auto background = px::loadSprite(px::services().textures(), kImageDir + "BG.png");
    background->setPosition(refX(960), 640);
    background->setScale(director->coverFactor());
    addChild(background, 0);

    auto bucket = px::spriteFromFrame(px::services().frames(), "popcorn.png");
    bucket->setPosition(refX(960), 0);
    bucket->setScale(s);
    addChild(bucket, 4, kBucketTag);

    auto frame = px::spriteFromFrame(px::services().frames(), "progressBg.png");
    frame->setAnchorPoint({0, 0});
    frame->setPosition(refX(53), 795);
    frame->setScale(s);
    addChild(frame, 1);
    // A plain pointer: the child list keeps the sprite alive once the local reference is gone, so
    // it is good only while the sprite stays a child.
    progressBackground = frame.get();

    auto bar = px::loadSprite(px::services().textures(), kImageDir + "progressBar.png");
    bar->setAnchorPoint({0, 0});
    bar->setPosition(refX(53), 795);
    bar->setScale(s);
    bar->setVisible(false);
    addChild(bar, 2);
    progressBar = bar.get();

    auto callback = [this](px::Ref* sender) { MenuCallback(sender); };
    auto back = px::MenuItemImage::create(px::services().textures(), kPublicImage + "backBegan.png",
                                          kPublicImage + "backEnded.png", callback);
    // Placed from the real edges of the view and not with refX(), so the two buttons keep 100
    // units from the side and 80 from the top whatever the width.
    back->setPosition(100, H - 80);
    back->setScale(s);
    back->setTag(kBackItemTag);
    auto card = px::MenuItemImage::create(px::services().textures(), kPublicImage + "cardBegan.png",
                                          kPublicImage + "cardEnded.png", callback);
    card->setPosition(W - 100, H - 80);
    card->setScale(s);
    card->setTag(kCardItemTag);
    auto menu = px::Menu::create({back.get(), card.get()});
    menu->setPosition(0, 0);
    addChild(menu, 10, kButtonMenuTag);

    auto replay = px::MenuItemImage::create(px::services().textures(), kPublicImage + "start.png",
                                            kPublicImage + "start.png", callback);
    replay->setPosition(refX(960), 640);
    replay->setScale(s);
    replay->setTag(kReplayItemTag);
    auto replayMenu = px::Menu::create({replay.get()});
    replayMenu->setPosition(0, 0);
    replayMenu->setVisible(false);
    addChild(replayMenu, 10, kReplayMenuTag);
    replay->runAction(px::RepeatForever::create(
        px::Sequence::create(px::ScaleTo::create(1, 1.2f), px::ScaleTo::create(1, 1.0f))));

    // The order counts here: addHint() finds the seed by its tag, so the seed has to be a child
    // already, and setProgress() needs the progressBar pointer set above.
    addSeed({refX(960), 940});

    addHint();
    setProgress();
    addArmation(1);

    // MenuCallback() tests this flag, so presses have no effect until it is set half a second in.
    runAction(px::Sequence::create(px::DelayTime::create(0.5f),
                                   px::CallFunc::create([this] { isMenuReady = true; })));

    games::RewardConfig config = games::RewardConfig::forPopcorn();
    // The reward sequence shares the flag by address and its callbacks capture this scene, so none
    // of them may be used once the scene is gone.
    config.isMenuReady = &isMenuReady;
    config.hideControls = [this] { showControls(false); };
    config.showControls = [this] { showControls(true); };
    config.award = [this] { receiveMessagePop(); };
    reward.configure(std::move(config));

    touchListener = std::make_shared<px::TouchListener>();
    touchListener->swallow = false;
    touchListener->onBegan = [this](px::Touch& t) { return onTouchBegan(t); };
    touchListener->onMoved = [](px::Touch&) {};
    touchListener->onEnded = [](px::Touch&) {};
    addTouchListener(touchListener);
    return true;
}

void PopcornScene::onEnter() {
    px::Layer::onEnter();
    px::services().audio().playBackgroundMusic(kAudioDir + "popBg.mp3", true);
}

void PopcornScene::onExit() {
    stopHintTimer();
    px::services().audio().stopAllEffects();
    px::services().audio().stopBackgroundMusic(true);
    px::Layer::onExit();
}

// --- pieces -------------------------------------------------------------------------------

px::Sprite* PopcornScene::addPiece(int kind, px::Vec2 at, float scale, int tag) {
    auto piece = px::spriteFromFrame(px::services().frames(), frameForKind(kind));
    piece->setPosition(at);
    piece->setScale(scale);
    if (tag == px::kNoTag)
        addChild(piece, kPieceZ);
    else
        addChild(piece, kPieceZ, tag);
    // Only the list is updated here; livePieces is left to the callers. The list is in order of
    // creation, which is also the order in which onTouchBegan() looks for a hit.
    pieces.push_back({piece.get(), kind});
    return piece.get();
}

// The three moves add up to 0 (-10 + 20 - 10), so the shake leaves the node where it was.
void PopcornScene::shakeNode(px::Node* node) {
    node->runAction(px::Sequence::create(px::MoveBy::create(0.1f, {-10, 0}),
                                         px::MoveBy::create(0.1f, {20, 0}),
                                         px::MoveBy::create(0.1f, {-10, 0})));
}

void PopcornScene::addSeed(px::Vec2 at) {
    px::Sprite* seed = addPiece(1, at, fit(), kSeedTag);
    seed->runAction(px::Sequence::create(px::DelayTime::create(1.0f), px::CallFunc::create([seed] {
                                             playEffect(kAudioDir + "popRock.mp3");
                                             shakeNode(seed);
                                         })));
}

// --- hint cycle -----------------------------------------------------------------------------

void PopcornScene::startHintTimer(float firstDelay) {
    schedule([this](float dt) { updateCustom(dt); }, kHintTimerKey, 1.0f, px::kRepeatForever,
             firstDelay);
}

void PopcornScene::stopHintTimer() {
    unschedule(kHintTimerKey);
}

void PopcornScene::updateCustom(float) {
    // The timer ticks once a second, so three ticks without a touch bring a hint. A touch after
    // the second tick sets the count back to 0, and three more ticks are needed.
    if (++hintTick >= 3) {
        hintTick = 0;
        addHint();
    }
}

void PopcornScene::addHint() {
    if (landedCount >= kFullBucket || livePieces >= kMaxLivePieces) return;
    // A tapped seed is replaced here and not at the tap, so the stage has no seed until the next
    // hint. The flag is set only when the seed is being removed, which keeps it to one seed at a
    // time and makes the lookup by tag below unambiguous.
    if (seedPending) {
        seedPending = false;
        ++livePieces;
        const int x = px::services().random().uniformInt(kMinX, kMaxX);
        const int y = px::services().random().uniformInt(kMinY, kMaxY);
        addSeed({refX(float(x)), float(y)});
    }
    px::Node* seed = getChildByTag(kSeedTag);
    if (!seed) return;

    auto hand = px::Armature::create(px::services().armatures(), "xiaoshoutishi");
    hand->getAnimation()->play("dianjipipsa");
    hand->setPosition(seed->getPositionX() + 50, seed->getPositionY());
    hand->setScale(0.5f * fit());
    addChild(hand, 10, kHandTag);
    px::Node* handNode = hand.get();
    // The hand lasts 2 seconds while timed hints are three ticks apart, so one hand is gone before
    // the next timed one appears. A touch may remove it sooner.
    hand->runAction(
        px::Sequence::create(px::DelayTime::create(2.0f),
                             px::CallFunc::create([handNode] { handNode->removeFromParent(); })));

    seed->runAction(px::Sequence::create(px::DelayTime::create(1.0f), px::CallFunc::create([this] {
                                             playEffect(kAudioDir + "popRock.mp3");
                                             if (px::Node* now = getChildByTag(kSeedTag))
                                                 shakeNode(now);
                                         })));
}

// --- taps and bursts ------------------------------------------------------------------------

bool PopcornScene::onTouchBegan(px::Touch& touch) {
    if (!isTouchReady) return false;
    // Reset before the limit is tested and before a hit is known, so a touch that misses the
    // pieces puts off the hint too.
    hintTick = 0;
    if (livePieces >= kMaxLivePieces) return false;
    if (px::Node* hand = getChildByTag(kHandTag)) hand->removeFromParent();

    const px::Vec2 p = convertToNodeSpace(touch.location);
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        px::Sprite* piece = it->sprite;
        if (!piece->getBoundingBox().containsPoint(p)) continue;
        // A landed piece ends the search, even when a piece later in the list lies under the same
        // point.
        if (landedPieces.count(piece)) return false;
        if (piece->getTag() == kSeedTag) seedPending = true;
        // Copied because erase() ends the life of the list entry. The sprite itself stays valid
        // until removeFromParent(). The loop has to be left after this, since the iterator is dead
        // and burst() adds to the same vector.
        const int kind = it->kind;
        --livePieces;
        pieces.erase(it);
        piece->removeFromParent();
        switch (kind) {
            case 1:
                newMiddlePopcorn();
                break;
            case 2:
                newSmallPopcorn();
                break;
            default:
                newBigPopcorn();
                break;
        }
        break;
    }
    return true;
}

// The kinds go round in a circle: a tapped 1 gives two of kind 2, a tapped 2 gives two of kind 3,
// and a tapped 3 comes here and gives one of kind 1 and one of kind 2.
void PopcornScene::newBigPopcorn() {
    burst(1, 0.7f, 2, -1);
}

void PopcornScene::newMiddlePopcorn() {
    burst(2, -1, 2, -1);
}

void PopcornScene::newSmallPopcorn() {
    burst(3, 1.7f, 3, 1.7f);
}

void PopcornScene::burst(int kindA, float fallScaleA, int kindB, float fallScaleB) {
    // The tapped piece has already been taken off, so a tap raises the count by one: 5 becomes 4
    // and then 6. Landing does not lower it, so pieces in the bucket still use up the limit.
    livePieces += 2;
    px::Random& random = px::services().random();
    const int x1 = random.uniformInt(kMinX, kMaxX);
    const int y1 = random.uniformInt(kMinY, kMaxY);
    const int x2 = random.uniformInt(kMinX, kMaxX);
    const int y2 = random.uniformInt(kMinY, kMaxY);
    px::Sprite* a = addPiece(kindA, {refX(float(x1)), float(y1)}, 0, px::kNoTag);
    px::Sprite* b = addPiece(kindB, {refX(float(x2)), float(y2)}, 0, px::kNoTag);
    playEffect(kAudioDir + "popOut.mp3");

    const float s = fit();
    const px::Vec2 bucketMouth{refX(960), 0};
    // A piece grows from scale 0 in 0.3 seconds, hangs for 1.5 and falls in 0.3, so it lands 2.1
    // seconds after the tap. A negative fall scale keeps the size on the way down; 0.7 and 1.7 are
    // final scales, not multiplied by fit().
    for (auto [piece, fallScale] : {std::pair{a, fallScaleA}, std::pair{b, fallScaleB}}) {
        px::RefPtr<px::Action> fall = px::MoveTo::create(0.3f, bucketMouth);
        if (fallScale >= 0) fall = px::Spawn::create(fall, px::ScaleTo::create(0.3f, fallScale));
        px::Sprite* p = piece;
        piece->runAction(px::Sequence::create(px::ScaleTo::create(0.3f, s),
                                              px::DelayTime::create(1.5f), fall,
                                              px::CallFunc::create([this, p] { land(p); })));
    }
}

// --- landing and progress -------------------------------------------------------------------

void PopcornScene::land(px::Sprite* piece) {
    addPopcorn(piece);
    // From here on a tap no longer bursts the piece. It stays in pieces, so finale() can lift it
    // together with the bucket.
    landedPieces.insert(piece);
}

void PopcornScene::addPopcorn(px::Sprite* piece) {
    ++landedCount;
    // The first 30 stay at the bucket mouth, where their fall ended. From the 31st on, each
    // landing moves its piece to the next overflow slot.
    if (landedCount > 30) {
        ++overflowSlot;
        // Counting allows at most 51 landings (entry 20); the last entry holds any beyond.
        const size_t slot = std::min(size_t(overflowSlot),
                                     overflowPositions.empty() ? 0 : overflowPositions.size() - 1);
        if (piece && !overflowPositions.empty()) piece->setPosition(overflowPositions[slot]);
        px::log("posnum======%d", overflowSlot);
    }
    // The bar moves at every tenth landing: the 20th sets level 2, and the 25th changes nothing.
    if (landedCount % 10 == 0 && landedCount >= 10 && landedCount <= kFullBucket) {
        progressLevel = landedCount / 10;
        setProgress();
    }
    // Tested for equality, so pieces still in the air when the bucket fills do not start a second
    // finale when they land.
    if (landedCount == kFullBucket) {
        runAction(px::Sequence::create(px::DelayTime::create(2.0f),
                                       px::CallFunc::create([this] { finale(); })));
    }
}

void PopcornScene::setProgress() {
    playEffect(kAudioDir + "progress.mp3");
    if (!progressBar) return;
    progressBar->setVisible(true);
    const double level = progressLevel;
    // Level 3 gives a height of 126.6 and a top of 84.4, which cuts out the lower part of the
    // picture; level 5 gives the whole 211. The bar is anchored at its bottom left, so its foot
    // stays in place while its top rises.
    const double height = level * 42.2;
    progressBar->setTextureRect(px::Rect(0, float(211.0 - height), 134, float(height)));
}

// --- finale and mascot ----------------------------------------------------------------------

void PopcornScene::finale() {
    stopHintTimer();
    playEffect(kAudioDir + "tongRock.mp3");
    // Each node gets its own moves: an action object steps one target only.
    auto jump = [] {
        // One second in all: a shake of 0.3 seconds that adds up to 0, then 420 up and 20 back,
        // which ends 400 higher. The pieces take the same steps as the bucket and so keep their
        // place against it.
        return std::vector<px::RefPtr<px::Action>>{
            px::MoveBy::create(0.1f, {-25, 0}), px::MoveBy::create(0.1f, {50, 0}),
            px::MoveBy::create(0.1f, {-25, 0}), px::MoveBy::create(0.5f, {0, 420}),
            px::MoveBy::create(0.2f, {0, -20})};
    };
    if (px::Node* bucket = getChildByTag(kBucketTag)) {
        auto steps = jump();
        steps.push_back(px::DelayTime::create(1.0f));
        steps.push_back(px::CallFunc::create([this] { playParticle(); }));
        bucket->runAction(px::Sequence::create(std::move(steps)));
    } else {
        // With no bucket to jump, the ending still goes on, because the later stages are reached
        // only through playParticle().
        playParticle();
    }
    for (const Piece& piece : pieces) piece.sprite->runAction(px::Sequence::create(jump()));
}

void PopcornScene::playParticle() {
    playEffect(kAudioDir + "celebrate.mp3");
    auto stars = px::ParticleSystem::create(px::services().textures(), px::services().random(),
                                            kImageDir + "xing.plist");
    stars->setPosition(refX(960), 640);
    stars->setAutoRemoveOnFinish(true);
    addChild(stars, 10);
    // This visit carries the game on: when the mascot leaves, mascotLeaves(2) goes on to
    // captureAnimation().
    addArmation(2);
}

void PopcornScene::addArmation(int reaction) {
    // The card button is off while the mascot is on the stage; mascotLeaves() turns it on again.
    isCardReady = false;
    const bool intro = reaction == 1;
    const std::string base = kPublicImage + (intro ? "diandian-" : "huanhu-");
    auto mascot =
        px::loadSprite(px::services().textures(), PersonalApi::frameName(base.c_str(), 1));
    // Starts beyond the right edge, since 2273 is more than the reference width of 1920, and
    // slides in to 1582.
    mascot->setPosition(refX(2273), 380);
    addChild(mascot, 20);
    character = mascot.get();
    px::Sprite* who = character;
    who->runAction(px::MoveTo::create(0.3f, {refX(1582), 380}));

    static const std::string kTalk = kPublicImage + "shuohua-";
    auto talk = px::CallFunc::create(
        [who] { PersonalApi::init_Action(kTalk.c_str(), 3, who, 0, 0, 0.8f); });
    if (intro) {
        PersonalApi::init_Action(base.c_str(), 3, who, 1, 0, 0.7f);
        playArmationAudio(1);
        who->runAction(px::Sequence::create(px::DelayTime::create(0.7f), talk));
    } else {
        // The same text as base on this branch, but base is a local and the callback runs 0.4
        // seconds later, after this function has returned. The static string is still there then;
        // kTalk is static for the same reason.
        static const std::string kCheer = kPublicImage + "huanhu-";
        PersonalApi::init_Action(kCheer.c_str(), 3, who, 1, 0, 0.4f);
        playArmationAudio(2);
        who->runAction(
            px::Sequence::create(px::DelayTime::create(0.4f), px::CallFunc::create([who] {
                                     PersonalApi::init_Action(kCheer.c_str(), 3, who, 1, 1, 0.4f);
                                 }),
                                 px::DelayTime::create(0.4f), talk));
    }
}

void PopcornScene::playArmationAudio(int reaction) {
    const bool chinese = Global::getInstance()->getLangueType() == AUDIO_CHINESE;
    const bool intro = reaction == 1;
    const char* file = intro ? (chinese ? "diandian_c.mp3" : "diandian_e.mp3")
                             : (chinese ? "gongxi_c.mp3" : "gongxi_e.mp3");
    // Counted from the moment the mascot starts to slide in, as both begin together. The English
    // intro mascot turns to leave after 3.0 seconds and is gone after 3.2.
    const float wait = intro ? (chinese ? 4.0f : 3.0f) : (chinese ? 3.0f : 4.0f);
    playEffect(kPublicAudio + file);
    runAction(
        px::Sequence::create(px::DelayTime::create(wait),
                             px::CallFunc::create([this, reaction] { mascotLeaves(reaction); })));
}

void PopcornScene::mascotLeaves(int reaction) {
    auto done = [this, reaction] {
        // The pointer is cleared along with the removal, because the scene would otherwise keep
        // the address of a sprite that is gone.
        if (character) character->removeFromParent();
        character = nullptr;
        isTouchReady = true;
        if (reaction == 1) {
            // Hints start only now, so none can appear during the intro apart from the one init()
            // shows itself.
            startHintTimer(1.0f);
            isCardReady = true;
        } else {
            // Taps are open again during this second, until captureAnimation() closes them.
            runAction(
                px::Sequence::create(px::DelayTime::create(1.0f), px::CallFunc::create([this] {
                                         isCardReady = true;
                                         captureAnimation();
                                     })));
        }
    };
    if (!character) {
        done();
        return;
    }
    character->runAction(px::Sequence::create(px::MoveTo::create(0.2f, {refX(2273), 380}),
                                              px::CallFunc::create(done)));
}

// --- buttons --------------------------------------------------------------------------------

void PopcornScene::MenuCallback(px::Ref* sender) {
    // An open album blocks the back and replay buttons as well, not just a second album.
    if (!isMenuReady || getChildByTag(kAlbumTag)) return;
    Global::getInstance()->setMapEnterType(ENTER_RETURN);
    playEffect(kPublicAudio + "a7back.mp3");
    auto* item = dynamic_cast<px::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
        case kCardItemTag: {
            if (!isCardReady) return;
            AppWorkApi::umCountEvent("kapianku_click");
            if (Global::getInstance()->getVideoIsShow()) setVideoHidden();
            isMenuReady = false;
            // Without this, hints would go on adding hands and seeds and playing sounds underneath
            // the album.
            stopHintTimer();
            if (auto album = CardListScene::createLayer(4)) addChild(album, kAlbumZ, kAlbumTag);
            break;
        }
        case kReplayItemTag:
            px::log("type=========1");
            setVideoShow();
            break;
        case kBackItemTag:
            px::Director::getInstance()->replaceScene(MapScene1::createScene());
            break;
        default:
            break;
    }
}

// --- reward sequence ------------------------------------------------------------------------

void PopcornScene::showControls(bool on) {
    // The replay button sits in a menu of its own and is not changed here, nor are the bucket and
    // the pieces.
    if (progressBackground) progressBackground->setVisible(on);
    if (progressBar) progressBar->setVisible(on);
    if (px::Node* menu = getChildByTag(kButtonMenuTag)) menu->setVisible(on);
}

void PopcornScene::captureAnimation() {
    // Closed before the sequence starts, so no tap can burst a piece while it runs.
    isTouchReady = false;
    reward.captureAnimation();
}

void PopcornScene::capture() {
    reward.capture();
}

void PopcornScene::playVideo(px::Sprite* spot, float a, float b) {
    reward.playVideo(spot, a, b);
}

void PopcornScene::videoEventCallback(px::Ref* sender, px::VideoEvent event) {
    // The cast gives null when the sender is not a video player, and that null is passed on as it
    // is.
    reward.videoEventCallback(dynamic_cast<px::VideoPlayer*>(sender), event);
}

void PopcornScene::videoPlayOverCallback() {
    reward.videoPlayOverCallback();
}

void PopcornScene::receiveMessagePop() {
    // The award callback set in init() leads here, so the reward object calls back into itself by
    // way of the scene.
    reward.receiveMessage();
}

void PopcornScene::sendMessage() {
    reward.sendMessage();
}

void PopcornScene::setVideoShow() {
    reward.setVideoShow();
}

void PopcornScene::setVideoHidden() {
    reward.setVideoHidden();
}
