// The frame: child list, drawing, event routing, modal and focus views, resizing, window messages.
#include "GuiFrame.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Counted.h"
#include "EffectBaseExt.h"
#include "GuiBitmap.h"
#include "GuiDropTarget.h"
#include "GuiEditor.h"
#include "GuiFrameWindow.h"
#include "ScopeGuard.h"

namespace {

// Step by which addChild enlarges the reserved room: the first child reserves 20 places.
constexpr size_t kChildGrowth = 20;
// Widest gap in pixels between a window and its parent at which resize still enlarges the parent;
// a gap of 81 leaves that parent and everything above it as they are.
constexpr int32_t kResizeGapLimit = 80;

}  // namespace

// OLE is initialised before createWindow because that call registers the drop target. A window
// that cannot be made raises no error here: window_ is then null, which setDropTarget,
// mouseLocation and the destructor test for.
GuiFrame::GuiFrame(const GuiRect& bounds, void* parentWindow, GuiEditor* editor) : GuiView(bounds), editor_(editor) {
    parentWindow_ = ws::windowFromHandle(parentWindow);
    ws::oleInitialize();
    GuiBitmap::setAlphaBlend(ws::loadAlphaBlend());
    createWindow(parentWindow_);
}

// Takes things down while what they depend on still exists: the drop target, which holds a plain
// pointer to this frame, is revoked while the window and OLE are still there, and the children
// hear onRemoved before the window goes.
GuiFrame::~GuiFrame() {
    setCursorShape(kCursorSaved);
    setDropTarget(false);
    removeAll(true);
    background_.reset();
    ws::oleUninitialize();
    if (window_) {
        // The window loses its pointer to this frame before it is destroyed, so a message sent
        // during the destruction finds no half-destroyed frame through it.
        ws::setUserData(window_, 0);
        ws::destroyWindow(window_);
        GuiFrameWindow::releaseClass();
    }
}

bool GuiFrame::createWindow(ws::Window parent) {
    // An acquired window class is given back once: below when the window cannot be made, otherwise
    // in the destructor, which does so only when window_ is set.
    if (!parent || !GuiFrameWindow::acquire())
        return false;
    window_ = ws::createWindow(GuiFrameWindow::className(), "Window", ws::kStyleChild | ws::kStyleVisible, 0, 0,
                               bounds_.width(), bounds_.height(), parent);
    if (!window_) {
        GuiFrameWindow::releaseClass();
        return false;
    }
    ws::setUserData(window_, reinterpret_cast<intptr_t>(this));
    setDropTarget(true);
    return true;
}

bool GuiFrame::setDropTarget(bool on) {
    // Turning off what is not on succeeds even without a window, so the destructor can call this
    // after a failed createWindow.
    if (!dropTargetRegistered_ && !on)
        return true;
    if (!window_)
        return false;
    if (on)
        registerNewDropTarget();
    else
        ws::revokeDragDrop(window_);
    dropTargetRegistered_ = on;
    return true;
}

// The registration holds the target; one refused (a target is registered already) goes at once.
void GuiFrame::registerNewDropTarget() {
    auto target = Counted<GuiDropTarget>::adopt(new GuiDropTarget(this));
    ws::registerDragDrop(window_, target.get());
}

// ---- children ----

