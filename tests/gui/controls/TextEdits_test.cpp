// Tests of text edits: the edit field they open (typed on the headless window system), how editing
// ends, the double click on the virtual clock, the value text edit's numbers and its drag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ControlFixture.h"
#include "TextEdit.h"
#include "ValueTextEdit.h"
#include "ViewContainer.h"

namespace {

// A container that records what its children tell it.
class ListeningContainer : public ViewContainer {
public:
    using ViewContainer::ViewContainer;
    // Notes the sender and then passes the message on, so that the container still does its normal
    // work when editing ends.
    int32_t notify(GuiView* sender, const char* message) override {
        if (message == kMsgLooseFocus)
            lostFocus.push_back(sender);
        return ViewContainer::notify(sender, message);
    }
    std::vector<GuiView*> lostFocus;
};

// Always writes one decimal and the unit, so -6 becomes "-6.0 dB". Tests that expect the text to
// be written anew compare with this form.
void decibels(float value, char* text) {
    std::snprintf(text, kDisplayTextSize, "%.1f dB", double(value));
}

class TextEdits : public ControlFixture {
protected:
    // A container at 20, 10 holding one text edit at 5, 5 to 65, 20 in its coordinates.
    template <class T>
    T* addInContainer(T* edit) {
        // The container is kept in a member so that tests can read what it was told. An edit at 5,
        // 5 inside it lies at 25, 15 in the frame.
        container = new ListeningContainer({20, 10, 110, 70}, frame, nullptr);
        frame->addChild(container);
        container->addChild(edit);
        return edit;
    }
    // Replaces the field's whole text at once, without key presses, and returns what the field
    // then holds so that a test can compare it.
    static std::string typedInField(ws::Window field, const char* text) {
        ws::setWindowText(field, text);
        return ws::windowText(field);
    }
    ListeningContainer* container = nullptr;
};

TEST_F(TextEdits, AClickOpensAnEditFieldOverTheControlAndReturnEndsIt) {
    auto* edit = addInContainer(new TextEdit({5, 5, 65, 20}, &recorder, 3, "gain", nullptr, 0));
    // The point is in frame coordinates: 30, 20 is 10, 10 inside the container and so within the
    // edit.
    click(20 + 10, 10 + 10);
    ws::Window field = ws::focusWindow();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field, edit->editWindow());
    EXPECT_EQ(ws::className(field), "EDIT");
    EXPECT_EQ(ws::parentOf(field), frame->window());
    ws::Rect r = ws::screenRect(field);
    EXPECT_EQ(r.left, 200 + 25) << "over the control, through its container's offset";
    EXPECT_EQ(r.top, 100 + 15);
    // The edit is 60 by 15 and the field one pixel larger each way, 61 by 16.
    EXPECT_EQ(r.width(), 61);
    EXPECT_EQ(r.height(), 16);
    EXPECT_EQ(ws::windowText(field), "gain");
    EXPECT_EQ(frame->focusView(), edit);
    ws::stage::typeText("vol");  // the whole text is selected when the field opens
    // Traces the caret: "vol" replaces the selected "gain", Left moves before the l, and "u" makes
    // "voul". After End, the x is typed and erased by the backspace, and "!" gives "voul!".
    ws::stage::pressKey(ws::kVkLeft);
    ws::stage::typeText("u");
    ws::stage::pressKey(ws::kVkEnd);
    ws::stage::typeText("x\b!");
    EXPECT_EQ(ws::windowText(field), "voul!");
    // Return must do all of the following in one go: destroy the field, take over its text, report
    // once to the listener, tell the container and clear the frame's focus view.
    ws::stage::pressKey(ws::kVkReturn);
    EXPECT_FALSE(ws::isWindow(field));
    EXPECT_EQ(edit->editWindow(), nullptr);
    EXPECT_STREQ(edit->text(), "voul!");
    EXPECT_EQ(recorder.controls, (std::vector<GuiControl*>{edit}));
    EXPECT_EQ(container->lostFocus, (std::vector<GuiView*>{edit}));
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_TRUE(edit->needsRedraw()) << "the text shows again where the field was";
}

