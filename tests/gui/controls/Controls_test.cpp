// Tests of the controls: change detection, the switch, the value display, the option menu's list and
// popup, the splash and about box, the module's version texts, and the skin editor's helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "GuiBitmap.h"
#include "GuiFixture.h"
#include "GuiFrame.h"
#include "HeldClick.h"
#include "KickButton.h"
#include "Knob.h"
#include "MeterLED.h"
#include "MovieBitmap.h"
#include "NeedleMeter.h"
#include "ProbeViews.h"
#include "ModuleVersionInfo.h"
#include "OptionMenu.h"
#include "RollOverButton.h"
#include "SkinEditor.h"
#include "Slider.h"
#include "SplashControl.h"
#include "ToggleButton.h"
#include "TwoBitmapButton.h"
#include "win_version.h"

namespace {

// Resource 1001 of this program is the 6 x 4 pattern: pixel (x, y) is (40x, 60y, 100) but for a few.
constexpr int32_t kPattern = 1001;
// Gives the expected pixel as 0xRRGGBB, in the form pixelAt returns it. Pixel (5, 1) is 200, 60,
// 100, so 0xC83C64. With x up to 5 and y up to 3 the products stay at 200 and 180 or less, so no
// channel spills into the next.
uint32_t patternAt(int x, int y) {
    return uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 100u;
}

// Notes who reported and the value at that moment, since the control may have moved on by the time
// a test looks. The pointers are not owned.
struct Recorder : ControlListener {
    void onControlChange(PaintContext*, GuiControl* control) override {
        controls.push_back(control);
        values.push_back(control->value());
    }
    std::vector<GuiControl*> controls;
    std::vector<float> values;
};

// The recorder is a member and the frame is deleted in TearDown, so the listener that the controls
// point to outlives them.
class Controls : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        frame = new GuiFrame({0, 0, kHostWidth, kHostHeight}, host, nullptr);
        // Handles the messages pending after the frame is made, so that a test body starts from a
        // settled window.
        ws::processMessages();
    }
    void TearDown() override {
        // The frame goes before the base fixture tears down, because it was built inside the host
        // window that the base provides.
        delete frame;
        GuiFixture::TearDown();
    }
    template <class T>
    T* add(T* control) {
        // Hands the control to the frame and returns it with its own type, so a test can call
        // methods GuiControl lacks. Tests do not delete what they add here; the frame has it from
        // then on.
        frame->addChild(control);
        return control;
    }
    // Takes frame coordinates and turns them into screen coordinates, the host standing at 200,
    // 100. So clickAt(3, 1) presses at 203, 101.
    static void clickAt(int x, int y) { heldClick({200 + x, 100 + y}); }
    // The texts drawn by the frame's last full draw.
    std::vector<std::string> drawnTexts() {
        // Clears the log first, so that texts of earlier draws are not returned with those of this
        // one.
        ws::stage::reset();
        frame->drawViewNow(nullptr);
        std::vector<std::string> texts;
        for (const auto& t : ws::stage::textLog())
            texts.push_back(t.text);
        return texts;
    }
    GuiFrame* frame = nullptr;
    Recorder recorder;
};

TEST_F(Controls, AControlCountsAsChangedUntilItsValueIsDrawn) {
    auto* button = add(new ToggleButton({0, 0, 6, 2}, &recorder, 3, nullptr));
    EXPECT_TRUE(button->needsRedraw()) << "a new control (previous value 1, value 0)";
    button->setNeedsRedraw(false);
    EXPECT_FALSE(button->needsRedraw());
    // A control is marked as changed through a previous value that differs from its value. For a
    // value of -1 the previous value has to be something else, here 0, or the two would be equal
    // and the mark lost.
    button->setValue(-1.0f);
    button->setNeedsRedraw(true);
    EXPECT_EQ(button->previousValue(), 0.0f) << "a value of -1 is marked changed with 0";
    struct Case {
        float value, min, max, clamped;
    } cases[] = {{1.5f, 0, 1, 1.0f}, {-0.2f, 0, 1, 0.0f}, {0.3f, 0, 1, 0.3f}, {7, 2, 5, 5}};
    // One button serves all the cases, so each sets both ends again before its value. In the last
    // case 7 lies above the range 2 to 5 and is cut to 5.
    for (const Case& c : cases) {
        button->setMin(c.min);
        button->setMax(c.max);
        button->setValue(c.value);
        button->clampValue();
        EXPECT_EQ(button->value(), c.clamped) << c.value;
    }
}

