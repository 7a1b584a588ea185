/*
 * Shows a multiplication question over the current screen and judges the digits typed on its pad.
 * Building the gate draws the factors and places the pictures; after that all input arrives as
 * touch ends, which either close the gate or go to the key handler. The answer is checked digit by
 * digit against the product, and both outcomes switch acceptsTouches off while their feedback
 * plays. A right answer ends in the delegate call and removal, a wrong one in a reset that keeps
 * the same factors.
 */
#include "parents/check_layer.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/resources/sprite_loader.h"

namespace {

const std::string kImageDir = "parent_door/image/";
const std::string kAudioDir = "parent_door/audio/";
const std::string kAtlas = kImageDir + "h54validateImages.plist";
const std::string kClickSound = kAudioDir + "pub_au_click1.mp3";
const std::string kRightSound = kAudioDir + "same2_au_right.mp3";
const std::string kWrongSound = kAudioDir + "zhuanpan_cuowu.mp3";

// Positions are in the unscaled 1024 by 768 panel. The tens at x 618 and the units at x 658 sit
// evenly around 638, the centre used for a one-digit answer.
const px::Vec2 kFirstFactorAt{370, 542};
const px::Vec2 kSecondFactorAt{496, 542};
const px::Vec2 kAnswerAt{638, 542};
const px::Vec2 kTensAt{618, 542};
const px::Vec2 kUnitsAt{658, 542};
const px::Vec2 kCloseAt{712, 686};
// Keys 1 to 9 in three rows, then key 10 (the 0) under the middle column.
const px::Vec2 kKeyAt[10] = {{394, 428}, {506, 428}, {616, 428}, {394, 336}, {506, 336},
                             {616, 336}, {394, 246}, {506, 246}, {616, 246}, {506, 154}};

void playSound(const std::string& path) {
    px::services().audio2().play2d(path, false, 1.0f);
}

}  // namespace

px::RefPtr<CheckLayer> CheckLayer::create() {
    auto layer = px::make<CheckLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

// The number is padded to four digits: 7 gives h54_num_0007.png, and key 10 gives
// h54_num_0010.png.
std::string CheckLayer::digitFrame(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "h54_num_%04d.png", number);
    return name;
}

bool CheckLayer::init() {
    px::log("CheckLayer::init()");
    // A missing atlas is logged by the cache; the gate still opens with stand-in pictures so
    // that it can be closed.
    assets.addAtlas(kAtlas);

    const px::Size visible = px::Director::getInstance()->getVisibleSize();
    setContentSize({kPanelWidth, kPanelHeight});
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(visible.width / 2, visible.height / 2);
    setScale(kScale);

    // Both factors are single digits, so the product is at most 81. pressKey relies on this: it
    // handles one or two digits and no more.
    factorA = px::services().random().uniformInt(1, 9);
    factorB = px::services().random().uniformInt(3, 9);

    // Places a sprite and returns a plain pointer; the gate's child list is what keeps the sprite
    // alive. All pictures share z 0, so the order of the calls below decides what lies on top.
    auto add = [this](px::RefPtr<px::Sprite> sprite, px::Vec2 at, int tag = px::kNoTag) {
        sprite->setPosition(at);
        addChild(sprite.get(), 0, tag);
        return sprite.get();
    };
    auto frame = [](const std::string& name) {
        return px::spriteFromFrame(px::services().frames(), name);
    };

    px::Sprite* backdrop =
        add(px::loadSprite(px::services().textures(), kImageDir + "t10checkbj.png"), {512, 384});
    backdrop->setScale(2.8f, 2.5f);
    add(frame("h54_bg.png"), {512, 384}, kPanelTag);
    add(frame("h54_frame_small.png"), kFirstFactorAt);
    add(frame("h54_frame_small.png"), kSecondFactorAt);
    add(frame("h54_frame_big.png"), kAnswerAt);
    add(frame(digitFrame(factorA)), kFirstFactorAt);
    add(frame(digitFrame(factorB)), kSecondFactorAt);
    // The first picture is only a placeholder, since pressKey sets the typed digit before showing
    // the sprite. Being hidden also means that no tens digit has been typed yet.
    answerSprite = add(frame(digitFrame(factorB)), kAnswerAt);
    answerSprite->setVisible(false);
    add(frame("h54_close.png"), kCloseAt, kCloseTag);
    // The tag is both how touchEnded finds a key and the number that key types.
    for (int k = 1; k <= 10; ++k) add(frame(digitFrame(k)), kKeyAt[k - 1], k);

    // Every touch is taken and swallowed, so nothing under the gate is touched while it is
    // open; the work is done when a touch ends.
    auto listener = std::make_shared<px::TouchListener>();
    listener->swallow = true;
    // The touch is judged by the state at its start: a finger put down during feedback and lifted
    // after the reset types nothing. Erasing in the other case clears a leftover id, so a new
    // touch with the same id counts.
    listener->onBegan = [this](px::Touch& t) {
        if (acceptsTouches)
            ignoredTouches_.erase(t.id);
        else
            ignoredTouches_.insert(t.id);
        return true;
    };
    listener->onEnded = [this](px::Touch& t) {
        const bool ignored = ignoredTouches_.erase(t.id) > 0;
        // The second test catches a touch that began before the feedback and ends while it plays.
        if (!ignored && acceptsTouches) touchEnded(t.location);
    };
    listener->onCancelled = [this](px::Touch& t) { ignoredTouches_.erase(t.id); };
    addTouchListener(listener);
    return true;
}