TEST_F(TextEdits, FocusLossOrAClickElsewhereEndsEditingAndAnUnchangedTextIsNotReported) {
    auto* edit = addInContainer(new TextEdit({5, 5, 65, 20}, &recorder, 3, "same", nullptr, 0));
    struct Case {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"keyboard focus elsewhere", [] { ws::setFocus(nullptr); }},
        {"a click elsewhere in the frame", [this] { click(5, 75); }},
        {"the frame removes its children", [this] { frame->removeAll(false); }},
    };
    for (const Case& c : cases) {
        container->lostFocus.clear();
        // A round that removed the children leaves the container outside the frame, and it must be
        // back before it can be clicked.
        if (!frame->hasChild(container))
            frame->addChild(container);
        click(20 + 10, 10 + 10);
        ASSERT_NE(edit->editWindow(), nullptr) << c.name;
        c.end();
        EXPECT_EQ(edit->editWindow(), nullptr) << c.name;
        EXPECT_EQ(container->lostFocus.size(), 1u) << c.name << ": LooseFocus even without a change";
    }
    // The last case took the container out, so it goes back in and is cleaned up with the frame.
    frame->addChild(container);
    // Three rounds of editing ended without a change of text, so the listener heard nothing,
    // although the container was told each time.
    EXPECT_TRUE(recorder.values.empty());
    std::string longText(300, 'w');
    edit->setText(longText.c_str());
    EXPECT_EQ(std::strlen(edit->text()), 255u);
    // getText takes no size, so the caller's buffer must hold kTextSize characters.
    char copy[TextEdit::kTextSize];
    edit->getText(copy);
    EXPECT_EQ(std::string(copy), longText.substr(0, 255));
}

// Typed UTF-8 is kept, reported and drawn as typed; a text cut to the buffer keeps whole characters.
TEST_F(TextEdits, TextsAreUtf8) {
    auto* edit = add(new TextEdit({10, 10, 110, 30}, &recorder, 3, "", nullptr, 0));
    click(20, 20);
    ASSERT_NE(edit->editWindow(), nullptr);
    ws::stage::typeText("Grüße € Жж");
    ws::stage::pressKey(ws::kVkReturn);
    EXPECT_STREQ(edit->text(), "Grüße € Жж");
    EXPECT_EQ(recorder.values.size(), 1u);
    frame->drawViewNow(nullptr);
    bool drawn = false;
    for (const auto& t : ws::stage::textLog())
        drawn |= t.text == "Grüße € Жж";
    EXPECT_TRUE(drawn);
    // A euro sign takes 3 bytes in UTF-8, so 100 of them are 300 bytes, more than the 255 that are
    // kept.
    std::string euros;
    for (int i = 0; i < 100; ++i)
        euros += "€";
    for (size_t lead : {0u, 1u, 2u}) {  // the cut falls inside a character, or after one
        std::string text = std::string(lead, 'a') + euros;
        edit->setText(text.c_str());
        const size_t kept = std::strlen(edit->text());
        // Only whole signs fit after the lead. With no lead 85 of them fill all 255 bytes; with a
        // lead of 1 or 2, 84 fit and 253 or 254 bytes remain.
        EXPECT_EQ(kept, lead + (255 - lead) / 3 * 3) << lead;
        // What is left must also be an unaltered beginning of the text, not just have the right
        // length.
        EXPECT_EQ(text.compare(0, kept, edit->text()), 0) << lead;
    }
}