TEST_F(Controls, AToggleShowsItsLowerHalfForAnyValueButZeroAndFlipsOnAClick) {
    GuiBitmap* strip = new GuiBitmap(kPattern);
    auto* button = add(new ToggleButton({0, 0, 6, 2}, &recorder, 3, strip));
    // Drops the test's own reference, leaving the bitmap to the control that uses it. Other tests
    // here do the same with their strips and pictures.
    strip->release();
    EXPECT_EQ(strip->refCount(), 1) << "the button holds its own reference";
    button->setValue(0.5f);
    frame->drawViewNow(nullptr);
    // The button is 2 pixels high and the strip 4, so the on image starts at row 2 of the strip.
    // The button's top left pixel is then pattern pixel (0, 2), 0x007864.
    EXPECT_EQ(pixelAt(host, 0, 0), patternAt(0, 2)) << "0.5 shows the on image";
    clickAt(3, 1);
    EXPECT_EQ(button->value(), 1.0f) << "0.5 truncates to 0, so the click switches on";
    clickAt(3, 1);
    EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 0.0f}));
    frame->drawViewNow(nullptr);
    // The second click brought the value back to 0, so the upper half shows and button and pattern
    // coordinates agree again.
    EXPECT_EQ(pixelAt(host, 5, 1), patternAt(5, 1));
    button->setAcceptsMouse(false);
    clickAt(3, 1);
    EXPECT_EQ(recorder.values.size(), 2u) << "a control that takes no mouse ignores the click";
}

