// A control that shows its value as text on a bitmap or a coloured, bordered rectangle.
#pragma once

#include "GuiControl.h"

// The style bits shared by displays, text edits and option menus.
enum DisplayStyle : uint32_t {
    kStyleCheckAll = 0x1,
    kStyleShadow = 0x4,
    kStyle3DIn = 0x80,
    kStyle3DOut = 0x100,
    kStylePopupAbove = 0x200,
    kStyleCheckCurrent = 0x400,
    kStyleNoText = 0x800,
    kStyleHidden = 0x1000,
    kStyleDoubleClickEdit = 0x2000,
    kStyleDragValue = 0x80000000u,
};

// Every text the display formats goes into a buffer of this size (terminator included).
inline constexpr int32_t kDisplayTextSize = 256;
using ValueToTextFn = void (*)(float value, char* text);
using ValueToTextWithDataFn = void (*)(float value, char* text, void* data);

class ValueDisplay : public GuiControl {
public:
    // No listener, tag 0.
    ValueDisplay(const GuiRect& bounds, GuiBitmap* background, uint32_t style);

    void draw(PaintContext& context) override;

    virtual void setFontId(int32_t id);
    virtual void setFontColor(const GuiColor& color);
    virtual void setBackColor(const GuiColor& color);
    virtual void setFrameColor(const GuiColor& color);
    virtual void setShadowColor(const GuiColor& color);
    virtual void setAlign(TextAlign align);
    virtual void setBackgroundOffset(const GuiPoint& offset) { backgroundOffset_ = offset; }
    virtual void setValueToTextWithData(ValueToTextWithDataFn fn, void* data);
    virtual void setValueToText(ValueToTextFn fn) { valueToText_ = fn; }
    virtual void setSpareWord(intptr_t word) { spareWord_ = word; }
    virtual void setStyle(uint32_t style);
    virtual void setFontStyle(int32_t style);
    virtual void setTextTransparent(bool transparent) { textTransparent_ = transparent; }

    uint32_t style() const { return style_; }
    int32_t fontId() const { return fontId_; }
    TextAlign align() const { return align_; }
    const GuiColor& fontColor() const { return fontColor_; }

protected:
    // Background, border and text; bitmap replaces the background bitmap for this draw.
    void drawText(PaintContext& context, const char* text, GuiBitmap* bitmap);

    ValueToTextFn valueToText_ = nullptr;
    ValueToTextWithDataFn valueToTextWithData_ = nullptr;
    intptr_t spareWord_ = 0;
    void* userData_ = nullptr;
    TextAlign align_ = kAlignCenter;
    uint32_t style_;
    int32_t fontId_ = 3;
    int32_t fontStyle_ = 0;
    GuiColor fontColor_ = kWhiteColor;
    GuiColor backColor_ = kBlackColor;
    GuiColor frameColor_ = kBlackColor;
    GuiColor shadowColor_ = kRedColor;
    GuiPoint backgroundOffset_{};
    bool textTransparent_ = true;

private:
    void drawBackground(PaintContext& context, GuiBitmap* bitmap);
    void drawBorder(PaintContext& context);
    // Stores the value; a change marks the display for redraw.
    template <class T>
    void change(T& field, const T& value);
};
