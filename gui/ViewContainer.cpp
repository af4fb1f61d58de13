// The view container: its child list, drawing through the offscreen bitmap, redraw modes, events.
#include "ViewContainer.h"

#include <new>

#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "OffscreenPaintContext.h"

// Keeps child views in a doubly linked list that is drawn from first to last, so later children
// lie on top, and searched from last to first for mouse, key and drop events. Drawing goes to an
// offscreen bitmap that is then copied out, or, without one, to the caller's context with its
// offset and origin moved to the container's corner. Each node holds one reference to its view.
// The bitmap is made on attachment or when first needed, remade on a change of bounds and dropped
// on removal. Idle updates enter through redrawIfNeeded, where the redraw mode decides how much is
// painted.
const char kMsgCheckIfViewContainer[] = "kMsgCheckIfViewContainer";

namespace {

// A non-zero answer leads to a static_cast in redrawChangedChildren, so only ViewContainer and
// classes derived from it may give one.
bool isContainer(GuiView* view) {
    return view->notify(nullptr, kMsgCheckIfViewContainer) != 0;
}

}  // namespace

ViewContainer::ViewContainer(const GuiRect& bounds, GuiFrame* frame, GuiBitmap* background) : GuiView(bounds) {
    frame_ = frame;
    setBackground(background);
}

ViewContainer::~ViewContainer() {
    setBackground(nullptr);
    // Passing true also gives back the creators' references. A child that must outlive the
    // container has to be removed without release, or hold a further reference, beforehand.
    removeAll(true);
    destroyOffscreen();
}

// ---- children ----

void ViewContainer::addChild(GuiView* view) {
    if (!view)
        return;
    // Made before the view is touched, so a failed allocation leaves both the view and the list as
    // they were.
    auto* node = new (std::nothrow) ViewContainerNode{view, nullptr, last_};
    if (!node)
        return;
    view->addRef();
    (last_ ? last_->next : first_) = node;
    last_ = node;
    // Frame and parent are set before onAttached, because a nested container makes its offscreen
    // bitmap there, for its frame.
    view->setFrame(frame_);
    view->setParent(this);
    view->onAttached(this);
    view->setNeedsRedraw(true);
}

void ViewContainer::addChildWithMouseRect(GuiView* view, const GuiRect& mouseRect, bool acceptsMouse) {
    if (!view)
        return;
    view->setAcceptsMouse(acceptsMouse);
    view->setMouseRect(mouseRect);
    addChild(view);
}

// The node's reference goes with the node; release gives back the creator's as well.
void ViewContainer::unlink(ViewContainerNode* node, bool release) {
    (node->previous ? node->previous->next : first_) = node->next;
    (node->next ? node->next->previous : last_) = node->previous;
    // Read out before the node is deleted; the steps below need the view but no longer the node.
    GuiView* view = node->view;
    delete node;
    if (frame_ && frame_->focusView() == view)
        frame_->setFocusView(nullptr);  // no focus left on a view that may go
    // Must come before the releases, as the node's reference still keeps the view alive here. A
    // view created with count 1 and added has 2; with release both go and it is destroyed.
    view->onRemoved(this);
    if (release)
        view->release();
    view->release();
}

void ViewContainer::removeChild(GuiView* view, bool release) {
    for (ViewContainerNode* node = first_; node;) {
        // Read before unlink deletes the node. The loop goes on after a match, so a view that was
        // added twice loses both nodes.
        ViewContainerNode* next = node->next;
        if (node->view == view)
            unlink(node, release);
        node = next;
    }
}

void ViewContainer::removeAll(bool release) {
    // Takes the head afresh each time instead of keeping a next pointer, so the loop still holds
    // if onRemoved changes the list.
    while (first_)
        unlink(first_, release);
}

bool ViewContainer::hasChild(GuiView* view) const {
    for (ViewContainerNode* node = first_; node; node = node->next)
        if (node->view == view)
            return true;
    return false;
}

int32_t ViewContainer::childCount() const {
    int32_t count = 0;
    for (ViewContainerNode* node = first_; node; node = node->next)
        ++count;
    return count;
}