// Hosts and chunks may hand a control any float: every control that makes an integer of its value
// draws it and takes its clicks without leaving the integers' range.
TEST_F(Controls, FarValuesAreDrawnAndClickedWithinTheIntegersRange) {
    GuiBitmap* strip = new GuiBitmap(kPattern);
    auto* toggle = add(new ToggleButton({0, 0, 6, 2}, &recorder, 1, strip));
    auto* twoBitmaps = add(new TwoBitmapButton({10, 0, 13, 2}, &recorder, 2, strip, strip, {0, 0}));
    auto* rollOver = add(new RollOverButton({20, 0, 23, 2}, &recorder, 3, strip, strip, strip, strip, kDrawPlain, 255));
    auto* animation = add(new Animation({30, 0, 34, 4}, &recorder, 4, 4, 1, strip, {0, 0}));
    // These are only drawn with the far values, not clicked. They cover the knob, the slider, both
    // kinds of LED meter, the movie bitmap and the needle meter, each of which picks a position or
    // an image from its value.
    GuiControl* shownOnly[] = {
        add(new Knob({0, 10, 40, 50}, &recorder, 5, nullptr, nullptr, {0, 0})),
        add(new HorizontalSlider({50, 10, 150, 30}, &recorder, 6, 10, 90, strip, nullptr, {0, 0}, 0)),
        add(new MeterLED({0, 60, 10, 68}, strip, nullptr, 10, kMeterHorizontal)),
        add(new MeterLED({20, 60, 26, 68}, strip, strip, 4, 0)),
        add(new MovieBitmap({40, 60, 44, 64}, &recorder, 7, 4, 1, strip, {0, 0})),
        add(new NeedleMeter({60, 60, 160, 120}, strip, 7, 8)),
    };
    strip->release();
    // Starts the animation with a click before the loop, so that the far values reach it while it
    // is running.
    clickAt(31, 1);
    ASSERT_TRUE(animation->isRunning());
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Covers both signs, finite values far beyond an int, the infinities and NaN. C++ leaves the
    // conversion of such floats to an integer undefined, so a control must limit them first.
    for (float far : {-1e30f, 1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        for (GuiControl* control : {static_cast<GuiControl*>(toggle), static_cast<GuiControl*>(twoBitmaps),
                                    static_cast<GuiControl*>(rollOver), static_cast<GuiControl*>(animation)})
            control->setValue(far);
        for (GuiControl* control : shownOnly)
            control->setValue(far);
        frame->drawViewNow(nullptr);
        clickAt(3, 1);
        // NaN is treated like 0 here, so the click switches on and gives 1. The other four values
        // count as on, so the click gives 0.
        EXPECT_EQ(toggle->value(), std::isnan(far) ? 1.0f : 0.0f) << far << ": any number but 0 is on";
        // No value is expected of these two buttons. What counts is that the clicks, and the draw
        // after them, get through with whatever the far value left behind.
        clickAt(11, 1);
        clickAt(21, 1);
        frame->drawViewNow(nullptr);
    }
}

// The callback gets a bare pointer, so it relies on the caller's buffer holding kDisplayTextSize
// characters.
void upperText(float value, char* text) {
    std::snprintf(text, kDisplayTextSize, "v=%.0f", double(value));
}
// The data pointer is the one given along with the callback, and it must point to a terminated
// string, which is printed before the value.
void dataText(float value, char* text, void* data) {
    std::snprintf(text, kDisplayTextSize, "%s %.1f", static_cast<const char*>(data), double(value));
}

TEST_F(Controls, ADisplayFormatsThroughItsCallbacksOrWithTwoDecimals) {
    auto* plain = add(new ValueDisplay({0, 0, 40, 10}, nullptr, 0));
    auto* withFn = add(new ValueDisplay({0, 10, 40, 20}, nullptr, 0));
    auto* withData = add(new ValueDisplay({0, 20, 40, 30}, nullptr, 0));
    auto* hidden = add(new ValueDisplay({0, 30, 40, 40}, nullptr, kStyleHidden | kStyleShadow));
    EXPECT_FALSE(hidden->needsRedraw()) << "a hidden display starts as drawn";
    plain->setValue(0.5f);
    withFn->setValueToText(upperText);
    withFn->setValue(7);
    // Static, because the display is given the address and the callback reads it at draw time. The
    // display itself lives until TearDown, after this body has ended.
    static char label[] = "gain";
    withData->setValueToText(upperText);
    // Both callbacks are now set on one display. The one with data wins, so the text is "gain
    // -1.0" and not "v=-1".
    withData->setValueToTextWithData(dataText, label);
    withData->setValue(-1);
    // The texts come in the order the displays were added, and the hidden one contributes none.
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"0.50", "v=7", "gain -1.0"}));
    plain->setValue(-1);
    EXPECT_EQ(drawnTexts()[0], "-1.00");
    plain->setNeedsRedraw(false);
    // Only the alpha differs from the colour the display already has, so nothing visible changes
    // and no redraw is due.
    plain->setFontColor({255, 255, 255, 99});
    EXPECT_FALSE(plain->needsRedraw()) << "colours compare without alpha";
    plain->setAlign(kAlignRight);
    EXPECT_TRUE(plain->needsRedraw());
}