// The host window goes (a window manager's close) while a field is open: what it holds is committed.
TEST_F(TextEdits, DestroyingTheWindowEndsEditingAsAFocusChangeDoes) {
    struct Case {
        const char* name;
        bool number;
        const char* typed;  // null: nothing typed
        const char* text;   // the control's text afterwards
        bool reported;
    } cases[] = {{"typed text", false, "drums", "drums", true},
                 {"untouched text", false, nullptr, "Master bus", false},
                 {"typed number", true, "-12,5", "-12,5", true},
                 {"untouched number", true, nullptr, "-6.0 dB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.values.clear();
        TextEdit* edit = nullptr;
        if (c.number) {
            auto* value = add(new ValueTextEdit({10, 10, 60, 30}, &recorder, 2, "", nullptr, 0));
            value->setMin(-60);
            value->setMax(12);
            value->setValueToText(decibels);
            // Given after the range and the formatter, so that -6 lies within the range and the
            // text reads "-6.0 dB" when the field opens.
            value->setPlainValue(-6);
            edit = value;
        } else {
            edit = add(new TextEdit({10, 10, 60, 30}, &recorder, 1, "Master bus", nullptr, 0));
        }
        click(20, 20);
        ASSERT_NE(edit->editWindow(), nullptr);
        if (c.typed)
            ws::stage::typeText(c.typed);
        // Destroys the host while the field is still open. The edit itself survives this and is
        // read below.
        ws::destroyWindow(host);
        // A typed number keeps its comma in the text, while the value read from it is -12.5.
        EXPECT_STREQ(edit->text(), c.text);
        EXPECT_EQ(recorder.values.size(), c.reported ? 1u : 0u);
        if (c.number) {
            EXPECT_EQ(static_cast<ValueTextEdit*>(edit)->plainValue(), c.typed ? -12.5f : -6.0f);
        }
        EXPECT_EQ(ws::focusWindow(), nullptr);
        // The old window is gone, so the next case needs a new host and an editor opened in it.
        // The frame pointer must be fetched again, because add and click work on the current
        // frame.
        host = ws::createHostWindow("host", {200, 100, 200 + kHostWidth, 100 + kHostHeight});
        editor->open(host);
        frame = editor->frame();
        ws::processMessages();
    }
}

TEST_F(TextEdits, EscapeCancelsEditingAndKeepsTheTextItHad) {
    auto* edit = addInContainer(new TextEdit({5, 5, 65, 20}, &recorder, 3, "gain", nullptr, 0));
    auto* value = add(new ValueTextEdit({10, 60, 60, 75}, &recorder, 2, "5", nullptr, 0));
    value->setMax(10);
    for (TextEdit* e : {static_cast<TextEdit*>(edit), static_cast<TextEdit*>(value)}) {
        // The first edit is clicked through its container's offset, the second directly in the
        // frame.
        click(e == edit ? 30 : 20, e == edit ? 20 : 65);
        ASSERT_NE(e->editWindow(), nullptr);
        // The field opens with its text selected, so "7" replaces it. If Escape committed the
        // field, both texts would now be "7".
        ws::stage::typeText("7");
        ws::stage::pressKey(ws::kVkEscape);
        EXPECT_EQ(e->editWindow(), nullptr);
        EXPECT_EQ(frame->focusView(), nullptr);
        EXPECT_TRUE(e->needsRedraw());
    }
    EXPECT_STREQ(edit->text(), "gain");
    // Only the first edit has this container as its parent; the second sits in the frame and is
    // not recorded here.
    EXPECT_EQ(container->lostFocus, (std::vector<GuiView*>{edit})) << "editing ended";
    EXPECT_EQ(value->plainValue(), 5.0f);
    EXPECT_TRUE(recorder.values.empty());
}

TEST_F(TextEdits, TheFieldTakesItsColoursFromTheControlThroughItsOwnUserData) {
    auto* edit = addInContainer(new TextEdit({5, 5, 65, 20}, &recorder, 3, "blue", nullptr, 0));
    edit->setBackColor(kBlueColor);
    edit->setFontColor(kYellowColor);
    auto* other = add(new TextEdit({0, 60, 10, 70}, &recorder, 4, "", nullptr, 0));
    // If the field looked for its control through the frame's focus view, it would find this other
    // edit and paint in the wrong colours.
    frame->setFocusView(other);  // the frame's focus view is not the field's control
    // Opens the field without a click, which would have moved the focus view.
    edit->focusIn(nullptr);
    ASSERT_NE(edit->editWindow(), nullptr);
    ws::stage::reset();
    // Forces the field to paint again after the log was cleared, so that what is found below comes
    // from this painting.
    ws::invalidate(edit->editWindow(), nullptr);
    ws::processMessages();
    // The pixel lies 58 to the right of the edit's left edge, near its end and beyond the short
    // text, so it shows plain background.
    EXPECT_EQ(pixelAt(host, 20 + 5 + 58, 10 + 5 + 2), 0x0000FFu) << "the control's background colour";
    bool drawn = false;
    for (const auto& t : ws::stage::textLog())
        if (t.text == "blue")
            drawn |= t.color == kYellowColor.systemColor() && t.font.weight == 400;
    EXPECT_TRUE(drawn) << "in the control's font colour, at weight 400";
    frame->setFocusView(nullptr);
    // Taking the keyboard focus away closes the field before the test ends.
    ws::setFocus(nullptr);
    EXPECT_EQ(edit->editWindow(), nullptr);
}

// Clicks with the double-click style at the given ticks; the field opens only for the last.
TEST_F(TextEdits, ADoubleClickOnTheVirtualClockOpensTheField) {
    struct Case {
        const char* name;
        uint32_t systemTime;
        std::vector<uint32_t> ticks;
    } cases[] = {
        {"600 ms apart, then 100", 500, {1000, 1600, 1700}},
        {"across the tick count's wrap", 500, {0xFFFFFF00u, 0x00000010u}},
        {"a short system time is at least 250 ms", 100, {5000, 5200}},
        {"a first click at tick 0", 500, {0, 300}},
    };
    for (const Case& c : cases) {
        ws::stage::setDoubleClickTime(c.systemTime);
        // Each case gets a new edit, so that no click of the case before can pair with its first
        // one.
        auto* edit = add(new TextEdit({10, 10, 60, 30}, &recorder, 1, "x", nullptr, kStyleDoubleClickEdit));
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            ws::stage::setTime(c.ticks[i]);
            click(20, 20);
            EXPECT_EQ(edit->editWindow() != nullptr, i + 1 == c.ticks.size()) << c.name << ", click " << i + 1;
        }
        // Ends editing before the edit is removed and deleted, so that no field or focus view is
        // left pointing to it.
        ws::setFocus(nullptr);
        EXPECT_EQ(frame->focusView(), nullptr);
        frame->removeChild(edit, true);
    }
}