bool GuiFrame::addChild(GuiView* view) {
    if (!view)
        return false;
    // Room is made before the push, so the push needs no memory and a failed reserve leaves list
    // and view untouched. The frame takes no reference of its own: the list keeps the one handed
    // over, which removeChild and removeAll give back when release is true.
    if (children_.size() == children_.capacity()) {
        try {
            children_.reserve(children_.capacity() + kChildGrowth);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    children_.push_back(view);
    view->setFrame(this);
    view->onAttached(this);
    return true;
}

bool GuiFrame::removeChild(GuiView* view, bool release) {
    auto it = std::find(children_.begin(), children_.end(), view);
    // A view that is not in the list counts as removed: the answer is true, but it gets neither
    // onRemoved nor release.
    if (it == children_.end())
        return true;
    // The entry goes first, so focusOut and onRemoved already see a list without the view. The
    // release comes last because it may destroy the view.
    children_.erase(it);
    if (focusView_ == view)
        setFocusView(nullptr);  // no focus left on a view that may go now
    view->onRemoved(this);
    if (release)
        view->release();
    return true;
}

bool GuiFrame::removeAll(bool release) {
    if (GuiView* focus = std::exchange(focusView_, nullptr))
        focus->focusOut(nullptr);
    // The loop runs over a local list while children_ is already empty, so a view that calls back
    // into the frame from onRemoved cannot disturb the iteration.
    std::vector<GuiView*> children;
    children.swap(children_);
    for (GuiView* child : children) {
        child->onRemoved(this);
        if (release)
            child->release();
    }
    return true;
}

bool GuiFrame::hasChild(GuiView* view) const {
    return std::find(children_.begin(), children_.end(), view) != children_.end();
}
int32_t GuiFrame::childCount() const {
    return static_cast<int32_t>(children_.size());
}

GuiView* GuiFrame::childAt(int32_t index) const {
    return index >= 0 && index < childCount() ? children_[size_t(index)] : nullptr;
}

void GuiFrame::setBackground(GuiBitmap* bitmap) {
    // Null takes the background away; the caller keeps its own reference to the bitmap.
    background_ = Counted<GuiBitmap>::retain(bitmap);
}

bool GuiFrame::setModalView(GuiView* view) {
    // One modal view at a time: another is refused until setModalView(nullptr) has removed the
    // first. No reference is taken or released here, so the view must be kept alive elsewhere
    // while it is modal.
    if (view && modalView_)
        return false;
    if (modalView_)
        modalView_->onRemoved(this);
    modalView_ = view;
    if (view)
        view->onAttached(this);
    return true;
}

// The new focus is in place before the old view hears of its loss, so its focusOut cannot recurse.
void GuiFrame::setFocusView(GuiView* view) {
    GuiView* previous = std::exchange(focusView_, view);
    // A view that is given the focus it already has must not hear of a loss.
    if (previous && previous != view)
        previous->focusOut(nullptr);
}

// ---- host and editor ----

void GuiFrame::beginEdit(int32_t tag) {
    if (editor_ && editor_->effectExt())
        editor_->effectExt()->beginEdit(tag);
}

void GuiFrame::endEdit(int32_t tag) {
    if (editor_ && editor_->effectExt())
        editor_->effectExt()->endEdit(tag);
}

void GuiFrame::idle() {
    if (editor_)
        editor_->idlePump();
}

uint32_t GuiFrame::tickCount() const {
    return editor_ ? ws::tickCount() : 0;
}
int32_t GuiFrame::knobDragMode() {
    return GuiEditor::knobDragMode();
}

bool GuiFrame::mouseLocation(GuiPoint& out) const {
    // Screen position minus the window's upper left corner: a cursor at (510, 320) over a window
    // at (500, 300) gives (10, 20). Without a window the screen position itself comes out.
    ws::Point p = ws::cursorPosition();
    ws::Rect r = window_ ? ws::screenRect(window_) : ws::Rect{};
    out = {p.x - r.left, p.y - r.top};
    return true;
}

GuiView* GuiFrame::viewUnderMouse() const {
    // A modal view is the answer wherever the mouse is. Otherwise the children are searched from
    // last to first, since later ones are drawn on top. The qualified call uses the base class's
    // test even where a view overrides contains.
    if (modalView_)
        return modalView_;
    GuiPoint where;
    mouseLocation(where);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->GuiView::contains(where))
            return *it;
    return nullptr;
}

void GuiFrame::setCursorShape(int32_t shape) {
    // The first call, whatever its shape, stores the cursor it finds, so that kCursorSaved has
    // something to go back to.
    if (!savedCursor_)
        savedCursor_ = ws::currentCursor();
    if (shape == kCursorSaved)
        ws::setCursor(savedCursor_);
    else if (shape >= kCursorWait && shape <= kCursorSizeNWSE)
        ws::setCursor(ws::systemCursor(static_cast<ws::CursorId>(shape)));
}

// ---- drawing ----

void GuiFrame::draw(PaintContext& context) {
    // Until the first drawing, updateNow does nothing and leaves the work to the paint message.
    neverPainted_ = false;
    if (background_)
        background_->draw(context, {0, 0, background_->width(), background_->height()}, {0, 0});
    // Goes by index and reads the size anew each turn, so a draw that changes the list leaves no
    // invalid iterator behind.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->draw(context);
    if (modalView_)
        modalView_->draw(context);
}

void GuiFrame::drawArea(PaintContext& context, const GuiRect& rect) {
    neverPainted_ = false;
    // The source point equals the area's corner, which keeps the background fixed to the frame: an
    // area starting at (40, 20) is filled from pixel (40, 20) of the bitmap.
    if (background_)
        background_->draw(context, rect, {rect.left, rect.top});
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->intersects(rect))
            children_[i]->drawArea(context, rect);
    if (modalView_ && modalView_->intersects(rect))
        modalView_->draw(context);
}

void GuiFrame::redrawIfNeeded(PaintContext& context) {
    if (!drawingEnabled_)
        return;
    // While a modal view is open only that view is asked, and the frame's own flag stays set until
    // later. A full draw covers the children, so they are asked one by one only when the frame
    // itself needs none.
    if (modalView_) {
        modalView_->redrawIfNeeded(context);
    } else if (needsRedraw()) {
        draw(context);
        needsRedraw_ = false;
    } else {
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->redrawIfNeeded(context);
    }
}