// The option menu's list, as a table of steps on one menu.
TEST_F(Controls, OptionMenuListCountsSelectableEntriesAndKeepsTheCurrentOne) {
    // The menu stands alone on the stack and is never given to the frame, as the list works
    // without a window.
    OptionMenu menu({0, 0, 50, 12}, &recorder, 1, nullptr, nullptr, 0);
    EXPECT_EQ(menu.currentEntry(nullptr, true), -1);
    for (const char* t : {"-Ttitle", "first", "-", "second"})
        ASSERT_TRUE(menu.addEntry(t));
    EXPECT_EQ(menu.currentEntry(nullptr, true), 0) << "the first entry becomes current";
    // The flag tells how to count: true takes every entry, false only those that can be chosen.
    // Leaving out the title and the separator, index 1 is "second", which is index 3 of the full
    // list.
    EXPECT_TRUE(menu.setCurrentEntry(1, false));
    char text[kDisplayTextSize];
    EXPECT_EQ(menu.currentEntry(text, true), 3);
    EXPECT_STREQ(text, "second");
    EXPECT_EQ(menu.currentEntry(nullptr, false), 1);
    EXPECT_FALSE(menu.setCurrentEntry(2, true)) << "a separator is never current";
    // The list has four entries, 0 to 3, so 4 is one past the end and is refused.
    EXPECT_FALSE(menu.setCurrentEntry(4, true));
    EXPECT_TRUE(menu.addEntry("zero", 0));
    EXPECT_EQ(menu.currentEntry(nullptr, true), 4) << "the current entry moves up with an insert before it";
    EXPECT_EQ(menu.findEntry("zero"), 0);
    // Removes the title, which sits at 1 since "zero" was inserted. It lies before the current
    // entry, so that index drops from 4 to 3 and still means "second".
    EXPECT_TRUE(menu.removeEntry(1));
    EXPECT_EQ(menu.currentEntry(nullptr, true), 3);
    EXPECT_EQ(menu.findEntry("-Ttitle"), -1);
    // The value is cut to an integer, not rounded, so 2.9 means entry 2.
    menu.setValue(2.9f);
    EXPECT_EQ(menu.currentEntry(nullptr, true), 2);
    menu.setValue(4.0f);
    EXPECT_EQ(menu.currentEntry(nullptr, true), 2) << "out of range changes nothing";
    std::string longText(400, 'x');
    EXPECT_TRUE(menu.setEntry(0, longText.c_str()));
    // getEntry takes no size, so the buffer passed must hold kDisplayTextSize characters, the
    // terminator included.
    EXPECT_TRUE(menu.getEntry(0, text));
    EXPECT_EQ(std::strlen(text), size_t(kDisplayTextSize - 1)) << "cut to the buffer and terminated";
    EXPECT_TRUE(menu.removeAllEntries());
    // Fills the list to exactly its limit, so the next addEntry tests the first entry beyond it.
    for (int i = 0; i < OptionMenu::kMaxEntries; ++i)
        ASSERT_TRUE(menu.addEntry("e"));
    EXPECT_FALSE(menu.addEntry("one too many"));
}

