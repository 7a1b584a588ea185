/*
 * Keeps a slot index for each item and turns touches into one of three results: items that follow
 * the finger, a step that shifts every index by one, or a tap handed to the owner. A step changes
 * the indices first and then lets settle move the items to match, while a drag moves only the
 * items and leaves the indices alone, which is why snapBack can restore them. acceptsTouches is
 * cleared for a dragged step or a snap-back and set again by a delayed action, unless
 * carouselLocked was set meanwhile.
 */
#include "navigation/carousel.h"

#include <cmath>

#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"

px::Node* Carousel::item(int tag) const {
    return carouselOwner->getChildByTag(tag);
}

px::Vec2 Carousel::localPoint(px::Vec2 world) const {
    return carouselOwner->convertToNodeSpace(world);
}

void Carousel::allSpriteChangeToNum(int step) {
    const int slots = int(slotPositions.size());
    for (int t = 1; t <= carouselConfig.itemCount; ++t) {
        int& index = slotIndex[size_t(t - 1)];
        index += step;
        px::Node* node = item(t);
        if (index < 0) {
            // With three slots, an item at index 0 stepped by -1 gets -1, jumps to wrapBelowPoint
            // and takes wrapBelowIndex; the settle that follows then slides it in from there.
            if (node) node->setPosition(carouselConfig.wrapBelowPoint);
            index = carouselConfig.wrapBelowIndex;
        } else if (index >= slots) {
            if (node) node->setPosition(carouselConfig.wrapAbovePoint);
            index = carouselConfig.wrapAboveIndex;
        }
    }
}

void Carousel::allSpriteMove(float dx) {
    // Only the sign of dx counts: -240 gives -1, and 0 would give +1.
    const int step = dx < 0 ? -1 : 1;
    ++stepsTaken_;
    followedSinceStep_ = false;
    auto playStep = [this] {
        if (!carouselConfig.stepSound.empty())
            px::services().audio().playEffect(carouselConfig.stepSound, false, 1, 0, 1);
    };
    if (carouselConfig.stepSoundFirst) playStep();
    allSpriteChangeToNum(step);
    if (!carouselConfig.stepSoundFirst) playStep();
    settle(carouselConfig.stepMove, carouselConfig.stepScale, carouselConfig.stepReenable);
}

// Sends every item to its slot and gives touches back after `reenable` seconds.
void Carousel::settle(float move, float scale, float reenable) {
    for (int t = 1; t <= carouselConfig.itemCount; ++t) {
        px::Node* node = item(t);
        if (!node) continue;
        px::Vec2 slot = slotPositions[size_t(slotIndex[size_t(t - 1)])];
        bool full = slot.x > carouselConfig.fullMin && slot.x < carouselConfig.fullMax;
        node->stopAllActions();  // a settle still under way gives way to this one
        node->runAction(px::MoveTo::create(move, slot));
        node->runAction(px::ScaleTo::create(scale, full ? 1.0f : carouselConfig.sideScale));
    }
    carouselOwner->runAction(
        px::Sequence::create(px::DelayTime::create(reenable), px::CallFunc::create([this] {
                                 // Read when the delay ends, not when it starts, so a choice made
                                 // in between keeps touches off.
                                 if (carouselLocked) return;
                                 acceptsTouches = true;
                                 carouselReenabled();
                             })));
}

void Carousel::snapBack() {
    acceptsTouches = false;
    settle(carouselConfig.snapMove, carouselConfig.snapScale, carouselConfig.snapReenable);
}

