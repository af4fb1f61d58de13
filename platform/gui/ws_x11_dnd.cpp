// The X11 drop site (XDND version 5): a drag's enter, positions, leave and drop become the drop
// target's dragEnter, dragOver, dragLeave and drop, as the headless backend's scripted drops make
// them; the files come as a text/uri-list of file:// URIs.
#include "ws_x11_dnd.h"

#include <X11/Xatom.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace ws::xdnd {

namespace {

// An unsigned long because Xlib takes the items of a format 32 property as longs; advertise passes
// its address.
constexpr unsigned long kVersion = 5;
constexpr int kOldestVersion = 3;
// The longest uri list read, in 32-bit units (1 MiB).
constexpr long kListUnits = 1L << 18;

// The atoms stand in the order of the names in atoms(), which fills them by position: a new one
// goes to the same place in both lists, and the count of 13 grows with it.
struct Atoms {
    Display* display = nullptr;
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, copy, move, uriList, property;
};

// The atoms of the display connected; a later connection, to this display or another, names them anew.
Atoms& knownAtoms() {
    static Atoms a;
    return a;
}

const Atoms& atoms(Display* d) {
    Atoms& a = knownAtoms();
    if (a.display != d) {
        const char* names[] = {"XdndAware",      "XdndEnter",     "XdndPosition",   "XdndStatus",   "XdndLeave",
                               "XdndDrop",       "XdndFinished",  "XdndSelection",  "XdndTypeList", "XdndActionCopy",
                               "XdndActionMove", "text/uri-list", "WS_XDND_DROPPED"};
        Atom got[13];
        // False has the server create the names it does not know yet, and one call asks for all of
        // them in one round trip.
        XInternAtoms(d, const_cast<char**>(names), 13, False, got);
        a = {d,      got[0], got[1], got[2], got[3],  got[4],  got[5],
             got[6], got[7], got[8], got[9], got[10], got[11], got[12]};
    }
    return a;
}

// The drag in progress: at most one, as there is one pointer.
struct Drag {
    ::Window source = 0;
    // Windows are kept by id and looked up at each use, so one destroyed in mid-drag is found
    // missing instead of leaving a dangling pointer.
    uintptr_t top = 0;
    bool offersFiles = false;
    uintptr_t target = 0;  // the window whose drop target was entered
    // Held without a reference and only compared: calls go through the window's own dropTarget,
    // once it is found to be this same object.
    DropTarget* targetObject = nullptr;
    uint32_t effect = kDropEffectNone;
    Point screen{};
    // While it is set, further positions, leaves and drops are ignored; it is cleared with the
    // whole drag, by finish, a new enter or forget.
    bool dropping = false;  // the data was asked for
    std::vector<std::string> files;
};

Drag& drag() {
    static Drag d;
    return d;
}

// The drop target entered, while its window still has it.
DropTarget* enteredTarget() {
    WindowRec* w = findWindow(drag().target);
    return w && w->dropTarget == drag().targetObject ? w->dropTarget : nullptr;
}

// The target hears dragLeave only if its window still has it, but the fields are cleared in any
// case. The reference held around the call keeps the object alive should the window let go of it
// meanwhile.
void leaveTarget() {
    if (DropTarget* t = enteredTarget()) {
        t->addRef();
        t->dragLeave();
        t->release();
    }
    drag().target = 0;
    drag().targetObject = nullptr;
    drag().effect = kDropEffectNone;
}

// The first item names our top-level window, looked up through drag().top, so a message must go
// out before the drag is reset.
void send(Display* d, ::Window to, Atom type, long l1, long l2, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    WindowRec* top = findWindow(drag().top);
    e.xclient.data.l[0] = long(top ? top->xWindow : 0);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// Copy wins when the effect has both bits; an effect with neither gives None.
Atom actionOf(Display* d, uint32_t effect) {
    if (effect & kDropEffectCopy)
        return atoms(d).copy;
    return effect & kDropEffectMove ? atoms(d).move : None;
}

// Tells the source how the drop ended, then resets the drag. The order matters, as send still
// reads the drag; without a source only the reset remains.
void finish(Display* d, uint32_t effect) {
    if (drag().source)
        send(d, drag().source, atoms(d).finished, effect != kDropEffectNone ? 1 : 0, long(actionOf(d, effect)), 0);
    drag() = {};
}

// The drag messages handled here bring no modifier keys, so the server is asked; a failed query
// counts as no key held.
uint32_t keyState() {
    Point cursor{};
    uint32_t buttons = 0;
    return x11::queryPointer(&cursor, &buttons) && (buttons & stage::kControl) ? uint32_t(kDropKeyControl) : 0u;
}

// The types the source offers: three in the message, or more in its XdndTypeList.
bool offersUriList(Display* d, const XClientMessageEvent& e) {
    Atom wanted = atoms(d).uriList;
    // Bit 0 of the second item says that there are more than three types; when it is clear, the
    // last three items hold them all.
    if (!(e.data.l[1] & 1))
        return Atom(e.data.l[2]) == wanted || Atom(e.data.l[3]) == wanted || Atom(e.data.l[4]) == wanted;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, ::Window(e.data.l[0]), atoms(d).typeList, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of longs, the size of an Atom, even where a
        // long has 64 bits.
        const auto* types = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = types[i] == wanted;
    }
    if (data)
        XFree(data);
    return found;
}

// The window with a drop target at the screen point, inside the top-level window.
WindowRec* dropWindowAt(WindowRec* top, Point screen) {
    // Climbs from the deepest window to the nearest one with a drop target. If that one belongs to
    // another top-level window the search ends with null, without trying further parents.
    for (WindowRec* w = findWindow(windowAt(screen)); w; w = findWindow(w->parent))
        if (w->dropTarget)
            return topLevelOf(w) == top ? w : nullptr;
    return nullptr;
}

// A new enter replaces whatever drag was there, even one waiting for its data. No target is
// entered yet, since the message has no point; the first position does that.
void onEnter(Display* d, WindowRec* top, const XClientMessageEvent& e) {
    leaveTarget();
    drag() = {};
    // The top byte is the source's version: 0x05000001 gives 5, with bit 0 set for a longer type
    // list. For a version below 3 the source stays 0, so the later messages of that drag are
    // ignored.
    if ((e.data.l[1] >> 24) < kOldestVersion)
        return;
    drag().source = ::Window(e.data.l[0]);
    drag().top = top->id;
    drag().offersFiles = offersUriList(d, e);
}

void onLeave(const XClientMessageEvent& e) {
    if (!drag().source || ::Window(e.data.l[0]) != drag().source || drag().dropping)
        return;
    leaveTarget();
    drag() = {};
}

void onPosition(Display* d, WindowRec* top, const XClientMessageEvent& e) {
    if (!drag().source || ::Window(e.data.l[0]) != drag().source || drag().dropping)
        return;
    drag().top = top->id;
    // The root position is packed as x in the high half and y in the low: 0x012C00C8 is 300, 200.
    drag().screen = {int32_t((e.data.l[2] >> 16) & 0xFFFF), int32_t(e.data.l[2] & 0xFFFF)};
    WindowRec* at = dropWindowAt(top, drag().screen);
    uint32_t keys = keyState();
    // A change of window, or of the target object on the same window, is a leave and an enter. The
    // answer of dragEnter then serves for this position, and dragOver starts with the next one.
    if (!at || at->id != drag().target || at->dropTarget != drag().targetObject) {
        leaveTarget();
        if (at) {
            drag().target = at->id;
            drag().targetObject = at->dropTarget;
            DropData offered;
            // Only whether there are files is known during the drag; their names come after the
            // drop.
            offered.hasFiles = drag().offersFiles;
            DropTarget* t = at->dropTarget;
            t->addRef();
            drag().effect = t->dragEnter(offered, keys, drag().screen);
            t->release();
        }
    } else if (DropTarget* t = enteredTarget()) {
        t->addRef();
        drag().effect = t->dragOver(keys, drag().screen);
        t->release();
    }
    // Without files the target still hears the drag, but the source is told no whatever effect the
    // target gave.
    bool accept = drag().offersFiles && drag().effect != kDropEffectNone;
    // Bit 1: a position for every move, as the target's answer may change anywhere.
    send(d, drag().source, atoms(d).status, accept ? 3 : 2, 0, long(accept ? actionOf(d, drag().effect) : None));
}

void onDrop(Display* d, WindowRec* top, const XClientMessageEvent& e) {
    if (!drag().source || ::Window(e.data.l[0]) != drag().source || drag().dropping)
        return;
    // A drop that cannot be taken still gets its finished message, with None as the action, and
    // the target a dragLeave.
    if (!drag().offersFiles || drag().effect == kDropEffectNone || !enteredTarget()) {
        leaveTarget();
        finish(d, kDropEffectNone);
        return;
    }
    drag().dropping = true;
    // The answer comes later as a SelectionNotify, which onSelection handles. The time is the one
    // in the drop message, so the request refers to the selection as it was at the drop.
    XConvertSelection(d, atoms(d).selection, atoms(d).uriList, atoms(d).property, top->xWindow, Time(e.data.l[2]));
    XFlush(d);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The percent-decoded text; false for a broken escape or a decoded zero byte.
bool percentDecode(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie within the text: "%41" gives 4 * 16 + 1 = 65, the letter A, while
        // "%4" is a broken escape.
        int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1, low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string hostName() {
    // The last byte is held back from gethostname and stays zero, so a name cut short is still
    // terminated.
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

// The local file a URI names: file:/path, file:///path or file://host/path with this host or
// localhost; empty for anything else.
std::string fileOfUri(const std::string& uri) {
    if (uri.size() < 6 || strncasecmp(uri.c_str(), "file:", 5) != 0)
        return {};
    std::string rest = uri.substr(5);
    if (rest.rfind("//", 0) == 0) {
        size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (slash == std::string::npos ||
            !(host.empty() || strcasecmp(host.c_str(), "localhost") == 0 || host == hostName()))
            return {};
        rest = rest.substr(slash);
    }
    std::string path;
    return rest.rfind('/', 0) == 0 && percentDecode(rest, path) ? path : std::string();
}

// The local files of a text/uri-list in order; comments, other schemes and broken names are left out.
std::vector<std::string> filesOfUriList(const std::string& list) {
    std::vector<std::string> files;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? list.size() : end + 1;
        // The list's lines end in CR LF; a bare LF and a last line without an ending are read as
        // well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (std::string file = fileOfUri(line); !file.empty())
            files.push_back(file);
    }
    return files;
}

// The uri list the source wrote into the property; empty when there is none or it is too long.
std::string droppedList(Display* d, const XSelectionEvent& e) {
    // None is how the source says that it could not convert the data.
    if (e.property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string list;
    // True deletes the property once it has been read to its end. Bytes left over mean a list
    // above the limit, which is dropped whole rather than cut in the middle of a name.
    if (XGetWindowProperty(d, e.requestor, e.property, 0, kListUnits, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8 && after == 0)
        list.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return list;
}

void onSelection(Display* d, WindowRec* top, const XSelectionEvent& e) {
    if (!drag().dropping || drag().top != top->id)
        return;
    drag().files = filesOfUriList(droppedList(d, e));
    // Posted for an empty list too: the source still waits for its finished message, which
    // deliverDrop sends.
    postMessage(handleOf(top), kMsgDropReady, 0, 0);
}

}  // namespace

void advertise(Display* display, ::Window window) {
    XChangeProperty(display, window, atoms(display).aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&kVersion), 1);
}

// True means the event is used up. Other client messages, such as the window manager's close
// request, return false and stay with the caller.
bool handleEvent(Display* display, WindowRec* top, const XEvent& event) {
    const Atoms& a = atoms(display);
    if (event.type == SelectionNotify && event.xselection.selection == a.selection) {
        onSelection(display, top, event.xselection);
        return true;
    }
    if (event.type != ClientMessage)
        return false;
    const XClientMessageEvent& e = event.xclient;
    if (e.message_type == a.enter)
        onEnter(display, top, e);
    else if (e.message_type == a.position)
        onPosition(display, top, e);
    else if (e.message_type == a.leave)
        onLeave(e);
    else if (e.message_type == a.drop)
        onDrop(display, top, e);
    else
        return false;
    return true;
}

void forget() {
    leaveTarget();
    drag() = {};
    // Atoms belong to the server and the cache is keyed by the Display pointer; a later connection
    // may get the same address, so the cache is emptied here.
    knownAtoms() = {};
}

intptr_t deliverDrop(Window top) {
    auto* d = static_cast<Display*>(x11::nativeDisplay());
    WindowRec* w = findWindow(top);
    if (!d || !w || !drag().dropping || drag().top != w->id)
        return 0;
    uint32_t effect = kDropEffectNone;
    DropTarget* t = enteredTarget();
    if (t && !drag().files.empty()) {
        DropData data;
        data.hasFiles = true;
        // A copy, so that the target keeps its names even if the drag is reset during the call.
        data.files = drag().files;
        t->addRef();
        effect = t->drop(data, keyState(), drag().screen);
        t->release();
    } else {
        // An entered target ends with either drop or dragLeave, not both; after drop, finish
        // clears the fields without a dragLeave.
        leaveTarget();
    }
    finish(d, effect);
    return 0;
}

}  // namespace ws::xdnd
