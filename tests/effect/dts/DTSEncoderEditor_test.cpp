// The DTS editor on the headless window system: the window and its controls, the layout and
// sample-rate rules, clicks that change nothing, reopening, and the picture against a reference.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

#include "DTSEncoderEditor.h"
#include "DTSEncoderEffect.h"
#include "FakeEncoderLibrary.h"
#include "GuiBitmap.h"
#include "GuiFixture.h"
#include "HeldClick.h"
#include "GuiFrame.h"
#include "OptionMenu.h"
#include "SplashControl.h"
#include "ToggleButton.h"

namespace {

std::vector<int32_t> gHostChanges;  // parameters the host was told of

// Stands in for the host callback: it notes the index of each reported parameter change, answers
// the version question and gives 0 to anything else.
intptr_t testHost(EffectRecord*, int32_t opcode, int32_t index, intptr_t, void*, float) {
    if (opcode == static_cast<int32_t>(HostOpcode::ParameterChanged))
        gHostChanges.push_back(index);
    return opcode == static_cast<int32_t>(HostOpcode::GetHostVersion) ? HostVersionAnswer : 0;
}

// The host window is placed away from the screen's origin, so a mix-up of screen and editor
// coordinates makes the clicks miss.
constexpr int32_t kScreenX = 400, kScreenY = 300;

// Drives a real effect and its editor through the effect record, as a host would, with the window
// system and the encoder library replaced by test versions. The tests compare three things that
// must agree: the parameter model, the state of the controls and what is drawn.
class Editor : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The library state and the change list are shared by all tests of the process, so both
        // are cleared before the new effect can touch them.
        fakelib::reset();
        gHostChanges.clear();
        window = ws::createHostWindow("editor host", {kScreenX, kScreenY, kScreenX + 311, kScreenY + 274});
        effect = std::make_unique<DTSEncoderEffect>(testHost, fakelib::library());
        ASSERT_EQ(effect->initialize(), 1);
        // The record and the editor are plain pointers obtained from the effect; they must not be
        // used once the effect is reset.
        record = effect->getRecord();
        editor = dynamic_cast<DTSEncoderEditor*>(effect->editor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        // The effect goes first because its editor may still be open inside the host window, which
        // therefore has to outlive it. For a test that has already reset the effect this does
        // nothing.
        effect.reset();
        ws::destroyWindow(window);
        GuiFixture::TearDown();
    }
    // Goes through the record's function pointer rather than the C++ object, so the opcode
    // handling is tested along with the editor.
    intptr_t dispatch(EffectOpcode op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return record->dispatcher(record, static_cast<int32_t>(op), index, value, ptr, opt);
    }
    void open() {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(dispatch(EffectOpcode::EditorOpen, 0, 0, window), 1);
        ws::processMessages();  // the first paint
    }
    void setRate(float rate) { dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, rate); }
    void setParameter(int32_t index, float value) { record->setParameter(record, index, value); }
    // Reads the parameter model, not a control, so a test can tell a changed parameter from a
    // control that merely looks changed.
    float value(int32_t index) { return effect->parameterModel()->getValue(index); }
    // Takes editor coordinates and moves them to the screen: (25, 200) is clicked at (425, 500).
    static void clickAt(int x, int y) { heldClick({kScreenX + x, kScreenY + y}); }
    // Opens a menu with a click and chooses the raw entry (-1: nothing); answers the popup's model.
    ws::PopupMenu choose(OptionMenu* menu, int32_t entry) {
        ws::PopupMenu shown;
        // The hook has to be in place before the click, because the popup is shown and answered
        // while the click is handled. If the menu takes no clicks the hook does not run and the
        // returned model stays empty.
        ws::stage::setPopupHook([&](const ws::PopupMenu& popup, ws::Point) {
            shown = popup;
            ws::stage::advanceTime(200);  // the user takes a moment: the idle pump runs on the choice
            // 0 means that nothing was chosen; an entry is answered by its command id, which
            // starts at kFirstCommandId, so entry 0 stays distinct from no choice.
            return entry < 0 ? 0 : entry + OptionMenu::kFirstCommandId;
        });
        clickAt(menu->rect().left + 5, menu->rect().top + 5);
        // The hook refers to local variables of this call, so it must be removed before they go
        // out of scope.
        ws::stage::setPopupHook(nullptr);
        return shown;
    }
    static std::string entryText(OptionMenu* menu, int32_t i) {
        char text[kDisplayTextSize];
        // The raw text starts with a two-character prefix: two spaces for a normal entry, -G for a
        // greyed one.
        menu->getEntry(i, text);
        return text;
    }
    std::string displayText() {
        // The preset text shows up in the comparison if the editor leaves the buffer alone.
        char text[kDisplayTextSize] = "unchanged";
        editor->valueToText(editor->sampleRateDisplay()->value(), text, DTSEditorTag::SampleRate);
        return text;
    }

    ws::Window window = nullptr;
    std::unique_ptr<DTSEncoderEffect> effect;
    EffectRecord* record = nullptr;
    DTSEncoderEditor* editor = nullptr;
};

