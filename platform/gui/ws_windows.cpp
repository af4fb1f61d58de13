// Windows of the window system: classes, the window tree, user data, metrics, painting, messages.
#include <algorithm>
#include <cstring>

#include "ws_internal.h"

namespace ws {

namespace {

// Keeps the window tree and moves messages through it. Records live in State under increasing ids,
// and a handle is just such an id, looked up on every use, so a stale handle finds nothing.
// Changes mark update areas through invalidate; peekMessage hands out posted messages first and
// then makes paint messages from those marks, dispatchMessage passes them to the window's
// procedure, and beginPaint clears the mark. Child rectangles are relative to their parent, so
// positions on the screen or in the top-level store are sums along the parent chain.
void registerHostClass(State& s) {
    WindowClass host;
    host.name = kHostWindowClass;
    host.proc = defaultWindowProc;
    s.classes[host.name] = host;
}

Rect clientOf(const WindowRec* w) {
    return {0, 0, w->rect.width(), w->rect.height()};
}

// The bounding box of both, which may include area that lies in neither.
Rect unite(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// State owns the record; the returned pointer stays good until the window is erased from the map.
// The ids only grow, so walking the map visits windows in the order they were made, which windowAt
// relies on.
WindowRec* addWindow(const char* cls, const char* title, Rect rect, uint32_t style, uintptr_t parent) {
    State& s = state();
    auto rec = std::make_unique<WindowRec>();
    rec->id = s.nextWindowId;
    s.nextWindowId += 0x10;
    rec->cls = cls;
    rec->title = title ? title : "";
    rec->rect = rect;
    rec->style = style;
    rec->parent = parent;
    WindowRec* w = rec.get();
    s.windows[w->id] = std::move(rec);
    // A top-level window passes parent 0, which no record has, so it is linked to nobody.
    if (WindowRec* p = findWindow(parent))
        p->children.push_back(w->id);
    return w;
}

// Lists a window ahead of its descendants, as ids that can be looked up again later.
void collectSubtree(WindowRec* w, std::vector<uintptr_t>& out) {
    out.push_back(w->id);
    for (uintptr_t child : w->children)
        if (WindowRec* c = findWindow(child))
            collectSubtree(c, out);
}

// Paints the class background over the window's update area.
void paintBackground(Window window, const PaintInfo& info) {
    WindowRec* w = findWindow(window);
    auto cls = state().classes.find(w->cls);
    if (cls == state().classes.end())
        return;
    Gdi brush = createSolidBrush(cls->second.background);
    fillRect(info.dc, info.area, brush);
    deleteObject(brush);
}

}  // namespace

// Never destroyed: modules may still call in while the process exits.
State& state() {
    // The initialiser hands the new record to registerHostClass directly, because a call to
    // state() from there would re-enter this static's own initialisation.
    static State* s = [] {
        auto* made = new State;
        registerHostClass(*made);
        return made;
    }();
    return *s;
}

WindowRec* findWindow(uintptr_t id) {
    auto& windows = state().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

WindowRec* findWindow(Window handle) {
    return findWindow(reinterpret_cast<uintptr_t>(handle));
}

// Gives null when the argument is null or an ancestor's record is gone.
WindowRec* topLevelOf(WindowRec* w) {
    while (w && w->parent)
        w = findWindow(w->parent);
    return w;
}

Point storeOrigin(const WindowRec* w) {
    Point p{0, 0};
    // Stops before adding the top-level window's rectangle, which is a screen position. A child at
    // (10, 20) inside a child at (5, 5) gives (15, 25).
    for (const WindowRec* at = w; at && at->parent; at = findWindow(at->parent)) {
        p.x += at->rect.left;
        p.y += at->rect.top;
    }
    return p;
}

Rect intersection(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet collapse to zero size instead of a negative one: 0..10 with
    // 20..30 gives 20..20.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

Rect visibleArea(const WindowRec* w) {
    Point origin = storeOrigin(w);
    Rect area{origin.x, origin.y, origin.x + w->rect.width(), origin.y + w->rect.height()};
    // Cuts by every ancestor up to and including the top-level window, so a child reaching past
    // its parent shows only the part inside.
    for (const WindowRec* at = w->parent ? findWindow(w->parent) : nullptr; at; at = findWindow(at->parent)) {
        Point o = storeOrigin(at);
        area = intersection(area, {o.x, o.y, o.x + at->rect.width(), o.y + at->rect.height()});
        if (!at->parent)
            break;
    }
    return area;
}

bool registerClass(const WindowClass& windowClass) {
    State& s = state();
    // A name that is already taken is refused, so the first registration stays in force.
    if (windowClass.name.empty() || !windowClass.proc || s.classes.count(windowClass.name))
        return false;
    s.classes[windowClass.name] = windowClass;
    return true;
}

bool unregisterClass(const char* name) {
    State& s = state();
    if (!name || !s.classes.count(name))
        return false;
    // A class in use cannot go, since sendMessage looks up the procedure by class name at every
    // message.
    for (auto& [id, w] : s.windows)
        if (w->cls == name)
            return false;
    s.classes.erase(name);
    return true;
}

bool isClassRegistered(const char* name) {
    return name && state().classes.count(name) != 0;
}

Window createHostWindow(const char* title, Rect screen, Backend backend) {
    if (screen.width() <= 0 || screen.height() <= 0)
        return nullptr;
    WindowRec* w = addWindow(kHostWindowClass, title, screen, kStyleVisible, 0);
    w->store = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width(), screen.height());
    // X11 is used only when asked for and connected; if creating the X window fails too, the
    // window carries on headless with the same store.
    w->backend = backend == Backend::X11 && x11::connected() ? Backend::X11 : Backend::Headless;
    if (w->backend == Backend::X11 && !x11::createWindow(w))
        w->backend = Backend::Headless;
    // Marks the whole window, so its first paint comes through the normal message path.
    invalidate(handleOf(w), nullptr);
    return handleOf(w);
}

Window createWindow(const char* className, const char* title, uint32_t style, int32_t x, int32_t y, int32_t width,
                    int32_t height, Window parent) {
    WindowRec* p = findWindow(parent);
    // The parent must exist: top-level windows come from createHostWindow alone.
    if (!className || !state().classes.count(className) || !p)
        return nullptr;
    WindowRec* w = addWindow(className, title, {x, y, x + std::max(width, 0), y + std::max(height, 0)}, style, p->id);
    invalidate(handleOf(w), nullptr);
    return handleOf(w);
}

bool destroyWindow(Window window) {
    WindowRec* w = findWindow(window);
    if (!w)
        return false;
    std::vector<uintptr_t> subtree;
    collectSubtree(w, subtree);
    // All destroy messages go out, parents first, before the loop below removes any record, so a
    // handler can still reach its parent and children.
    for (uintptr_t id : subtree)
        if (findWindow(id))
            sendMessage(reinterpret_cast<Window>(id), kMsgDestroy, 0, 0);
    State& s = state();
    if (WindowRec* p = findWindow(w->parent))
        std::erase(p->children, w->id);
    for (uintptr_t id : subtree) {
        WindowRec* gone = findWindow(id);
        if (!gone)
            continue;
        // Gives back the reference registerDragDrop took, for a window whose target was never
        // revoked.
        if (gone->dropTarget)
            gone->dropTarget->release();
        if (gone->store) {
            x11::destroyWindow(gone);
            cairo_surface_destroy(gone->store);
        }
        // Messages still queued for the window go with it, so peekMessage will not hand out a
        // handle that no longer exists.
        std::erase_if(s.posted, [id](const Message& m) { return reinterpret_cast<uintptr_t>(m.window) == id; });
        if (s.focus == id)
            s.focus = 0;
        s.windows.erase(id);
    }
    return true;
}

// The pointer is treated as a number to look up and is never dereferenced, so a foreign handle
// simply gives null.
Window windowFromHandle(const void* handle) {
    return handleOf(findWindow(reinterpret_cast<uintptr_t>(handle)));
}
bool isWindow(Window window) {
    return findWindow(window) != nullptr;
}

Window parentOf(Window window) {
    WindowRec* w = findWindow(window);
    return w ? handleOf(findWindow(w->parent)) : nullptr;
}

std::string className(Window window) {
    WindowRec* w = findWindow(window);
    return w ? w->cls : std::string();
}

Rect screenRect(Window window) {
    WindowRec* w = findWindow(window);
    if (!w)
        return {};
    Rect r = w->rect;
    // Unlike storeOrigin, this includes the top-level window's own position: a child at (10, 20)
    // in a window at (100, 50) starts at (110, 70).
    for (WindowRec* p = findWindow(w->parent); p; p = findWindow(p->parent)) {
        r.left += p->rect.left, r.right += p->rect.left;
        r.top += p->rect.top, r.bottom += p->rect.top;
    }
    return r;
}

bool setWindowSize(Window window, int32_t width, int32_t height) {
    WindowRec* w = findWindow(window);
    if (!w || width < 0 || height < 0)
        return false;
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    if (w->store && width > 0 && height > 0) {
        cairo_surface_t* grown = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(grown);
        // The old pixels are copied to the top-left corner, so the content stays until the
        // repaint; what no longer fits is cut off.
        cairo_set_source_surface(cr, w->store, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(w->store);
        w->store = grown;
        x11::resize(w);
    }
    invalidate(window, nullptr);
    return true;
}

void setUserData(Window window, intptr_t data) {
    if (WindowRec* w = findWindow(window))
        w->user = data;
}

intptr_t userData(Window window) {
    WindowRec* w = findWindow(window);
    return w ? w->user : 0;
}

Window windowAt(Point screen) {
    WindowRec* found = nullptr;
    for (auto& [id, w] : state().windows) {
        if (w->parent || !(w->style & kStyleVisible))
            continue;
        if (screen.x >= w->rect.left && screen.x < w->rect.right && screen.y >= w->rect.top &&
            screen.y < w->rect.bottom)
            found = w.get();  // the window made last lies on top
    }
    // Goes down one level per round, starting from a window that contains the point, so a child's
    // part outside its parent is not hit. Children are tried from the last made to the first, and
    // the topmost match wins.
    for (bool deeper = found != nullptr; deeper;) {
        deeper = false;
        for (auto it = found->children.rbegin(); it != found->children.rend(); ++it) {
            WindowRec* c = findWindow(*it);
            Rect r = screenRect(handleOf(c));
            if (c && (c->style & kStyleVisible) && screen.x >= r.left && screen.x < r.right && screen.y >= r.top &&
                screen.y < r.bottom) {
                found = c, deeper = true;
                break;
            }
        }
    }
    return handleOf(found);
}

int32_t systemMetric(int32_t metric) {
    switch (metric) {
    case kMetricDialogFrameHeight: return 3;
    case kMetricSwapButton: return state().swapped ? 1 : 0;
    default: return 0;
    }
}

void invalidate(Window window, const Rect* area) {
    WindowRec* w = findWindow(window);
    if (!w)
        return;
    Rect r = intersection(area ? *area : clientOf(w), clientOf(w));
    if (!r.empty()) {
        // Pending areas grow into one bounding box, so several small changes can repaint the space
        // between them.
        w->update = w->hasUpdate ? unite(w->update, r) : r;
        w->hasUpdate = true;
    }
    for (uintptr_t id : w->children) {
        WindowRec* c = findWindow(id);
        if (!c)
            continue;
        // Shifts the area into the child's coordinates: 0..100 with a child at left 30 becomes
        // -30..70, and the recursive call cuts it to the child's client area.
        Rect inChild{r.left - c->rect.left, r.top - c->rect.top, r.right - c->rect.left, r.bottom - c->rect.top};
        invalidate(handleOf(c), &inChild);
    }
}

// Only looks: the update stays pending until beginPaint takes it.
bool updateRect(Window window, Rect* area) {
    WindowRec* w = findWindow(window);
    if (!w || !w->hasUpdate)
        return false;
    if (area)
        *area = w->update;
    return true;
}

DC beginPaint(Window window, PaintInfo* info) {
    WindowRec* w = findWindow(window);
    if (!w || !info)
        return nullptr;
    info->area = w->hasUpdate ? w->update : Rect{};
    // Cleared before any drawing, so an invalidate made while painting asks for a new paint
    // instead of being lost.
    w->hasUpdate = false;
    info->dc = getDC(window);
    // Limits drawing to the area taken above; an empty area stands for the whole client area.
    if (info->dc)
        info->dc->clipLimit = info->area;
    return info->dc;
}

void endPaint(Window window, const PaintInfo* info) {
    if (info && info->dc)
        releaseDC(window, info->dc);
}

bool postMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // A null window is accepted, and such a message reaches no procedure when dispatched, because
    // sendMessage finds no record.
    if (window && !findWindow(window))
        return false;
    state().posted.push_back({window, message, wParam, lParam});
    return true;
}

intptr_t sendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowRec* w = findWindow(window);
    if (!w)
        return 0;
    // Must live until the procedure returns, since its destructor ends the press that isKeyDown
    // reports.
    PressInHand press(message);
    // A procedure set on the window itself takes precedence over its class's.
    if (w->proc)
        return w->proc(window, message, wParam, lParam);
    auto cls = state().classes.find(w->cls);
    if (cls == state().classes.end())
        return defaultWindowProc(window, message, wParam, lParam);
    return cls->second.proc(window, message, wParam, lParam);
}

bool peekMessage(Message* out, Window filter, uint32_t first, uint32_t last, bool remove) {
    if (!out)
        return false;
    // Pumped first without waiting, so display events that have already arrived can be seen by
    // this same call.
    x11::pump(0);
    State& s = state();
    // A range of 0 to 0 lets every message through; otherwise both ends are included.
    auto wanted = [&](uint32_t message) { return (first == 0 && last == 0) || (message >= first && message <= last); };
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if ((filter && it->window != filter) || !wanted(it->message))
            continue;
        *out = *it;
        if (remove)
            s.posted.erase(it);
        return true;
    }
    // Paints come after all matching posted messages. They are not queued, so remove has no effect
    // on them: the same paint comes back until beginPaint clears the mark.
    if (!wanted(kMsgPaint))
        return false;
    for (auto& [id, w] : s.windows) {
        if (w->hasUpdate && (!filter || handleOf(w.get()) == filter)) {
            *out = {handleOf(w.get()), kMsgPaint, 0, 0};
            return true;
        }
    }
    return false;
}

intptr_t dispatchMessage(const Message& message) {
    return sendMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t defaultWindowProc(Window window, uint32_t message, uintptr_t, intptr_t) {
    if (message == xdnd::kMsgDropReady)
        return xdnd::deliverDrop(window);
    if (message == kMsgPaint) {
        PaintInfo info{};
        // Begin and end run for other classes too, though only the host's background is filled;
        // otherwise their update would stay pending and peekMessage would return the same paint
        // forever.
        if (beginPaint(window, &info)) {
            if (className(window) == kHostWindowClass)
                paintBackground(window, info);
            endPaint(window, &info);
        }
    }
    return 0;
}

int32_t processMessages() {
    int32_t count = 0;
    Message m{};
    // The limit ends the loop even if a window invalidates itself at every paint or a handler
    // keeps posting; the rest waits for the next call.
    while (count < 10000 && peekMessage(&m, nullptr, 0, 0, true)) {
        dispatchMessage(m);
        ++count;
    }
    return count;
}

int32_t stage::liveWindowCount() {
    return static_cast<int32_t>(state().windows.size());
}

}  // namespace ws
