// The value text edit: value from text and back, the mouse drag, the edit field after a plain click.
#include "ValueTextEdit.h"

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A character that would go on with the number read before it: "5e", "1.2.3" and "5-3" are no
// numbers, while a word after one ("-6.0 dB", "5%") is not part of it.
bool goesOnWithNumber(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || std::strchr(".eE+-", c);
}

}  // namespace

bool readNumber(const char* text, float* out) {
    if (!text)
        return false;
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (end == number.c_str() || (*end && goesOnWithNumber(*end)) || !std::isfinite(value))
        return false;
    float read = float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
    *out = read == 0.0f ? 0.0f : read;  // a number too small for a float, or "-0", is zero without a sign
    return true;
}

ValueTextEdit::ValueTextEdit(const GuiRect& bounds, ControlListener* listener, int32_t tag, const char* text,
                             GuiBitmap* background, uint32_t style)
    : TextEdit(bounds, listener, tag, text, background, style) {
    takeNumber();
}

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

// A text that holds no number leaves the value as it was.
bool ValueTextEdit::takeNumber() {
    if (!readNumber(text_.data(), &number_))
        return false;
    value_ = clamp(number_);
    return true;
}

void ValueTextEdit::setText(const char* text) {
    TextEdit::setText(text);
    takeNumber();
}

// What was typed is kept only when it is a number; otherwise the field shows the value again.
void ValueTextEdit::textTaken() {
    if (!takeNumber())
        writeText();
}

void ValueTextEdit::setMin(float minimum) {
    TextEdit::setMin(minimum);
    value_ = clamp(number_);
}
void ValueTextEdit::setMax(float maximum) {
    TextEdit::setMax(maximum);
    value_ = clamp(number_);
}

float ValueTextEdit::plainValue() const {
    return value_;
}
float ValueTextEdit::value() const {
    return normalise(value_);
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

// The text is written from the value, not read back: the value keeps its precision.
void ValueTextEdit::writeText() {
    char text[kDisplayTextSize] = {};
    formatValue(text);
    number_ = value_;
    TextEdit::setText(text);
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
