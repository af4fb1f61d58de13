// The drawing context of views: a device context with the library's pen, brush, font and offset.
#pragma once

#include "GuiTypes.h"
#include "WindowSystem.h"

class GuiView;

class PaintContext {
public:
    // Any of the three may be null: without a device context nothing is drawn.
    PaintContext(GuiView* owner, ws::DC dc, ws::Window window);
    virtual ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    void moveTo(const GuiPoint& point);
    void lineTo(const GuiPoint& point);
    void drawPolyline(const GuiPoint* points, int32_t count);
    void setLineStyle(LineStyle style);
    void drawFrameRect(const GuiRect& rect);
    // The inside of the outline drawFrameRect draws for the same rect.
    void fillRect(const GuiRect& rect);
    void setFontColor(const GuiColor& color);
    void setFrameColor(const GuiColor& color);
    void setFillColor(const GuiColor& color);
    // Font ids 0 to 7 (others: 0); size 0 takes the id's default size; style: FontStyle bits.
    void setFont(int32_t fontId, int32_t size, int32_t style);
    void drawText(const char* text, const GuiRect& rect, bool opaque, TextAlign align);
    // The default size of font ids 0 to 7; -1 for other ids.
    static int32_t defaultFontSize(int32_t fontId);
    // The font setFont makes for an id (0 to 7), a size in pixels and FontStyle bits.
    static ws::FontDesc fontDescription(int32_t fontId, int32_t size, int32_t style);

    // The current buttons and modifiers (ButtonState bits); swapped buttons are honoured.
    static int32_t mouseButtons();
    static void setSwappedButtons(bool swapped);
    // The cursor relative to the window origin taken at construction.
    void mouseLocation(GuiPoint& out) const;

    void setOffset(int32_t x, int32_t y) { offsetX_ = x, offsetY_ = y; }
    // The screen point that mouseLocation measures from.
    void setWindowOrigin(const GuiPoint& origin) { originX_ = origin.x, originY_ = origin.y; }
    GuiPoint windowOrigin() const { return {originX_, originY_}; }
    GuiPoint offset() const { return {offsetX_, offsetY_}; }
    ws::DC dc() const { return dc_; }
    ws::Window window() const { return window_; }
    GuiView* owner() const { return owner_; }
    const GuiRect& clipRect() const { return clipRect_; }
    int32_t fontId() const { return fontId_; }
    int32_t fontSize() const { return fontSize_; }
    int32_t lineWidth() const { return lineWidth_; }
    LineStyle lineStyle() const { return lineStyle_; }
    const GuiColor& fontColor() const { return fontColor_; }
    const GuiColor& frameColor() const { return frameColor_; }
    const GuiColor& fillColor() const { return fillColor_; }

protected:
    // Takes the device context and gives it the context's pen, brush, colours and background mode.
    void attach(ws::DC dc);
    void makePen();
    // Selects a new object of the context's own and deletes the one it replaces.
    void replaceOwned(ws::Gdi& owned, ws::Gdi made);

    int32_t originX_ = 0, originY_ = 0;
    int32_t offsetX_ = 0, offsetY_ = 0;
    ws::DC dc_;
    ws::Window window_;
    GuiView* owner_;
    int32_t fontSize_ = 0, fontId_ = 0;
    GuiColor fontColor_ = kWhiteColor;
    int32_t lineWidth_ = 1;
    GuiColor frameColor_ = kWhiteColor;
    GuiColor fillColor_ = kBlackColor;
    LineStyle lineStyle_ = kLineSolid;
    GuiRect clipRect_{0, 0, 1000, 1000};
    ws::Gdi brush_ = nullptr, pen_ = nullptr, font_ = nullptr;
    ws::Gdi savedBrush_ = nullptr, savedPen_ = nullptr, savedFont_ = nullptr;
    int32_t penStyle_ = ws::kPenSolid;
    bool ownsDc_ = false;  // a memory context made for this one
};
