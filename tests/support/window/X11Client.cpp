// Test support: a second X client that closes windows as a window manager and drops files as an
// XDND source (version 5) does.
#include "X11Client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

Display* displayOf(void* d) {
    return static_cast<Display*>(d);
}

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// NoEventMask makes the server deliver the event to the client that created the window, whatever
// events that client selected. Format 32 means the five values travel as 32-bit items, though Xlib
// holds them in longs. The flush sends the message at once, before the caller goes on to wait or
// return.
void sendMessage(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// The XDND version the window declares, 0 when it is no drop site.
long awareVersion(Display* d, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    // A missing property still returns Success, with count 0, and one of another type than ATOM
    // yields no items, so both leave the version at 0. Xlib hands format 32 data back as an array
    // of longs, hence the read through an Atom pointer.
    if (XGetWindowProperty(d, w, atom(d, "XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1)
        version = long(*reinterpret_cast<const Atom*>(data));
    if (data)
        XFree(data);
    return version;
}

// The deepest drop site under the point, from the root down.
Window dropSiteAt(Display* d, int x, int y) {
    Window root = DefaultRootWindow(d), at = root, found = 0;
    // Each step asks which child of the current window holds the point and goes down into it,
    // ending at a window with no child there. With root, frame and client nested and only the
    // client declaring XdndAware, found is the client; an undeclared child further down leaves it
    // so.
    while (at) {
        if (at != root && awareVersion(d, at) > 0)
            found = at;
        Window child = 0;
        int cx = 0, cy = 0;
        if (!XTranslateCoordinates(d, root, at, x, y, &cx, &cy, &child))
            break;
        at = child;
    }
    return found;
}

// Answers a request for the selection with the uri list.
void answer(Display* d, const XSelectionRequestEvent& r, const std::string& list) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // None tells the requestor that the conversion was refused; it stands for any target but
    // text/uri-list.
    reply.xselection.property = None;
    if (r.target == atom(d, "text/uri-list") && r.property != None) {
        // The data has to be in the property before the notify goes out, since the requestor reads
        // it on that event.
        XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        reply.xselection.property = r.property;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    XFlush(d);
}

// Waits (at most 5 s) for the drop site's message of the type, answering selection requests meanwhile.
bool awaitMessage(Display* d, Atom type, const std::string& list, XClientMessageEvent* out) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        // The queue is emptied before the poll, because events Xlib has already read no longer
        // make the socket readable. Messages of other types are dropped here.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            // The site may need the data before it can send the awaited message, so requests are
            // served inside the wait.
            if (e.type == SelectionRequest)
                answer(d, e.xselectionrequest, list);
            else if (e.type == ClientMessage && e.xclient.message_type == type) {
                *out = e.xclient;
                return true;
            }
        }
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        // The 20 ms limit brings the loop back to check the deadline even when nothing arrives.
        poll(&fd, 1, 20);
    }
    return false;
}

bool fail(std::string* why, const char* text) {
    if (why)
        *why = text;
    return false;
}

}  // namespace

X11Client::~X11Client() {
    if (display_)
        XCloseDisplay(displayOf(display_));
}

bool X11Client::open(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    display_ = d;
    // Never mapped; it exists to own the selection and to be the source window the site's replies
    // are addressed to.
    source_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    return true;
}

// Under a reparenting window manager the root's child is the manager's frame, not the program's
// own window.
unsigned long X11Client::topLevelAt(int x, int y) {
    Display* d = displayOf(display_);
    Window child = 0;
    int cx = 0, cy = 0;
    if (!d || !XTranslateCoordinates(d, DefaultRootWindow(d), DefaultRootWindow(d), x, y, &cx, &cy, &child))
        return 0;
    return child;
}

// True means the request was sent, not that the window closed.
bool X11Client::askToClose(unsigned long window) {
    Display* d = displayOf(display_);
    if (!d || !window)
        return false;
    sendMessage(d, window, atom(d, "WM_PROTOCOLS"), long(atom(d, "WM_DELETE_WINDOW")), CurrentTime, 0, 0, 0);
    return true;
}

bool X11Client::dropUris(int x, int y, const std::string& uriList, std::string* why) {
    Display* d = displayOf(display_);
    if (!d)
        return fail(why, "no display");
    Window site = dropSiteAt(d, x, y);
    if (!site)
        return fail(why, "no drop site at the point");
    // Ownership comes before the first message, so that the site can ask for the data at any point
    // of the drag.
    XSetSelectionOwner(d, atom(d, "XdndSelection"), source_, CurrentTime);
    const long source = long(source_);
    // The top byte carries protocol version 5; bit 0 stays clear, as the one type offered fits in
    // the message itself.
    sendMessage(d, site, atom(d, "XdndEnter"), source, 5L << 24, long(atom(d, "text/uri-list")), 0, 0);
    // The point is packed with x in the high 16 bits and y in the low: (100, 50) gives 0x00640032.
    // y must lie in 0 to 65535, or it would spill into x.
    sendMessage(d, site, atom(d, "XdndPosition"), source, 0, (long(x) << 16) | y, CurrentTime,
                long(atom(d, "XdndActionCopy")));
    XClientMessageEvent status{};
    if (!awaitMessage(d, atom(d, "XdndStatus"), uriList, &status))
        return fail(why, "the drop site sent no status");
    // Bit 0 of the status says whether the site accepts a drop at this point.
    if (!(status.data.l[1] & 1)) {
        // A refused drag is ended with a leave in place of the drop, so the site can discard its
        // drag state.
        sendMessage(d, site, atom(d, "XdndLeave"), source, 0, 0, 0, 0);
        return fail(why, "the drop site would not take the drop");
    }
    sendMessage(d, site, atom(d, "XdndDrop"), source, 0, CurrentTime, 0, 0);
    XClientMessageEvent finished{};
    if (!awaitMessage(d, atom(d, "XdndFinished"), uriList, &finished))
        return fail(why, "the drop site never finished the drop");
    if (!(finished.data.l[1] & 1))
        return fail(why, "the drop site finished without taking the drop");
    return true;
}

std::string fileUri(const std::string& path) {
    std::string uri = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        uri += plain ? std::string(1, char(c)) : std::string(escaped);
    }
    return uri;
}
