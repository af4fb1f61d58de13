// The base of everything the GUI library shows: a rectangle with flags and a reference count.
#pragma once

#include "GuiTypes.h"
#include "QpxProtocol.h"
#include "RefCounted.h"

class GuiFrame;
class GuiEditor;

// The character of the key record that Escape gives a view.
inline constexpr int32_t kEscapeCharacter = 0x1B;
class PaintContext;

enum DropKind : int32_t {
    kDropFiles = 0,  // data: array of pointers to file names; count: their number
    kDropText = 1,   // data: the text (not terminated); count: its size in bytes
};

class GuiView : public RefCounted {
public:
    explicit GuiView(const GuiRect& bounds);
    GuiView(const GuiView&) = delete;
    GuiView& operator=(const GuiView&) = delete;

    virtual ~GuiView() = default;
    virtual void draw(PaintContext& context);
    virtual void drawArea(PaintContext& context, const GuiRect& rect);
    // Edges inclusive.
    virtual bool intersects(const GuiRect& rect) const;
    virtual void mouseDown(PaintContext& context, const GuiPoint& point);
    virtual void redrawIfNeeded(PaintContext& context);
    virtual int32_t notify(GuiView* sender, const char* message);
    // -1: not handled.
    virtual int32_t keyDown(const KeyRecord& key);
    virtual int32_t keyUp(const KeyRecord& key);
    virtual bool drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point);
    virtual bool wheel(PaintContext* context, const GuiPoint& point, float distance);
    virtual void focusOut(PaintContext* context);
    virtual void focusIn(PaintContext* context);
    virtual bool needsRedraw() const;
    virtual void setNeedsRedraw(bool needed);
    virtual void setAcceptsMouse(bool accepts);
    virtual bool acceptsMouse() const;
    virtual void setMouseRect(const GuiRect& rect);
    virtual void mouseRect(GuiRect& out) const;
    // Edges inclusive.
    virtual bool contains(const GuiPoint& point) const;
    virtual void setTransparent(bool transparent);
    virtual bool isTransparent() const;
    // The mouse rect stays.
    virtual void setBounds(const GuiRect& rect);
    virtual void bounds(GuiRect& out) const;
    virtual void setFrame(GuiFrame* frame);
    virtual void setParent(GuiView* parent);
    virtual GuiEditor* editor() const;
    virtual bool onRemoved(GuiView* parent);
    virtual bool onAttached(GuiView* parent);

    void redrawNow();
    const GuiRect& rect() const { return bounds_; }
    GuiFrame* frame() const { return frame_; }
    GuiView* parent() const { return parent_; }

protected:
    GuiRect bounds_;
    GuiRect mouseRect_;
    GuiFrame* frame_ = nullptr;
    GuiView* parent_ = nullptr;
    bool needsRedraw_ = false;
    bool acceptsMouse_ = true;
    bool transparent_ = false;
};
