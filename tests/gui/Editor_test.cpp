// Tests of the editor base: the effect's editor requests, idle and its guard, the idle pump on the
// virtual clock, the knob drag mode, reopening, and closes asked for inside an event handler.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "EffectProcessor.h"
#include "FakeHost.h"
#include "GuiFixture.h"
#include "ProbeViews.h"

namespace {

// The fixture owns the effect and the effect owns the editor, so tests replace or delete the pair
// through effect. The host window that editors open in comes from GuiFixture.
class Editor : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        FakeHost::reset();
        // The clock is set before the editor is built, because the first idle tick is taken from
        // the clock at construction.
        ws::stage::setTime(1000);
        effect = new BareEffect(FakeHost::request);
        editor = new ProbeEditor(effect);
    }
    void TearDown() override {
        // The hook is static and outlives the test, while its closures capture this and locals of
        // the test body, so it must be emptied before the effect is torn down.
        onHostIdle = nullptr;
        delete effect;  // deletes the editor and its frame
        EXPECT_EQ(ws::stage::oleInitCount(), 0);
        GuiFixture::TearDown();
    }
    intptr_t dispatch(EffectOpcode opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return effect->dispatch(static_cast<int32_t>(opcode), index, value, ptr, opt);
    }
    size_t hostIdles() const { return FakeHost::sent(HostOpcode::Idle).size(); }
    // A new effect and editor on a host that runs onHostIdle when asked for idle time.
    void hostWithIdleHook() {
        // The old editor goes with its effect, so pointers taken from it before this call are
        // dead. Requests FakeHost has already recorded still count.
        delete effect;
        effect = new BareEffect(idleHookHost);
        editor = new ProbeEditor(effect);
    }
    void sendEffect(EffectOpcode opcode) { dispatch(opcode); }

    inline static std::function<void()> onHostIdle;
    static intptr_t idleHookHost(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
        // The request is recorded before the hook runs, so hostIdles already counts it inside the
        // hook. The effect gets 0 back, whatever FakeHost has been told to answer.
        FakeHost::request(record, opcode, index, value, ptr, opt);
        if (static_cast<HostOpcode>(opcode) == HostOpcode::Idle && onHostIdle)
            onHostIdle();
        return 0;
    }

    BareEffect* effect = nullptr;
    ProbeEditor* editor = nullptr;
};

TEST_F(Editor, TheEffectDrivesItThroughItsRequests) {
    EXPECT_TRUE(effect->getRecord()->flags & EffectFlags::HasEditor);
    EXPECT_EQ(effect->editor(), editor);
    EditorRect* rect = nullptr;
    EXPECT_EQ(dispatch(EffectOpcode::EditorGetRect, 0, 0, &rect), 1);
    // The effect hands out the address of the editor's own rectangle, not a copy. A mismatch stops
    // the test, since rect is read next.
    ASSERT_EQ(rect, &editor->rect());
    EXPECT_EQ(rect->right, 80);
    EXPECT_EQ(rect->bottom, 60);
    EXPECT_EQ(dispatch(EffectOpcode::EditorKeyDown, 'a', 0), -1) << "keys before the first open";
    EXPECT_EQ(dispatch(EffectOpcode::EditorKeyUp, 'a', 0), -1);
    EXPECT_EQ(dispatch(EffectOpcode::EditorOpen, 0, 0, host), 1);
    ASSERT_NE(editor->frame(), nullptr);
    editor->view->keyAnswer = 1;
    EXPECT_EQ(dispatch(EffectOpcode::EditorKeyDown, 'q', 65, nullptr, 2.9f), 1);
    EXPECT_EQ(editor->view->keys.back(), 'q');
    EXPECT_EQ(dispatch(EffectOpcode::EditorSetMode, 0, 2), 1);
    EXPECT_EQ(GuiFrame::knobDragMode(), 2);
    EXPECT_EQ(dispatch(EffectOpcode::EditorIdle), 0);
    EXPECT_EQ(dispatch(EffectOpcode::EditorClose), 0);
    EXPECT_EQ(editor->frame(), nullptr);
    EXPECT_EQ(dispatch(EffectOpcode::EditorKeyDown, 'a', 0), -1) << "keys after close";
}

