// The value text edit: value from text and back, the mouse drag, the edit field after a plain click.
#include "ValueTextEdit.h"

#include <cstdio>
#include <string>

float textToFloat(const char* text) {
    if (!text)
        return 0.0f;
    std::string number(text);
    for (char& c : number)
        if (c == ',')
            c = '.';
    float value = 0.0f;
    return std::sscanf(number.c_str(), "%f", &value) == 1 ? value : 0.0f;
}

ValueTextEdit::ValueTextEdit(const GuiRect& bounds, ControlListener* listener, int32_t tag, const char* text,
                             GuiBitmap* background, uint32_t style)
    : TextEdit(bounds, listener, tag, text, background, style) {}

float ValueTextEdit::clamp(float value) const {
    if (value > maximum_)
        return maximum_;
    if (value < minimum_)
        return minimum_;
    return value;
}

float ValueTextEdit::normalise(float plain) const {
    return maximum_ != minimum_ ? (plain - minimum_) / (maximum_ - minimum_) : 0.0f;
}

// What the getters read from the text becomes the stored value, so that draws show what they answer.
float ValueTextEdit::readText() const {
    auto* self = const_cast<ValueTextEdit*>(this);  // controls are never made const
    self->value_ = clamp(textToFloat(text_.data()));
    return value_;
}

float ValueTextEdit::plainValue() const {
    return readText();
}
float ValueTextEdit::value() const {
    return normalise(readText());
}

void ValueTextEdit::setValueToTextWithData(ValueToTextWithDataFn fn, void* data) {
    ownValueToTextWithData_ = fn;
    ownData_ = data;
}

// Without a formatter the value is written with two decimals, as draw shows it.
void ValueTextEdit::formatValue(char* text) const {
    if (ownValueToText_)
        ownValueToText_(value_, text);
    else if (ownValueToTextWithData_)
        ownValueToTextWithData_(value_, text, ownData_);
    else
        std::snprintf(text, kDisplayTextSize, "%2.2f", double(value_));
    text[kDisplayTextSize - 1] = '\0';
}

void ValueTextEdit::writeText() {
    char text[kDisplayTextSize] = {};
    formatValue(text);
    setText(text);
}

void ValueTextEdit::setValue(float normalised) {
    value_ = clamp(minimum_ + (maximum_ - minimum_) * normalised);
    writeText();
}

void ValueTextEdit::setPlainValue(float value) {
    value_ = clamp(value);
    writeText();
}

void ValueTextEdit::setFontSize(int32_t size) {
    if (size > 0)
        fontSize_ = size;
    for (int32_t id = 0; id < 8; ++id)
        if (PaintContext::defaultFontSize(id) == fontSize_)
            setFontId(id);
}

void ValueTextEdit::setDragSteps(float step, float fineStep) {
    dragStep_ = step;
    fineDragStep_ = fineStep;
}

void ValueTextEdit::draw(PaintContext& context) {
    char text[kDisplayTextSize] = {};
    formatValue(text);
    drawText(context, text, nullptr);
}

// Steps from the value as stored, so that fine steps add up whatever the text's precision.
void ValueTextEdit::dragTo(PaintContext&, int32_t, int32_t y, int32_t, int32_t lastY) {
    int32_t buttons = PaintContext::mouseButtons();
    float n = normalise(value_);
    if (buttons == (kLeftButton | kControlKey))
        n = defaultValue_;
    else
        n -= float(y - lastY) * (buttons == (kLeftButton | kShiftKey) ? fineDragStep_ : dragStep_);
    setValue(n);
    dragged_ = true;
}

void ValueTextEdit::drag(PaintContext& context, const GuiPoint& click, bool control) {
    if (control)
        setValue(defaultValue_);
    frame_->setCursorShape(kCursorSizeNS);
    redrawIfNeeded(context);
    GuiPoint last = click, where = click;
    while (PaintContext::mouseButtons() & kLeftButton) {
        context.mouseLocation(where);
        if (!(where == last)) {
            dragTo(context, where.x, where.y, last.x, last.y);
            last = where;
            redrawIfNeeded(context);
            tellListener(&context);
        }
        idle();
    }
    tellListener(&context);
}

void ValueTextEdit::mouseDown(PaintContext& context, const GuiPoint& point) {
    int32_t buttons = pressButtons();
    if (!takesLeftClick(buttons) || !frame_)
        return;
    dragged_ = false;
    bool control = buttons & kControlKey;
    if ((style_ & kStyleDragValue) && !frame_->focusView())
        drag(context, point, control);
    frame_->setCursorShape(kCursorSaved);
    if (mouseInside(context) && frame_->focusView() != this && !control && !dragged_) {
        frame_->setFocusView(this);
        focusIn(nullptr);
    }
}

// The stored value follows the text typed, so that draws and drags go on from it.
void ValueTextEdit::focusOut(PaintContext* context) {
    TextEdit::focusOut(context);
    readText();
}