// What the open editor holds, one line per control in drawing order.
std::string structure(GuiFrame* frame) {
    std::ostringstream out;
    for (int32_t i = 0; i < frame->childCount(); ++i) {
        auto* c = dynamic_cast<GuiControl*>(frame->childAt(i));
        const GuiRect& r = c->rect();
        // A control that is none of the three tested kinds is printed as a display, so a new kind
        // of control needs its own branch here.
        const char* kind = dynamic_cast<AboutBox*>(c)     ? "about"
                         : dynamic_cast<ToggleButton*>(c) ? "switch"
                         : dynamic_cast<OptionMenu*>(c)   ? "menu"
                                                          : "display";
        out << kind << " tag " << c->tag() << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom
            << " value " << c->value() << (c->acceptsMouse() ? "" : " no-mouse");
        if (auto* m = dynamic_cast<OptionMenu*>(c)) {
            for (int32_t e = 0; e < m->entryCount(); ++e) {
                char text[kDisplayTextSize];
                m->getEntry(e, text);
                // An opening bracket before the text marks the current entry; there is no closing
                // one. The raw text follows, so greyed entries show their -G prefix.
                out << (e == m->currentEntry(nullptr, true) ? " [" : " |") << text;
            }
        }
        out << "\n";
    }
    return out.str();
}