void Carousel::changeSpritePosition(float dx) {
    for (int t = 1; t <= carouselConfig.itemCount; ++t)
        if (px::Node* node = item(t)) node->setPositionX(node->getPositionX() + dx);
    for (int t = 1; t <= carouselConfig.itemCount; ++t) {
        px::Node* node = item(t);
        if (!node) continue;
        float x = node->getPositionX();
        if (x > carouselConfig.dragMin && x < carouselConfig.dragMax) {
            // With a divisor of 960 and a shrink of 0.2, an item 480 from the centre gets 1 - 0.5
            // x 0.2 = 0.9.
            float off = std::fabs(x - carouselConfig.centreX) / carouselConfig.dragDivisor;
            node->setScale(1.0f - off * carouselConfig.dragShrink);
        } else {
            node->setScale(carouselConfig.sideScale);
        }
    }
}

void Carousel::adjustSpriteScale() {
    for (int t = 1; t <= carouselConfig.itemCount; ++t) {
        px::Node* node = item(t);
        if (!node) continue;
        float x = node->getPositionX();
        bool full = carouselConfig.restEdgesIncluded
                        ? x >= carouselConfig.restMin && x <= carouselConfig.restMax
                        : x > carouselConfig.restMin && x < carouselConfig.restMax;
        node->setScale(full ? 1.0f : carouselConfig.sideScale);
    }
}

bool Carousel::carouselTouchBegan(px::Touch& touch) {
    if (!acceptsTouches || carouselLocked) return false;
    touchBeganPoint = localPoint(touch.location);
    stepsAtTouchBegan_ = stepsTaken_;
    return true;
}

void Carousel::carouselTouchMoved(px::Touch& touch) {
    if (carouselLocked) return;
    px::Vec2 now = localPoint(touch.location);
    lastTouchPoint = localPoint(touch.previous);
    float d = now.x - touchBeganPoint.x;
    // d is measured from where the touch began, while the items move by the difference to the
    // previous point. From the step distance on, the items stop following, and only the first such
    // event steps, because moveArmed stays false until a later end or cancel re-arms it.
    if (std::fabs(d) >= carouselConfig.stepDistance) {
        if (moveArmed) {
            moveArmed = false;
            acceptsTouches = false;
            allSpriteMove(d);
        }
        return;
    }
    carouselFollowing();
    followedSinceStep_ = true;
    changeSpritePosition(now.x - lastTouchPoint.x);
}

void Carousel::carouselTouchEnded(px::Touch& touch) {
    if (carouselLocked) return;
    px::Vec2 end = localPoint(touch.location);
    float d = end.x - touchBeganPoint.x;
    if (carouselConfig.rearmOnEveryEnd) moveArmed = true;
    if (std::fabs(d) < carouselConfig.tapDistance) {
        // Past the re-arm above a tap leaves moveArmed as it is; the finger may have moved the
        // items a little, or a step during the touch may have been followed by the finger.
        const unsigned before = stepsTaken_;
        carouselTap(end);
        // Each condition rules out a needless or disturbing snap-back: an owner that is leaving, a
        // step the tap itself started, a step already carrying the items home, or items that
        // already stand on their slots.
        if (!carouselLocked && stepsTaken_ == before && !stepBringsItemsHome() && offSlots())
            snapBack();
        return;
    }
    moveArmed = true;
    if (!stepBringsItemsHome()) snapBack();
}

void Carousel::carouselTouchCancelled(px::Touch&) {
    if (carouselLocked) return;
    moveArmed = true;
    if (!stepBringsItemsHome()) snapBack();
}

bool Carousel::stepBringsItemsHome() const {
    return touchStepped() && !followedSinceStep_;
}

bool Carousel::offSlots() const {
    for (int t = 1; t <= carouselConfig.itemCount; ++t) {
        px::Node* node = item(t);
        if (!node) continue;
        px::Vec2 slot = slotPositions[size_t(slotIndex[size_t(t - 1)])];
        px::Vec2 at = node->getPosition();
        // The tolerance absorbs float rounding after a move; height counts too, since an item may
        // have wrapped in from another y.
        if (std::fabs(at.x - slot.x) > 0.01f || std::fabs(at.y - slot.y) > 0.01f) return true;
    }
    return false;
}
