// The window system the editor runs on: windows, painting, messages, input, drawing objects, time.
// One shared library for the whole process, so that a host's windows, the clock and the input are
// the same objects for every module that draws. Two backends: headless (the reference: image
// surfaces, a virtual clock, scripted input) and X11 (real windows showing the same pixels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#define WS_API __attribute__((visibility("default")))

namespace ws {

// Handles. A window handle is a number the system hands out and never reuses, so a stale or
// foreign handle is recognised (windowFromHandle) instead of being followed.
struct WindowTag;
using Window = WindowTag*;
struct Context;
using DC = Context*;
struct Object;
using Gdi = Object*;
struct CursorTag;
using Cursor = const CursorTag*;

struct Point {
    int32_t x, y;
};
struct Rect {
    int32_t left, top, right, bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// Colour as the drawing calls take it: red + green * 256 + blue * 65536.
using Color = uint32_t;
constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) {
    return r | (g << 8) | (uint32_t(b) << 16);
}

using WindowProc = intptr_t (*)(Window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Window messages.
enum : uint32_t {
    kMsgDestroy = 0x0002,
    kMsgSetFocus = 0x0007,
    kMsgKillFocus = 0x0008,
    kMsgSetFont = 0x0030,
    kMsgPaint = 0x000F,
    kMsgKeyDown = 0x0100,
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,
    kMsgCtlColorEdit = 0x0133,
    kMsgMouseMove = 0x0200,
    kMsgLButtonDown = 0x0201,
    kMsgLButtonUp = 0x0202,
    kMsgRButtonDown = 0x0204,
    kMsgRButtonUp = 0x0205,
    kMsgMButtonDown = 0x0207,
    kMsgMButtonUp = 0x0208,
    kMsgMouseWheel = 0x020A,
    kMsgUser = 0x0400,
};
// Virtual keys of key messages that edit fields know; any other key comes as kVkNone (its
// characters follow as kMsgChar).
enum : int32_t {
    kVkNone = 0x00,
    kVkBack = 0x08,
    kVkReturn = 0x0D,
    kVkEscape = 0x1B,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkRight = 0x27,
    kVkDelete = 0x2E
};
// Packs a client point as the mouse messages carry it (x low 16 bits, y high 16 bits).
constexpr intptr_t pointParam(int32_t x, int32_t y) {
    return intptr_t((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

// ---- windows ----
constexpr uint32_t kStyleChild = 0x40000000;
constexpr uint32_t kStyleVisible = 0x10000000;
constexpr uint32_t kClassGlobal = 0x4000;

struct WindowClass {
    std::string name;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    Color background = rgb(212, 208, 200);
    const void* module = nullptr;
};
// The class every host window has unless the host registers its own.
inline constexpr const char* kHostWindowClass = "HostWindow";

WS_API bool registerClass(const WindowClass& windowClass);
// Fails while windows of the class exist.
WS_API bool unregisterClass(const char* name);
WS_API bool isClassRegistered(const char* name);

enum class Backend { Headless, X11 };
// A top-level window of a host at a chosen screen position, with its own backing store. On the X11
// backend it is a real window (needs connectX11 first; falls back to headless without a display).
WS_API Window createHostWindow(const char* title, Rect screen, Backend backend = Backend::Headless);
// A child window at x, y of the parent's client area; null for an unknown class or parent.
WS_API Window createWindow(const char* className, const char* title, uint32_t style, int32_t x, int32_t y,
                           int32_t width, int32_t height, Window parent);
// Sends kMsgDestroy to the window and then to its descendants, and forgets them all.
WS_API bool destroyWindow(Window window);
// The live window behind a handle passed around as a pointer; null for anything else.
WS_API Window windowFromHandle(const void* handle);
WS_API bool isWindow(Window window);
WS_API Window parentOf(Window window);
WS_API std::string className(Window window);
WS_API Rect screenRect(Window window);
// Changes the size, keeps the top-left corner.
WS_API bool setWindowSize(Window window, int32_t width, int32_t height);
WS_API void setUserData(Window window, intptr_t data);
WS_API intptr_t userData(Window window);
// The deepest visible window at a screen point; null outside every window.
WS_API Window windowAt(Point screen);

enum : int32_t { kMetricDialogFrameHeight = 8, kMetricSwapButton = 23 };
WS_API int32_t systemMetric(int32_t metric);

// ---- edit fields and keyboard focus ----
// The window system's one-line edit field: a child window of this class with the text as title.
// It asks its parent for colours with kMsgCtlColorEdit (wParam: its device context, lParam: itself;
// the answer is the background brush), draws in the font kMsgSetFont gives it (wParam: the font),
// shows a caret while it has the focus and takes kMsgChar (typing: wParam is the character's Unicode
// code point, or backspace) and kMsgKeyDown (left, right, home, end, delete). Its text is UTF-8.
inline constexpr const char* kEditClass = "EDIT";
enum : uint32_t { kEditLeft = 0x0, kEditCenter = 0x1, kEditRight = 0x2, kEditAutoHScroll = 0x80 };
enum : uint32_t {
    kEditSetSelection = 0x00B1,  // wParam first, lParam end (-1: the end of the text)
    kEditLimitText = 0x00C5,     // wParam: the most bytes of UTF-8
    kEditSetMargins = 0x00D3,    // lParam: left margin in the low 16 bits, right in the high 16
};
WS_API std::string windowText(Window window);
WS_API bool setWindowText(Window window, const char* text);
// The window that gets typed keys. The window losing the focus gets kMsgKillFocus, the new one
// kMsgSetFocus; answers the previous focus window.
WS_API Window setFocus(Window window);
WS_API Window focusWindow();
// Replaces the window's procedure; answers the one it had (its class's until replaced).
WS_API WindowProc setWindowProc(Window window, WindowProc proc);
WS_API intptr_t callWindowProc(WindowProc proc, Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- painting ----
// Adds the area (client coordinates; null: the whole client area) to the window's update region.
WS_API void invalidate(Window window, const Rect* area);
WS_API bool updateRect(Window window, Rect* area);
struct PaintInfo {
    DC dc;
    Rect area;
};
WS_API DC beginPaint(Window window, PaintInfo* info);
WS_API void endPaint(Window window, const PaintInfo* info);
WS_API DC getDC(Window window);
WS_API void releaseDC(Window window, DC dc);

// ---- messages ----
struct Message {
    Window window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
WS_API bool postMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
WS_API intptr_t sendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The first posted message in [first, last] (0, 0: any), else a paint message for a window whose
// update region is not empty; filter null: every window.
WS_API bool peekMessage(Message* out, Window filter, uint32_t first, uint32_t last, bool remove);
WS_API intptr_t dispatchMessage(const Message& message);
// Paint: validates the update region (and paints the class background for host windows).
WS_API intptr_t defaultWindowProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Dispatches every waiting message (X events first); answers the number dispatched.
WS_API int32_t processMessages();

// ---- input ----
enum : int32_t {
    kKeyLButton = 0x01,
    kKeyRButton = 0x02,
    kKeyMButton = 0x04,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12
};
// True while the physical key or button is down. While a button-down message is handled, the first
// query of its button answers true even when the button is up again: the press being handled counts.
WS_API bool isKeyDown(int32_t key);
WS_API Point cursorPosition();
WS_API uint32_t doubleClickTime();
// The system's colours by index; kColorButtonFace is the face of push buttons.
enum : int32_t { kColorButtonFace = 15 };
WS_API Color systemColor(int32_t index);
enum CursorId : int32_t {
    kCursorArrow,
    kCursorWait,
    kCursorSizeWE,
    kCursorSizeNS,
    kCursorSizeAll,
    kCursorSizeNESW,
    kCursorSizeNWSE
};
WS_API Cursor systemCursor(CursorId id);
// Answers the previous cursor.
WS_API Cursor setCursor(Cursor cursor);
WS_API Cursor currentCursor();

// ---- time ----
WS_API uint32_t tickCount();
WS_API void sleep(uint32_t milliseconds);

// ---- drawing ----
WS_API DC createCompatibleDC(DC dc);
WS_API bool deleteDC(DC dc);
WS_API Gdi createCompatibleBitmap(DC dc, int32_t width, int32_t height);
// A bitmap decoded from PNG bytes (alpha dropped: bitmaps are opaque); null when they do not decode.
WS_API Gdi createBitmapFromPng(const void* data, size_t size);
enum : int32_t { kPenSolid = 0, kPenDot = 2 };
WS_API Gdi createPen(int32_t style, int32_t width, Color color);
WS_API Gdi createSolidBrush(Color color);
struct FontDesc {
    int32_t height = 0;  // negative: character height in pixels
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    uint8_t charset = 0, outPrecision = 0, clipPrecision = 0, quality = 0, pitchFamily = 0;
    std::string face;
    bool operator==(const FontDesc&) const = default;
};
WS_API Gdi createFont(const FontDesc& desc);
// The objects every new context holds: a black pen, a white brush, the system font and, in memory
// contexts, a 1 x 1 one-bit bitmap (which draws nothing). They are never deleted.
enum StockObject : int32_t { kStockPen, kStockBrush, kStockFont, kStockBitmap };
WS_API Gdi stockObject(StockObject which);
// Selects a bitmap, pen, brush or font into the context; answers the one it replaced.
WS_API Gdi selectObject(DC dc, Gdi object);
// Deleting an object that is still selected fails and is counted (objectCounts().selectedDeletes).
WS_API bool deleteObject(Gdi object);
WS_API bool bitmapSize(Gdi bitmap, int32_t* width, int32_t* height);
WS_API Color setTextColor(DC dc, Color color);
WS_API Color setBackgroundColor(DC dc, Color color);
enum : int32_t { kBackgroundTransparent = 1, kBackgroundOpaque = 2 };
WS_API int32_t setBackgroundMode(DC dc, int32_t mode);
WS_API int32_t backgroundMode(DC dc);
WS_API void moveTo(DC dc, int32_t x, int32_t y);
// A line with the selected pen from the current position up to, not including, x, y.
WS_API void lineTo(DC dc, int32_t x, int32_t y);
WS_API bool polyline(DC dc, const Point* points, int32_t count);
// Fills left..right-1, top..bottom-1.
WS_API void fillRect(DC dc, const Rect& rect, Gdi brush);
enum : uint32_t {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextVCenter = 4,
    kTextSingleLine = 0x20,
    kTextNoPrefix = 0x800
};
// One line of UTF-8 text with the selected font, clipped to the rectangle (a byte that is no UTF-8
// draws as its Latin-1 character).
WS_API int32_t drawText(DC dc, const char* text, int32_t length, const Rect& rect, uint32_t format);
// Copies w x h pixels; the source rectangle is clipped to the source, the destination moves with it.
WS_API bool blit(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy);
// A one-bit mask of the bitmap selected in source: set where the pixel has the colour.
WS_API Gdi createMask(DC source, Color transparent);
// As blit, but pixels whose mask bit is set keep the target's pixel.
WS_API bool maskedBlit(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy,
                       Gdi mask);
// Blends the source over the target with a constant alpha (0 to 255); source and target of one size.
using AlphaBlendFn = bool (*)(DC target, int32_t x, int32_t y, int32_t w, int32_t h, DC source, int32_t sx, int32_t sy,
                              uint8_t alpha);
// Null when the system offers no blending.
WS_API AlphaBlendFn loadAlphaBlend();

// ---- shell ----
// Never blocks: the box is recorded and written to stderr; answers "OK" (1).
WS_API int32_t messageBox(Window owner, const char* text, const char* caption, uint32_t flags);
WS_API int32_t oleInitialize();
WS_API void oleUninitialize();

// Drag and drop: what a drop carries, and the target a window registers for it.
enum : uint32_t { kDropEffectNone = 0, kDropEffectCopy = 1, kDropEffectMove = 2 };
enum : uint32_t { kDropKeyControl = 0x08 };
struct DropData {
    bool hasText = false;
    std::string text;
    bool hasFiles = false;
    std::vector<std::string> files;
};
class DropTarget {
public:
    virtual int32_t addRef() = 0;
    virtual int32_t release() = 0;
    virtual uint32_t dragEnter(const DropData& data, uint32_t keyState, Point screen) = 0;
    virtual uint32_t dragOver(uint32_t keyState, Point screen) = 0;
    virtual void dragLeave() = 0;
    virtual uint32_t drop(const DropData& data, uint32_t keyState, Point screen) = 0;

protected:
    ~DropTarget() = default;
};
// The window holds a reference of the target until the registration is revoked.
WS_API bool registerDragDrop(Window window, DropTarget* target);
WS_API bool revokeDragDrop(Window window);
// A shortcut (a name ending in ".lnk" in any case that is a symbolic link) resolved to its target.
WS_API bool resolveShortcut(const std::string& name, std::string* target);

// Popup menus: the model of the menu; answers the chosen item's id, 0 for none.
struct MenuItem {
    std::string text;
    int32_t id = 0;
    bool checked = false;
    bool disabled = false;  // cannot be chosen
    bool greyed = false;    // drawn grey (greyed items are also disabled)
    bool separator = false;
    bool columnBreak = false;  // starts a new column
    int32_t submenu = -1;      // index into PopupMenu::menus
};
struct PopupMenu {
    std::vector<std::vector<MenuItem>> menus;  // menus[0] opens first
};
// Items are chosen with the left button, and with the right one too under kPopupRightButton (for a
// popup that the right button opened).
enum : uint32_t { kPopupRightButton = 0x0002 };
WS_API int32_t trackPopupMenu(Window owner, const PopupMenu& menu, Point screen, uint32_t flags = 0);
// The host's way out of an open popup: while a popup menu is open on the X display, cancels is asked
// every few milliseconds, and once it answers true the popup closes as Escape closes it (nothing is
// chosen). Empty: the popup waits for the user alone.
WS_API void setPopupCancel(std::function<bool()> cancels);

// ---- the stand-in's own controls: for tests, demos and hosts ----
namespace stage {

// Back to a fresh state: clock 0, no script, logs and switches cleared. Windows stay.
WS_API void reset();
WS_API void setTime(uint32_t milliseconds);
WS_API void advanceTime(uint32_t milliseconds);
// The virtual clock (default; sleep advances it) or the system's monotonic clock.
WS_API void useRealClock(bool real);

// Buttons and modifiers of the input state.
enum : uint32_t { kLeft = 1, kMiddle = 2, kRight = 4, kShift = 8, kControl = 16, kAlt = 32 };
struct InputStep {
    uint32_t atMs;  // on the clock
    Point cursor;   // screen
    uint32_t buttons;
};
// Replaces the input by a timeline; the last step at or before the clock holds.
WS_API void scriptInput(const std::vector<InputStep>& steps);
WS_API void setInput(Point cursor, uint32_t buttons);
// After this many polls of a held button, the buttons are released (a drag loop cannot spin forever).
WS_API void setWatchdogPolls(int32_t polls);
WS_API int32_t watchdogTrips();

WS_API void setSwappedButtons(bool swapped);
// The double-click time the system reports (500 ms after reset).
WS_API void setDoubleClickTime(uint32_t milliseconds);
// Types the UTF-8 text into the focus window (one kMsgChar per character) and presses a virtual key there
// (kMsgKeyDown); false without a focus window.
WS_API bool typeText(const char* text);
WS_API bool pressKey(int32_t virtualKey);
// Turns the wheel by distance notches over the window under the screen point (the message is dispatched at once).
WS_API bool wheel(Point screen, float distance);
WS_API void setAlphaBlendAvailable(bool available);
WS_API void setPopupHook(std::function<int32_t(const PopupMenu&, Point)> hook);
// The flags of the last popup asked for (trackPopupMenu); a hook reads those of its own popup.
WS_API uint32_t lastPopupFlags();
// Drags data over the window's drop target and drops it at the screen point; answers the effect.
WS_API uint32_t injectDrop(Window window, const DropData& data, Point screen, uint32_t keyState);
// Presses the button at the screen point: the input holds it there and the deepest window there gets
// the button-down message, dispatched at once. release: the button is up again before the dispatch
// (a tap: the handler's first query of the button still reads it down).
WS_API bool click(Point screen, uint32_t button, bool release);

struct ObjectCounts {
    int32_t contexts, bitmaps, pens, brushes, fonts, selectedDeletes;
    int32_t total() const { return contexts + bitmaps + pens + brushes + fonts; }
};
WS_API ObjectCounts objectCounts();
WS_API int32_t liveWindowCount();
WS_API int32_t oleInitCount();

struct TextDraw {
    std::string text;
    Rect rect;  // in the window's (or memory bitmap's) coordinates
    FontDesc font;
    Color color;
    bool opaque;
    uint32_t format;
};
// The texts drawn since the last reset, the last kTextLogLength of them (oldest first).
inline constexpr size_t kTextLogLength = 1024;
WS_API std::vector<TextDraw> textLog();
struct MessageBoxRecord {
    std::string text, caption;
    uint32_t flags;
};
WS_API std::vector<MessageBoxRecord> messageBoxes();

// The window's pixels (0x00RRGGBB, row by row) from its backing store.
WS_API std::vector<uint32_t> pixels(Window window, int32_t* width, int32_t* height);
WS_API bool snapshotPng(Window window, const char* path);
WS_API bool writePng(const char* path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height);

// X11: connects the process to a display (null: $DISPLAY); the clock becomes the real one. Windows
// draw on a TrueColor visual of any depth; a display that offers none is refused.
WS_API bool connectX11(const char* display);
// Why the last connectX11 failed, to tell the user.
WS_API std::string x11ConnectError();
// How a process ends when its display goes away (the X server ended, the connection broke): standard
// output is flushed, "<program>: lost the connection to the display <name>" and the note (a line of
// its own, when not empty) go to standard error, and the process ends at once with status 1, so that
// no window, editor or file code runs after it. Without a program the line starts with "lost".
WS_API void setDisplayLostReport(const std::string& program, const std::string& note = "");
WS_API void disconnectX11();
WS_API bool x11Connected();
// Waits up to timeoutMs for X events and turns them into messages (not dispatched).
WS_API int32_t pumpX11(int32_t timeoutMs);
// Synthetic pointer input through the XTest extension.
WS_API bool x11FakeMotion(Point screen);
WS_API bool x11FakeButton(int32_t button, bool press);
// A key by its X keysym (for Latin-1 characters the character's code), with Shift held around it
// where the keysym is a key's shifted one.
WS_API bool x11FakeKey(uint32_t keysym, bool press);
// The window's pixels as the X server shows them (XGetImage), 0x00RRGGBB whatever the visual.
WS_API std::vector<uint32_t> x11Screenshot(Window window, int32_t* width, int32_t* height);
// The root position and size of a top-level window of the display by its title (searched through
// a window manager's frames too), for a test that drives another process's window; false: none.
WS_API bool x11FindWindow(const char* title, Rect* screen);
WS_API int32_t x11ErrorCount();

}  // namespace stage
}  // namespace ws
