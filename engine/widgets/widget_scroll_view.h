// A scrolling strip for widget layouts: a view rectangle over an inner container.
#pragma once
#include <string>

#include "engine/widgets/scroll_view.h"

namespace px {

// A scroll view placed like any node (its anchor counts; (0, 0) by default) whose own content
// size is the view rectangle. Children go into the inner container, which is never smaller
// than the view; a new view starts with the inner container's top edge at the view's top, and
// resizing either keeps the inner container's top edge where it was (within the ends).
// Scrolls vertically by default, bounces, and draws no scroll bar.
//
// As for every scroll view, the node's content size is the view rectangle; children of the
// strip go into getInnerContainer().
class WidgetScrollView : public ScrollView {
  public:
    static RefPtr<WidgetScrollView> create();
    static RefPtr<WidgetScrollView> create(Size viewSize);
    WidgetScrollView();
    std::string typeName() const override { return "WidgetScrollView"; }

    // --- sizes ------------------------------------------------------------------------------
    // Raised to the view size on an axis where it is smaller.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const { return getContainerSize(); }
    Node* getInnerContainer() const { return getContainer(); }
    // The inner container's position in the view (the content offset).
    Vec2 getInnerContainerPosition() const { return getContentOffset(); }
    void setInnerContainerPosition(Vec2 p) { setContentOffset(p); }

    // --- scrolling to an end ----------------------------------------------------------------
    // Reach the end in `seconds` of stepped time: at constant speed, or slowing down towards
    // the end when attenuated. 0 seconds jumps.
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToTop(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void jumpToBottom() { scrollToBottom(0, false); }
    void jumpToTop() { scrollToTop(0, false); }
    void jumpToLeft() { scrollToLeft(0, false); }
    void jumpToRight() { scrollToRight(0, false); }

    // Kept for layouts that set it; no scroll bar is ever drawn.
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isScrollBarEnabled() const { return scrollBar_; }

  protected:
    void resized(Size oldView, Size oldContent) override;
    // The view changed size: the inner container is kept at least as large.
    void viewResized() override { applyInnerSize(); }

  private:
    void scrollTo(Vec2 offset, float seconds, bool attenuated);
    void applyInnerSize();

    Size requestedInner_;
    bool scrollBar_ = false;
};

}  // namespace px
