// Four-image controls and the roll-over button's press, drag out and back, and release.
#include "RollOverButton.h"

#include "ControlInteger.h"
#include "GuiBitmap.h"
#include "GuiFrame.h"

namespace {

// Takes the low three bytes as the first three colour components, lowest byte first: 0xC8D0D4
// becomes {0xD4, 0xD0, 0xC8, 0}.
GuiColor buttonFace() {
    ws::Color c = ws::systemColor(ws::kColorButtonFace);
    return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 0};
}

}  // namespace

BitmapModeControl::BitmapModeControl(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* off,
                                     GuiBitmap* offOver, GuiBitmap* on, GuiBitmap* onOver, BitmapDrawMode mode,
                                     uint8_t alpha)
    : GuiControl(bounds, listener, tag, off), offOver_(Counted<GuiBitmap>::retain(offOver)),
      on_(Counted<GuiBitmap>::retain(on)), onOver_(Counted<GuiBitmap>::retain(onOver)), drawMode_(mode), alpha_(alpha) {
}

BitmapModeControl::~BitmapModeControl() = default;

void BitmapModeControl::setMouseOver(bool over) {
    mouseOver_ = over;
    setNeedsRedraw(true);
}

void BitmapModeControl::setDrawMode(BitmapDrawMode mode) {
    drawMode_ = mode;
    setNeedsRedraw(true);
}

void BitmapModeControl::setAlpha(uint8_t alpha) {
    alpha_ = alpha;
    setNeedsRedraw(true);
}

void RollOverButton::drawBitmap(GuiBitmap* bitmap, PaintContext& context, const GuiRect& rect, const GuiPoint& source) {
    context.setFillColor(buttonFace());
    context.setFrameColor(buttonFace());
    context.fillRect(rect);
    context.drawFrameRect(rect);
    // The clearing comes first, so a null bitmap still wipes the old image, which could otherwise
    // show through a transparent or blended one.
    if (!bitmap)
        return;
    switch (drawMode_) {
    case kDrawPlain: bitmap->draw(context, rect, source); break;
    case kDrawTransparent: bitmap->drawTransparent(context, rect, source); break;
    case kDrawBlended: bitmap->drawBlended(context, rect, source, alpha_); break;
    default: break;
    }
}

void RollOverButton::draw(PaintContext& context) {
    if (background_ && offOver_ && on_ && onOver_) {
        // A held button shows its plain images, so the value alone picks between on_ and
        // background_. Exactly 1 counts as on: 0.5 shows an off image.
        bool over = mouseOver_ && !pressed_;
        GuiBitmap* image = value_ == 1.0f ? (over ? onOver_ : on_).get() : (over ? offOver_ : background_).get();
        drawBitmap(image, context, bounds_, source_);
    }
    setNeedsRedraw(false);
}

void RollOverButton::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()))
        return;
    float old = value_;
    // The truncated value decides the flip: 0.5 counts as 0 and becomes 1, while old keeps 0.5 for
    // a release outside.
    float pressedValue = controlInteger(value_) != 0 ? 0.0f : 1.0f;
    value_ = pressedValue;
    pressed_ = true;
    draw(context);
    if (frame_)
        frame_->beginEdit(tag_);
    bool wasInside = true;
    int32_t buttons = 0;
    do {
        buttons = PaintContext::mouseButtons();
        bool inside = mouseInside(context);
        // Redraws only when the mouse crosses the edge; wasInside starts true because the pressed
        // look is already drawn.
        if (inside != wasInside) {
            value_ = inside ? pressedValue : old;
            draw(context);
        }
        wasInside = inside;
        idle();
    } while (buttons & kLeftButton);
    if (frame_)
        frame_->endEdit(tag_);
    // The mouse may have moved during the last idle(), so its position is read again, and this
    // reading decides both the final value and the report.
    bool releasedInside = mouseInside(context);
    value_ = releasedInside ? pressedValue : old;
    draw(context);
    if (releasedInside)
        tellListener(&context);
    // Cleared last: the draw above still uses the plain images, and a listener that asks
    // isPressed() gets true.
    pressed_ = false;
}
