// A finger-scrolled view onto a larger content node, with inertia and bounce at the ends.
#pragma once
#include <string>
#include <vector>

#include "engine/core/sprite.h"

namespace px {

class ScrollView;

// Told by a scroll view whenever its content moves or its zoom changes.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

enum class ScrollDirection { None, Horizontal, Vertical, Both };

// A rectangle (the view, at the node's origin, of the node's own size) showing part of a
// content container. The container's position is the content offset: (0, 0) puts the
// content's bottom-left corner at the view's bottom-left corner; offsets run from
// viewSize - contentSize (the far end) up to 0, and are 0 on an axis where the content fits.
//
// A finger that begins inside the view drags the content along the allowed axes; on release
// the content glides on and slows down (inertia), and, with bounce on, may be pulled past an
// end with resistance and springs back afterwards. Touches are never swallowed: listeners
// below (the layer holding the view) see every touch too and can ask isTouchMoved() to tell
// taps from scrolls.
//
// Like a layer, the view's bottom-left corner sits at its position (the anchor is ignored).
// Sizes: the node's content size (setContentSize, getContentSize, the bounding box) is the
// view rectangle, as for any node; the scrolled content's size is the container size.
class ScrollView : public Layer {
  public:
    // Finger travel (units, from where the touch began) beyond which a touch is a scroll.
    static constexpr float kTapSlop = 10;
    // Seconds the content takes to spring back inside its ends.
    static constexpr float kBounceSeconds = 0.3f;

    static RefPtr<ScrollView> create(Size viewSize, Node* container = nullptr);
    ScrollView();
    std::string typeName() const override { return "ScrollView"; }

    // --- sizes ------------------------------------------------------------------------------
    // The view rectangle: the same as the node's content size.
    void setViewSize(Size s);
    Size getViewSize() const { return getContentSize(); }
    void setContentSize(Size s) override { setViewSize(s); }
    // The scrolled content's size (the container's content size).
    void setContainerSize(Size s);
    Size getContainerSize() const;
    Node* getContainer() const { return container_.get(); }
    // Replaces the content container; the new one starts at offset (0, 0).
    void setContainer(Node* container);

    // --- settings ---------------------------------------------------------------------------
    // Horizontal by default.
    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection getDirection() const { return direction_; }
    void setBounceable(bool b);
    bool isBounceable() const { return bounceable_; }
    // Off: fingers are ignored (running glides and animations go on); a drag in progress
    // ends on the spot, without inertia.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    // On (the default): only what lies inside the view rectangle is drawn.
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isClippingToBounds() const { return clipping_; }

    // --- offset -----------------------------------------------------------------------------
    // Moves the content to an offset, kept within the ends. Animated: eases there in
    // kBounceSeconds.
    void setContentOffset(Vec2 offset, bool animated = false);
    // Eases to an offset (kept within the ends) in the given seconds.
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return {0, 0}; }
    // Stops a glide or an animation where the content is now.
    void stopScrolling();

    // --- zoom -------------------------------------------------------------------------------
    // Scales the content about the view's centre, within [min, max] scale.
    void setZoomScale(float scale);
    float getZoomScale() const;
    void setMinScale(float s) { minScale_ = s; }
    void setMaxScale(float s) { maxScale_ = s; }

    // --- state ------------------------------------------------------------------------------
    // A finger is down on the view.
    bool isTouching() const { return tracking_; }
    // A finger is down and has travelled more than kTapSlop.
    bool isDragging() const { return tracking_ && touchMoved_; }
    // The current touch, or the last one when none is down, travelled more than kTapSlop.
    bool isTouchMoved() const { return touchMoved_; }
    // The content is gliding after a release.
    bool isDecelerating() const { return decelerating_; }
    // The content is moving to a set offset (an animated offset, scroll or spring-back).
    bool isAnimating() const { return animating_; }

    void visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) override;
    void onExit() override;

  protected:
    enum class Easing { Linear, EaseOut };

    // Puts the container at an offset and, when it changed, tells the delegate.
    void moveContainer(Vec2 offset);
    // Moves to an offset in `seconds` of stepped time (at once for 0 seconds).
    void animateTo(Vec2 offset, float seconds, Easing easing);
    Vec2 clampOffset(Vec2 offset) const;
    // The view or content size changed (from the sizes given); by default keeps the offset,
    // brought within the new ends.
    virtual void resized(Size oldView, Size oldContent);
    // Called after the view rectangle changed and the offset was resettled.
    virtual void viewResized() {}
    // Applies a new offset after a resize, clamping it and a running animation's target.
    void resettle(Vec2 offset);

  private:
    struct Sample {
        double time;
        Vec2 offset;
    };

    bool began(Touch& t);
    void moved(Touch& t);
    void ended(Touch& t);
    void cancelled(Touch& t);
    // `time`: the game time of the touch's end (read only with inertia).
    void endTouch(bool withInertia, double time = 0);
    bool allowsX() const;
    bool allowsY() const;
    Vec2 overscrollLimit() const;
    // Where an unresisted finger offset f shows the content, and the way back.
    float rubber(float f, float lo, float hi, float limit) const;
    float unrubber(float o, float lo, float hi) const;
    void decelerate(float dt);
    void animate(float dt);
    void relocate();

    RefPtr<Node> container_;
    ScrollDirection direction_ = ScrollDirection::Horizontal;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    bool clipping_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    float minScale_ = 0.5f, maxScale_ = 2.0f;

    bool tracking_ = false;
    bool touchMoved_ = false;
    int touchId_ = 0;
    Vec2 startLocal_;    // where the touch began, in this node's space
    Vec2 fingerOffset_;  // offset the finger asks for, before resistance past the ends
    Vec2 lastLocal_;
    std::vector<Sample> samples_;

    bool decelerating_ = false;
    Vec2 velocity_;

    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    double animElapsed_ = 0;
    float animSeconds_ = 0;
    Easing animEasing_ = Easing::Linear;
};

}  // namespace px