TEST_F(Controls, OptionMenuPopupHasColumnsChecksGreyedEntriesAndSubmenuRanges) {
    auto* menu = add(new OptionMenu({10, 10, 60, 22}, &recorder, 1, nullptr, nullptr, kStyleCheckCurrent));
    for (int i = 0; i < 25; ++i)
        menu->addEntry(("item " + std::to_string(i)).c_str());
    menu->setEntry(3, "-Gthree");
    menu->setColumnLength(10);
    ws::PopupMenu popup;
    // The id counter is passed by reference and set again before each build, so that every popup
    // numbers its entries from the first id.
    int32_t next = OptionMenu::kFirstCommandId;
    menu->buildMenu(popup, next);
    std::vector<int> breaks;
    for (size_t i = 0; i < popup.menus[0].size(); ++i)
        if (popup.menus[0][i].columnBreak)
            breaks.push_back(int(i));
    // With 25 entries and a column length of 10, a new column starts at entries 10 and 20; entry 0
    // needs no break.
    EXPECT_EQ(breaks, (std::vector<int>{10, 20}));
    EXPECT_EQ(popup.menus[0][0].id, 1) << "ids start above 0, which means no choice";
    EXPECT_TRUE(popup.menus[0][0].checked);
    // The -G prefix greys and disables the entry and is taken off the text that is shown.
    EXPECT_TRUE(popup.menus[0][3].greyed && popup.menus[0][3].disabled);
    EXPECT_EQ(popup.menus[0][3].text, "three");
    for (int i = 25; i < 160; ++i)
        menu->addEntry("more");
    ws::PopupMenu big;
    next = OptionMenu::kFirstCommandId;
    menu->buildMenu(big, next);
    for (const auto& item : big.menus[0])
        EXPECT_FALSE(item.columnBreak) << "no columns from 160 entries on";

    OptionMenu* parent = new OptionMenu({0, 0, 10, 10}, &recorder, 2, nullptr, nullptr, 0);
    auto* sub = new OptionMenu({0, 0, 10, 10}, nullptr, 0, nullptr, nullptr, 0);
    for (const char* t : {"a", "b", "c", "d"})
        parent->addEntry(t);
    sub->addEntry("x");
    sub->addEntry("y");
    EXPECT_TRUE(parent->addSubmenu(sub, "more"));
    EXPECT_FALSE(sub->addSubmenu(parent, "loop")) << "a menu cannot hold a menu that holds it";
    int32_t local = -1, base = 0;
    // The entries a to d take ids 1 to 4 and "x" takes 5, so id 6 is "y". The local index counts
    // from 0 and is therefore 1.
    EXPECT_EQ(parent->findMenuOfId(6, local, base), sub);
    EXPECT_EQ(local, 1) << "id 6 with base 5 is the submenu's second entry";
    parent->setColumnLength(4);
    ws::PopupMenu nested;
    next = OptionMenu::kFirstCommandId;
    parent->buildMenu(nested, next);
    ASSERT_EQ(nested.menus[0].size(), 5u);
    EXPECT_EQ(nested.menus[0][4].submenu, 1);
    EXPECT_TRUE(nested.menus[0][4].columnBreak) << "a submenu entry at a column boundary starts a column too";
    // Neither menu was added to the frame, so the test has to give up its references itself.
    sub->release();
    parent->release();
}

TEST_F(Controls, APopupChoiceReportsTheEntryAndGreyedOrNoChoicesChangeNothing) {
    auto* menu = add(new OptionMenu({10, 10, 60, 22}, &recorder, 1, nullptr, nullptr, kStyleCheckCurrent));
    for (const char* t : {"zero", "-Gone", "two"})
        menu->addEntry(t);
    menu->setCurrentEntry(2, true);
    ws::Point shownAt{};
    int32_t answer = 0;
    // The hook stands in for the user's choice. It captures the answer by reference, so each case
    // only changes the variable.
    ws::stage::setPopupHook([&](const ws::PopupMenu&, ws::Point at) {
        shownAt = at;
        return answer;
    });
    // The ids are 1 for "zero", 2 for the greyed entry and 3 for "two". The report counts add up
    // over the cases, so their order matters: only the first and the last choose a valid entry and
    // raise the count.
    struct Case {
        int32_t id;
        int32_t current;
        size_t reports;
    } cases[] = {{1, 0, 1}, {0, 0, 1}, {2, 0, 1}, {70000, 0, 1}, {3, 2, 2}};
    for (const Case& c : cases) {
        answer = c.id;
        clickAt(20, 15);
        EXPECT_EQ(menu->currentEntry(nullptr, true), c.current) << "id " << c.id;
        EXPECT_EQ(recorder.controls.size(), c.reports) << "id " << c.id;
        EXPECT_EQ(frame->focusView(), nullptr);
    }
    // The popup opens at the control's left edge and its bottom, 10 and 22 in the frame, which is
    // 210, 122 on the screen.
    EXPECT_EQ(shownAt.x, 200 + 10);
    EXPECT_EQ(shownAt.y, 100 + 22) << "below the control";
    EXPECT_EQ(recorder.values.back(), 2.0f);
    uint32_t flags = 0xFFu;
    ws::stage::setPopupHook([&](const ws::PopupMenu&, ws::Point) {
        flags = ws::stage::lastPopupFlags();
        return 0;
    });
    for (auto [button, expected] :
         {std::pair<uint32_t, uint32_t>{ws::stage::kRight, ws::kPopupRightButton}, {ws::stage::kLeft, 0u}}) {
        ws::stage::click({200 + 20, 100 + 15}, button, true);
        EXPECT_EQ(flags, expected) << "opened by button " << button << ": the popup tracks the right button too";
    }
}

