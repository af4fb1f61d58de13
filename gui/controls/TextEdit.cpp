// The text edit: its edit field's life (opened on a click or double click, ended by Return, focus
// loss or a click elsewhere), the colours the frame asks for, and the report of a changed text.
#include "TextEdit.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "HostInput.h"
#include "ScopeGuard.h"

// Shows a stored text and swaps it for a native edit window while the user types. A click takes
// the frame's focus and opens the window; Return, a lost keyboard focus or a call of focusOut()
// copies the window's text back, destroys the window and then reports. editWindow_ is the state
// this turns on: while it is set, draw() paints nothing and focusIn() does nothing, and once it is
// null a further focusOut() returns at once.
const char kMsgLooseFocus[] = "LooseFocus";

namespace {

// One edit field exists at a time (the frame has one focus view).
ws::WindowProc gPreviousEditProc = nullptr;
constexpr uint32_t kLeastDoubleClickTime = 250;
// One less than the buffer: 255 characters and the terminator fill the 256 of text_.
constexpr uintptr_t kEditTextLimit = TextEdit::kTextSize - 1;

// Copies the UTF-8 text up to the buffer's size, without the start of a character cut at the end.
void copyWholeCharacters(std::array<char, TextEdit::kTextSize>& out, const char* text) {
    HostInput::copyText(out.data(), out.size(), text);
    size_t length = std::strlen(out.data());
    if (!text || text[length] == '\0')
        return;
    size_t lead = length;
    while (lead > 0 && length - lead < 4 && (uint8_t(out[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0 || uint8_t(out[lead - 1]) < 0xC0)
        return;  // no character was cut
    const auto first = uint8_t(out[lead - 1]);
    const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (length - (lead - 1) < need)
        out[lead - 1] = '\0';
}

}  // namespace

TextEdit::TextEdit(const GuiRect& bounds, ControlListener* listener, int32_t tag, const char* text,
                   GuiBitmap* background, uint32_t style)
    : ValueDisplay(bounds, background, style),
      doubleClickTime_(std::max(ws::doubleClickTime(), kLeastDoubleClickTime)) {
    listener_ = listener;
    tag_ = tag;
    copyWholeCharacters(text_, text);
}

TextEdit::~TextEdit() {
    closeEditWindow();
    // closeEditWindow() returns early when no window is open, so a brush may still be left here.
    if (editBrush_)
        ws::deleteObject(editBrush_);
}

void TextEdit::setText(const char* text) {
    if (!text || std::strncmp(text, text_.data(), kTextSize - 1) == 0)
        return;
    copyWholeCharacters(text_, text);
    setNeedsRedraw(true);
}

void TextEdit::getText(char* out) const {
    // Copies the whole array, so out needs room for kTextSize bytes however short the text is.
    if (out)
        std::memcpy(out, text_.data(), text_.size());
}

void TextEdit::setStringToTextWithData(StringToTextWithDataFn fn, void* data) {
    stringToTextWithData_ = fn;
    userData_ = data;
}

void TextEdit::draw(PaintContext& context) {
    if (editWindow_)
        return;
    char shown[kDisplayTextSize] = {};
    // The callback with data goes before the plain one. Neither is told the buffer's size, so both
    // must keep to kDisplayTextSize.
    if (stringToTextWithData_)
        stringToTextWithData_(text_.data(), shown, userData_);
    else if (stringToText_)
        stringToText_(text_.data(), shown);
    else
        HostInput::copyText(shown, sizeof shown, text_.data());
    shown[kDisplayTextSize - 1] = '\0';
    drawText(context, shown, nullptr);
}

// Compared wrap-safely: a click is a double click when it comes less than the double-click time after
// the one remembered, whatever the tick count's value.
bool TextEdit::isDoubleClick() {
    uint32_t now = frame_ ? frame_->tickCount() : ws::tickCount();
    // Example: a click remembered at 0xFFFFFFF0 and one at 0x10 are 32 ms apart, although the
    // count wrapped between them.
    if (!lastClick_ || static_cast<int32_t>(now - *lastClick_) >= static_cast<int32_t>(doubleClickTime_)) {
        lastClick_ = now;
        return false;
    }
    // Forgotten once used, so a third quick click starts a new pair instead of completing another
    // one.
    lastClick_.reset();
    return true;
}

void TextEdit::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!takesLeftClick(pressButtons()) || !frame_ || frame_->focusView() == this)
        return;
    if ((style_ & kStyleDoubleClickEdit) && !isDoubleClick())
        return;
    frame_->setFocusView(this);
    focusIn(&context);
}

GuiPoint TextEdit::parentOffset() const {
    GuiPoint offset{};
    // Starts at the parent, so the control's own position is not included: containers at left 10
    // and 5 give an x of 15.
    for (const GuiView* at = parent_; at; at = at->parent())
        offset.x += at->rect().left, offset.y += at->rect().top;
    return offset;
}

void TextEdit::focusIn(PaintContext* context) {
    if (editWindow_ || openEditWindow(context))
        return;
    if (frame_ && frame_->focusView() == this)
        frame_->setFocusView(nullptr);  // keys and drops stay free
}

bool TextEdit::openEditWindow(PaintContext* context) {
    if (!frame_ || !frame_->window())
        return false;
    GuiPoint shift = context ? context->offset() : parentOffset();
    uint32_t align = align_ == kAlignLeft ? ws::kEditLeft : align_ == kAlignRight ? ws::kEditRight : ws::kEditCenter;
    editWindow_ = ws::createWindow(
        ws::kEditClass, text_.data(), ws::kStyleChild | ws::kStyleVisible | ws::kEditAutoHScroll | align,
        bounds_.left + shift.x, bounds_.top + shift.y, bounds_.width() + 1, bounds_.height() + 1, frame_->window());
    if (!editWindow_)
        return false;
    ws::FontDesc font = PaintContext::fontDescription(fontId_, PaintContext::defaultFontSize(fontId_), 0);
    font.weight = 400;
    font.pitchFamily = 0x22;
    editFont_ = ws::createFont(font);
    // Stored as the EditWindowColors base, whose address can differ from the TextEdit's. Readers
    // must cast back through the same type, as editProc() does.
    ws::setUserData(editWindow_, reinterpret_cast<intptr_t>(static_cast<EditWindowColors*>(this)));
    ws::sendMessage(editWindow_, ws::kMsgSetFont, reinterpret_cast<uintptr_t>(editFont_), 0);
    ws::sendMessage(editWindow_, ws::kEditSetMargins, 0, 0);
    ws::sendMessage(editWindow_, ws::kEditSetSelection, 0, -1);
    ws::sendMessage(editWindow_, ws::kEditLimitText, kEditTextLimit, 0);
    ws::setFocus(editWindow_);
    // Replaced last, so the messages sent during the setup above go to the field's original
    // procedure.
    gPreviousEditProc = ws::setWindowProc(editWindow_, editProc);
    return true;
}

intptr_t TextEdit::editProc(ws::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    bool ends = message == ws::kMsgKillFocus || (message == ws::kMsgKeyDown && wParam == uintptr_t(ws::kVkReturn));
    bool cancels = message == ws::kMsgKeyDown && wParam == uintptr_t(ws::kVkEscape);
    if (ends || cancels) {
        if (auto* owner = reinterpret_cast<EditWindowColors*>(ws::userData(window))) {
            auto* edit = static_cast<TextEdit*>(owner);
            if (cancels)
                edit->cancelEditing();
            else
                edit->focusOut(nullptr);
        }
    }
    return ws::callWindowProc(gPreviousEditProc, window, message, wParam, lParam);
}

// Escape: the field goes without its text; the edit keeps the text it had.
void TextEdit::cancelEditing() {
    if (editWindow_)
        endEditing(nullptr, false);
}

// The field goes, the frame's focus with it, and the listener hears of the end.
void TextEdit::endEditing(PaintContext* context, bool changed) {
    closeEditWindow();
    if (frame_ && frame_->focusView() == this)
        frame_->setFocusView(nullptr);
    setNeedsRedraw(true);
    reportEnd(context, changed);
}

void TextEdit::closeEditWindow() {
    // The member is emptied and the user data cleared before the focus moves, because moving it or
    // destroying the window can bring kMsgKillFocus back into editProc().
    ws::Window window = std::exchange(editWindow_, nullptr);
    if (!window)
        return;
    ws::setUserData(window, 0);
    if (ws::focusWindow() == window)
        ws::setFocus(nullptr);
    ws::destroyWindow(window);
    // The font and brush are deleted after the window that uses them.
    if (editFont_)
        ws::deleteObject(std::exchange(editFont_, nullptr));
    if (editBrush_)
        ws::deleteObject(std::exchange(editBrush_, nullptr));
}

// Ends editing whether or not the frame still names this control as its focus (the frame clears its
// focus before it tells the old view).
void TextEdit::focusOut(PaintContext* context) {
    if (!editWindow_)
        return;
    std::array<char, kTextSize> old = text_;
    copyWholeCharacters(text_, ws::windowText(editWindow_).c_str());
    textTaken();
    endEditing(context, std::strcmp(old.data(), text_.data()) != 0);
}

void TextEdit::reportEnd(PaintContext* context, bool changed) {
    if (changed) {
        if (context) {
            // Without a context, as when editProc() ends the editing, one is made on the frame's
            // window, with the offset that drawing in the parent needs.
            tellListener(context);
        } else if (frame_ && frame_->window()) {
            ws::Window window = frame_->window();
            ws::DC dc = ws::getDC(window);
            // Declared before the paint context, so the context is destroyed first and the DC
            // released after it.
            ScopeGuard released([&] { ws::releaseDC(window, dc); });
            PaintContext made(frame_, dc, window);
            GuiPoint shift = parentOffset();
            made.setOffset(shift.x, shift.y);
            tellListener(&made);
        } else {
            tellListener(nullptr);
        }
    }
    // Sent even when the text did not change, and after the listener has been told.
    if (parent_)
        parent_->notify(this, kMsgLooseFocus);
    else if (frame_)
        frame_->notify(this, kMsgLooseFocus);
}

ws::Gdi TextEdit::colorEditWindow(ws::DC dc) {
    ws::setTextColor(dc, fontColor_.systemColor());
    ws::setBackgroundColor(dc, backColor_.systemColor());
    if (editBrush_)
        ws::deleteObject(editBrush_);
    // Made anew on each call so that it follows backColor_. The control keeps ownership of the
    // returned brush and deletes it on the next call or on closing.
    editBrush_ = ws::createSolidBrush(backColor_.systemColor());
    return editBrush_;
}