TEST_F(Editor, TheEffectReportsAnEditorOf311By274AndOpensItInTheHostsWindow) {
    EXPECT_EQ(record->flags & EffectFlags::HasEditor, EffectFlags::HasEditor);
    // The effect hands out a pointer to its own rectangle through the pointer argument, hence the
    // address of a pointer.
    EditorRect* rect = nullptr;
    EXPECT_EQ(dispatch(EffectOpcode::EditorGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 311);
    EXPECT_EQ(rect->bottom - rect->top, 274);
    struct Size {
        int32_t id, width, height;
    } sizes[] = {{1001, 311, 274}, {1002, 311, 274}, {1003, 134, 14}, {1004, 101, 14}, {1005, 134, 14},
                 {1006, 22, 28},   {1007, 22, 28},   {1008, 75, 14},  {1009, 22, 28}};
    // The bitmaps are already loaded before the window is opened, so their sizes can be checked
    // here.
    for (const Size& b : sizes) {
        EXPECT_EQ(editor->bitmaps().widthById(b.id), b.width) << b.id;
        EXPECT_EQ(editor->bitmaps().heightById(b.id), b.height) << b.id;
    }
    // The address of an int is not a window handle. The open must answer 0 and leave no frame, and
    // the proper open that follows must still work.
    int notAWindow = 0;
    EXPECT_EQ(dispatch(EffectOpcode::EditorOpen, 0, 0, &notAWindow), 0) << "a foreign parent gives no window";
    EXPECT_EQ(editor->frame(), nullptr);
    open();
    ASSERT_NE(editor->frame(), nullptr);
    EXPECT_EQ(ws::parentOf(editor->frame()->window()), window);
    EXPECT_EQ(structure(editor->frame()),
              "about tag 0 204,231,294,256 value 0\n"
              "switch tag 5 18,193,40,207 value 0 no-mouse\n"
              "switch tag 3 18,140,40,154 value 0 no-mouse\n"
              "switch tag 4 160,140,182,154 value 1 no-mouse\n"
              "menu tag 1 18,45,152,59 value 0 [  A |  A+B (dual mono) |  L+R (stereo) |  LT+RT (left and right "
              "total) |  C+L+R |  L+R+S |  C+L+R+S |  L+R+SL+SR |  C+L+R+SL+SR\n"
              "menu tag 2 18,89,152,103 value 0 |-G754500 bps [  1234800 bps |-G1509750 bps\n"
              "menu tag 6 48,193,149,207 value 0 no-mouse [Intel byte order |Motorola byte order\n"
              "display tag 7 162,45,237,59 value 44100\n")
        << "a new effect: mono, Intel order (pad forced on), 44.1 kHz allows only 1234800 bit/s";
    // The stored data rate starts at index 0, which is greyed at 44.1 kHz; opening the editor has
    // moved it to 1, the one entry on offer.
    EXPECT_EQ(value(DTSParameter::DataRate), 1.0f);
    EXPECT_EQ(value(DTSParameter::PadWithZero), 1.0f);
    EXPECT_EQ(displayText(), "44.1 kHz");
    EXPECT_EQ(dispatch(EffectOpcode::EditorIdle), 0);
    KeyRecord key{'a', 0, 0};
    EXPECT_EQ(dispatch(EffectOpcode::EditorKeyDown, 'a', 0, nullptr, 0), 0) << "the effect's snapshot key answer";
    // The editor itself answers -1 for a key it does not use, while the dispatcher above answers
    // 0.
    EXPECT_EQ(editor->keyUp(&key), -1);
    EXPECT_EQ(dispatch(EffectOpcode::EditorClose), 0);
    EXPECT_EQ(editor->frame(), nullptr);
}

TEST_F(Editor, TheRateDisplayShowsKilohertz) {
    open();
    struct Case {
        float rate;
        const char* text;
    } cases[] = {{44100, "44.1 kHz"}, {48000, "48 kHz"},   {88200, "88.2 kHz"},      {96000, "96 kHz"},
                 {22050, "22 kHz"},   {44000, "44.0 kHz"}, {1e30f, "2147483647 kHz"}};
    for (const Case& c : cases) {
        setRate(c.rate);
        EXPECT_EQ(displayText(), c.text) << c.rate;
    }
    // The stage is reset right before the draw, so the text log read below belongs to this draw.
    // 162 is the left edge of the display, which tells its text from those of the menus.
    ws::stage::reset();
    editor->frame()->drawViewNow(nullptr);
    bool drawn = false;
    for (const auto& t : ws::stage::textLog())
        drawn |= t.text == "2147483647 kHz" && t.rect.left == 162;
    EXPECT_TRUE(drawn) << "the display draws the editor's text";
    // The call for a menu tag must not write to the buffer, which the preset text proves; the
    // switch tag then gets the plain number.
    char text[kDisplayTextSize] = "kept";
    editor->valueToText(1, text, DTSEditorTag::CodingMode);
    EXPECT_STREQ(text, "kept") << "menus keep their own texts";
    editor->valueToText(1, text, DTSEditorTag::Lfe);
    EXPECT_STREQ(text, "1.0");
}

TEST_F(Editor, TheRateReportedWhileClosedShowsAtTheNextOpen) {
    // No controls exist yet, so the rate and the mode can only be kept by the effect and its
    // model; opening must build the controls from them, with the greying and the unlocked surround
    // switch that follow from them.
    setRate(48000);
    setParameter(DTSParameter::CodingMode, 8);
    open();
    EXPECT_EQ(displayText(), "48 kHz");
    EXPECT_EQ(entryText(editor->dataRateMenu(), 1), "-G1234800 bps");
    EXPECT_TRUE(editor->surroundSwitch()->acceptsMouse());
}

TEST_F(Editor, DualMonoSwitchesLfeOffAndLocksItStereoUnlocksItWithItsValueKept) {
    setParameter(DTSParameter::CodingMode, 8);
    setParameter(DTSParameter::Lfe, 1);
    open();
    ToggleButton* lfe = editor->lfeSwitch();
    EXPECT_EQ(lfe->value(), 1.0f);
    ws::PopupMenu popup = choose(editor->codingModeMenu(), 1);
    ASSERT_EQ(popup.menus.size(), 1u);
    // The popup was captured before the choice took effect, so it still marks entry 8, the mode
    // set at the start.
    EXPECT_TRUE(popup.menus[0][8].checked) << "the current entry is checked";
    EXPECT_EQ(value(DTSParameter::CodingMode), 1.0f);
    EXPECT_EQ(value(DTSParameter::Lfe), 0.0f);
    EXPECT_EQ(lfe->value(), 0.0f);
    EXPECT_FALSE(lfe->acceptsMouse());
    EXPECT_FALSE(lfe->needsRedraw()) << "the popup's idle pump repainted the switch without EditorIdle";
    // The point lies inside the LFE switch, which covers 18,193 to 40,207.
    clickAt(25, 200);
    EXPECT_EQ(value(DTSParameter::Lfe), 0.0f) << "the locked switch ignores the click";
    // Unlocking does not bring back the value from before the lock: dual mono set the LFE to 0,
    // and there it stays until the next click.
    choose(editor->codingModeMenu(), 2);
    EXPECT_TRUE(lfe->acceptsMouse());
    EXPECT_EQ(lfe->value(), 0.0f) << "stereo keeps the value";
    clickAt(25, 200);
    EXPECT_EQ(value(DTSParameter::Lfe), 1.0f);
    EXPECT_EQ(lfe->value(), 1.0f);
    EXPECT_TRUE(gHostChanges.empty()) << "the editor sets parameters without telling the host";
}

// A host may set any number; the switch it reaches still flips on a click.
TEST_F(Editor, ASwitchSetFarOutOfRangeStillFlipsOnAClick) {
    open();
    ToggleButton* lfe = editor->lfeSwitch();
    for (float far : {-1e30f, 1e30f, -std::numeric_limits<float>::infinity()}) {
        setParameter(DTSParameter::Lfe, far);
        // 9 is one past the last coding mode index, 8, and must still leave the LFE switch
        // unlocked.
        setParameter(DTSParameter::CodingMode, 9);
        ASSERT_TRUE(lfe->acceptsMouse()) << far;
        // Adding to or subtracting from such a value would not change it, since 1e30 - 1 is still
        // 1e30 as a float and infinity stays infinite. The click therefore has to yield exactly 0,
        // and the second one exactly 1.
        clickAt(25, 200);
        EXPECT_EQ(lfe->value(), 0.0f) << far << " is on: a click switches it off";
        clickAt(25, 200);
        EXPECT_EQ(lfe->value(), 1.0f) << far;
    }
}

TEST_F(Editor, OnlyTheModesWithASurroundPairUnlockItsAttenuation) {
    open();
    for (int32_t mode = 0; mode <= 8; ++mode) {
        // The attenuation is switched on again in each pass, so the modes below 6 have something
        // to clear and the modes from 6 on have something to keep.
        setParameter(DTSParameter::SurroundAttenuation, 1);
        setParameter(DTSParameter::CodingMode, float(mode));
        bool surround = mode >= 6;
        EXPECT_EQ(editor->surroundSwitch()->acceptsMouse(), surround) << mode;
        EXPECT_EQ(value(DTSParameter::SurroundAttenuation), surround ? 1.0f : 0.0f) << mode;
        EXPECT_EQ(editor->surroundSwitch()->value(), surround ? 1.0f : 0.0f) << mode;
        EXPECT_EQ(editor->codingModeMenu()->currentEntry(nullptr, true), mode);
    }
}

// Each entry names what the contract gives its index: the channels its coding mode (AMODE) codes,
// the bit rate; a menu in another order than the contract would code something else than it shows.
TEST_F(Editor, TheMenusNameWhatTheContractGivesEachIndex) {
    open();
    const struct {
        const char* entry;
        int32_t amode;
    } modes[] = {{"A", 0},          {"A+B (dual mono)", 1}, {"L+R (stereo)", 2}, {"LT+RT (left and right total)", 4},
                 {"C+L+R", 5},      {"L+R+S", 6},           {"C+L+R+S", 7},      {"L+R+SL+SR", 8},
                 {"C+L+R+SL+SR", 9}};
    ASSERT_EQ(editor->codingModeMenu()->entryCount(), int32_t(std::size(modes)));
    for (int32_t i = 0; i < int32_t(std::size(modes)); ++i) {
        // substr(2) drops the prefix, so the names are compared whether or not the entry is greyed
        // at the present rate.
        EXPECT_EQ(entryText(editor->codingModeMenu(), i).substr(2), modes[i].entry) << i;
        // AMODE 3 is not offered, so from index 3 on the AMODE is one higher than the index: index
        // 3 is AMODE 4 and index 8 is AMODE 9.
        EXPECT_EQ(DTSEffectContract::codingIndexOfAmode(modes[i].amode), i) << i;
    }
    const struct {
        const char* entry;
        int32_t bitRate;
    } rates[] = {{"754500 bps", 754500}, {"1234800 bps", 1234800}, {"1509750 bps", 1509750}};
    ASSERT_EQ(editor->dataRateMenu()->entryCount(), int32_t(std::size(rates)));
    for (int32_t i = 0; i < int32_t(std::size(rates)); ++i) {
        EXPECT_EQ(entryText(editor->dataRateMenu(), i).substr(2), rates[i].entry) << i;
        EXPECT_EQ(DTSEffectContract::bitRateOfIndex(i), rates[i].bitRate) << i;
    }
}

TEST_F(Editor, IntelOrderForcesPaddingAtEveryOpenAndChangeAndThePadSwitchTakesNoClicks) {
    // The byte order is still 0, Intel, so opening has to overrule this value.
    setParameter(DTSParameter::PadWithZero, 0);
    open();
    EXPECT_EQ(value(DTSParameter::PadWithZero), 1.0f);
    clickAt(170, 147);
    EXPECT_EQ(value(DTSParameter::PadWithZero), 1.0f);
    // The order matters: with Intel order still set, the 0 for the padding would be turned back
    // into 1.
    setParameter(DTSParameter::ByteMode, 1);
    setParameter(DTSParameter::PadWithZero, 0);
    EXPECT_EQ(editor->padSwitch()->value(), 0.0f);
    EXPECT_EQ(entryText(editor->byteOrderMenu(), editor->byteOrderMenu()->currentEntry(nullptr, true)),
              "Motorola byte order");
    clickAt(170, 147);
    EXPECT_EQ(value(DTSParameter::PadWithZero), 0.0f) << "Motorola order leaves padding to the user, not to clicks";
    // Reopening runs the same rule again; in Motorola order it must leave the 0 as it is.
    dispatch(EffectOpcode::EditorClose);
    open();
    EXPECT_EQ(value(DTSParameter::PadWithZero), 0.0f);
    // Going back to Intel order forces the padding at once, in the model and in the switch,
    // without a reopen.
    setParameter(DTSParameter::ByteMode, 0);
    EXPECT_EQ(value(DTSParameter::PadWithZero), 1.0f);
    EXPECT_EQ(editor->padSwitch()->value(), 1.0f);
    EXPECT_FALSE(editor->padSwitch()->acceptsMouse());
    // The menu takes no mouse input, so no popup appears and the parameter keeps the 0 set just
    // before.
    choose(editor->byteOrderMenu(), 1);
    EXPECT_EQ(value(DTSParameter::ByteMode), 0.0f) << "the byte order menu only shows the order";
}

TEST_F(Editor, At48kHzTheMiddleRateGreysAndMovesToTheHighOne) {
    setRate(48000);
    open();
    setParameter(DTSParameter::DataRate, 1);
    EXPECT_EQ(value(DTSParameter::DataRate), 2.0f) << "the change itself is moved off the greyed entry";
    setParameter(DTSParameter::DataRate, 1);
    // A change of coding mode runs the data rate rule too, so the rate and its menu must still
    // agree afterwards.
    choose(editor->codingModeMenu(), 4);
    EXPECT_EQ(value(DTSParameter::DataRate), 2.0f);
    OptionMenu* rates = editor->dataRateMenu();
    EXPECT_EQ(rates->currentEntry(nullptr, true), 2) << "the rate menu follows although the coding mode changed";
    EXPECT_EQ(entryText(rates, 1), "-G1234800 bps");
    // The hook answers with the greyed entry's command, which a real popup would not allow, so the
    // refusal has to come from the menu or the editor itself.
    ws::PopupMenu popup = choose(rates, 1);
    EXPECT_TRUE(popup.menus[0][1].greyed);
    EXPECT_EQ(value(DTSParameter::DataRate), 2.0f) << "a greyed entry cannot be chosen";
    choose(rates, 0);
    EXPECT_EQ(value(DTSParameter::DataRate), 0.0f);
}

// Only stereo is offered, and both DVD rates: either can be chosen, and only the greyed middle rate moves.
TEST_F(Editor, At96kHzEveryChangeBringsBackStereoAndEitherOfferedRateCanBeChosen) {
    setRate(96000);
    open();
    struct Case {
        OptionMenu* menu;
        int32_t entry;
        // The cases build on one another, since the data rate carries over: it starts at 0, is
        // chosen as 2, survives a change of coding mode, ignores the greyed entry 1 and is set
        // back to 0.
        float rate;  // the data rate afterwards
    } cases[] = {{editor->codingModeMenu(), 8, 0.0f},
                 {editor->dataRateMenu(), 2, 2.0f},
                 {editor->codingModeMenu(), 5, 2.0f},
                 {editor->dataRateMenu(), 1, 2.0f},
                 {editor->dataRateMenu(), 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Mode 8 is set before each choice, so a return to stereo is checked each time, also when
        // the click is on the rate menu.
        setParameter(DTSParameter::CodingMode, 8);
        choose(c.menu, c.entry);
        EXPECT_EQ(value(DTSParameter::CodingMode), 2.0f);
        EXPECT_EQ(value(DTSParameter::DataRate), c.rate);
        EXPECT_EQ(editor->codingModeMenu()->currentEntry(nullptr, true), 2);
        EXPECT_EQ(editor->dataRateMenu()->currentEntry(nullptr, true), int32_t(c.rate));
        EXPECT_FALSE(editor->surroundSwitch()->acceptsMouse());
    }
    setParameter(DTSParameter::DataRate, 1);
    EXPECT_EQ(value(DTSParameter::DataRate), 2.0f) << "a rate set to the greyed entry moves off it";
    EXPECT_EQ(editor->dataRateMenu()->currentEntry(nullptr, true), 2);
    EXPECT_EQ(entryText(editor->codingModeMenu(), 0), "-GA");
    EXPECT_EQ(entryText(editor->dataRateMenu(), 1), "-G1234800 bps");
    setRate(44100);
    // The mode is already 2, so this call changes no value; the entries read next differ only
    // through the lower rate.
    setParameter(DTSParameter::CodingMode, 2);
    EXPECT_EQ(entryText(editor->codingModeMenu(), 0), "  A") << "44.1 kHz offers every coding mode again";
    EXPECT_EQ(entryText(editor->dataRateMenu(), 1), "  1234800 bps");
}

// The greying of a high rate goes with it: 5.1 can be chosen again, also after a close and reopen.
TEST_F(Editor, AfterAHighRateTheLowRatesOfferEveryCodingMode) {
    // Both passes use the same effect, so the second starts with the mode 8 left by the first and
    // has to grey and restore it again.
    for (auto [high, low] : {std::pair{96000.0f, 48000.0f}, {88200.0f, 44100.0f}}) {
        SCOPED_TRACE(low);
        setRate(high);
        open();
        // Greying is confirmed at the high rate first; otherwise the check after the change to the
        // low rate would prove nothing.
        EXPECT_EQ(entryText(editor->codingModeMenu(), 8), "-GC+L+R+SL+SR");
        dispatch(EffectOpcode::EditorClose);
        setRate(low);
        open();
        ws::PopupMenu popup = choose(editor->codingModeMenu(), 8);
        ASSERT_EQ(popup.menus.size(), 1u);
        EXPECT_FALSE(popup.menus[0][8].greyed);
        EXPECT_EQ(value(DTSParameter::CodingMode), 8.0f);
        EXPECT_EQ(editor->codingModeMenu()->currentEntry(nullptr, true), 8);
        ws::stage::reset();
        editor->frame()->drawViewNow(nullptr);
        const GuiRect& menu = editor->codingModeMenu()->rect();
        bool shown = false;
        // The text is looked for by position as well as by wording, so the same words drawn in
        // another place would not count.
        for (const auto& t : ws::stage::textLog())
            shown |= t.rect.top == menu.top && t.rect.left >= menu.left && t.rect.left < menu.right &&
                     t.text == "  C+L+R+SL+SR";
        EXPECT_TRUE(shown) << "the menu shows the mode, not a greyed text";
        dispatch(EffectOpcode::EditorClose);
    }
}

TEST_F(Editor, ClicksOnTheAboutBoxAndTheDisplayChangeNoParameter) {
    open();
    std::vector<float> before;
    // All seven parameters are noted before the clicks, so a change to one that has no control
    // under the mouse is caught too.
    for (int i = 0; i < 7; ++i)
        before.push_back(value(i));
    // The point lies in the about control at 204,231 to 294,256. The later click at (20, 20) is
    // far outside it and must close the box, and (200, 50) hits the rate display.
    clickAt(250, 240);
    AboutBox* box = editor->aboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isOpen());
    EXPECT_STREQ(box->line2().text.data(), "Version: " DTS_PROJECT_VERSION);
    EXPECT_FALSE(box->line1().shown) << "the second line's rect has no area";
    clickAt(20, 20);
    EXPECT_FALSE(box->isOpen());
    clickAt(200, 50);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(value(i), before[size_t(i)]) << i;
    EXPECT_TRUE(gHostChanges.empty());
}

TEST_F(Editor, ReopeningShowsTheSameWindowWithTheSameBitmaps) {
    open();
    int32_t w = 0, h = 0;
    std::vector<uint32_t> first = ws::stage::pixels(window, &w, &h);
    GuiBitmap* background = editor->bitmaps().bitmapById(1001);
    dispatch(EffectOpcode::EditorClose);
    open();
    // The bitmaps belong to the editor and not to the window: the same object must serve the
    // second frame, with no reload.
    EXPECT_EQ(editor->bitmaps().bitmapById(1001), background);
    EXPECT_EQ(editor->frame()->background(), background);
    EXPECT_EQ(ws::stage::pixels(window, &w, &h), first);
    dispatch(EffectOpcode::EditorOpen, 0, 0, window);  // open while open replaces the frame
    // Eight children mean that the old frame was replaced; controls added to it a second time
    // would make sixteen.
    EXPECT_EQ(editor->frame()->childCount(), 8);
}

// A re-open whose window cannot be made closes the old window and leaves nothing that the host's
// later changes could reach.
TEST_F(Editor, AFailedReopenLeavesTheEditorClosed) {
    open();
    EXPECT_EQ(dispatch(EffectOpcode::EditorOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(editor->frame(), nullptr);
    EXPECT_FALSE(editor->isBuilt());
    EXPECT_EQ(editor->aboutBox(), nullptr);
    // Each accessor must answer null after the failed open, because a pointer left over would
    // refer to a control that went with the old frame.
    for (GuiControl* c : std::initializer_list<GuiControl*>{
             editor->lfeSwitch(), editor->surroundSwitch(), editor->padSwitch(), editor->codingModeMenu(),
             editor->dataRateMenu(), editor->byteOrderMenu(), editor->sampleRateDisplay()})
        EXPECT_EQ(c, nullptr);
    // Each parameter is changed with no controls present. The changes must reach the model without
    // touching the closed editor.
    for (int32_t i = 0; i < DTSParameter::Count; ++i)
        setParameter(i, 1.0f);
    setRate(48000);
    open();
    EXPECT_EQ(editor->frame()->childCount(), 8);
    // The loop set the coding mode to 1 along with the rest, so dual mono is the current entry.
    EXPECT_EQ(editor->codingModeMenu()->currentEntry(nullptr, true), 1) << "the changes show at the next open";
    dispatch(EffectOpcode::EditorClose);
    EXPECT_EQ(editor->lfeSwitch(), nullptr);
}

TEST_F(Editor, TheEffectGoesWithItsEditorStillOpen) {
    open();
    // The change of rate makes the open editor update its controls just before it is destroyed, so
    // the teardown is tried on an editor that has been in use.
    setRate(88200);
    effect.reset();  // the editor is dropped before the model it holds
    SUCCEED();
}

// The picture of a fresh editor against the committed reference, text areas aside (their texts are
// checked through the text log). DTS_UPDATE_REFERENCE=1 writes the reference anew.
TEST_F(Editor, ThePictureMatchesTheReference) {
    open();
    // The directory is a string macro from the build, joined to the file name as adjacent
    // literals.
    const std::string reference = DTS_EDITOR_REFERENCE_DIR "/editor_44k.png";
    if (std::getenv("DTS_UPDATE_REFERENCE")) {
        // The comparison below still runs after writing, so a run that updates the reference also
        // proves that the file can be read back.
        ASSERT_TRUE(ws::stage::snapshotPng(window, reference.c_str()));
    }
    ws::stage::reset();
    // A full draw fills the text log with the rectangle of each text; they must be collected from
    // the same picture that is compared.
    editor->frame()->drawViewNow(nullptr);
    std::vector<ws::Rect> textAreas;
    for (const auto& t : ws::stage::textLog())
        textAreas.push_back(t.rect);
    ASSERT_FALSE(textAreas.empty());
    int32_t w = 0, h = 0;
    std::vector<uint32_t> shown = ws::stage::pixels(window, &w, &h);
    cairo_surface_t* png = cairo_image_surface_create_from_png(reference.c_str());
    // Cairo reports a missing or broken file through the surface's status and not by a null
    // pointer, so this is where a missing reference shows.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << reference;
    ASSERT_EQ(cairo_image_surface_get_width(png), w);
    ASSERT_EQ(cairo_image_surface_get_height(png), h);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may exceed w * 4, so it is applied to the byte pointer before
        // the cast. The window's pixels, in contrast, lie w to a row without gaps.
        auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) +
                                                      y * cairo_image_surface_get_stride(png));
        for (int x = 0; x < w; ++x) {
            bool inText = false;
            for (const ws::Rect& r : textAreas)
                inText |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // The mask drops the top byte of the reference pixel. The window's pixel is compared
            // whole, so its top byte has to be 0.
            if (!inText && (row[x] & 0xFFFFFF) != shown[size_t(y * w + x)])
                ++differing;
        }
    }
    cairo_surface_destroy(png);
    EXPECT_EQ(differing, 0);
}

}  // namespace