TEST_F(TextEdits, AnEditFieldThatCannotBeMadeLeavesNoFocusView) {
    GuiFrame windowless({0, 0, 50, 50}, nullptr, editor);
    auto* edit = new TextEdit({0, 0, 40, 20}, &recorder, 1, "t", nullptr, 0);
    windowless.addChild(edit);
    // The press is passed to mouseDown directly, so the pointer and button state it may ask for
    // have to be set by hand.
    ws::stage::setInput({5, 5}, ws::stage::kLeft);
    PaintContext context(&windowless, nullptr, nullptr);
    edit->mouseDown(context, {5, 5});
    EXPECT_EQ(windowless.focusView(), nullptr) << "drops and keys are not captured by a control that cannot edit";
    EXPECT_EQ(edit->editWindow(), nullptr);
    // Lets the button go again, as the input state is shared and would otherwise still show it
    // pressed to later code.
    ws::stage::setInput({5, 5}, 0);
}

TEST_F(TextEdits, AValueTextEditReadsItsValueFromTheTypedText) {
    auto* edit = add(new ValueTextEdit({10, 10, 60, 30}, &recorder, 2, "50", nullptr, 0));
    // The text came before the range: 50 must still be the value once the maximum is 100.
    edit->setMax(100);
    EXPECT_EQ(edit->plainValue(), 50.0f);
    struct Case {
        const char* typed;
        float plain, normalised;
    } cases[] = {{"12,5", 12.5f, 0.125f},
                 {"250", 100.0f, 1.0f},
                 {"abc", 100.0f, 1.0f},
                 {"-5", 0.0f, 0.0f},
                 {"7.25", 7.25f, 0.0725f}};
    for (const Case& c : cases) {
        click(20, 20);
        ASSERT_NE(edit->editWindow(), nullptr) << c.typed;
        EXPECT_EQ(typedInField(edit->editWindow(), c.typed), c.typed);
        ws::stage::pressKey(ws::kVkReturn);
        EXPECT_NEAR(edit->plainValue(), c.plain, 1e-5) << c.typed;
        EXPECT_NEAR(edit->value(), c.normalised, 1e-6) << c.typed;
    }
    ASSERT_EQ(recorder.values.size(), 5u);
    EXPECT_NEAR(recorder.values[0], 0.125f, 1e-6) << "the listener reads the new value";
    // setValue takes the normalised value: 0.5 of the range 0 to 100 is 50.
    edit->setValue(0.5f);
    EXPECT_STREQ(edit->text(), "50.00") << "written with two decimals without a formatter";
    edit->setMax(0);
    EXPECT_EQ(edit->value(), 0.0f) << "equal ends: no division";
    // Sizes 0 and 99 fall back to the id of size 18. These ids differ from those of fontIdForSize,
    // where 12 gives 0 and not 3.
    for (auto [size, id] : {std::pair{12, 3}, {13, 7}, {18, 1}, {0, 1}, {99, 1}}) {
        edit->setFontSize(size);
        EXPECT_EQ(edit->fontId(), id) << size;
    }
}

