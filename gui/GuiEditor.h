// The base of every editor with a window: owns the frame, keeps the editor rectangle, runs idle
// work and the idle pump that drag loops call.
#pragma once

#include "EditorBase.h"

class EffectBaseExt;
class GuiFrame;
struct AudioLibraryVersion;

// The GUI library's version, set at start-up; nothing reads it.
extern const AudioLibraryVersion libraryVersionStamp;

class GuiEditor : public EditorBase {
public:
    // Becomes the effect's editor (which flags the record as having one).
    explicit GuiEditor(EffectBaseExt* effect);
    ~GuiEditor() override;

    intptr_t editorRect(EditorRect** out) override;
    // Closes a frame that is still open first; derived editors call this, then build their frame.
    intptr_t open(void* parentWindow) override;
    // Deletes the frame; inside an event handler the close waits until the outermost one returns.
    void close() override;
    void idle() override;
    intptr_t keyDown(KeyRecord* key) override;
    intptr_t keyUp(KeyRecord* key) override;
    intptr_t setKnobDragMode(int32_t mode) override;
    bool wheel(float distance) override;
    void parameterChanged(int32_t index, float value) override;
    virtual void redrawNow();
    // Idle work for drag loops: about every 50 ms a pass (idle, at most one paint, the host's idle);
    // otherwise a 4 ms sleep.
    virtual void idlePump();
    // The texts of the editor's displays and text edits, by control tag, into a buffer of 256 bytes;
    // here the text stays as it is.
    virtual void valueToText(float value, char* text, int32_t tag) {}
    virtual void stringToText(const char* source, char* text, int32_t tag) {}

    EffectBaseExt* effectExt() const { return effectExt_; }
    GuiFrame* frame() const { return frame_; }
    const EditorRect& rect() const { return rect_; }
    uint32_t nextIdleTick() const { return nextIdleTick_; }
    bool closePending() const { return closePending_; }
    static int32_t knobDragMode();

    // Brackets an event handler of the frame; leaving the outermost one runs a close asked meanwhile.
    void enterEvent() { ++eventDepth_; }
    void leaveEvent();

protected:
    // The frame a derived editor built in its open; owned from here on.
    void setFrame(GuiFrame* frame) { frame_ = frame; }

    EditorRect rect_{0, 0, 0, 0};
    GuiFrame* frame_ = nullptr;

private:
    void deleteFrame();

    EffectBaseExt* effectExt_;
    uint32_t nextIdleTick_;
    bool idleGuard_ = false;
    int32_t eventDepth_ = 0;
    bool closePending_ = false;
};
