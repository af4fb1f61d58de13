// The base behaviour of views.
#include "GuiView.h"

#include "GuiFrame.h"

// Supplies the behaviour a view has until it overrides it: keys answer -1 and drops false, which
// makes the frame ask the next view. Changing the bounds sets the redraw flag, and redrawIfNeeded
// draws and clears it, while redrawNow draws through the frame at once. Views are reference
// counted and delete themselves at the last release.
GuiView::GuiView(const GuiRect& bounds) : bounds_(bounds), mouseRect_(bounds) {}

void GuiView::draw(PaintContext&) {
    needsRedraw_ = false;
}
void GuiView::drawArea(PaintContext& context, const GuiRect&) {
    // The area is ignored and the whole view drawn; a view that can draw parts overrides this.
    draw(context);
}

bool GuiView::intersects(const GuiRect& r) const {
    // Touching edges count: bounds ending at 100 meet an area starting at 100.
    return !(r.right < bounds_.left || r.left > bounds_.right || r.bottom < bounds_.top || r.top > bounds_.bottom);
}

void GuiView::mouseDown(PaintContext&, const GuiPoint&) {}

void GuiView::redrawIfNeeded(PaintContext& context) {
    if (!needsRedraw())
        return;
    draw(context);
    // Cleared here too, since an override of draw need not do it.
    needsRedraw_ = false;
}

int32_t GuiView::notify(GuiView*, const char*) {
    return 0;
}
int32_t GuiView::keyDown(const KeyRecord&) {
    return -1;
}
int32_t GuiView::keyUp(const KeyRecord&) {
    return -1;
}
bool GuiView::drop(const void*, int32_t, DropKind, const GuiPoint&) {
    return false;
}
bool GuiView::wheel(PaintContext*, const GuiPoint&, float) {
    return false;
}
void GuiView::focusOut(PaintContext*) {}
void GuiView::focusIn(PaintContext*) {}
bool GuiView::needsRedraw() const {
    return needsRedraw_;
}
void GuiView::setNeedsRedraw(bool needed) {
    needsRedraw_ = needed;
}
void GuiView::setAcceptsMouse(bool accepts) {
    acceptsMouse_ = accepts;
}
bool GuiView::acceptsMouse() const {
    return acceptsMouse_;
}
void GuiView::setMouseRect(const GuiRect& rect) {
    mouseRect_ = rect;
}
void GuiView::mouseRect(GuiRect& out) const {
    out = mouseRect_;
}

bool GuiView::contains(const GuiPoint& p) const {
    // Tests the bounds, not the mouse rectangle.
    return bounds_.contains(p);
}

void GuiView::setTransparent(bool transparent) {
    transparent_ = transparent;
}
bool GuiView::isTransparent() const {
    return transparent_;
}

void GuiView::setBounds(const GuiRect& rect) {
    // The mouse rectangle is not moved along.
    bounds_ = rect;
    setNeedsRedraw(true);
}

void GuiView::bounds(GuiRect& out) const {
    out = bounds_;
}
void GuiView::setFrame(GuiFrame* frame) {
    frame_ = frame;
}
void GuiView::setParent(GuiView* parent) {
    parent_ = parent;
}
GuiEditor* GuiView::editor() const {
    // Null until a frame has been set.
    return frame_ ? frame_->editor() : nullptr;
}
bool GuiView::onRemoved(GuiView*) {
    return true;
}
bool GuiView::onAttached(GuiView*) {
    return true;
}

void GuiView::redrawNow() {
    // Draws without looking at the redraw flag; a view nested inside another makes the whole frame
    // draw, as it is not in the frame's list.
    if (frame_)
        frame_->drawViewNow(this);
}
