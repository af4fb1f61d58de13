// The window system's one-line edit field, keyboard focus and replaceable window procedures.
#include <algorithm>

#include "ws_internal.h"

namespace ws {

namespace {

// Anchor and caret are byte offsets and must not exceed the text's length, or the substring and
// replace calls would throw. When they are equal, nothing is selected.
struct EditField {
    std::string text;
    size_t anchor = 0, caret = 0;  // the selection lies between them
    size_t limit = 30000;
    Gdi font = nullptr;  // the owner's
    int32_t marginLeft = 1, marginRight = 1;
};

// Keyed by window id. The map is not destroyed at exit, and its entries keep their address while
// others come and go, so a field pointer holds until that field is erased.
std::map<uintptr_t, EditField>& edits() {
    static auto* fields = new std::map<uintptr_t, EditField>;
    return *fields;
}

// The field of an edit window, made from its title at the first message.
EditField* fieldOf(Window window) {
    WindowRec* w = findWindow(window);
    if (!w || w->cls != kEditClass)
        return nullptr;
    // Only the first call reads the title. From then on the field's own text counts, with the
    // caret starting at its end.
    auto [it, made] = edits().try_emplace(w->id);
    if (made)
        it->second.text = w->title, it->second.anchor = it->second.caret = w->title.size();
    return &it->second;
}

size_t selectionStart(const EditField& e) {
    return std::min(e.anchor, e.caret);
}
size_t selectionEnd(const EditField& e) {
    return std::max(e.anchor, e.caret);
}

// Typing and deleting both end here. A result over the limit is refused whole: with limit 5,
// replacing one character of "abcd" by three would give 6, so text and selection stay. Otherwise
// the selection collapses behind the new text.
void replaceSelection(EditField& e, const std::string& with) {
    size_t from = selectionStart(e), to = selectionEnd(e);
    if (e.text.size() - (to - from) + with.size() > e.limit)
        return;
    e.text.replace(from, to - from, with);
    e.anchor = e.caret = from + with.size();
}

// A character typed (a Unicode code point), kept as UTF-8; backspace takes the whole character before the caret.
void typeChar(EditField& e, uint32_t c) {
    if (c == kVkBack) {
        if (e.anchor == e.caret)
            e.anchor = utf8Previous(e.text, e.caret);
        replaceSelection(e, "");
    } else if (c >= 32 && c != 127 && !(c >= 0x80 && c < 0xA0)) {
        std::string typed;
        utf8Append(typed, c);
        replaceSelection(e, typed);
    }
}

void pressKey(EditField& e, int32_t key) {
    size_t at = e.caret;
    switch (key) {
    case kVkLeft: at = e.anchor != e.caret ? selectionStart(e) : utf8Previous(e.text, at); break;
    case kVkRight: at = e.anchor != e.caret ? selectionEnd(e) : utf8After(e.text, at); break;
    case kVkHome: at = 0; break;
    case kVkEnd: at = e.text.size(); break;
    case kVkDelete:
        if (e.anchor == e.caret)
            e.anchor = utf8After(e.text, e.caret);
        replaceSelection(e, "");
        return;
    default: return;
    }
    e.anchor = e.caret = at;
}

void drawLine(DC dc, Color color, Point from, Point to) {
    Gdi pen = createPen(kPenSolid, 1, color);
    Gdi previous = selectObject(dc, pen);
    moveTo(dc, from.x, from.y);
    lineTo(dc, to.x, to.y);
    // The pen has to leave the context before it is deleted, because deleteObject refuses a
    // selected object.
    selectObject(dc, previous);
    deleteObject(pen);
}

// Background from the parent's brush, the text scrolled so that the caret shows, the selection
// inverted, and the caret while the field has the focus.
void paintField(Window window, EditField& e) {
    PaintInfo info{};
    DC dc = beginPaint(window, &info);
    if (!dc)
        return;
    WindowRec* w = findWindow(window);
    const int32_t width = w->rect.width(), height = w->rect.height();
    // The parent may set colours on the context while answering. A brush it returns stays the
    // parent's; only the white fallback made here is deleted at the end.
    Gdi brush = reinterpret_cast<Gdi>(sendMessage(parentOf(window), kMsgCtlColorEdit, reinterpret_cast<uintptr_t>(dc),
                                                  reinterpret_cast<intptr_t>(window)));
    Gdi ownBrush = brush ? nullptr : createSolidBrush(rgb(255, 255, 255));
    fillRect(dc, {0, 0, width, height}, brush ? brush : ownBrush);
    Gdi previousFont = e.font ? selectObject(dc, e.font) : nullptr;
    FontDesc font = e.font ? e.font->font : FontDesc{};
    int32_t textX = textWidth(font, e.text);
    uint32_t align = w->style & (kEditCenter | kEditRight);
    int32_t x = align == kEditRight  ? width - e.marginRight - textX - 1
              : align == kEditCenter ? (width - textX) / 2
                                     : e.marginLeft;
    int32_t caretX = textWidth(font, e.text.substr(0, e.caret));
    // Keeps the caret between 1 and width - 2. In a field 100 wide with x 1 and the caret 150 into
    // the text, x becomes -52 and the caret lands at 98. The left test comes second, so it wins in
    // a very narrow field.
    if (x + caretX > width - 2)
        x = width - 2 - caretX;
    if (x + caretX < 1)
        x = 1 - caretX;
    setBackgroundMode(dc, kBackgroundTransparent);
    drawText(dc, e.text.c_str(), -1, {x, 0, x + textX + 2, height},
             kTextLeft | kTextVCenter | kTextSingleLine | kTextNoPrefix);
    // Read after the parent has answered, so a colour it set is used for the caret and restored
    // after the selection.
    Color textColor = dc->textColor;
    // The selected part is painted over the text already drawn, at the place where its prefix
    // ends. The caret appears only when nothing is selected.
    if (e.anchor != e.caret) {
        size_t from = selectionStart(e), to = selectionEnd(e);
        int32_t left = x + textWidth(font, e.text.substr(0, from));
        std::string selected = e.text.substr(from, to - from);
        Gdi highlight = createSolidBrush(rgb(51, 102, 204));
        fillRect(dc, {left, 1, left + textWidth(font, selected), height - 1}, highlight);
        deleteObject(highlight);
        setTextColor(dc, rgb(255, 255, 255));
        drawText(dc, selected.c_str(), -1, {left, 0, width, height},
                 kTextLeft | kTextVCenter | kTextSingleLine | kTextNoPrefix);
        setTextColor(dc, textColor);
    } else if (state().focus == w->id) {
        drawLine(dc, textColor, {x + caretX, 2}, {x + caretX, height - 2});
    }
    if (previousFont)
        selectObject(dc, previousFont);
    if (ownBrush)
        deleteObject(ownBrush);
    endPaint(window, &info);
}

intptr_t editProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == kMsgDestroy) {
        edits().erase(reinterpret_cast<uintptr_t>(window));
        return 0;
    }
    EditField* e = fieldOf(window);
    if (!e)
        return defaultWindowProc(window, message, wParam, lParam);
    switch (message) {
    case kMsgPaint: paintField(window, *e); return 0;
    case kMsgSetFont: e->font = reinterpret_cast<Gdi>(wParam); break;
    case kEditSetMargins:
        e->marginLeft = int32_t(lParam & 0xFFFF), e->marginRight = int32_t((lParam >> 16) & 0xFFFF);
        break;
    case kEditLimitText: e->limit = wParam ? size_t(wParam) : 30000; break;
    case kEditSetSelection: {
        auto clampTo = [&](intptr_t at) { return at < 0 ? e->text.size() : std::min(size_t(at), e->text.size()); };
        e->anchor = clampTo(intptr_t(wParam)), e->caret = clampTo(lParam);
        break;
    }
    case kMsgChar: typeChar(*e, uint32_t(wParam)); break;
    case kMsgKeyDown: pressKey(*e, int32_t(wParam)); break;
    case kMsgLButtonDown:
        setFocus(window);
        e->anchor = e->caret = e->text.size();
        break;
    case kMsgSetFocus:
    case kMsgKillFocus: break;
    default: return 0;
    }
    invalidate(window, nullptr);
    return 0;
}