GuiView* ViewContainer::childAt(int32_t index) const {
    ViewContainerNode* node = first_;
    for (int32_t i = 0; node && i < index; ++i)
        node = node->next;
    // A negative index skips the loop and would give the first child, so it is refused here; an
    // index past the end has already walked to null.
    return index >= 0 && node ? node->view : nullptr;
}

// ---- background, modes, bounds ----

void ViewContainer::setBackground(GuiBitmap* bitmap) {
    background_ = Counted<GuiBitmap>::retain(bitmap);
}

void ViewContainer::setUseOffscreen(bool use) {
    // Switching on makes no bitmap yet; the next ensureOffscreen does.
    useOffscreen_ = use;
    if (!use)
        destroyOffscreen();
}

int32_t ViewContainer::notify(GuiView*, const char* message) {
    return message == kMsgCheckIfViewContainer ? 1 : 0;
}

bool ViewContainer::contains(const GuiPoint& point) const {
    return GuiView::contains(point);
}

void ViewContainer::setBounds(const GuiRect& rect) {
    GuiView::setBounds(rect);
    if (!offscreen_)
        return;
    // The bitmap has the old size and cannot be kept. Whether the new one was really made is
    // checked by the next ensureOffscreen.
    destroyOffscreen();
    offscreen_.reset(new (std::nothrow) OffscreenPaintContext(frame_, rect.width(), rect.height(), kBlackColor));
}

bool ViewContainer::onAttached(GuiView*) {
    ensureOffscreen();
    return true;
}

bool ViewContainer::onRemoved(GuiView*) {
    destroyOffscreen();
    return true;
}

bool ViewContainer::ensureOffscreen() {
    if (!useOffscreen_)
        return false;
    if (!offscreen_)
        offscreen_.reset(new (std::nothrow)
                             OffscreenPaintContext(frame_, bounds_.width(), bounds_.height(), kBlackColor));
    // A context without a bitmap would swallow the drawing, so it is dropped and the caller draws
    // directly. The next call tries again.
    if (offscreen_ && !offscreen_->isValid())
        destroyOffscreen();
    return offscreen_ != nullptr;
}

void ViewContainer::destroyOffscreen() {
    offscreen_.reset();
}

// ---- coordinates and drawing ----

// Added to what the context had, so that a container inside a container measures from its own corner.
ViewContainer::SavedCoordinates ViewContainer::enterContainerCoordinates(PaintContext& context) const {
    SavedCoordinates saved{context.offset(), context.windowOrigin()};
    // The offset moves what is drawn, the origin moves what mouseLocation answers, so both change
    // together. A container at left 20 inside one at left 100 draws with offset 120.
    context.setOffset(saved.offset.x + bounds_.left, saved.offset.y + bounds_.top);
    context.setWindowOrigin({saved.origin.x + bounds_.left, saved.origin.y + bounds_.top});
    return saved;
}

void ViewContainer::leaveContainerCoordinates(PaintContext& context, const SavedCoordinates& saved) {
    context.setOffset(saved.offset.x, saved.offset.y);
    context.setWindowOrigin(saved.origin);
}

PaintContext& ViewContainer::beginDrawing(PaintContext& context, SavedCoordinates& saved, const GuiRect& target,
                                          const GuiPoint& source) {
    // saved is filled only on the direct path, and endDrawing reads it only there. The offscreen
    // context needs no shift, as its bitmap begins at the container's corner.
    if (ensureOffscreen()) {
        if (isTransparent())
            offscreen_->copyFrom(context, target, source);
        return *offscreen_;
    }
    saved = enterContainerCoordinates(context);
    return context;
}

void ViewContainer::endDrawing(PaintContext& context, const SavedCoordinates& saved, const GuiRect& target,
                               const GuiPoint& source) {
    // Must reach the same choice as beginDrawing, so the offscreen context may not be made or
    // dropped while the children draw.
    if (offscreen_)
        offscreen_->copyTo(context, target, source);
    else
        leaveContainerCoordinates(context, saved);
}

