// The top view of an editor: its window inside the host's window, the child views in drawing order,
// a modal and a focus view, event routing, painting and resizing.
#pragma once

#include <vector>

#include "Counted.h"
#include "GuiView.h"
#include "PaintContext.h"

class GuiBitmap;
class GuiDropTarget;

// A control with an edit window of its own answers the colours of that window (the edit window's
// user data points at this interface).
class EditWindowColors {
public:
    // Sets text and background colour in the context and answers the brush for the background.
    virtual ws::Gdi colorEditWindow(ws::DC dc) = 0;

protected:
    ~EditWindowColors() = default;
};

enum CursorShape : int32_t {
    kCursorSaved = 0,
    kCursorWait = 1,
    kCursorSizeWE = 2,
    kCursorSizeNS = 3,
    kCursorSizeAll = 4,
    kCursorSizeNESW = 5,
    kCursorSizeNWSE = 6,
};

class GuiFrame : public GuiView {
public:
    // parentWindow is the host's window as the host passes it; anything but a live window gives a
    // frame without a window.
    GuiFrame(const GuiRect& bounds, void* parentWindow, GuiEditor* editor);
    ~GuiFrame() override;

    void draw(PaintContext& context) override;
    void drawArea(PaintContext& context, const GuiRect& rect) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    void redrawIfNeeded(PaintContext& context) override;
    int32_t keyDown(const KeyRecord& key) override;
    int32_t keyUp(const KeyRecord& key) override;
    bool drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) override;
    bool wheel(PaintContext* context, const GuiPoint& point, float distance) override;
    GuiEditor* editor() const override { return editor_; }

    // The frame holds the creator's reference from here on; false when the list cannot grow.
    virtual bool addChild(GuiView* view);
    // With release, the creator's reference is given back (only for a view that was a child).
    virtual bool removeChild(GuiView* view, bool release);
    virtual bool removeAll(bool release);
    virtual bool hasChild(GuiView* view) const;
    virtual int32_t childCount() const;
    virtual GuiView* childAt(int32_t index) const;

    bool setDropTarget(bool on);
    void setBackground(GuiBitmap* bitmap);
    GuiBitmap* background() const { return background_.get(); }
    bool setModalView(GuiView* view);
    GuiView* modalView() const { return modalView_; }
    void setFocusView(GuiView* view);
    GuiView* focusView() const { return focusView_; }

    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);
    void idle();
    uint32_t tickCount() const;
    static int32_t knobDragMode();
    bool mouseLocation(GuiPoint& out) const;
    GuiView* viewUnderMouse() const;
    void setCursorShape(int32_t shape);

    bool anyNeedsRedraw() const;
    void updateNow();
    void drawViewNow(GuiView* view);
    bool resize(int32_t width, int32_t height);

    ws::Window window() const { return window_; }
    ws::Window parentWindow() const { return parentWindow_; }
    bool isDrawingEnabled() const { return drawingEnabled_; }
    bool neverPainted() const { return neverPainted_; }
    int32_t childCapacity() const { return static_cast<int32_t>(children_.capacity()); }

    // The frame window's messages (the window procedure hands them over).
    intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Drawing stops for good (the window is gone or the editor is closing).
    void disableDrawing() { drawingEnabled_ = false; }

private:
    bool createWindow(ws::Window parent);
    void registerNewDropTarget();
    void paint();
    void click(intptr_t lParam);
    void turnWheel(uintptr_t wParam);
    void pressEscape();
    // Focus view, modal view, then the children from the top: the first answer other than -1.
    int32_t routeKey(const KeyRecord& key, int32_t (GuiView::*handler)(const KeyRecord&));
    intptr_t colorEditWindow(ws::DC dc, intptr_t editWindow);
    // Runs the draw on a context of the window's device context; nothing without one.
    template <class Draw>
    void onWindowContext(Draw&& draw);

    GuiEditor* editor_;
    ws::Window parentWindow_ = nullptr;
    Counted<GuiBitmap> background_;
    std::vector<GuiView*> children_;
    GuiView* modalView_ = nullptr;
    GuiView* focusView_ = nullptr;
    bool neverPainted_ = true;
    bool drawingEnabled_ = true;
    bool dropTargetRegistered_ = false;
    ws::Window window_ = nullptr;
    ws::Cursor savedCursor_ = nullptr;
};
