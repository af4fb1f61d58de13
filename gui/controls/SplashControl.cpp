// Splash and about box: opening as the modal view, closing by click or call, the text lines.
#include "SplashControl.h"


#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "HostInput.h"

// Keeps its open state in the control's value: nonzero means open. Opening first asks the frame
// for the modal place, then swaps the control's bounds for the picture's rectangle; each way of
// closing puts the saved bounds back and gives up the modal place. A click closes with the paint
// context at hand, while Escape goes through close(), which works without one. The about box adds
// its text lines on top of the picture.
SplashControl::SplashControl(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* picture,
                             const GuiRect& splashRect, const GuiPoint& source)
    : GuiControl(bounds, listener, tag, picture), splashRect_(splashRect), source_(source) {}

void SplashControl::drawPicture(PaintContext& context) {
    if (isOpen() && background_)
        drawBitmap(*background_, context, splashRect_, source_);
}

void SplashControl::draw(PaintContext& context) {
    drawPicture(context);
    setNeedsRedraw(false);
}

void SplashControl::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()))
        return;
    if (isOpen())
        closeByClick(context);
    else
        open(context);
    setNeedsRedraw(true);
}

// A frame that has a modal view already keeps the splash closed.
void SplashControl::open(PaintContext& context) {
    // The modal place is won before anything changes, so a refusal leaves value and bounds as they
    // were and the listener hears nothing.
    if (!frame_ || !frame_->setModalView(this))
        return;
    value_ = 1.0f;
    savedBounds_ = bounds_;
    bounds_ = splashRect_;
    // Must follow the new value, since drawPicture() paints nothing while the control counts as
    // closed.
    draw(context);
    tellListener(&context);
}

void SplashControl::closeByClick(PaintContext& context) {
    value_ = 0.0f;
    bounds_ = savedBounds_;
    if (frame_) {
        frame_->setModalView(nullptr);
        // The whole frame is drawn to remove the picture. Value and bounds are reset first, so
        // this control already draws as closed.
        frame_->draw(context);
    }
    tellListener(&context);
}

int32_t SplashControl::keyDown(const KeyRecord& key) {
    // Returns -1 for a key it does not use and 1 for the Escape that closes it.
    if (!isOpen() || key.character != kEscapeCharacter)
        return -1;
    close();
    tellListener(nullptr);
    return 1;
}

// The saved bounds are those of an opening; a splash that is not open keeps its own.
void SplashControl::close() {
    setNeedsRedraw(true);
    // Has to come before the value is cleared, because isOpen() reads that value.
    if (isOpen())
        bounds_ = savedBounds_;
    value_ = 0.0f;
    // Another view's modal place is left alone, so calling this on a closed splash does not end
    // someone else's modal state.
    if (frame_ && frame_->modalView() == this) {
        frame_->setModalView(nullptr);
        frame_->drawViewNow(nullptr);
    }
}

void AboutBox::draw(PaintContext& context) {
    if (isOpen()) {
        drawPicture(context);
        context.setFont(3, 10, 0);
        // Lines are drawn in order, so where the rectangles overlap the second lies over the
        // first.
        for (const Line* line : {&line1_, &line2_}) {
            if (!line->shown)
                continue;
            context.setFontColor(line->color);
            context.drawText(line->text.data(), line->rect, false, line->align);
        }
    }
    setNeedsRedraw(false);
}

void AboutBox::setLine(Line& line, const char* text, const GuiRect& rect, const GuiColor& color, TextAlign align) {
    line.rect = rect;
    line.color = color;
    line.align = align;
    if (text)
        HostInput::copyText(line.text.data(), line.text.size(), text);
    // Set even for a null text, so such a call can move or recolour a line; one that never had a
    // text is drawn empty.
    line.shown = true;
}

void AboutBox::setLine1(const char* text, const GuiRect& rect, const GuiColor& color, TextAlign align) {
    setLine(line1_, text, rect, color, align);
}

void AboutBox::setLine2(const char* text, const GuiRect& rect, const GuiColor& color, TextAlign align) {
    setLine(line2_, text, rect, color, align);
}