void ViewContainer::drawBackgroundUnder(PaintContext& context, const GuiRect& rect) {
    if (background_) {
        // rect is in container coordinates: with a background offset of 5, a rect at left 20
        // starts at x 25 in the bitmap.
        GuiPoint source{backgroundOffset_.x + rect.left, backgroundOffset_.y + rect.top};
        if (isTransparent())
            background_->drawTransparent(context, rect, source);
        else
            background_->draw(context, rect, source);
    } else if (!isTransparent()) {
        context.setFillColor(backgroundColor_);
        // fillRect skips the first column and row, hence the 1 taken off: for {0, 0, 50, 20} it
        // paints columns 0 to 49 and rows 0 to 19.
        context.fillRect({rect.left - 1, rect.top - 1, rect.right, rect.bottom});
    }
}

void ViewContainer::draw(PaintContext& context) {
    SavedCoordinates saved{};
    PaintContext& target = beginDrawing(context, saved, bounds_, {0, 0});
    drawBackgroundUnder(target, {0, 0, bounds_.width(), bounds_.height()});
    for (ViewContainerNode* node = first_; node; node = node->next)
        node->view->draw(target);
    endDrawing(context, saved, bounds_, {0, 0});
    needsRedraw_ = false;
}

void ViewContainer::drawArea(PaintContext& context, const GuiRect& rect) {
    GuiRect r = rect;
    r.intersect(bounds_);
    // With bounds at left 100, an area at left 120 becomes local left 20, which is also where it
    // is found in the offscreen bitmap.
    GuiRect local{r.left - bounds_.left, r.top - bounds_.top, r.right - bounds_.left, r.bottom - bounds_.top};
    SavedCoordinates saved{};
    PaintContext& target = beginDrawing(context, saved, r, {local.left, local.top});
    drawBackgroundUnder(target, local);
    // A child that touches the area is drawn whole; from an offscreen bitmap only the area is then
    // copied out.
    for (ViewContainerNode* node = first_; node; node = node->next)
        if (node->view->intersects(local))
            node->view->draw(target);
    endDrawing(context, saved, r, {local.left, local.top});
    needsRedraw_ = false;
}

// Asks nested containers in turn, so a change at any depth shows up here.
bool ViewContainer::needsRedraw() const {
    if (needsRedraw_)
        return true;
    for (ViewContainerNode* node = first_; node; node = node->next)
        if (node->view->needsRedraw())
            return true;
    return false;
}

void ViewContainer::redrawIfNeeded(PaintContext& context) {
    // The flags are left set, so the change is still pending if the mode is switched back later.
    if (redrawMode_ >= kRedrawNever)
        return;
    // When the container itself is marked, its background has to be painted too, so even
    // kRedrawChanged draws everything.
    if (redrawMode_ == kRedrawWhole || needsRedraw_) {
        if (needsRedraw())
            draw(context);
        needsRedraw_ = false;
        return;
    }
    if (ensureOffscreen()) {
        // Asked before the loop, because the children clear their flags as they redraw. Only the
        // children are painted here, so this path relies on the bitmap still holding the
        // background and the unchanged children from an earlier draw.
        bool changed = needsRedraw();
        for (ViewContainerNode* node = first_; node; node = node->next)
            node->view->redrawIfNeeded(*offscreen_);
        if (changed)
            offscreen_->copyTo(context, bounds_, {0, 0});
    } else {
        redrawChangedChildren(context);
    }
    needsRedraw_ = false;
}

// Without an offscreen bitmap each changed child is redrawn over the background under it; a
// container child is redrawn whole and keeps its own mode.
void ViewContainer::redrawChangedChildren(PaintContext& context) {
    SavedCoordinates saved = enterContainerCoordinates(context);
    for (ViewContainerNode* node = first_; node; node = node->next) {
        GuiView* child = node->view;
        if (!child->needsRedraw())
            continue;
        auto* container = isContainer(child) ? static_cast<ViewContainer*>(child) : nullptr;
        int32_t mode = container ? container->redrawMode() : 0;
        // The background is about to cover the child's whole area. In its own mode the child might
        // repaint only some of its children, or none, and leave the rest blank; kRedrawWhole makes
        // it paint everything. The mode is put back afterwards.
        if (container)
            container->setRedrawMode(kRedrawWhole);
        drawBackgroundUnder(context, child->rect());
        child->redrawIfNeeded(context);
        if (container)
            container->setRedrawMode(mode);
    }
    leaveContainerCoordinates(context, saved);
}