// A tap: the button is up again before the window handles the press.
TEST_F(Controls, ATapReleasedBeforeItIsHandledCountsOnceOnEveryControl) {
    GuiBitmap* strip = new GuiBitmap(kPattern);
    auto* toggle = add(new ToggleButton({0, 0, 6, 2}, &recorder, 1, strip));
    auto* kick = add(new KickButton({10, 0, 16, 2}, &recorder, 2, 2, strip, {0, 0}));
    strip->release();
    auto* menu = add(new OptionMenu({20, 0, 60, 12}, &recorder, 3, nullptr, nullptr, 0));
    menu->addEntry("zero");
    menu->addEntry("one");
    int32_t popups = 0;
    ws::stage::setPopupHook([&](const ws::PopupMenu& popup, ws::Point) {
        ++popups;
        // Answers with the id the popup itself gave its second entry, so the test does not depend
        // on how ids are numbered.
        return popup.menus[0][1].id;
    });
    frame->drawViewNow(nullptr);  // shown, as a user sees them before a click
    // The last argument makes the click a tap, with the button already up when the press is
    // handled. A control that waits for the release by watching the button must still count it.
    auto tap = [](int x, int y) { ws::stage::click({200 + x, 100 + y}, ws::stage::kLeft, true); };
    tap(3, 1);
    EXPECT_EQ(toggle->value(), 1.0f) << "the switch flips";
    tap(3, 1);
    EXPECT_EQ(toggle->value(), 0.0f) << "and back: each tap counts once";
    // Removes the two reports of the switch, so that what follows is the kick button's alone.
    recorder.values.clear();
    tap(12, 1);
    EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 0.0f})) << "the kick button kicks once";
    EXPECT_EQ(kick->value(), 0.0f);
    tap(30, 5);
    EXPECT_EQ(popups, 1) << "the option menu opens";
    EXPECT_EQ(menu->currentEntry(nullptr, true), 1);
}

TEST_F(Controls, AnAboutBoxOpensAsTheModalViewAndAClickOnItClosesIt) {
    GuiBitmap* picture = new GuiBitmap(kPattern);
    auto* box = add(new AboutBox({2, 2, 4, 3}, &recorder, 0, picture, {0, 0, 6, 4}, {0, 0}));
    picture->release();
    box->setLine2("Version: 1.0.0", {0, 0, 6, 4}, kWhiteColor, kAlignLeft);
    std::string longLine(300, 'v');
    box->setLine1(longLine.c_str(), {0, 0, 6, 4}, kWhiteColor, kAlignLeft);
    EXPECT_EQ(std::strlen(box->line1().text.data()), AboutBox::kLineSize - 1);
    EXPECT_TRUE(drawnTexts().empty()) << "closed: nothing drawn";
    clickAt(3, 2);
    EXPECT_TRUE(box->isOpen());
    EXPECT_EQ(frame->modalView(), box);
    // Opening swaps the small click area for the picture's bounds. The click at 5, 3 below lies
    // outside the old area and reaches the box only because of that.
    EXPECT_EQ(box->rect(), (GuiRect{0, 0, 6, 4}));
    std::vector<std::string> texts = drawnTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], longLine.substr(0, AboutBox::kLineSize - 1));
    EXPECT_EQ(texts[1], "Version: 1.0.0");
    clickAt(5, 3);
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(box->rect(), (GuiRect{2, 2, 4, 3}));
    // Opening reports 1 and closing reports 0.
    EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 0.0f}));
    ProbeView* other = add(new ProbeView({50, 50, 60, 60}));
    frame->setModalView(other);
    clickAt(3, 2);
    EXPECT_FALSE(box->isOpen()) << "another modal view keeps the box closed";
    // Clears the modal view before TearDown deletes the frame and its views.
    frame->setModalView(nullptr);
}