TEST_F(TextEdits, AValueTextEditDrawsTheValueItReadsFromItsText) {
    auto* edit = add(new ValueTextEdit({10, 10, 60, 30}, &recorder, 2, "50", nullptr, 0));
    edit->setMax(100);
    auto drawn = [&] {
        // Compares the log's length before and after, so that an old entry is not mistaken for the
        // result of a draw that wrote nothing.
        size_t before = ws::stage::textLog().size();
        frame->drawViewNow(nullptr);
        std::vector<ws::stage::TextDraw> log = ws::stage::textLog();
        return log.size() > before ? log.back().text : std::string("(nothing)");
    };
    EXPECT_EQ(edit->value(), 0.5f) << "made with a text";
    EXPECT_EQ(drawn(), "50.00");
    edit->setPlainValue(80);
    // The latest setter wins: the text 30 replaces the value 80, and over 0 to 100 that is 0.3.
    edit->setText("30");
    EXPECT_NEAR(edit->value(), 0.3f, 1e-6) << "a text set over a value";
    EXPECT_EQ(drawn(), "30.00");
    edit->setText("250");
    EXPECT_EQ(edit->plainValue(), 100.0f);
    EXPECT_EQ(drawn(), "100.00") << "the plain value read is stored too";
}

// Typed texts that are no number: the value stays, the field shows it again, and nobody is told.
TEST_F(TextEdits, AValueTextEditKeepsItsValueWhenTheTextIsNoNumber) {
    auto* edit = add(new ValueTextEdit({10, 10, 60, 30}, &recorder, 2, "", nullptr, 0));
    edit->setMin(-60);
    edit->setMax(12);
    edit->setValueToText(decibels);
    edit->setPlainValue(-6);
    // The C library's number parsing accepts "nan" and "inf", so these have to be refused
    // separately. The others have no digits, an exponent without digits, a second decimal mark or
    // a sign in the middle.
    for (const char* typed : {"nan", "NaN dB", "-nan", "inf", "-infinity", "dB", "", "5e", "5e+", "-3e dB", "1.2.3",
                              "1,2,3", "5-3", "-", "."}) {
        click(20, 20);
        ASSERT_NE(edit->editWindow(), nullptr) << typed;
        typedInField(edit->editWindow(), typed);
        ws::stage::pressKey(ws::kVkReturn);
        EXPECT_EQ(edit->plainValue(), -6.0f) << typed;
        // -6 lies 54 above the minimum of -60 in a range of 72, which is 0.75.
        EXPECT_NEAR(edit->value(), 54.0f / 72, 1e-6) << typed;
        EXPECT_STREQ(edit->text(), "-6.0 dB") << typed;
    }
    EXPECT_TRUE(recorder.values.empty()) << "the value did not change";
    edit->setText("nan");
    EXPECT_EQ(edit->plainValue(), -6.0f) << "a text set from outside is read alike";
    edit->setText("1e30");
    EXPECT_EQ(edit->plainValue(), 12.0f) << "a large number is clamped";
}

