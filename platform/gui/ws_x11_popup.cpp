// Popup menus on the X11 backend: override-redirect windows under a pointer and keyboard grab,
// entries in the menu font, greyed entries that cannot be chosen, checks, columns and submenus.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "ws_internal.h"
#include "ws_x11_visual.h"

namespace ws {

namespace {

// Runs a popup menu as a modal loop: trackPopup builds a session, and run opens the root menu,
// grabs pointer and keyboard, and passes events to handle until one ends the popup. The open menus
// form a stack, the root first and each submenu after its parent; hit searches it and hover grows
// or trims it. Layout fixes a menu's rectangles before its window exists, and draw paints from
// them. The windows use the visual behind x11::trueColor, which must be chosen beforehand. Unused
// events of other windows are held and returned to Xlib's queue when the session ends.
constexpr int kItemHeight = 18, kSeparatorHeight = 7, kBorder = 2, kCheckSpace = 20, kArrowSpace = 18;
constexpr int kMinColumnWidth = 60;
// The release of the click that opened the popup, where it was pressed and this soon, is no choice:
// a popup pushed up under the pointer would otherwise take the entry that appeared there.
constexpr int kOpeningClickMs = 500, kOpeningClickSlop = 4;
constexpr double kFontPixels = 12.0;
// How often a host's cancel is asked while no event comes.
constexpr int kCancelPollMs = 20;
constexpr Color kFace = rgb(240, 240, 240), kText = rgb(0, 0, 0), kGreyed = rgb(150, 150, 150),
                kHighlight = rgb(51, 102, 187), kHighlightText = rgb(255, 255, 255), kLine = rgb(170, 170, 170);

// Right and bottom edges are exclusive, so a point on the line between two entries belongs to the
// lower one.
struct Slot {
    int item;   // index in the menu
    Rect rect;  // in the menu window
};

struct OpenMenu {
    int index = 0;  // in PopupMenu::menus
    Rect screen{};
    std::vector<Slot> slots;
    ::Window window = 0;
    // -1 while no entry is lit, which is also what the border and the gap between columns give.
    int hover = -1;  // slot
};

// A cairo face carries no size, so whoever uses it must also set kFontPixels; the 12 here and that
// constant have to change together.
cairo_font_face_t* menuFont() {
    FontDesc desc;
    desc.height = -12;
    desc.face = "Arial";
    return fontFace(desc);
}

// Uses the advance rather than the inked width, so trailing spaces count. The context must already
// hold the menu font and size.
double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// Color keeps red in its lowest byte, the reverse of the store's 0x00RRGGBB pixels: 0x0000FF is
// pure red here.
void setColor(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// The greyed flag plays no part: disabled bars the choice, while greyed changes the ink.
bool selectable(const MenuItem& item) {
    return !item.separator && !item.disabled;
}

// Places the items in columns (a column break starts a new one) and sizes the menu.
void layout(OpenMenu& open, const std::vector<MenuItem>& items, Point at, int screenW, int screenH) {
    // Text can be measured only through a context, and the menu has no window yet, so a 1x1
    // surface stands in.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_face(cr, menuFont());
    cairo_set_font_size(cr, kFontPixels);
    std::vector<std::vector<int>> columns(1);
    for (int i = 0; i < int(items.size()); ++i) {
        // A break on the very first item is ignored, since it would leave an empty column in
        // front.
        if (items[size_t(i)].columnBreak && !columns.back().empty())
            columns.emplace_back();
        columns.back().push_back(i);
    }
    int x = kBorder, height = 0;
    for (const auto& column : columns) {
        int width = kMinColumnWidth, y = kBorder;
        // The width has to be known for the whole column before any slot is placed, hence two
        // passes over the same items.
        for (int i : column)
            width = std::max(width, int(textWidth(cr, items[size_t(i)].text)) + kCheckSpace + kArrowSpace);
        for (int i : column) {
            int h = items[size_t(i)].separator ? kSeparatorHeight : kItemHeight;
            open.slots.push_back({i, {x, y, x + width, y + h}});
            y += h;
        }
        height = std::max(height, y);
        x += width + 1;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // The loop leaves one gap pixel after the last column, which is taken off again. One entry of
    // minimum width gives x = 2 + 60 + 1 = 63, so w = 63 - 1 + 2 = 64 and h = 20 + 2 = 22.
    int w = x - 1 + kBorder, h = height + kBorder;
    // Pushes the menu back onto the screen: at x = 1900 on a 1920 wide screen, a 64 wide menu
    // starts at 1856. The outer max wins for a menu larger than the screen, which then starts at 0
    // and runs off the far edge.
    int left = std::max(0, std::min(at.x, screenW - w)), top = std::max(0, std::min(at.y, screenH - h));
    open.screen = {left, top, left + w, top + h};
}

void drawItem(cairo_t* cr, const MenuItem& item, const Rect& r, bool hover) {
    if (item.separator) {
        setColor(cr, kLine);
        cairo_rectangle(cr, r.left + 2, r.top + kSeparatorHeight / 2, r.width() - 4, 1);
        cairo_fill(cr);
        return;
    }
    // A disabled entry under the pointer still becomes the hover slot, but it gets no highlight.
    bool lit = hover && selectable(item);
    if (lit) {
        setColor(cr, kHighlight);
        cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
        cairo_fill(cr);
    }
    Color ink = lit ? kHighlightText : item.greyed ? kGreyed : kText;
    setColor(cr, ink);
    if (item.checked) {
        cairo_move_to(cr, r.left + 5, r.top + 9);
        cairo_line_to(cr, r.left + 8, r.top + 13);
        cairo_line_to(cr, r.left + 14, r.top + 5);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    if (item.submenu >= 0) {
        cairo_move_to(cr, r.right - 12, r.top + 5);
        cairo_line_to(cr, r.right - 7, r.top + 9);
        cairo_line_to(cr, r.right - 12, r.top + 13);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_move_to(cr, r.left + kCheckSpace, r.top + 13);
    cairo_show_text(cr, item.text.c_str());
}

// Paints the whole menu off screen and sends it in one go, so the window does not show a
// half-drawn state. It serves the first picture, each hover change and Expose alike.
void draw(Display* d, const OpenMenu& open, const std::vector<MenuItem>& items) {
    int w = open.screen.width(), h = open.screen.height();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    setColor(cr, kFace);
    cairo_paint(cr);
    setColor(cr, kLine);
    // The half-pixel offset centres the one-pixel stroke on pixel rows and columns; on whole
    // coordinates it would smear over two.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_font_face(cr, menuFont());
    cairo_set_font_size(cr, kFontPixels);
    for (int s = 0; s < int(open.slots.size()); ++s)
        drawItem(cr, items[size_t(open.slots[size_t(s)].item)], open.slots[size_t(s)].rect, s == open.hover);
    cairo_destroy(cr);
    // put reads the surface's memory directly, so cairo's pending drawing has to be written there
    // first.
    cairo_surface_flush(surface);
    x11::trueColor().put(open.window, surface, {0, 0, w, h});
    cairo_surface_destroy(surface);
    XFlush(d);
}

class PopupSession {
public:
    // The menu is held by reference and must outlive the session.
    PopupSession(Display* display, const PopupMenu& menu, uint32_t flags) : d_(display), menu_(menu), flags_(flags) {}
    // Cleans up for every way out of run, including the early returns where no grab was obtained.
    // Submenus go before their parents.
    ~PopupSession() {
        while (!open_.empty())
            closeLast();
        XUngrabPointer(d_, CurrentTime);
        XUngrabKeyboard(d_, CurrentTime);
        // Waits for the server to handle the requests above and brings the events sent so far into
        // the queue. XPutBackEvent then inserts at the head, which is why the held events are
        // walked from last to first: they end up in front of the newer ones.
        XSync(d_, False);
        // What arrived for the application's windows meanwhile goes back in order.
        for (auto it = others_.rbegin(); it != others_.rend(); ++it)
            XPutBackEvent(d_, &*it);
    }

    int32_t run(Point at) {
        // The root menu must be mapped before the grab, because the server refuses to grab on a
        // window that is not viewable. Being override-redirect, it is mapped without waiting for a
        // window manager.
        if (!openMenu(0, at))
            return 0;
        ::Window grab = open_.front().window;
        unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        // With owner_events True, events over this program's windows are still reported to those
        // windows and the rest go to the root menu. The handlers therefore use root coordinates
        // instead of those relative to the window.
        if (XGrabPointer(d_, grab, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess)
            return 0;
        // The result is not checked: without the keyboard the popup still runs on the pointer
        // alone.
        XGrabKeyboard(d_, grab, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        notePointer();
        for (;;) {
            XEvent e;
            if (!nextEvent(e))
                return 0;
            int32_t chosen = 0;
            if (handle(e, chosen))
                return chosen;
        }
    }

private:
    // The next event; false once the host cancels the popup (asked between events and while none comes).
    bool nextEvent(XEvent& e) {
        const std::function<bool()>& cancels = state().popupCancel;
        // Without a cancel callback the loop is skipped and XNextEvent simply blocks.
        while (cancels) {
            if (cancels())
                return false;
            // Xlib may already have read events into its own queue, where poll on the socket would
            // not see them, so the queue is asked first. XPending also flushes the drawing
            // requests.
            if (XPending(d_))
                break;
            pollfd connection{ConnectionNumber(d_), POLLIN, 0};
            poll(&connection, 1, kCancelPollMs);
        }
        XNextEvent(d_, &e);
        return true;
    }

    void notePointer() {
        uint32_t buttons = 0;
        x11::queryPointer(&pressedAt_, &buttons);
        openedAt_ = std::chrono::steady_clock::now();
    }

    // Holds only until the first press inside the popup's lifetime. A release 3 pixels away after
    // 200 ms is ignored; the same release after 600 ms, or one 5 pixels away, counts as a choice.
    bool releasesOpeningClick(const XButtonEvent& e) const {
        const auto held = std::chrono::steady_clock::now() - openedAt_;
        return !pressed_ && held < std::chrono::milliseconds(kOpeningClickMs) &&
               std::abs(e.x_root - pressedAt_.x) <= kOpeningClickSlop &&
               std::abs(e.y_root - pressedAt_.y) <= kOpeningClickSlop;
    }

    bool openMenu(int index, Point at) {
        // The size test bounds the depth when a submenu refers back to an open menu: with two
        // menus in the table, no more than three windows can be open.
        if (index < 0 || index >= int(menu_.menus.size()) || open_.size() > menu_.menus.size())
            return false;
        OpenMenu open;
        open.index = index;
        int screen = DefaultScreen(d_);
        layout(open, menu_.menus[size_t(index)], at, DisplayWidth(d_, screen), DisplayHeight(d_, screen));
        XSetWindowAttributes a{};
        // Keeps the window manager from placing, decorating or delaying the menu.
        a.override_redirect = True;
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
        open.window = x11::trueColor().createWindow(open.screen, a, CWOverrideRedirect | CWEventMask);
        XMapRaised(d_, open.window);
        open_.push_back(open);
        draw(d_, open_.back(), menu_.menus[size_t(index)]);
        return true;
    }

    void closeLast() {
        XDestroyWindow(d_, open_.back().window);
        open_.pop_back();
    }

    // The open menu and slot under a screen point; false outside every menu.
    bool hit(Point p, size_t& menu, int& slot) const {
        // Searches from the newest menu down, since a submenu may cover part of its parent and
        // must win there.
        for (size_t m = open_.size(); m-- > 0;) {
            const OpenMenu& o = open_[m];
            if (p.x < o.screen.left || p.x >= o.screen.right || p.y < o.screen.top || p.y >= o.screen.bottom)
                continue;
            menu = m;
            // A point inside the menu but on no entry still counts as a hit, so pressing the
            // border does not dismiss the popup.
            slot = -1;
            for (int s = 0; s < int(o.slots.size()); ++s) {
                const Rect& r = o.slots[size_t(s)].rect;
                if (p.x - o.screen.left >= r.left && p.x - o.screen.left < r.right && p.y - o.screen.top >= r.top &&
                    p.y - o.screen.top < r.bottom)
                    slot = s;
            }
            return true;
        }
        return false;
    }

    const MenuItem& itemOf(size_t menu, int slot) const {
        const OpenMenu& o = open_[menu];
        return menu_.menus[size_t(o.index)][size_t(o.slots[size_t(slot)].item)];
    }

    // Moving on within the lit slot, or back to it from its submenu, keeps the submenu open.
    void hover(size_t menu, int slot) {
        if (open_[menu].hover == slot)
            return;
        // Every menu above this one hangs from the entry that was lit until now. This must precede
        // taking the reference below, as it shrinks the stack.
        while (open_.size() > menu + 1)
            closeLast();
        OpenMenu& o = open_[menu];
        o.hover = slot;
        draw(d_, o, menu_.menus[size_t(o.index)]);
        if (slot < 0)
            return;
        const MenuItem& item = itemOf(menu, slot);
        if (item.submenu >= 0 && !item.disabled) {
            const Rect& r = o.slots[size_t(slot)].rect;
            // Opening pushes onto open_, which may move its elements, so o, r and anything else
            // pointing into the stack must not be used after this call.
            openMenu(item.submenu, {o.screen.left + r.right, o.screen.top + r.top});
        }
    }

    bool choosesItems(unsigned int button) const {
        return button == Button1 || (button == Button3 && (flags_ & kPopupRightButton));
    }

    // True when the popup ends; chosen holds the id (0: none).
    bool handle(XEvent& e, int32_t& chosen) {
        bool ours =
            std::any_of(open_.begin(), open_.end(), [&](const OpenMenu& o) { return o.window == e.xany.window; });
        switch (e.type) {
        case Expose:
            // The application's own loop is not running, so its window is refilled from the store
            // now. The break leads to the end of the function, where the event is also kept for
            // later.
            if (!ours) {  // the application's windows keep their picture; they repaint once the popup is gone
                const XExposeEvent& x = e.xexpose;
                x11::showStored(x.window, {x.x, x.y, x.x + x.width, x.y + x.height});
                break;
            }
            for (const OpenMenu& o : open_)
                if (o.window == e.xany.window)
                    draw(d_, o, menu_.menus[size_t(o.index)]);
            return false;
        case MotionNotify: {
            size_t m = 0;
            int s = -1;
            // Outside every menu nothing changes: the lit entry and its submenu stay as they are.
            if (hit({e.xmotion.x_root, e.xmotion.y_root}, m, s))
                hover(m, s);
            return false;
        }
        case ButtonPress: {
            size_t m = 0;
            int s = -1;
            pressed_ = true;
            // The dismissing press is consumed; it is not among the events put back.
            return !hit({e.xbutton.x_root, e.xbutton.y_root}, m, s);  // a press outside dismisses
        }
        case ButtonRelease: {
            size_t m = 0;
            int s = -1;
            // The order matters: hit fills m and s, and s < 0 is tested after it, so itemOf below
            // gets a valid slot.
            if (!choosesItems(e.xbutton.button) || releasesOpeningClick(e.xbutton) ||
                !hit({e.xbutton.x_root, e.xbutton.y_root}, m, s) || s < 0)
                return false;
            const MenuItem& item = itemOf(m, s);
            // Releasing on an entry with a submenu leaves the popup open.
            if (!selectable(item) || item.submenu >= 0)
                return false;
            chosen = item.id;
            return true;
        }
        case KeyPress:
            // Escape ends the whole popup with chosen still 0, even from within a submenu; other
            // keys are swallowed.
            if (XLookupKeysym(&e.xkey, 0) == XK_Escape)
                return true;
            return false;
        default: break;
        }
        // Reached by event types without a case and by the application's Expose. Motion, button
        // and key presses return earlier and are not replayed.
        if (!ours)
            others_.push_back(e);
        return false;
    }

    Display* d_;
    const PopupMenu& menu_;
    uint32_t flags_;
    // Root first; each later element is the submenu of the one before it.
    std::vector<OpenMenu> open_;
    std::vector<XEvent> others_;
    Point pressedAt_{};  // the pointer when the popup opened
    std::chrono::steady_clock::time_point openedAt_;
    bool pressed_ = false;  // a press since
};

}  // namespace

namespace x11 {

int32_t trackPopup(const PopupMenu& menu, Point screen, uint32_t flags) {
    auto* d = static_cast<Display*>(nativeDisplay());
    if (!d || menu.menus.empty())
        return 0;
    // The result is computed before the session's destructor runs, so by the time the caller sees
    // it the windows and grabs are gone.
    PopupSession session(d, menu, flags);
    return session.run(screen);
}

}  // namespace x11

}  // namespace ws
