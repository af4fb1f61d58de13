// Internal records of the window system, shared by its units (not part of its interface).
#pragma once

#include <cairo.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "WindowSystem.h"

namespace ws {

struct WindowRec {
    uintptr_t id = 0;
    std::string cls;
    std::string title;
    uintptr_t parent = 0;
    std::vector<uintptr_t> children;
    Rect rect{};  // top-level: screen; child: in the parent's client area
    uint32_t style = 0;
    intptr_t user = 0;
    bool hasUpdate = false;
    Rect update{};
    Backend backend = Backend::Headless;
    cairo_surface_t* store = nullptr;  // top-level windows only
    DropTarget* dropTarget = nullptr;
    unsigned long xWindow = 0;
    WindowProc proc = nullptr;  // replaces the class's procedure when set
};

enum class ObjectKind { Bitmap, Pen, Brush, Font };

struct Object {
    ObjectKind kind;
    int32_t selected = 0;  // in how many contexts
    // bitmap
    cairo_surface_t* surface = nullptr;  // RGB24
    std::vector<uint8_t> mask;           // one-bit bitmap: one byte per pixel
    bool mono = false;
    int32_t width = 0, height = 0;
    // pen, brush
    int32_t penStyle = kPenSolid, penWidth = 1;
    Color color = 0;
    // font
    FontDesc font;
};

// A drawing context: on a window (its part of the top-level store) or on a memory bitmap.
struct Context {
    bool memory = false;
    uintptr_t window = 0;
    Gdi bitmap = nullptr, pen = nullptr, brush = nullptr, font = nullptr;
    Color textColor = 0, backColor = rgb(255, 255, 255);
    int32_t backMode = kBackgroundOpaque;
    Point position{};
    Rect clipLimit{};  // paint: the update area, client coordinates; empty: whole client
};

// Where a context's pixels are: a surface, the context's origin on it and its clip (surface coords).
struct Target {
    cairo_surface_t* surface = nullptr;
    int32_t ox = 0, oy = 0;
    Rect clip{};
    uint32_t* row(int32_t y) const {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                           y * cairo_image_surface_get_stride(surface));
    }
    bool inside(int32_t x, int32_t y) const {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }
};

// Live items that threads add, look up and remove at once. Effects are made and deleted on any
// host thread (an export's effect on the export's own), and their editors make and delete bitmaps
// then: the registries of contexts and drawing objects are guarded. An item itself is used by the
// thread that holds it.
template <class Item>
class LockedSet {
public:
    void add(const Item* item) {
        const std::lock_guard<std::mutex> lock(lock_);
        items_.insert(item);
    }
    bool contains(const Item* item) const {
        const std::lock_guard<std::mutex> lock(lock_);
        return items_.count(item) != 0;
    }
    void remove(const Item* item) {
        const std::lock_guard<std::mutex> lock(lock_);
        items_.erase(item);
    }
    template <class Visit>
    void forEach(Visit&& visit) const {
        const std::lock_guard<std::mutex> lock(lock_);
        for (const Item* item : items_)
            visit(*item);
    }

private:
    mutable std::mutex lock_;
    std::set<const Item*> items_;
};

// The window system's state. The registries of contexts and objects, the count of refused deletes
// and the OLE count are shared by effects on every thread and guarded; everything else (windows,
// classes, messages, input, clock) belongs to the user-interface thread, the only one that opens
// editors and pumps messages.
struct State {
    std::map<uintptr_t, std::unique_ptr<WindowRec>> windows;
    uintptr_t nextWindowId = 0x10010;
    std::map<std::string, WindowClass> classes;
    std::deque<Message> posted;
    LockedSet<Context> contexts;
    LockedSet<Object> objects;
    std::atomic<int32_t> selectedDeletes = 0;
    // clock and input
    bool realClock = false;
    uint32_t virtualTime = 0;
    std::vector<stage::InputStep> script;
    Point cursor{};
    uint32_t buttons = 0;
    int32_t watchdogPolls = 10000;
    int32_t heldPolls = 0;
    int32_t watchdogTrips = 0;
    bool swapped = false;
    uint32_t doubleClickTime = 500;
    bool alphaBlend = true;
    Cursor cursorShape = nullptr;
    std::function<int32_t(const PopupMenu&, Point)> popupHook;
    std::function<bool()> popupCancel;  // the host's, asked while an X11 popup is open
    uint32_t popupFlags = 0;
    std::deque<stage::TextDraw> textLog;  // the last stage::kTextLogLength
    std::vector<stage::MessageBoxRecord> boxes;
    std::atomic<int32_t> oleCount = 0;
    uintptr_t focus = 0;
    uint32_t pressInHand = 0;  // stage bit of the button-down being handled, until its first query
};