// Numbers with a word after them are read; a zero, however written, is drawn without a sign.
TEST_F(TextEdits, AValueTextEditReadsNumbersBeforeAWordAndZeroWithoutASign) {
    auto* edit = add(new ValueTextEdit({10, 10, 60, 30}, &recorder, 2, "", nullptr, 0));
    edit->setMin(-60);
    edit->setMax(12);
    edit->setValueToText(decibels);
    struct Case {
        const char* typed;
        float plain;
        // In "5 e" the space makes the e a word, while "5e" is refused as a broken exponent.
        // -1e-400 is too small for a double and -1e-50 for a float; both end as a negative zero
        // unless the sign is removed.
        const char* drawn;
    } cases[] = {{"-12,5 dB", -12.5f, "-12.5 dB"}, {"5 e", 5.0f, "5.0 dB"},     {"3%", 3.0f, "3.0 dB"},
                 {"1e1", 10.0f, "10.0 dB"},        {"-1e-400", 0.0f, "0.0 dB"}, {"-0", 0.0f, "0.0 dB"},
                 {"-1e-50", 0.0f, "0.0 dB"}};
    for (const Case& c : cases) {
        // Starts each case from -6, so that a result of 0 must come from the typed text and not
        // from the case before.
        edit->setPlainValue(-6);
        click(20, 20);
        ASSERT_NE(edit->editWindow(), nullptr) << c.typed;
        typedInField(edit->editWindow(), c.typed);
        ws::stage::pressKey(ws::kVkReturn);
        EXPECT_EQ(edit->plainValue(), c.plain) << c.typed;
        // -0.0f compares equal to 0.0f, so the check above cannot see the sign and signbit has to.
        EXPECT_EQ(std::signbit(edit->plainValue()), c.plain < 0) << c.typed << ": zero has no sign";
        size_t before = ws::stage::textLog().size();
        frame->drawViewNow(nullptr);
        ASSERT_GT(ws::stage::textLog().size(), before) << c.typed;
        EXPECT_EQ(ws::stage::textLog().back().text, c.drawn) << c.typed;
    }
}

void percent(float value, char* text) {
    // The doubled percent sign prints as one, so 100 becomes "100.0 %".
    std::snprintf(text, kDisplayTextSize, "%.1f %%", double(value));
}

TEST_F(TextEdits, DraggingAValueTextEditMovesItsValueAndAClickWithoutMovingOpensTheField) {
    auto* edit = add(new ValueTextEdit({10, 10, 60, 30}, &recorder, 2, "", nullptr, kStyleDragValue));
    edit->setMax(100);
    edit->setValueToText(percent);
    uint32_t L = ws::stage::kLeft;
    struct Case {
        const char* name;
        float from;
        uint32_t buttons;
        int32_t dy;
        float to;
    } cases[] = {
        {"10 px up", 0.5f, L, -10, 0.6f},
        {"10 px down", 0.5f, L, 10, 0.4f},
        {"Shift: fine steps", 0.5f, L | ws::stage::kShift, -10, 0.515f},
        {"Control: the default first", 0.2f, L | ws::stage::kControl, -10, 0.5f},
        {"past the end", 0.95f, L, -30, 1.0f},
    };
    for (const Case& c : cases) {
        edit->setValue(c.from);
        // Cleared after the start value is set, so that the reports looked at below come from the
        // drag.
        recorder.values.clear();
        // Each step holds a time, a point and the buttons. The way is covered in two halves, so
        // the moves have to add up, and the release comes where the last move ended.
        drag({{0, 20, 20, c.buttons},
              {100, 20, 20 + c.dy / 2, c.buttons},
              {200, 20, 20 + c.dy, c.buttons},
              {300, 20, 20 + c.dy, 0}});
        EXPECT_NEAR(edit->value(), c.to, 1e-3) << c.name;
        EXPECT_EQ(edit->editWindow(), nullptr) << c.name << ": a drag opens no field";
        ASSERT_FALSE(recorder.values.empty()) << c.name;
        EXPECT_NEAR(recorder.values.back(), c.to, 1e-3) << c.name;
    }
    EXPECT_STREQ(edit->text(), "100.0 %");
    click(20, 20);
    EXPECT_NE(edit->editWindow(), nullptr) << "a click that did not move";
    EXPECT_EQ(ws::windowText(edit->editWindow()), "100.0 %");
    // Closes the field, so that the check after the next click cannot see the one opened here.
    ws::stage::pressKey(ws::kVkReturn);
    click(20, 20, L | ws::stage::kControl);
    EXPECT_EQ(edit->editWindow(), nullptr) << "Control at the click opens no field";
    EXPECT_EQ(ws::currentCursor(), ws::systemCursor(ws::kCursorArrow)) << "the cursor is restored";
}

}  // namespace