// Only the place where the finger lifts counts, not where it went down. The point is converted to
// the panel's own space, so it can be compared with the children's boxes despite the scaling. A
// lift outside every button does nothing.
void CheckLayer::touchEnded(px::Vec2 world) {
    // The gate may remove itself below; it lives until this handler returns.
    px::RefPtr<CheckLayer> self(this);
    const px::Vec2 p = convertToNodeSpace(world);
    px::Node* close = getChildByTag(kCloseTag);
    if (close && close->getBoundingBox().containsPoint(p)) {
        px::log("--------------------------------叉号按钮---------------------------------");
        if (delegate) delegate->checkLayerRemoved();
        removeFromParent(true);
        return;
    }
    for (int k = 1; k <= 10; ++k) {
        px::Node* key = getChildByTag(k);
        if (key && key->getBoundingBox().containsPoint(p)) {
            pressKey(key, k);
            return;
        }
    }
}

// Judges one key press. With 7 x 6 = 42, key 4 fills the tens place and waits, then key 2
// completes the answer; a first key other than 4 fails at once.
void CheckLayer::pressKey(px::Node* key, int number) {
    key->runAction(px::ScaleTo::create(0.15f, 1.0f));
    playSound(kClickSound);
    const int product = factorA * factorB;
    const std::string picture = digitFrame(number);

    // One key settles a one-digit product. Key 10 can't match here, so typing 0 counts as wrong.
    if (product < 10) {
        px::setSpriteFrameName(px::services().frames(), answerSprite, picture);
        answerSprite->setPosition(kAnswerAt);
        answerSprite->setVisible(true);
        if (number == product)
            rightAnswer(0.5f);
        else
            wrongAnswer({answerSprite}, answerSprite);
        return;
    }
    // A hidden answer sprite means this key is the tens digit; a visible one means the tens were
    // right and this key is the units.
    if (!answerSprite->isVisible()) {
        px::setSpriteFrameName(px::services().frames(), answerSprite, picture);
        answerSprite->setPosition(kTensAt);
        answerSprite->setVisible(true);
        // A right tens digit waits for the units.
        if (number != product / 10) wrongAnswer({answerSprite}, answerSprite);
        return;
    }
    auto units = px::spriteFromFrame(px::services().frames(), picture);
    units->setPosition(kUnitsAt);
    addChild(units.get(), 0, kSecondDigitTag);
    // Key numbers start at 1, so a units digit of 0 needs its own test: for 40 the remainder is 0
    // and only key 10 passes. For 42, key 10 fails both tests.
    const bool right = product % 10 == number || (product % 10 == 0 && number == kKeyZero);
    if (right)
        rightAnswer(0.6f);
    else
        wrongAnswer({answerSprite, units.get()}, units.get());
}

// Input stays off from here on, close button included, because the gate removes itself when the
// wait is over.
void CheckLayer::rightAnswer(float wait) {
    playSound(kRightSound);
    acceptsTouches = false;
    runAction(px::Sequence::create(px::DelayTime::create(wait),
                                   px::CallFunc::create([this] { viladRight(); })));
}

// The turns of -30, 30, 30 and -30 add up to zero, and the final RotateTo settles the digit
// upright, about 0.53 seconds after the start. `last` must be one of `digits`; otherwise the reset
// never runs and the gate goes on ignoring touches.
void CheckLayer::wrongAnswer(std::initializer_list<px::Node*> digits, px::Node* last) {
    playSound(kWrongSound);
    acceptsTouches = false;
    for (px::Node* digit : digits) {
        std::vector<px::RefPtr<px::Action>> steps = {
            px::DelayTime::create(0.2f),      px::RotateBy::create(0.08f, -30),
            px::RotateBy::create(0.08f, 30),  px::RotateBy::create(0.08f, 30),
            px::RotateBy::create(0.08f, -30), px::RotateTo::create(0.01f, 0)};
        // The digit shaken last resets the gate; both digits of a units error shake alike.
        if (digit == last) steps.push_back(px::CallFunc::create([this] { setResultVisible(); }));
        digit->runAction(px::Sequence::create(std::move(steps)));
    }
}

// The extra reference keeps the gate alive through its own removal. The delegate is told first,
// while the gate is still attached to its parent.
void CheckLayer::viladRight() {
    px::RefPtr<CheckLayer> self(this);
    px::log("--------------------------------正确---------------------------------");
    if (delegate) delegate->checkSuccess();
    removeFromParent(true);
}

// Hiding the sprite makes the next key count as the first digit again, so after a units error both
// digits must be retyped. The sprite is kept for reuse, while the units digit is created anew each
// time.
void CheckLayer::setResultVisible() {
    acceptsTouches = true;
    answerSprite->setVisible(false);
    removeChildByTag(kSecondDigitTag, true);
}