bool GuiFrame::anyNeedsRedraw() const {
    // An open modal view always counts here; redrawIfNeeded then leaves the decision to the view.
    if (modalView_ || needsRedraw())
        return true;
    return std::any_of(children_.begin(), children_.end(), [](GuiView* v) { return v->needsRedraw(); });
}

template <class Draw>
void GuiFrame::onWindowContext(Draw&& draw) {
    ws::DC dc = ws::getDC(window_);
    if (!dc)
        return;
    // The context is declared after the guard, so it ends before its device context is released.
    ScopeGuard released([&] { ws::releaseDC(window_, dc); });
    PaintContext context(this, dc, window_);
    draw(context);
}

void GuiFrame::updateNow() {
    if (!drawingEnabled_ || neverPainted_ || !anyNeedsRedraw())
        return;
    onWindowContext([this](PaintContext& context) { redrawIfNeeded(context); });
}

void GuiFrame::drawViewNow(GuiView* view) {
    onWindowContext([this, view](PaintContext& context) {
        // Null, or a view that is not in the child list, draws the whole frame.
        if (view && hasChild(view))
            view->draw(context);
        else
            draw(context);
    });
}

// ---- events ----

void GuiFrame::mouseDown(PaintContext& context, const GuiPoint& point) {
    // A click ends the focus first, even when it lands on the focused view. The member is already
    // null when focusOut runs, so the view is not told twice.
    if (GuiView* focus = std::exchange(focusView_, nullptr))
        focus->focusOut(nullptr);
    if (modalView_) {
        // A click beside the modal view is swallowed and reaches no child.
        if (modalView_->contains(point))
            modalView_->mouseDown(context, point);
        return;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        // The topmost accepting child gets the click. Returning right after the handler also
        // matters because the handler may change the list, which would make the iterator unusable.
        if ((*it)->acceptsMouse() && (*it)->contains(point)) {
            (*it)->mouseDown(context, point);
            return;
        }
    }
}

int32_t GuiFrame::routeKey(const KeyRecord& key, int32_t (GuiView::*handler)(const KeyRecord&)) {
    // An answer of -1 means not handled and passes the key on: focus view, modal view, then the
    // children from the topmost down, even while a modal view is open.
    for (GuiView* first : {focusView_, modalView_}) {
        if (!first)
            continue;
        if (int32_t answer = (first->*handler)(key); answer != -1)
            return answer;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (int32_t answer = ((*it)->*handler)(key); answer != -1)
            return answer;
    return -1;
}

int32_t GuiFrame::keyDown(const KeyRecord& key) {
    return routeKey(key, &GuiView::keyDown);
}
int32_t GuiFrame::keyUp(const KeyRecord& key) {
    return routeKey(key, &GuiView::keyUp);
}

bool GuiFrame::drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) {
    if (modalView_ || focusView_)
        return false;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->acceptsMouse() && (*it)->GuiView::contains(point) && (*it)->drop(data, count, kind, point))
            return true;
    return false;
}

bool GuiFrame::wheel(PaintContext* context, const GuiPoint&, float distance) {
    GuiView* view = viewUnderMouse();
    if (!view)
        return false;
    GuiPoint where;
    mouseLocation(where);
    if (context)
        return view->wheel(context, where, distance);
    // The caller brought no context, as turnWheel does, so one is made for this call; if the
    // window gives none, the view is not called and the answer stays false.
    bool handled = false;
    onWindowContext([&](PaintContext& made) { handled = view->wheel(&made, where, distance); });
    return handled;
}

// ---- size ----

bool GuiFrame::resize(int32_t width, int32_t height) {
    if (!drawingEnabled_ || (width == bounds_.width() && height == bounds_.height()))
        return false;
    EffectBaseExt* effect = editor_ ? editor_->effectExt() : nullptr;
    // The host is asked first; the windows above are resized by hand only if it lacks the feature
    // or refuses.
    if (effect && effect->queryHostFeature("sizeWindow") && effect->resizeWindow(width, height)) {
        ws::setWindowSize(window_, width, height);
        return true;
    }
    bounds_ = {bounds_.left, bounds_.top, bounds_.left + width, bounds_.top + height};
    // Grow the host's windows by hand: each parent keeps the margin it had around its child.
    const int32_t limit = 2 * ws::systemMetric(ws::kMetricDialogFrameHeight);
    int32_t dx = 0, dy = 0;
    ws::Window window = window_;
    for (;;) {
        ws::Window parent = ws::parentOf(window);
        if (!parent || ws::className(parent) == "MDIClient")
            break;
        // Both rectangles are read before the resize, since the gap must come from the old sizes.
        // With a window 400 wide in a parent of 406 and a new width of 500, the window gets 500,
        // dx becomes 6 and the parent gets 506 next.
        ws::Rect own = ws::screenRect(window), outer = ws::screenRect(parent);
        ws::setWindowSize(window, width + dx, height + dy);
        dx = outer.width() - own.width();
        dy = outer.height() - own.height();
        if (dx > kResizeGapLimit || dy > kResizeGapLimit)
            return true;
        window = parent;
        if (dx == limit)
            break;
    }
    ws::setWindowSize(window, width + dx, height + dy);
    return true;
}

