// A text edit for numbers: its value is read from its text ("12,5" reads as 12.5), clamped to its
// range; it can be dragged up and down with the mouse.
#pragma once

#include "TextEdit.h"

// Reads a number with ',' or '.' as the decimal mark into out, a word after it allowed ("-6.0 dB");
// false when the text holds none (NaN, infinities and a number that runs on, as "5e", are none).
bool readNumber(const char* text, float* out);

class ValueTextEdit : public TextEdit {
public:
    ValueTextEdit(const GuiRect& bounds, ControlListener* listener, int32_t tag, const char* text,
                  GuiBitmap* background, uint32_t style);

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    // A text that holds a number sets the value (clamped); another leaves the value as it was.
    void setText(const char* text) override;
    // The value is clamped again from the number the text held.
    void setMin(float minimum) override;
    void setMax(float maximum) override;
    // Normalised: 0 at the minimum, 1 at the maximum (0 when they are equal).
    void setValue(float normalised) override;
    float value() const override;
    // Its own formatter of the text written by setValue and shown by draw.
    void setValueToText(ValueToTextFn fn) override { ownValueToText_ = fn; }
    void setValueToTextWithData(ValueToTextWithDataFn fn, void* data) override;

    virtual float plainValue() const;
    virtual void setPlainValue(float value);
    // The last font id whose default size is size (above 0) becomes the font.
    virtual void setFontSize(int32_t size);
    virtual void setDragSteps(float step, float fineStep);
    // One move of a drag from (lastX, lastY) to (x, y): up raises the value by step per pixel.
    virtual void dragTo(PaintContext& context, int32_t x, int32_t y, int32_t lastX, int32_t lastY);
    virtual float clamp(float value) const;

    int32_t fontSize() const { return fontSize_; }

protected:
    void textTaken() override;

private:
    bool takeNumber();
    float normalise(float plain) const;
    void formatValue(char* text) const;
    void writeText();
    // control: the press held Control, so the drag starts from the default value.
    void drag(PaintContext& context, const GuiPoint& click, bool control);

    ValueToTextFn ownValueToText_ = nullptr;
    ValueToTextWithDataFn ownValueToTextWithData_ = nullptr;
    void* ownData_ = nullptr;
    float number_ = 0.0f;  // the number the text held last, before the clamp
    float dragStep_ = 0.01f;
    float fineDragStep_ = 0.0015f;
    int32_t fontSize_ = 10;
    bool dragged_ = false;
};