State& state();
WindowRec* findWindow(Window handle);
WindowRec* findWindow(uintptr_t id);
inline Window handleOf(const WindowRec* w) {
    return w ? reinterpret_cast<Window>(w->id) : nullptr;
}
WindowRec* topLevelOf(WindowRec* w);
// The window's client origin inside its top-level window's store.
Point storeOrigin(const WindowRec* w);
// The window's visible area in store coordinates (clipped by every ancestor).
Rect visibleArea(const WindowRec* w);
Target targetOf(const Context* dc);
Rect intersection(const Rect& a, const Rect& b);
void presentWindow(WindowRec* top);
// The face of a font description (Liberation or DejaVu files; cairo's sans when they are missing).
cairo_font_face_t* fontFace(const FontDesc& desc);
uint32_t currentButtons();
// While a button-down message is handled, the first query of its button answers "down" whatever
// the live state, so that a click released before it was dispatched (a tap) counts; later queries
// (a drag loop) read the live state. Other messages leave the press alone.
class PressInHand {
public:
    explicit PressInHand(uint32_t message);
    ~PressInHand();
    PressInHand(const PressInHand&) = delete;
    PressInHand& operator=(const PressInHand&) = delete;

private:
    bool down_;
    uint32_t previous_;
};
// The advance width of the text in the font, in pixels.
int32_t textWidth(const FontDesc& font, const std::string& text);
// UTF-8 (ws_utf8.cpp). The character at *at, which moves past it; a byte that starts no character
// is read as the Latin-1 character of its value.
uint32_t utf8Next(const std::string& text, size_t* at);
void utf8Append(std::string& text, uint32_t character);
// The text with every byte that is no UTF-8 turned into its Latin-1 character.
std::string utf8Valid(const std::string& text);
// Where the character before (after) the byte position at starts.
size_t utf8Previous(const std::string& text, size_t at);
size_t utf8After(const std::string& text, size_t at);
// The top-level window's focus window, null when the focus is elsewhere.
Window focusIn(WindowRec* top);

// X11 side (ws_x11.cpp): no-ops while no display is connected.
namespace x11 {
bool connected();
bool createWindow(WindowRec* top);
void destroyWindow(WindowRec* top);
void present(WindowRec* top, const Rect& area);
void resize(WindowRec* top);
// Buttons (stage bits) and the cursor as the server reports them; false without a display.
bool queryPointer(Point* cursor, uint32_t* buttons);
void pump(int32_t timeoutMs);
// The connection (a Display*), for the popup menu.
void* nativeDisplay();
// Shows the popup menu at the screen point until an item is chosen or it is dismissed; 0: none.
int32_t trackPopup(const PopupMenu& menu, Point screen, uint32_t flags);
// Shows the area (window coordinates) of the host window's X window again from its backing store:
// an expose that comes while a popup holds the application's events.
void showStored(unsigned long xWindow, const Rect& area);
}  // namespace x11

// The X11 drop site (ws_x11_dnd.cpp). Once a drop's data arrived, kMsgDropReady is posted to the
// top-level window: the drop target gets the drop as the message is dispatched, never inside an
// event pump (a control's own loop may be pumping).
namespace xdnd {
inline constexpr uint32_t kMsgDropReady = 0x0233;
intptr_t deliverDrop(Window top);
}  // namespace xdnd

}  // namespace ws
