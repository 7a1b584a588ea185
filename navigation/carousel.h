// The sideways picker shared by the choosers: items tagged 1..N, children of the owner layer,
// rest on fixed slots; a drag makes them follow the finger, a drag of 200 steps them one slot
// with wrap-around, a shorter drag snaps them back, and a short touch is a tap for the owner.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/geometry.h"
#include "engine/core/node.h"

// Numbers of one chooser's carousel, already in the owner's coordinates.
struct CarouselConfig {
    int itemCount = 3;  // items tagged 1..itemCount; the slots are the owner's slotPositions
    // An index that falls below 0 becomes wrapBelowIndex, the item jumping first to
    // wrapBelowPoint; one that reaches the slot count becomes wrapAboveIndex likewise.
    int wrapBelowIndex = 2;
    px::Vec2 wrapBelowPoint;
    int wrapAboveIndex = 0;
    px::Vec2 wrapAbovePoint;
    std::string stepSound;
    bool stepSoundFirst = false;  // played before the indices change instead of after
    float stepMove = 0.3f, stepScale = 0.2f, stepReenable = 0.3f;
    float snapMove = 0.2f, snapScale = 0.2f, snapReenable = 0.3f;
    float sideScale = 0.8f;
    // Slot x strictly inside (fullMin, fullMax): full size after a step or snap-back.
    float fullMin = 0, fullMax = 0;
    // Item x strictly inside (dragMin, dragMax) while following the finger: scaled by distance.
    float dragMin = 0, dragMax = 0;
    float centreX = 0;        // the screen centre, where a dragged item is full size
    float dragDivisor = 960;  // distance from the centre ...
    float dragShrink = 0.2f;  // ... that takes this much off the scale
    // Item x inside [restMin, restMax]: full size at rest. With restEdgesIncluded false the
    // band is open like the step band, so an item on a slot at the band's edge rests at the size
    // a step gives it.
    float restMin = 0, restMax = 0;
    bool restEdgesIncluded = true;
    float stepDistance = 200;  // finger travel that triggers a step
    float tapDistance = 10;    // end within this of the start: a tap
    // Every touch end re-arms the step (the jigsaw chooser); otherwise only a touch that is
    // not a tap does.
    bool rearmOnEveryEnd = false;
};

// The carousel's state and operations, mixed into the owner layer so that the state lives in
// the owner's members. The owner fills `carouselConfig`, `slotPositions` and `slotIndex`, creates
// the items and registers the three touch handlers on its own listener.
class Carousel {
  public:
    explicit Carousel(px::Node* owner) : carouselOwner(owner) {}
    virtual ~Carousel() = default;

    // Adds step (+1 or -1) to every item's slot index, wrapping the ends.
    void allSpriteChangeToNum(int step);
    // One step in the direction of dx, with its sound, moves and the delayed re-enable.
    void allSpriteMove(float dx);
    // Moves every item by dx and scales it by its distance from the centre.
    void changeSpritePosition(float dx);
    // Sets every item's scale at once from where it stands.
    void adjustSpriteScale();
    // Sends the items back to their slots after a drag too short for a step; touches come
    // back after the snap-back delay. Owners with their own touch end call it too.
    void snapBack();

    bool carouselTouchBegan(px::Touch& touch);
    void carouselTouchMoved(px::Touch& touch);
    // However the touch ends, the items come to rest on their slots: a step taken during it
    // already sends them there unless the finger moved them again afterwards; otherwise they
    // snap back (also after a touch that could only follow the finger because an earlier tap
    // left the step disarmed, and after a tap that left them off their slots and that the
    // owner did not take).
    void carouselTouchEnded(px::Touch& touch);
    // A touch taken away by the system: never a tap; the items go back to their slots as
    // after a short drag, and a step taken during it re-arms the next touch.
    void carouselTouchCancelled(px::Touch& touch);
    // Whether the current (or last) touch triggered a step.
    bool touchStepped() const { return stepsTaken_ != stepsAtTouchBegan_; }

    bool moveArmed = true;
    bool acceptsTouches = false;
    std::vector<int> slotIndex;
    px::Vec2 touchBeganPoint;
    px::Vec2 lastTouchPoint;
    std::vector<px::Vec2> slotPositions;

  protected:
    // A touch that ended within the tap distance of its start, in the owner's space.
    virtual void carouselTap(px::Vec2 point) = 0;
    // While the items follow the finger / when touches are accepted again.
    virtual void carouselFollowing() {}
    virtual void carouselReenabled() {}
    // Set once the owner is leaving (a choice was made): no later step, snap-back or re-enable
    // may give touches back or move the items.
    bool carouselLocked = false;

    CarouselConfig carouselConfig;

  private:
    px::Node* item(int tag) const;
    void settle(float move, float scale, float reenable);
    px::Vec2 localPoint(px::Vec2 world) const;
    // Some item is not standing on the slot of its index.
    bool offSlots() const;
    // This touch stepped and the finger has not moved the items since: the step's moves
    // already take them to their slots.
    bool stepBringsItemsHome() const;

    px::Node* carouselOwner;
    unsigned stepsTaken_ = 0;  // steps so far, to tell whether a touch stepped
    unsigned stepsAtTouchBegan_ = 0;
    bool followedSinceStep_ = false;
};