// ---- events ----

void ViewContainer::mouseDown(PaintContext& context, const GuiPoint& point) {
    GuiPoint local = toLocal(point);
    SavedCoordinates saved = enterContainerCoordinates(context);
    // The topmost child that accepts the mouse and holds the point gets the press, and the search
    // ends there whatever it does with it. The break also means that node is not read again after
    // the handler has run.
    for (ViewContainerNode* node = last_; node; node = node->previous) {
        if (node->view->acceptsMouse() && node->view->contains(local)) {
            node->view->mouseDown(context, local);
            break;
        }
    }
    leaveContainerCoordinates(context, saved);
}

int32_t ViewContainer::routeKey(const KeyRecord& key, int32_t (GuiView::*handler)(const KeyRecord&)) {
    // Only -1 passes the key on; 0 counts as handled. The member pointer still calls each child's
    // own override.
    for (ViewContainerNode* node = last_; node; node = node->previous)
        if (int32_t answer = (node->view->*handler)(key); answer != -1)
            return answer;
    return -1;
}

int32_t ViewContainer::keyDown(const KeyRecord& key) {
    return routeKey(key, &GuiView::keyDown);
}
int32_t ViewContainer::keyUp(const KeyRecord& key) {
    return routeKey(key, &GuiView::keyUp);
}

bool ViewContainer::drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) {
    if (!frame_)
        return false;
    GuiPoint local = toLocal(point);
    for (ViewContainerNode* node = last_; node; node = node->previous) {
        GuiRect area;
        node->view->mouseRect(area);
        // Goes by the mouse rect, where mouseDown asks contains. A child that refuses the drop
        // leaves it to the next one below.
        if (node->view->acceptsMouse() && area.contains(local) && node->view->drop(data, count, kind, local))
            return true;
    }
    return false;
}

// The frame's mouse point, measured from this container's corner through every container above it.
GuiView* ViewContainer::viewUnderMouse() const {
    if (!frame_)
        return nullptr;
    GuiPoint where;
    frame_->mouseLocation(where);
    // Takes off one corner per level: mouse x 150, a parent at left 100 and this container at left
    // 20 leave 30.
    for (const GuiView* at = this; at; at = at->parent())
        where = {where.x - at->rect().left, where.y - at->rect().top};
    // acceptsMouse is not asked here, so a child that takes no clicks can still be found.
    for (ViewContainerNode* node = last_; node; node = node->previous) {
        GuiRect area;
        node->view->mouseRect(area);
        if (area.contains(where))
            return node->view;
    }
    return nullptr;
}

bool ViewContainer::wheel(PaintContext* context, const GuiPoint& point, float distance) {
    // The target comes from the frame's current mouse position, not from point, which is only
    // passed on in local coordinates. If that child declines, no other is asked.
    GuiView* target = viewUnderMouse();
    if (!target)
        return false;
    // Without a context there are no coordinates to move and restore.
    if (!context)
        return target->wheel(nullptr, toLocal(point), distance);
    SavedCoordinates saved = enterContainerCoordinates(*context);
    bool handled = target->wheel(context, toLocal(point), distance);
    leaveContainerCoordinates(*context, saved);
    return handled;
}

void ViewContainer::focusOut(PaintContext* context) {
    // Unlike keys, focus changes go to every child, and none can stop them.
    for (ViewContainerNode* node = first_; node; node = node->next)
        node->view->focusOut(context);
}

void ViewContainer::focusIn(PaintContext* context) {
    for (ViewContainerNode* node = first_; node; node = node->next)
        node->view->focusIn(context);
}
