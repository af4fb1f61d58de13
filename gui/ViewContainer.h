// A view that holds other views in coordinates of its own, drawn over a background through an
// offscreen bitmap, and passes events on to them.
#pragma once

#include <memory>

#include "Counted.h"
#include "GuiView.h"

class GuiBitmap;
class OffscreenPaintContext;

// Asked of a view through notify: a container answers true. Compared by identity, not by text.
extern const char kMsgCheckIfViewContainer[];

enum RedrawMode : int32_t {
    kRedrawWhole = 0,    // idle updates redraw the whole container when anything in it changed
    kRedrawChanged = 1,  // only the children that changed
    kRedrawNever = 2,    // idle updates leave it alone (2 and above)
};

struct ViewContainerNode {
    GuiView* view;
    ViewContainerNode* next;
    ViewContainerNode* previous;
};

class ViewContainer : public GuiView {
public:
    // The background gets a reference of the container's own (null allowed).
    ViewContainer(const GuiRect& bounds, GuiFrame* frame, GuiBitmap* background);
    ~ViewContainer() override;

    void draw(PaintContext& context) override;
    // rect in the parent's coordinates.
    void drawArea(PaintContext& context, const GuiRect& rect) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    void redrawIfNeeded(PaintContext& context) override;
    int32_t notify(GuiView* sender, const char* message) override;
    int32_t keyDown(const KeyRecord& key) override;
    int32_t keyUp(const KeyRecord& key) override;
    bool drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) override;
    bool wheel(PaintContext* context, const GuiPoint& point, float distance) override;
    void focusOut(PaintContext* context) override;
    void focusIn(PaintContext* context) override;
    bool needsRedraw() const override;
    bool contains(const GuiPoint& point) const override;
    void setBounds(const GuiRect& rect) override;
    bool onRemoved(GuiView* parent) override;
    bool onAttached(GuiView* parent) override;

    virtual void addChildWithMouseRect(GuiView* view, const GuiRect& mouseRect, bool acceptsMouse);
    // The container takes a reference of its own; the creator keeps (and later gives back) its own.
    virtual void addChild(GuiView* view);
    // With release the creator's reference goes too.
    virtual void removeChild(GuiView* view, bool release);
    virtual void removeAll(bool release);
    virtual bool hasChild(GuiView* view) const;
    virtual int32_t childCount() const;
    virtual GuiView* childAt(int32_t index) const;
    virtual void setBackgroundColor(const GuiColor& color) { backgroundColor_ = color; }
    virtual void backgroundColor(GuiColor& out) const { out = backgroundColor_; }
    virtual void setBackground(GuiBitmap* bitmap);
    virtual GuiBitmap* background() const { return background_.get(); }
    virtual void setBackgroundOffset(const GuiPoint& point) { backgroundOffset_ = point; }
    virtual const GuiPoint& backgroundOffset() const { return backgroundOffset_; }
    virtual void setRedrawMode(int32_t mode) { redrawMode_ = mode; }
    virtual int32_t redrawMode() const { return redrawMode_; }
    virtual void setUseOffscreen(bool use);

    // The last child whose mouse rect holds the mouse; null without a frame or when none does.
    GuiView* viewUnderMouse() const;
    bool hasOffscreen() const { return offscreen_ != nullptr; }

private:
    // The drawing offset and window origin of a context, kept while children are reached through it.
    struct SavedCoordinates {
        GuiPoint offset, origin;
    };
    SavedCoordinates enterContainerCoordinates(PaintContext& context) const;
    static void leaveContainerCoordinates(PaintContext& context, const SavedCoordinates& saved);
    GuiPoint toLocal(const GuiPoint& point) const { return {point.x - bounds_.left, point.y - bounds_.top}; }
    // Makes the offscreen context when the container uses one and has none; false when it has none after.
    bool ensureOffscreen();
    void destroyOffscreen();
    // The context children draw into: the offscreen one, else the caller's in container coordinates.
    // A transparent container's offscreen starts from what lies under target (from source).
    PaintContext& beginDrawing(PaintContext& context, SavedCoordinates& saved, const GuiRect& target,
                               const GuiPoint& source);
    void endDrawing(PaintContext& context, const SavedCoordinates& saved, const GuiRect& target,
                    const GuiPoint& source);
    void drawBackgroundUnder(PaintContext& context, const GuiRect& rect);
    void redrawChangedChildren(PaintContext& context);
    int32_t routeKey(const KeyRecord& key, int32_t (GuiView::*handler)(const KeyRecord&));
    void unlink(ViewContainerNode* node, bool release);

    ViewContainerNode* first_ = nullptr;
    ViewContainerNode* last_ = nullptr;
    Counted<GuiBitmap> background_;
    int32_t redrawMode_ = kRedrawWhole;
    bool useOffscreen_ = true;
    std::unique_ptr<OffscreenPaintContext> offscreen_;
    GuiColor backgroundColor_ = kBlackColor;
    GuiPoint backgroundOffset_{};
};