// ---- window messages ----

intptr_t GuiFrame::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case ws::kMsgDestroy:
        // The frame hears of it before its edit field goes: what was typed is committed as on a focus change.
        setFocusView(nullptr);
        // From here on updateNow, redrawIfNeeded and resize do nothing.
        drawingEnabled_ = false;
        parentWindow_ = nullptr;
        return ws::defaultWindowProc(window_, message, wParam, lParam);
    case ws::kMsgPaint:
        if (!ws::updateRect(window_, nullptr))
            return ws::defaultWindowProc(window_, message, wParam, lParam);
        paint();
        return 0;
    case ws::kMsgLButtonDown:
    case ws::kMsgRButtonDown:
    case ws::kMsgMButtonDown: click(lParam); return 0;
    case ws::kMsgCtlColorEdit: return colorEditWindow(reinterpret_cast<ws::DC>(wParam), lParam);
    case ws::kMsgMouseWheel: turnWheel(wParam); return 0;
    case ws::kMsgKeyDown:
        if (wParam != uintptr_t(ws::kVkEscape))
            return ws::defaultWindowProc(window_, message, wParam, lParam);
        pressEscape();
        return 0;
    default: return ws::defaultWindowProc(window_, message, wParam, lParam);
    }
}

void GuiFrame::paint() {
    ws::PaintInfo info{};
    if (!ws::beginPaint(window_, &info))
        return;
    ScopeGuard ended([&] { ws::endPaint(window_, &info); });
    PaintContext context(this, info.dc, window_);
    drawArea(context, {info.area.left, info.area.top, info.area.right, info.area.bottom});
}

// Button-down: the editor closes no frame while its handlers run (a close asked meanwhile waits).
// The frame's window takes the keyboard, so that keys reach its views (an edit field opened by the
// click takes it on).
void GuiFrame::click(intptr_t lParam) {
    // Kept in a local because leaveEvent may delete this frame, after which editor_ could not be
    // read.
    GuiEditor* editor = editor_;
    if (editor)
        editor->enterEvent();
    ws::setFocus(window_);
    {
        // The inner block ends the context and releases the device context before leaveEvent,
        // since the guard still reads window_ from this frame.
        ws::DC dc = ws::getDC(window_);
        ScopeGuard released([&] { ws::releaseDC(window_, dc); });
        PaintContext context(this, dc, window_);
        // The low word is x, the high word y: 0x00320064 gives (100, 50).
        mouseDown(context, {int32_t(lParam & 0xFFFF), int32_t((lParam >> 16) & 0xFFFF)});
    }
    if (editor)
        editor->leaveEvent();  // may delete this frame
}

// Escape typed in the frame's window (an open about box closes).
void GuiFrame::pressEscape() {
    GuiEditor* editor = editor_;
    if (editor)
        editor->enterEvent();
    keyDown(KeyRecord{kEscapeCharacter, 0, 0});
    if (editor)
        editor->leaveEvent();  // may delete this frame
}

// The wheel's distance in notches (120 per notch in the high word), to the view under the mouse.
void GuiFrame::turnWheel(uintptr_t wParam) {
    GuiEditor* editor = editor_;
    if (editor)
        editor->enterEvent();
    // The cast to 16 bits keeps the sign: a high word of 0xFF88 is -120 and gives -1.0, while 60
    // gives half a notch. The null context and the zero point are placeholders, as wheel finds the
    // mouse position itself.
    wheel(nullptr, {0, 0}, static_cast<int16_t>((wParam >> 16) & 0xFFFF) / 120.0f);
    if (editor)
        editor->leaveEvent();  // may delete this frame
}

intptr_t GuiFrame::colorEditWindow(ws::DC dc, intptr_t editWindow) {
    ws::Window edit = ws::windowFromHandle(reinterpret_cast<void*>(editWindow));
    // Only a direct child window that carries user data is asked for colours; others get 0.
    if (!edit || ws::parentOf(edit) != window_ || !ws::userData(edit))
        return 0;
    // The user data must have been stored as an EditWindowColors pointer, because this cast
    // adjusts nothing for an object with several bases.
    auto* owner = reinterpret_cast<EditWindowColors*>(ws::userData(edit));
    return reinterpret_cast<intptr_t>(owner->colorEditWindow(dc));
}
