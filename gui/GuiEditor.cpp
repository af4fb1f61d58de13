// The window editor base: frame ownership, deferred close, idle with its guard, keys, the idle pump.
#include "GuiEditor.h"

#include <utility>

#include "EffectBaseExt.h"
#include "EffectProcessor.h"
#include "GuiFrame.h"
#include "WindowSystem.h"

// Runs an editor's frame from open to close and feeds it idle work. Handlers in the frame run
// between enterEvent and leaveEvent; a close asked meanwhile only stops drawing, and the outermost
// leaveEvent deletes the frame. Drag loops call idlePump, which does the same refresh and redraw
// as the host's idle.
const AudioLibraryVersion libraryVersionStamp{2003, 3, 3, 0};

namespace {

int32_t gKnobDragMode = 0;
ws::Message gIdleMessage{};

constexpr uint32_t kIdleSleep = 4;
constexpr uint32_t kIdleWindow = 50;
constexpr uint32_t kIdleTick = 100;

// The signed difference survives the tick counter's wrap: 5 against 0xFFFFFFF0 gives 21, so 5
// counts as later.
bool earlier(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

GuiEditor::GuiEditor(EffectBaseExt* effect) : EditorBase(effect), effectExt_(effect), nextIdleTick_(ws::tickCount()) {
    if (effect)
        effect->setEditor(this);
    ws::oleInitialize();
}

// A frame the host never closed goes with its editor, not left behind as a window.
GuiEditor::~GuiEditor() {
    deleteFrame();
    ws::oleUninitialize();
}

intptr_t GuiEditor::editorRect(EditorRect** out) {
    if (out)
        *out = &rect_;
    return 1;
}

intptr_t GuiEditor::open(void* parentWindow) {
    if (frame_)
        deleteFrame();
    closePending_ = false;
    requestRefresh();
    parentWindow_ = parentWindow;
    return 0;
}

void GuiEditor::close() {
    if (eventDepth_ > 0) {
        closePending_ = true;
        if (frame_)
            frame_->disableDrawing();  // drag loops end once drawing stops
        return;
    }
    deleteFrame();
}

void GuiEditor::deleteFrame() {
    // The member is null before the destructor runs, so calls that come back meanwhile find no
    // frame.
    delete std::exchange(frame_, nullptr);
}

void GuiEditor::leaveEvent() {
    if (--eventDepth_ > 0 || !closePending_)
        return;
    closePending_ = false;
    deleteFrame();
}

void GuiEditor::idle() {
    if (idleGuard_)
        return;
    if (refreshRequested_) {
        // Cleared before the refresh, so a request made during it is kept for the next idle.
        refreshRequested_ = 0;
        refresh();
    }
    if (frame_)
        frame_->updateNow();
}

intptr_t GuiEditor::keyDown(KeyRecord* key) {
    return frame_ && key ? frame_->keyDown(*key) : -1;
}
intptr_t GuiEditor::keyUp(KeyRecord* key) {
    return frame_ && key ? frame_->keyUp(*key) : -1;
}

intptr_t GuiEditor::setKnobDragMode(int32_t mode) {
    gKnobDragMode = mode;
    return 1;
}

int32_t GuiEditor::knobDragMode() {
    return gKnobDragMode;
}

bool GuiEditor::wheel(float distance) {
    return frame_ && frame_->wheel(nullptr, {0, 0}, distance);
}

void GuiEditor::parameterChanged(int32_t, float) {
    requestRefresh();
}

void GuiEditor::redrawNow() {
    if (frame_)
        frame_->drawViewNow(nullptr);
}

void GuiEditor::idlePump() {
    uint32_t now = ws::tickCount();
    if (earlier(now, nextIdleTick_)) {
        ws::sleep(kIdleSleep);
        now += kIdleSleep;
        // After a pass at 1000 the next tick is 1100; a call at 1046 sleeps, counts as 1050 and
        // runs, an earlier one returns.
        if (earlier(now, nextIdleTick_ - kIdleWindow))
            return;
    }
    idle();
    // Takes paint messages only; mouse messages stay queued for the drag loop.
    if (ws::peekMessage(&gIdleMessage, nullptr, ws::kMsgPaint, ws::kMsgPaint, true))
        ws::dispatchMessage(gIdleMessage);
    nextIdleTick_ = now + kIdleTick;
    if (!effectExt_)
        return;
    // The host may answer hostIdle by calling idle, which has just run here; the guard turns that
    // call away.
    idleGuard_ = true;
    effectExt_->hostIdle();
    idleGuard_ = false;
}