// The constant exists to run the registration during static initialization, before main.
[[maybe_unused]] const bool kEditClassRegistered = [] {
    WindowClass edit;
    edit.name = kEditClass;
    edit.proc = editProc;
    edit.style = kClassGlobal;
    return registerClass(edit);
}();

}  // namespace

std::string windowText(Window window) {
    if (EditField* e = fieldOf(window))
        return e->text;
    WindowRec* w = findWindow(window);
    return w ? w->title : std::string();
}

bool setWindowText(Window window, const char* text) {
    WindowRec* w = findWindow(window);
    if (!w || !text)
        return false;
    // Edit windows keep their text in the field and the title is left as it was, so windowText
    // asks the field first.
    if (EditField* e = fieldOf(window)) {
        e->text = text;
        e->anchor = e->caret = e->text.size();
        invalidate(window, nullptr);
    } else {
        w->title = text;
    }
    return true;
}

// Null or an unknown window clears the focus. Setting the window that already has it sends no
// messages.
Window setFocus(Window window) {
    State& s = state();
    Window previous = handleOf(findWindow(s.focus));
    WindowRec* w = findWindow(window);
    uintptr_t id = w ? w->id : 0;
    if (id == s.focus)
        return previous;
    // Stored before the messages go out, so handlers that ask for the focus see the new window.
    // The loser hears first, then the winner.
    s.focus = id;
    if (previous)
        sendMessage(previous, kMsgKillFocus, reinterpret_cast<uintptr_t>(window), 0);
    if (w)
        sendMessage(window, kMsgSetFocus, reinterpret_cast<uintptr_t>(previous), 0);
    return previous;
}

Window focusWindow() {
    return handleOf(findWindow(state().focus));
}

Window focusIn(WindowRec* top) {
    WindowRec* focus = findWindow(state().focus);
    return focus && topLevelOf(focus) == top ? handleOf(focus) : nullptr;
}

WindowProc setWindowProc(Window window, WindowProc proc) {
    WindowRec* w = findWindow(window);
    if (!w)
        return nullptr;
    WindowProc previous = w->proc;
    // An empty slot means that the class's procedure is in use. That one is returned, so the
    // caller gets something it can pass to callWindowProc.
    if (!previous) {
        auto cls = state().classes.find(w->cls);
        previous = cls != state().classes.end() ? cls->second.proc : defaultWindowProc;
    }
    w->proc = proc;
    return previous;
}

intptr_t callWindowProc(WindowProc proc, Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return proc && isWindow(window) ? proc(window, message, wParam, lParam) : 0;
}

namespace stage {

bool typeText(const char* text) {
    Window focus = focusWindow();
    if (!focus || !text)
        return false;
    const std::string typed(text);
    for (size_t at = 0; at < typed.size() && isWindow(focus);)
        sendMessage(focus, kMsgChar, utf8Next(typed, &at), 0);
    return true;
}

// True means the key was delivered to a focused window, not that it had an effect.
bool pressKey(int32_t virtualKey) {
    Window focus = focusWindow();
    if (!focus)
        return false;
    sendMessage(focus, kMsgKeyDown, uintptr_t(virtualKey), 0);
    return true;
}

}  // namespace stage
}  // namespace ws