TEST_F(Editor, ABareEditorBaseAnswersNoRect) {
    EditorBase bare(nullptr);
    // Starts as a non-null address that is never read through, so the null check below proves that
    // editorRect cleared it.
    EditorRect* rect = reinterpret_cast<EditorRect*>(&bare);
    EXPECT_EQ(bare.editorRect(&rect), 0);
    EXPECT_EQ(rect, nullptr);
}

TEST_F(Editor, OpeningAgainClosesTheOpenFrameFirst) {
    int32_t windows = ws::stage::liveWindowCount();
    editor->open(host);
    editor->open(host);
    EXPECT_EQ(ws::stage::liveWindowCount(), windows + 1);
    // The failed open still closes the frame that was open, so the window count falls back to
    // where it began.
    int notAWindow = 0;
    EXPECT_EQ(editor->open(&notAWindow), 0) << "a parent that is no window: no window";
    EXPECT_EQ(ws::stage::liveWindowCount(), windows);
}

TEST_F(Editor, IdleRefreshesOnRequestAndUpdatesTheFrame) {
    editor->open(host);
    // Paints left over from the open are done now, so that they do not count towards the draws
    // compared below.
    ws::processMessages();
    int draws = editor->view->draws;
    editor->idle();
    EXPECT_EQ(editor->refreshes, 1) << "open asks for a refresh";
    editor->parameterChanged(3, 0.5f);
    editor->view->setNeedsRedraw(true);
    editor->idle();
    EXPECT_EQ(editor->refreshes, 2);
    EXPECT_EQ(editor->view->draws, draws + 1);
    // Nothing has asked for a refresh since the last idle, so the count stays at 2: one idle uses
    // a request up.
    editor->idle();
    EXPECT_EQ(editor->refreshes, 2);
    editor->redrawNow();
    EXPECT_EQ(editor->view->draws, draws + 2);
}

TEST_F(Editor, IdlePumpRunsAboutEveryFiftyMilliseconds) {
    struct Step {
        uint32_t at;          // clock when the pump is called
        bool pass;            // a full pass (idle, paint, host idle)
        uint32_t clockAfter;  // the clock after the call (sleep advances it)
        uint32_t nextTick;
    };
    // One editor runs through all rows, so each depends on the row before. A pass sets the next
    // tick 100 ms after the clock it ends with, 1064 + 100 = 1164; a short call leaves it. At 1040
    // the tick is 60 ms off and the pump returns; at 1060 it is 40 ms off and a pass runs early.
    const Step steps[] = {
        {1000, true, 1000, 1100},   // due at construction
        {1040, false, 1044, 1100},  // 40 ms after a pass: sleep 4 and return
        {1060, true, 1064, 1164},   // 60 ms after: a pass, next tick from its time + 4
        {1164, true, 1164, 1264},   // on time: no sleep
    };
    size_t passes = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "pump at " << s.at);
        ws::stage::setTime(s.at);
        editor->idlePump();
        passes += s.pass;
        EXPECT_EQ(hostIdles(), passes);
        EXPECT_EQ(ws::tickCount(), s.clockAfter);
        EXPECT_EQ(editor->nextIdleTick(), s.nextTick);
    }
}

TEST_F(Editor, IdlePumpIsWrapSafe) {
    // The effect from SetUp took its first tick at 1000, so a new one is built at this time, 16 ms
    // before the wrap. Its first pass then gives 0xFFFFFFF0 + 100 = 0x54.
    ws::stage::setTime(0xFFFFFFF0u);
    delete effect;
    effect = new BareEffect(FakeHost::request);
    editor = new ProbeEditor(effect);
    editor->idlePump();
    EXPECT_EQ(editor->nextIdleTick(), 0x54u) << "wrapped";
    ws::stage::setTime(0x10);  // 32 ms later, past the wrap
    editor->idlePump();
    EXPECT_EQ(hostIdles(), 1u) << "not due yet";
    // 0x54 - 0x30 leaves 36 ms, near enough for a pass; at 0x10 there were still 68.
    ws::stage::setTime(0x30);
    editor->idlePump();
    EXPECT_EQ(hostIdles(), 2u);
}

