// The value display: formatting through the callbacks, background, border, shadowed text.
#include "ValueDisplay.h"

#include <cstdio>

#include "GuiBitmap.h"

namespace {

// The colour setters ask this first: a new colour with the same red, green and blue leaves the
// field alone and causes no redraw.
bool sameColor(const GuiColor& a, const GuiColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Moves all four edges by the same amount, so the size stays: 10, 10, 50, 20 by 1 becomes 11, 11,
// 51, 21.
GuiRect shifted(const GuiRect& r, int32_t by) {
    return {r.left + by, r.top + by, r.right + by, r.bottom + by};
}

}  // namespace

ValueDisplay::ValueDisplay(const GuiRect& bounds, GuiBitmap* background, uint32_t style)
    : GuiControl(bounds, nullptr, 0, background), style_(style) {
    // A hidden display paints nothing, so it starts without a request to redraw.
    if (style & kStyleHidden)
        setNeedsRedraw(false);
}

template <class T>
void ValueDisplay::change(T& field, const T& value) {
    // Setting the same value again costs no redraw.
    if (field == value)
        return;
    field = value;
    setNeedsRedraw(true);
}

void ValueDisplay::setFontId(int32_t id) {
    change(fontId_, id);
}
void ValueDisplay::setAlign(TextAlign align) {
    change(align_, align);
}
void ValueDisplay::setStyle(uint32_t style) {
    change(style_, style);
}
void ValueDisplay::setFontStyle(int32_t style) {
    change(fontStyle_, style);
}

void ValueDisplay::setFontColor(const GuiColor& color) {
    if (!sameColor(fontColor_, color))
        change(fontColor_, color);
}
void ValueDisplay::setBackColor(const GuiColor& color) {
    if (!sameColor(backColor_, color))
        change(backColor_, color);
}
void ValueDisplay::setFrameColor(const GuiColor& color) {
    if (!sameColor(frameColor_, color))
        change(frameColor_, color);
}
void ValueDisplay::setShadowColor(const GuiColor& color) {
    if (!sameColor(shadowColor_, color))
        change(shadowColor_, color);
}

void ValueDisplay::setValueToTextWithData(ValueToTextWithDataFn fn, void* data) {
    valueToTextWithData_ = fn;
    // One pointer serves this callback and the text edit's own callback with data, so the later of
    // the two setters decides what it holds.
    userData_ = data;
}

void ValueDisplay::draw(PaintContext& context) {
    char text[kDisplayTextSize] = {};
    // The callback with data goes before the plain one; without either, two decimals are shown, so
    // 0.5 gives 0.50.
    if (valueToTextWithData_)
        valueToTextWithData_(value_, text, userData_);
    else if (valueToText_)
        valueToText_(value_, text);
    else
        std::snprintf(text, sizeof text, "%2.2f", value_);
    text[kDisplayTextSize - 1] = '\0';
    drawText(context, text, nullptr);
}

void ValueDisplay::drawText(PaintContext& context, const char* text, GuiBitmap* bitmap) {
    // Cleared before the hidden test, or a hidden display would keep its redraw request.
    setNeedsRedraw(false);
    if (style_ & kStyleHidden)
        return;
    drawBackground(context, bitmap);
    if (style_ & (kStyle3DIn | kStyle3DOut))
        drawBorder(context);
    if (style_ & kStyleNoText)
        return;
    context.setFont(fontId_, 0, fontStyle_);
    bool opaque = !textTransparent_;
    // The shadow is drawn first, one unit right and down, so that the text lies over it.
    if (style_ & kStyleShadow) {
        context.setFontColor(shadowColor_);
        context.drawText(text, shifted(bounds_, 1), opaque, align_);
    }
    context.setFontColor(fontColor_);
    context.drawText(text, bounds_, opaque, align_);
}

void ValueDisplay::drawBackground(PaintContext& context, GuiBitmap* bitmap) {
    if (!bitmap)
        bitmap = background_.get();
    if (bitmap) {
        // A bitmap stands in for both the fill and the plain frame, whatever the transparency.
        drawBitmap(*bitmap, context, bounds_, backgroundOffset_);
        return;
    }
    if (isTransparent())
        return;
    context.setFillColor(backColor_);
    context.fillRect(bounds_);
    // With a 3D style drawBorder() draws the edges instead, so the plain frame is left out.
    if (!(style_ & (kStyle3DIn | kStyle3DOut))) {
        context.setFrameColor(frameColor_);
        context.drawFrameRect(bounds_);
    }
}

void ValueDisplay::drawBorder(PaintContext& context) {
    // If both 3D bits are set, the inward look wins. It swaps the two colours: left and top take
    // backColor_, right and bottom frameColor_.
    bool in = style_ & kStyle3DIn;
    const GuiRect& r = bounds_;
    context.setFrameColor(in ? backColor_ : frameColor_);
    context.moveTo({r.left, r.bottom});
    context.lineTo({r.left, r.top});
    context.lineTo({r.right + 1, r.top});
    context.setFrameColor(in ? frameColor_ : backColor_);
    // Starts one below the top, so the top right corner keeps the colour of the first stroke.
    context.moveTo({r.right, r.top + 1});
    context.lineTo({r.right, r.bottom});
    context.lineTo({r.left, r.bottom});
}