// Escape typed in the frame's window closes the open box as a click on it does; other keys do not.
TEST_F(Controls, EscapeClosesAnOpenAboutBox) {
    GuiBitmap* picture = new GuiBitmap(kPattern);
    auto* box = add(new AboutBox({2, 2, 4, 3}, &recorder, 0, picture, {0, 0, 6, 4}, {0, 0}));
    picture->release();
    // Sent straight to the frame's window, since no click has given it the keyboard focus yet.
    // Later keys go through pressKey, which needs that focus.
    ws::sendMessage(frame->window(), ws::kMsgKeyDown, ws::kVkEscape, 0);
    EXPECT_FALSE(box->isOpen()) << "a closed box stays closed";
    clickAt(3, 2);
    ASSERT_TRUE(box->isOpen());
    EXPECT_EQ(ws::focusWindow(), frame->window()) << "the click gave the frame's window the keys";
    ws::stage::pressKey(ws::kVkReturn);
    EXPECT_TRUE(box->isOpen());
    ws::stage::pressKey(ws::kVkEscape);
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(box->rect(), (GuiRect{2, 2, 4, 3}));
    EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(Controls, ClosingASplashThatIsNotOpenKeepsItsClickArea) {
    GuiBitmap* picture = new GuiBitmap(kPattern);
    auto* splash = add(new SplashControl({2, 2, 4, 3}, &recorder, 0, picture, {0, 0, 6, 4}, {0, 0}));
    picture->release();
    // Closing puts back the bounds kept at the opening. Here none have been kept, and restoring
    // them anyway would lose the area that takes clicks.
    splash->close();
    EXPECT_EQ(splash->rect(), (GuiRect{2, 2, 4, 3})) << "never opened";
    clickAt(3, 2);
    ASSERT_TRUE(splash->isOpen()) << "it still takes clicks";
    splash->close();
    splash->close();
    EXPECT_EQ(splash->rect(), (GuiRect{2, 2, 4, 3})) << "closed twice: the bounds of the opening";
    EXPECT_EQ(frame->modalView(), nullptr);
}

// A version block of this test program under German: the key takes the translation turned.
const win::VersionRegistration kGermanVersion(0x0407, 0x04E4, {{"FileVersion", "9.8.7"}, {"LegalCopyright", "(C) us"}});

TEST_F(Controls, VersionTextsComeFromTheModulesBlockUnderItsTranslation) {
    ModuleVersionInfo info;
    ASSERT_TRUE(info.hasData());
    // The language 0x0407 forms the high half and the code page 0x04E4 the low half, in the same
    // order as the digits in the key.
    EXPECT_EQ(info.translation(), 0x040704e4u);
    char key[64];
    ASSERT_TRUE(info.stringKey(key, sizeof key, "FileVersion"));
    EXPECT_STREQ(key, "\\StringFileInfo\\040704e4\\FileVersion");
    // Room for three characters and the terminator, so "9.8.7" must come back as "9.8".
    char text[4];
    info.getFileVersion(text, sizeof text);
    EXPECT_STREQ(text, "9.8") << "cut to the buffer";
    char notice[64];
    info.getLegalNotice(notice, sizeof notice);
    EXPECT_STREQ(notice, "(C) us");
}

TEST(SkinHelpers, FontIdsBySizeAndColoursFromText) {
    // Sizes 15 and 0 get the same id as size 10, while 12, 13 and 18 have ids of their own.
    for (auto [size, id] : {std::pair{12, 0}, {10, 5}, {13, 7}, {18, 1}, {15, 5}, {0, 5}})
        EXPECT_EQ(fontIdForSize(size), id) << size;
    EXPECT_EQ(colorFromText("", kRedColor), kRedColor);
    EXPECT_EQ(colorFromText("255,0,0,128", kBlackColor), (GuiColor{255, 0, 0, 128}));
    // A number above 255 is not limited but keeps its low byte: 300 - 256 = 44.
    EXPECT_EQ(colorFromText("300,0,0,0", kBlackColor).red, 44);
}

}  // namespace