TEST_F(Editor, PumpDispatchesAtMostOnePaintPerPass) {
    editor->open(host);
    ws::Window other =
        ws::createWindow(ws::kHostWindowClass, "", ws::kStyleChild | ws::kStyleVisible, 70, 0, 10, 10, host);
    ws::processMessages();
    ws::invalidate(editor->frame()->window(), nullptr);
    ws::invalidate(other, nullptr);
    editor->idlePump();
    // The sum is 1 whichever of the two windows was painted, so the test does not depend on the
    // paint order.
    int waiting = ws::updateRect(editor->frame()->window(), nullptr) + ws::updateRect(other, nullptr);
    EXPECT_EQ(waiting, 1);
    ws::destroyWindow(other);
}

// The host answers its idle request by sending EditorIdle back, after marking the view for a redraw.
TEST_F(Editor, AHostAnsweringIdleWithEditorIdleGetsNoNestedRedraw) {
    hostWithIdleHook();
    editor->open(host);
    ws::processMessages();
    // Set after the open and its messages, so the hook first runs inside the pump under test. The
    // nested idle must return without drawing, or the draw count below would rise.
    onHostIdle = [this] {
        editor->view->setNeedsRedraw(true);
        sendEffect(EffectOpcode::EditorIdle);
    };
    int draws = editor->view->draws;
    editor->idlePump();
    EXPECT_EQ(hostIdles(), 1u);
    EXPECT_EQ(editor->view->draws, draws);
    EXPECT_TRUE(editor->view->needsRedraw()) << "left for the next idle";
    editor->idle();
    EXPECT_EQ(editor->view->draws, draws + 1);
}

TEST_F(Editor, KnobDragModeIsSharedByEveryEditor) {
    // This effect owns other and deletes it at the end of the test body, before TearDown. The mode
    // is static and outlasts both.
    BareEffect second(FakeHost::request);
    auto* other = new ProbeEditor(&second);
    EXPECT_EQ(other->setKnobDragMode(1), 1);
    EXPECT_EQ(GuiFrame::knobDragMode(), 1);
    editor->setKnobDragMode(0);
    EXPECT_EQ(GuiFrame::knobDragMode(), 0);
    EXPECT_EQ(GuiEditor::knobDragMode(), 0);
}

TEST_F(Editor, WheelReachesTheViewUnderTheMouse) {
    EXPECT_FALSE(editor->wheel(1.0f)) << "no frame";
    editor->open(host);
    ws::stage::setInput({200 + 15, 100 + 15}, 0);
    EXPECT_TRUE(editor->wheel(-0.5f));
    EXPECT_FLOAT_EQ(editor->view->wheelDistance, -0.5f);
}

TEST_F(Editor, EditsAndResizeReachTheHost) {
    editor->open(host);
    editor->frame()->beginEdit(4);
    editor->frame()->endEdit(4);
    ASSERT_EQ(FakeHost::sent(HostOpcode::BeginEdit).size(), 1u);
    EXPECT_EQ(FakeHost::sent(HostOpcode::BeginEdit)[0].index, 4);
    EXPECT_EQ(FakeHost::sent(HostOpcode::EndEdit).size(), 1u);
    EXPECT_EQ(editor->frame()->tickCount(), ws::tickCount());

    FakeHost::answers()[HostOpcode::QueryHostFeature] = 1;
    FakeHost::answers()[HostOpcode::ResizeWindow] = 1;
    EXPECT_FALSE(editor->frame()->resize(80, 60)) << "the size it has";
    EXPECT_TRUE(editor->frame()->resize(90, 70));
    // There is one query after two resize calls: asking for the size the frame already has returns
    // before the host is asked.
    ASSERT_EQ(FakeHost::sent(HostOpcode::QueryHostFeature).size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(FakeHost::sent(HostOpcode::QueryHostFeature)[0].ptr), "sizeWindow");
    EXPECT_EQ(FakeHost::sent(HostOpcode::ResizeWindow)[0].index, 90);
    EXPECT_EQ(FakeHost::sent(HostOpcode::ResizeWindow)[0].value, 70);
    EXPECT_EQ(ws::screenRect(editor->frame()->window()).width(), 90);
    GuiRect bounds;
    editor->frame()->bounds(bounds);
    EXPECT_EQ(bounds.width(), 80) << "the host sized the window; the bounds stay";

    FakeHost::answers()[HostOpcode::ResizeWindow] = 0;  // feature claimed, resize refused: by hand
    // When the host refuses, the frame does the sizing itself and its bounds follow, unlike above,
    // where they stayed at 80.
    EXPECT_TRUE(editor->frame()->resize(100, 70));
    editor->frame()->bounds(bounds);
    EXPECT_EQ(bounds.width(), 100);
}

