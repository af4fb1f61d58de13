// The X11 backend: host windows as real windows showing the backing store, X events as messages,
// pointer state from the server, synthetic input through XTest and screenshots with XGetImage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ws_internal.h"
#include "ws_x11_dnd.h"
#include "ws_x11_visual.h"

namespace ws {

namespace {

struct X11State {
    Display* display = nullptr;
    x11::TrueColorVisual visual;
    std::string connectError;
    std::string lostProgram, lostNote;  // what the process says when the display goes away
    int32_t errors = 0;
    XIM inputMethod = nullptr;
    std::map<::Window, XIC> inputContexts;  // made at a window's first key
};

X11State& xs() {
    static X11State s;
    return s;
}

// Xlib's default handler ends the process; a window destroyed under us is an ordinary event here.
int onXError(Display*, XErrorEvent*) {
    // Xlib ignores the return value, so this count, read through x11ErrorCount, is the trace a
    // failed request leaves.
    ++xs().errors;
    return 0;
}

WindowRec* recordOf(::Window xWindow) {
    // Records without an X window hold 0, so the test against 0 keeps an empty id from matching
    // one of them.
    for (auto& [id, w] : state().windows)
        if (w->xWindow == xWindow && xWindow != 0)
            return w.get();
    return nullptr;
}

// X numbers the middle button 2 and the right button 3, and Mod1 is the modifier usually bound to
// Alt. Other bits, such as Caps Lock, are dropped.
uint32_t buttonsOf(unsigned int mask) {
    uint32_t b = 0;
    if (mask & Button1Mask)
        b |= stage::kLeft;
    if (mask & Button2Mask)
        b |= stage::kMiddle;
    if (mask & Button3Mask)
        b |= stage::kRight;
    if (mask & ShiftMask)
        b |= stage::kShift;
    if (mask & ControlMask)
        b |= stage::kControl;
    if (mask & Mod1Mask)
        b |= stage::kAlt;
    return b;
}

// Posts a mouse message to the deepest window under a point of the top-level window.
void postMouse(WindowRec* top, int x, int y, uint32_t message, uintptr_t wParam) {
    // Event coordinates are relative to the top-level window. With its rect at (100, 50), an event
    // at (30, 40) is screen point (130, 90), and a child whose screen rect starts at (120, 80)
    // gets (10, 10). This relies on ConfigureNotify keeping top->rect current.
    Point screen{top->rect.left + x, top->rect.top + y};
    Window target = windowAt(screen);
    if (!target)
        return;
    Rect r = screenRect(target);
    postMessage(target, message, wParam, pointParam(screen.x - r.left, screen.y - r.top));
}

void handleButton(WindowRec* top, const XButtonEvent& e, bool press) {
    // Both tables are in X button order, left, middle, right, so button 1 is index 0.
    static const uint32_t downs[] = {kMsgLButtonDown, kMsgMButtonDown, kMsgRButtonDown};
    static const uint32_t ups[] = {kMsgLButtonUp, kMsgMButtonUp, kMsgRButtonUp};
    if (e.button >= 1 && e.button <= 3) {
        postMouse(top, e.x, e.y, press ? downs[e.button - 1] : ups[e.button - 1], 0);
    } else if (press && (e.button == 4 || e.button == 5)) {
        // X reports a wheel notch as a press and release of button 4 (up) or 5 (down); counting
        // only the press gives one message per notch. The delta sits in the high 16 bits: 120
        // gives 0x00780000 and -120 gives 0xFF880000.
        int32_t delta = e.button == 4 ? 120 : -120;
        postMouse(top, e.x, e.y, kMsgMouseWheel, uintptr_t(uint32_t(delta) << 16));
    }
}

// The display is gone, and with it every window: the program says so in its own name and ends at
// once (Xlib's own handler would print its words and exit; nothing that drew may run afterwards).
int onDisplayLost(Display* d) {
    const X11State& x = xs();
    std::fflush(stdout);
    std::fprintf(stderr, "%s%slost the connection to the display %s\n", x.lostProgram.c_str(),
                 x.lostProgram.empty() ? "" : ": ", DisplayString(d));
    if (!x.lostNote.empty())
        std::fprintf(stderr, "%s\n", x.lostNote.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The virtual keys an edit field knows, on the keypad too; any other key is none of them, whatever
// its keysym's number (that of % is the number of Left).
uintptr_t virtualKeyOf(KeySym sym) {
    switch (sym) {
    case XK_Return:
    case XK_KP_Enter: return kVkReturn;
    case XK_BackSpace: return kVkBack;
    case XK_Escape: return kVkEscape;
    case XK_Delete:
    case XK_KP_Delete: return kVkDelete;
    case XK_Left:
    case XK_KP_Left: return kVkLeft;
    case XK_Right:
    case XK_KP_Right: return kVkRight;
    case XK_Home:
    case XK_KP_Home: return kVkHome;
    case XK_End:
    case XK_KP_End: return kVkEnd;
    default: return kVkNone;
    }
}

// The window's input context, which types UTF-8 (Xutf8LookupString); null without an input method.
XIC inputContextOf(::Window w) {
    X11State& x = xs();
    auto it = x.inputContexts.find(w);
    if (it != x.inputContexts.end())
        return it->second;
    if (!x.inputMethod)
        x.inputMethod = XOpenIM(x.display, nullptr, nullptr, nullptr);
    XIC ic = x.inputMethod ? XCreateIC(x.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                       XNClientWindow, w, XNFocusWindow, w, nullptr)
                           : nullptr;
    return x.inputContexts[w] = ic;
}

void forgetInputContext(::Window w) {
    auto it = xs().inputContexts.find(w);
    if (it == xs().inputContexts.end())
        return;
    if (it->second)
        XDestroyIC(it->second);
    xs().inputContexts.erase(it);
}

// The text a key press types, as UTF-8; a release types nothing.
std::string typedText(XKeyEvent& e, bool press, KeySym* sym) {
    char text[32] = {};
    XIC ic = press ? inputContextOf(e.window) : nullptr;
    if (!ic) {
        int n = XLookupString(&e, text, sizeof text - 1, sym, nullptr);
        std::string latin1(text, size_t(n > 0 && press ? n : 0));
        return utf8Valid(latin1);
    }
    Status status = 0;
    int n = Xutf8LookupString(ic, &e, text, sizeof text - 1, sym, &status);
    if (status != XLookupChars && status != XLookupBoth)
        n = 0;
    if (status == XLookupChars)
        *sym = XLookupKeysym(&e, 0);
    return std::string(text, size_t(n > 0 ? n : 0));
}

// Keys go to the focus window inside the top-level window when there is one: the key, then each
// character it types.
void handleKey(WindowRec* top, XKeyEvent& e, bool press) {
    KeySym sym = 0;
    const std::string text = typedText(e, press, &sym);
    if (Window focus = focusIn(top)) {
        postMessage(focus, press ? kMsgKeyDown : kMsgKeyUp, virtualKeyOf(sym), 0);
        for (size_t at = 0; at < text.size();) {
            uint32_t c = utf8Next(text, &at);
            if (c >= 32 || c == uint32_t(kVkBack))
                postMessage(focus, kMsgChar, c, 0);
        }
        return;
    }
    postMessage(handleOf(top), press ? kMsgKeyDown : kMsgKeyUp, virtualKeyOf(sym), text.empty() ? 0 : text[0]);
}

// A window manager's synthetic events carry the window's root position; the server's own ones are
// relative to the parent, which is the manager's frame once the window is reparented.
void trackPosition(WindowRec* top, const XEvent& e) {
    Display* d = xs().display;
    int x = 0, y = 0;
    ::Window child = 0;
    if (e.type == ConfigureNotify && e.xany.send_event)
        x = e.xconfigure.x, y = e.xconfigure.y;
    else if (!XTranslateCoordinates(d, top->xWindow, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return;
    top->rect = {x, y, x + top->rect.width(), y + top->rect.height()};
}

// The input method sees every event first and keeps those it takes: the dead key or Compose
// sequence that starts a character types nothing itself.
bool takenByInputMethod(XEvent& e) {
    if ((e.type == KeyPress || e.type == KeyRelease) && recordOf(e.xkey.window))
        inputContextOf(e.xkey.window);  // made before the first key reaches it
    return XFilterEvent(&e, None);
}

void handleEvent(XEvent& e) {
    if (takenByInputMethod(e))
        return;
    if (e.type == MappingNotify) {  // keys were given other characters: look them up anew
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    }
    WindowRec* top = recordOf(e.xany.window);
    if (!top || xdnd::handleEvent(xs().display, top, e))
        return;
    switch (e.type) {
    case Expose: invalidate(handleOf(top), nullptr); break;
    case ButtonPress: handleButton(top, e.xbutton, true); break;
    case ButtonRelease: handleButton(top, e.xbutton, false); break;
    case MotionNotify: postMouse(top, e.xmotion.x, e.xmotion.y, kMsgMouseMove, 0); break;
    case KeyPress: handleKey(top, e.xkey, true); break;
    case KeyRelease: handleKey(top, e.xkey, false); break;
    case FocusOut:  // the window lost the keyboard: so does its edit field (told when the message is dispatched)
        if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior && e.xfocus.detail != NotifyPointer) {
            if (Window focus = focusIn(top)) {
                state().focus = 0;
                postMessage(focus, kMsgKillFocus, 0, 0);
            }
        }
        break;
    case ConfigureNotify:
    case ReparentNotify: trackPosition(top, e); break;
    case ClientMessage:  // the window manager's close button
        if (static_cast<Atom>(e.xclient.data.l[0]) == XInternAtom(xs().display, "WM_DELETE_WINDOW", False))
            destroyWindow(handleOf(top));
        break;
    case DestroyNotify:
        forgetInputContext(top->xWindow);
        top->xWindow = 0;
        top->backend = Backend::Headless;
        destroyWindow(handleOf(top));
        break;
    default: break;
    }
}

// Depth first through the tree under the window: the first window of that title.
::Window findNamed(Display* d, ::Window w, const char* title) {
    char* name = nullptr;
    const bool match = XFetchName(d, w, &name) && name && std::strcmp(name, title) == 0;
    if (name)
        XFree(name);
    if (match)
        return w;
    ::Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count))
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findNamed(d, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// The column of the keysym in the key's mapping: 0 unshifted, 1 shifted, -1 neither.
int levelOf(Display* d, KeyCode code, KeySym keysym) {
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, code, 1, &perCode);
    int level = -1;
    for (int i = 0; map && level < 0 && i < std::min(perCode, 2); ++i)
        if (map[i] == keysym)
            level = i;
    if (map)
        XFree(map);
    return level;
}

// A key code that types the keysym, unshifted or with Shift held (*shifted): one of the keyboard's,
// else a spare code given the keysym's lower and upper case.
KeyCode keyCodeFor(Display* d, KeySym keysym, bool* shifted) {
    if (KeyCode code = XKeysymToKeycode(d, keysym)) {
        const int level = levelOf(d, code, keysym);
        *shifted = level == 1;
        if (level >= 0)
            return code;
    }
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(d, &first, &last);
    KeySym* map = XGetKeyboardMapping(d, KeyCode(first), last - first + 1, &perCode);
    KeyCode spare = 0;
    for (int code = last; map && code >= first && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty &= map[(code - first) * perCode + i] == NoSymbol;
        if (empty)
            spare = KeyCode(code);
    }
    if (map)
        XFree(map);
    if (spare) {
        KeySym cases[2] = {};
        XConvertCase(keysym, &cases[0], &cases[1]);
        XChangeKeyboardMapping(d, spare, 2, cases, 1);
        XSync(d, False);
        *shifted = keysym != cases[0];
    }
    return spare;
}

}  // namespace

namespace x11 {

bool connected() {
    return xs().display != nullptr;
}
void* nativeDisplay() {
    return xs().display;
}

// A host window has one size: the manager is told so (min = max), and where it was asked for.
void setFixedSize(Display* d, ::Window w, const Rect& screen) {
    XSizeHints hints{};
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = screen.left, hints.y = screen.top;
    hints.width = hints.min_width = hints.max_width = screen.width();
    hints.height = hints.min_height = hints.max_height = screen.height();
    XSetWMNormalHints(d, w, &hints);
}

bool createWindow(WindowRec* top) {
    Display* d = xs().display;
    if (!d)
        return false;
    XSetWindowAttributes a{};
    a.background_pixel = xs().visual.pixelOf(rgb(255, 255, 255));
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    ::Window w = xs().visual.createWindow(top->rect, a, CWBackPixel | CWEventMask);
    XStoreName(d, w, top->title.c_str());
    setFixedSize(d, w, top->rect);
    Atom closeRequest = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &closeRequest, 1);
    xdnd::advertise(d, w);
    XMapWindow(d, w);
    XSync(d, False);
    top->xWindow = w;
    return true;
}

void destroyWindow(WindowRec* top) {
    if (!xs().display || !top->xWindow)
        return;
    forgetInputContext(top->xWindow);
    XDestroyWindow(xs().display, top->xWindow);
    top->xWindow = 0;
    XSync(xs().display, False);
}

void present(WindowRec* top, const Rect& area) {
    Display* d = xs().display;
    if (!d || !top->xWindow || area.empty())
        return;
    cairo_surface_flush(top->store);
    xs().visual.put(top->xWindow, top->store, area);
    XFlush(d);
}

void showStored(unsigned long xWindow, const Rect& area) {
    if (WindowRec* top = recordOf(xWindow))
        present(top, area);
}

void resize(WindowRec* top) {
    if (!xs().display || !top->xWindow)
        return;
    setFixedSize(xs().display, top->xWindow, top->rect);
    XResizeWindow(xs().display, top->xWindow, top->rect.width(), top->rect.height());
    XFlush(xs().display);
}

bool queryPointer(Point* cursor, uint32_t* buttons) {
    Display* d = xs().display;
    if (!d)
        return false;
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // Fails when the pointer is on another screen; cursor and buttons are then left unwritten.
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return false;
    *cursor = {rx, ry};
    *buttons = buttonsOf(mask);
    return true;
}

void pump(int32_t timeoutMs) {
    Display* d = xs().display;
    if (!d)
        return;
    // XPending also finds events Xlib has already read from the socket. Polling without asking it
    // first could sleep the whole timeout with events waiting.
    if (timeoutMs > 0 && !XPending(d)) {
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
    }
    while (xs().display && XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        handleEvent(e);
    }
}

const TrueColorVisual& trueColor() {
    return xs().visual;
}

}  // namespace x11

namespace stage {

bool connectX11(const char* display) {
    if (xs().display)
        return true;
    xs().display = XOpenDisplay(display);
    if (!xs().display) {
        xs().connectError = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    if (!xs().visual.choose(xs().display)) {
        xs().connectError = "the X display offers no TrueColor visual to draw on (its depth is " +
                            std::to_string(DefaultDepth(xs().display, DefaultScreen(xs().display))) + ")";
        xs().visual.release();
        XCloseDisplay(xs().display);
        xs().display = nullptr;
        return false;
    }
    xs().connectError.clear();
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onDisplayLost);
    state().realClock = true;
    return true;
}

void disconnectX11() {
    Display* d = xs().display;
    if (!d)
        return;
    for (auto& [id, w] : state().windows) {
        if (w->xWindow)
            XDestroyWindow(d, w->xWindow);
        w->xWindow = 0;
        w->backend = Backend::Headless;
    }
    xs().visual.release();
    xdnd::forget();
    for (auto& [w, ic] : xs().inputContexts)
        if (ic)
            XDestroyIC(ic);
    xs().inputContexts.clear();
    if (xs().inputMethod)
        XCloseIM(std::exchange(xs().inputMethod, nullptr));
    XCloseDisplay(d);
    xs().display = nullptr;
    state().realClock = false;
}

void setDisplayLostReport(const std::string& program, const std::string& note) {
    xs().lostProgram = program;
    xs().lostNote = note;
}

bool x11Connected() {
    return x11::connected();
}

std::string x11ConnectError() {
    return xs().connectError;
}

int32_t pumpX11(int32_t timeoutMs) {
    // Counts the messages gained, not the X events handled, so an event that posts nothing adds
    // nothing.
    size_t before = state().posted.size();
    x11::pump(timeoutMs);
    return static_cast<int32_t>(state().posted.size() - before);
}

bool x11FakeMotion(Point screen) {
    Display* d = xs().display;
    if (!d)
        return false;
    // The last argument is a delay, and CurrentTime is 0, so the motion happens at once. After
    // XSync the server has processed it, but the resulting event waits for pump.
    bool ok = XTestFakeMotionEvent(d, DefaultScreen(d), screen.x, screen.y, CurrentTime);
    XSync(d, False);
    return ok;
}

bool x11FakeButton(int32_t button, bool press) {
    Display* d = xs().display;
    if (!d)
        return false;
    bool ok = XTestFakeButtonEvent(d, static_cast<unsigned>(button), press ? True : False, CurrentTime);
    XSync(d, False);
    return ok;
}

std::vector<uint32_t> x11Screenshot(Window window, int32_t* width, int32_t* height) {
    *width = *height = 0;
    WindowRec* w = findWindow(window);
    Display* d = xs().display;
    if (!d || !w || !w->xWindow)
        return {};
    XImage* image = XGetImage(d, w->xWindow, 0, 0, w->rect.width(), w->rect.height(), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> out;
    out.reserve(size_t(image->width) * image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            out.push_back(xs().visual.rgbOf(XGetPixel(image, x, y)));
    *width = image->width, *height = image->height;
    XDestroyImage(image);
    return out;
}

bool x11FakeKey(uint32_t keysym, bool press) {
    Display* d = xs().display;
    bool shifted = false;
    KeyCode code = d ? keyCodeFor(d, keysym, &shifted) : 0;
    if (!code)
        return false;
    const KeyCode shift = shifted ? XKeysymToKeycode(d, XK_Shift_L) : 0;
    if (shift && press)
        XTestFakeKeyEvent(d, shift, True, CurrentTime);
    bool ok = XTestFakeKeyEvent(d, code, press ? True : False, CurrentTime);
    if (shift && !press)
        XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XSync(d, False);
    return ok;
}

bool x11FindWindow(const char* title, Rect* screen) {
    Display* d = xs().display;
    ::Window w = d && title ? findNamed(d, DefaultRootWindow(d), title) : 0, child = 0;
    XWindowAttributes a{};
    int x = 0, y = 0;
    if (!w || !XGetWindowAttributes(d, w, &a) ||
        !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return false;
    *screen = {x, y, x + a.width, y + a.height};
    return true;
}

int32_t x11ErrorCount() {
    return xs().errors;
}

}  // namespace stage

}  // namespace ws
