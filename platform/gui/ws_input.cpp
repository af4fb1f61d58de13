// Input and time of the window system: clock, scripted mouse and keys with a watchdog, cursors, clicks.
#include <strings.h>
#include <time.h>

#include "ws_internal.h"

namespace ws {

// Answers what the time is, where the pointer is and which buttons and keys are down. A connected
// display is asked first; without one the answers come from the shared State, which scriptInput or
// setInput fills. The script follows tickCount, and with the virtual clock sleep moves that time
// on at once, so a polling loop runs through its script without waiting. Popup menus are answered
// by a hook, then by the X11 side. stage::reset puts input, clock and records back to their
// defaults but leaves windows and classes alone.
struct CursorTag {
    CursorId id;
};

namespace {

const CursorTag kCursors[] = {{kCursorArrow},   {kCursorWait},     {kCursorSizeWE},  {kCursorSizeNS},
                              {kCursorSizeAll}, {kCursorSizeNESW}, {kCursorSizeNWSE}};

// The scripted step in force at the clock's time (the script replaces setInput while it runs).
void applyScript(State& s) {
    if (s.script.empty())
        return;
    uint32_t now = tickCount();
    for (const stage::InputStep& step : s.script) {
        // The signed difference orders times across the 32-bit wrap: at now = 5 a step at
        // 0xFFFFFFF0 gives 21 and is due. Leaving at the first future step requires steps in
        // ascending time.
        if (static_cast<int32_t>(now - step.atMs) < 0)
            break;
        // Later due steps overwrite earlier ones: with steps at 0, 100 and 250 and the clock at
        // 120, the step at 100 stays in force.
        s.cursor = step.cursor;
        s.buttons = step.buttons;
    }
}

constexpr uint32_t kAnyButton = stage::kLeft | stage::kMiddle | stage::kRight;

// The stage bit of a key or button; 0 for keys the input does not know.
uint32_t inputBitOf(int32_t key) {
    switch (key) {
    case kKeyLButton: return stage::kLeft;
    case kKeyRButton: return stage::kRight;
    case kKeyMButton: return stage::kMiddle;
    case kKeyShift: return stage::kShift;
    case kKeyControl: return stage::kControl;
    case kKeyAlt: return stage::kAlt;
    default: return 0;
    }
}

// The button a button-down message presses; 0 for other messages.
uint32_t buttonPressedBy(uint32_t message) {
    switch (message) {
    case kMsgLButtonDown: return stage::kLeft;
    case kMsgRButtonDown: return stage::kRight;
    case kMsgMButtonDown: return stage::kMiddle;
    default: return 0;
    }
}

}  // namespace

// The outer press is saved before the body replaces it, so a button-down sent from inside another
// one's handler does not lose the outer press.
PressInHand::PressInHand(uint32_t message) : down_(buttonPressedBy(message) != 0), previous_(state().pressInHand) {
    if (down_)
        state().pressInHand = buttonPressedBy(message);
}

PressInHand::~PressInHand() {
    if (down_)
        state().pressInHand = previous_;
}

uint32_t currentButtons() {
    State& s = state();
    uint32_t buttons = 0;
    Point cursor{};
    // The display's answer bypasses both the script and the watchdog, which counts scripted or set
    // input only.
    if (x11::queryPointer(&cursor, &buttons))
        return buttons;
    applyScript(s);
    if (s.buttons & kAnyButton) {
        // Counts polls in a row with a button held. With watchdogPolls = 3 the fourth such poll
        // trips, which ends a drag loop whose script never releases the button.
        if (++s.heldPolls > s.watchdogPolls) {
            // The script has to go as well, or the next applyScript would press the button again;
            // Shift, Control and Alt keep their state.
            s.script.clear();
            s.buttons &= ~kAnyButton;
            s.heldPolls = 0;
            ++s.watchdogTrips;
        }
    } else {
        s.heldPolls = 0;
    }
    return s.buttons;
}

// Every query polls the input, so that the watchdog counts the press in hand's first query too.
bool isKeyDown(int32_t key) {
    uint32_t buttons = currentButtons();
    uint32_t bit = inputBitOf(key);
    State& s = state();
    if (bit & s.pressInHand) {
        // The press is used up by its first query, so a drag loop asking again gets the live state
        // and can see the release.
        s.pressInHand &= ~bit;
        return true;
    }
    return (buttons & bit) != 0;
}

// Takes the same sources in the same order as currentButtons, but does not count towards the
// watchdog.
Point cursorPosition() {
    Point cursor{};
    uint32_t buttons = 0;
    if (x11::queryPointer(&cursor, &buttons))
        return cursor;
    applyScript(state());
    return state().cursor;
}

uint32_t doubleClickTime() {
    return state().doubleClickTime;
}

Cursor systemCursor(CursorId id) {
    // The id is the index, so kCursors must keep the order of the CursorId values. The pointers
    // refer to static storage and stay valid.
    return id >= kCursorArrow && id <= kCursorSizeNWSE ? &kCursors[id] : nullptr;
}

Cursor setCursor(Cursor cursor) {
    Cursor previous = currentCursor();
    state().cursorShape = cursor;
    return previous;
}

Cursor currentCursor() {
    return state().cursorShape ? state().cursorShape : &kCursors[kCursorArrow];
}

uint32_t tickCount() {
    if (!state().realClock)
        return state().virtualTime;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds cut to 32 bits wrap after about 49.7 days, so callers should compare times by
    // their difference.
    return static_cast<uint32_t>(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

void sleep(uint32_t milliseconds) {
    if (!state().realClock) {
        state().virtualTime += milliseconds;
        return;
    }
    timespec pause{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

int32_t trackPopupMenu(Window owner, const PopupMenu& menu, Point screen, uint32_t flags) {
    auto& hook = state().popupHook;
    // The flags are recorded before any early return, so lastPopupFlags reports them for an empty
    // menu too.
    state().popupFlags = flags;
    if (menu.menus.empty())
        return 0;
    if (hook)
        return hook(menu, screen);
    return x11::connected() ? x11::trackPopup(menu, screen, flags) : 0;
}

void setPopupCancel(std::function<bool()> cancels) {
    state().popupCancel = std::move(cancels);
}

namespace stage {

void reset() {
    State& s = state();
    s.realClock = x11::connected();
    s.virtualTime = 0;
    s.script.clear();
    s.cursor = {};
    s.buttons = 0;
    s.watchdogPolls = 10000;
    s.heldPolls = 0;
    s.watchdogTrips = 0;
    s.swapped = false;
    s.doubleClickTime = 500;
    s.alphaBlend = true;
    s.cursorShape = nullptr;
    s.popupHook = nullptr;
    s.popupFlags = 0;
    s.textLog.clear();
    s.boxes.clear();
    s.selectedDeletes = 0;
    s.posted.clear();
    s.pressInHand = 0;
}

void setTime(uint32_t milliseconds) {
    state().virtualTime = milliseconds;
}
void advanceTime(uint32_t milliseconds) {
    state().virtualTime += milliseconds;
}
void useRealClock(bool real) {
    state().realClock = real;
}

// Takes effect at the next poll, not here; the steps must be sorted by atMs.
void scriptInput(const std::vector<InputStep>& steps) {
    state().script = steps;
    state().heldPolls = 0;
}

void setInput(Point cursor, uint32_t buttons) {
    State& s = state();
    s.script.clear();
    s.cursor = cursor;
    s.buttons = buttons;
    s.heldPolls = 0;
}

void setWatchdogPolls(int32_t polls) {
    state().watchdogPolls = polls;
}
int32_t watchdogTrips() {
    return state().watchdogTrips;
}
void setSwappedButtons(bool swapped) {
    state().swapped = swapped;
}
void setPopupHook(std::function<int32_t(const PopupMenu&, Point)> hook) {
    state().popupHook = std::move(hook);
}
uint32_t lastPopupFlags() {
    return state().popupFlags;
}

bool click(Point screen, uint32_t button, bool release) {
    Window window = windowAt(screen);
    if (!window)
        return false;
    uint32_t message = button == kRight ? kMsgRButtonDown : button == kMiddle ? kMsgMButtonDown : kMsgLButtonDown;
    // Set before the message goes out, since the handler may poll. With release the live state is
    // already "up", and the handler's first query still sees the press through PressInHand.
    setInput(screen, release ? 0 : button);
    Rect r = screenRect(window);
    // The position is sent relative to the window: a click at (130, 70) on a window at (100, 50)
    // arrives as (30, 20).
    sendMessage(window, message, 0, pointParam(screen.x - r.left, screen.y - r.top));
    return true;
}

}  // namespace stage

}  // namespace ws