// ---- closes inside event handlers ----

// A view whose button-down runs a drag loop as controls do: poll the mouse, run the idle pump.
void dragLoop(GuiFrame* frame, int* passes, bool* sawDisabled) {
    // The buttons are polled afresh on each turn, which also feeds the stage's watchdog; a button
    // that stays down would otherwise keep the loop going.
    while (PaintContext::mouseButtons() & kLeftButton) {
        frame->idle();
        ++*passes;
        // A close asked for during idle turns drawing off and then waits for the handler to
        // return. The frame is therefore still valid here, and leaving the loop is what lets the
        // close go through.
        if (!frame->isDrawingEnabled()) {
            *sawDisabled = true;
            break;
        }
    }
}

// The host closes the editor while a drag loop runs the idle pump.
TEST_F(Editor, ACloseFromInsideADragWaitsUntilTheHandlerReturns) {
    hostWithIdleHook();
    onHostIdle = [this] { sendEffect(EffectOpcode::EditorClose); };
    editor->open(host);
    int passes = 0;
    bool sawDisabled = false;
    GuiFrame* frame = editor->frame();
    editor->view->onMouseDown = [&](PaintContext&) { dragLoop(frame, &passes, &sawDisabled); };
    ws::stage::click({210, 110}, ws::stage::kLeft, false);  // the button stays down
    EXPECT_TRUE(sawDisabled) << "the loop ended when drawing stopped";
    EXPECT_EQ(editor->frame(), nullptr) << "closed once the handler returned";
    // No trip shows that the loop ended because drawing was disabled and not because the watchdog
    // stepped in.
    EXPECT_EQ(ws::stage::watchdogTrips(), 0);
    // Left in place, the hook would close the reopened editor at its next host idle.
    onHostIdle = nullptr;
    EXPECT_EQ(editor->open(host), 1) << "and it opens again";
}

TEST_F(Editor, AHostDestroyingItsWindowDuringADragEndsTheLoop) {
    ws::Window parent =
        ws::createWindow(ws::kHostWindowClass, "", ws::kStyleChild | ws::kStyleVisible, 0, 0, 100, 80, host);
    hostWithIdleHook();
    // The exchange clears parent before destroyWindow runs, so a later idle finds null and does
    // not destroy the window twice.
    onHostIdle = [&parent] {
        if (parent)
            ws::destroyWindow(std::exchange(parent, nullptr));
    };
    editor->open(parent);
    int passes = 0;
    bool sawDisabled = false;
    GuiFrame* frame = editor->frame();
    editor->view->onMouseDown = [&](PaintContext&) { dragLoop(frame, &passes, &sawDisabled); };
    ws::stage::click({210, 110}, ws::stage::kLeft, false);
    EXPECT_TRUE(sawDisabled);
    // Losing the window stops the drawing but leaves the frame with the editor until close is
    // called.
    EXPECT_NE(editor->frame(), nullptr) << "nobody closed it";
    editor->close();
    EXPECT_EQ(editor->frame(), nullptr);
}

TEST_F(Editor, AStuckButtonEndsThroughTheWatchdog) {
    editor->open(host);
    ws::stage::setWatchdogPolls(600);
    int passes = 0;
    bool sawDisabled = false;
    GuiFrame* frame = editor->frame();
    editor->view->onMouseDown = [&](PaintContext&) { dragLoop(frame, &passes, &sawDisabled); };
    ws::stage::click({210, 110}, ws::stage::kLeft, false);
    EXPECT_EQ(ws::stage::watchdogTrips(), 1);
    // 600 polls / 6 = 100 passes, after which the watchdog ends the press. Drawing was not
    // disabled, so the loop ended through its own condition.
    EXPECT_EQ(passes, 100) << "six polls per look at the buttons";
    EXPECT_FALSE(sawDisabled);
}

}  // namespace
