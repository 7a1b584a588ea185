/*
 * Keeps a scroll view's inner container at least as large as the view and holds it by its top
 * edge. A size request is stored, then raised to the view on each axis, and viewResized() repeats
 * that step. The scrolls to an end share scrollTo(), which clamps the target before it animates.
 */
#include "engine/widgets/widget_scroll_view.h"

#include <algorithm>

namespace px {

RefPtr<WidgetScrollView> WidgetScrollView::create() {
    return make<WidgetScrollView>();
}

RefPtr<WidgetScrollView> WidgetScrollView::create(Size viewSize) {
    auto v = make<WidgetScrollView>();
    v->setContentSize(viewSize);
    return v;
}

WidgetScrollView::WidgetScrollView() {
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0, 0});
    setDirection(ScrollDirection::Vertical);
    setContentSize({0, 0});
}

void WidgetScrollView::setInnerContainerSize(Size s) {
    requestedInner_ = s;
    applyInnerSize();
}

// The request itself is kept, so it counts again when the view shrinks: for a requested height of
// 300, a view of 500 gives 500 and a later view of 200 gives 300.
void WidgetScrollView::applyInnerSize() {
    Size view = getViewSize();
    setContainerSize({std::max(requestedInner_.width, view.width),
                      std::max(requestedInner_.height, view.height)});
}

void WidgetScrollView::resized(Size oldView, Size oldContent) {
    // Keep the distance between the inner container's top edge and the view's top edge.
    float scaleY = getContainer()->getScaleY();
    Vec2 o = getContentOffset();
    // At scale 1, a view of 100 with content of 300 at offset -200 has gap 0; content grown to 500
    // gives 100 - 500 + 0 = -400.
    float gap = o.y + oldContent.height * scaleY - oldView.height;
    o.y = getViewSize().height - getInnerContainerSize().height * scaleY + gap;
    resettle(o);
}

void WidgetScrollView::scrollTo(Vec2 offset, float seconds, bool attenuated) {
    animateTo(clampOffset(offset), seconds, attenuated ? Easing::EaseOut : Easing::Linear);
}

void WidgetScrollView::scrollToBottom(float seconds, bool attenuated) {
    scrollTo({getContentOffset().x, maxContainerOffset().y}, seconds, attenuated);
}

void WidgetScrollView::scrollToTop(float seconds, bool attenuated) {
    scrollTo({getContentOffset().x, minContainerOffset().y}, seconds, attenuated);
}

void WidgetScrollView::scrollToLeft(float seconds, bool attenuated) {
    scrollTo({maxContainerOffset().x, getContentOffset().y}, seconds, attenuated);
}

void WidgetScrollView::scrollToRight(float seconds, bool attenuated) {
    scrollTo({minContainerOffset().x, getContentOffset().y}, seconds, attenuated);
}

}  // namespace px
