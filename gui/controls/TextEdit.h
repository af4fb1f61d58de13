// A display of a stored text that opens an edit field over itself when clicked (or double-clicked)
// and reports the new text when editing ends.
#pragma once

#include <array>
#include <optional>

#include "GuiFrame.h"
#include "ValueDisplay.h"

// Sent through notify to the text edit's parent (or frame) when editing ends. Compared by identity.
extern const char kMsgLooseFocus[];

using StringToTextFn = void (*)(const char* source, char* text);
using StringToTextWithDataFn = void (*)(const char* source, char* text, void* data);

class TextEdit : public ValueDisplay, public EditWindowColors {
public:
    static constexpr size_t kTextSize = 256;  // at most 255 characters

    // text: copied (null: empty); the double-click time is the system's, at least 250 ms.
    TextEdit(const GuiRect& bounds, ControlListener* listener, int32_t tag, const char* text, GuiBitmap* background,
             uint32_t style);
    ~TextEdit() override;

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    // Ends editing: the field's text becomes the text, a change is reported, the parent hears "LooseFocus".
    void focusOut(PaintContext* context) override;
    // Opens the edit field over the control (context: where the control's drawing offset comes from).
    void focusIn(PaintContext* context) override;
    ws::Gdi colorEditWindow(ws::DC dc) override;

    // Ignored for null or an equal text.
    virtual void setText(const char* text);
    virtual void getText(char* out) const;
    virtual void setStringToTextWithData(StringToTextWithDataFn fn, void* data);
    virtual void setStringToText(StringToTextFn fn) { stringToText_ = fn; }

    const char* text() const { return text_.data(); }
    ws::Window editWindow() const { return editWindow_; }
    uint32_t doubleClickTime() const { return doubleClickTime_; }

protected:
    // The text typed in the field has just become the text (before the end of editing is reported).
    virtual void textTaken() {}
    // True when this click completes a double click; otherwise the click is remembered.
    bool isDoubleClick();
    // The offset of the control's parent coordinates in the frame: the sum of the containers above it.
    GuiPoint parentOffset() const;

    ws::Gdi editBrush_ = nullptr;
    ws::Window editWindow_ = nullptr;
    ws::Gdi editFont_ = nullptr;
    std::array<char, kTextSize> text_{};
    std::optional<uint32_t> lastClick_;
    uint32_t doubleClickTime_;
    StringToTextFn stringToText_ = nullptr;
    StringToTextWithDataFn stringToTextWithData_ = nullptr;

private:
    bool openEditWindow(PaintContext* context);
    void cancelEditing();
    void endEditing(PaintContext* context, bool changed);
    void closeEditWindow();
    void reportEnd(PaintContext* context, bool changed);
    static intptr_t editProc(ws::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
};
