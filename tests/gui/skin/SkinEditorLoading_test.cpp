// The skin-built editor on the headless window system: skins registered as enciphered "BINARY"
// resources, controls made by kind and mirrored both ways, hidden and shown, rebuilt from a
// dropped skin file, and skins that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FakeHost.h"
#include "GuiBitmap.h"
#include "KickButton.h"
#include "Knob.h"
#include "LogKnob.h"
#include "MeterLED.h"
#include "MovieBitmap.h"
#include "NeedleMeter.h"
#include "RollOverButton.h"
#include "Slider.h"
#include "TextEdit.h"
#include "TwoBitmapButton.h"
#include "ValueTextEdit.h"
#include "ViewContainer.h"
#include "GuiFixture.h"
#include "GuiFrame.h"
#include "OptionMenu.h"
#include "ParameterModel.h"
#include "SkinDescription.h"
#include "SkinEditor.h"
#include "SkinTestModule.h"
#include "SplashControl.h"
#include "TestEffect.h"
#include "TestEnv.h"
#include "ToggleButton.h"
#include "ValueDisplay.h"

namespace {

// Parameters the skin redefines: the test effect's first four, in the same places.
const char kParameters[] =
    R"(<parameters><p name="Switch" max="1" step="1" style="automatable"/>
       <p name="Gain" max="2" default="1" style="automatable"/>
       <p name="Mode" max="9" step="1" style="automatable"/>
       <p name="Offset" min="-12" max="12" style="external"/></parameters>)";

// The two extra resources hold no template. They bring the parameters and the table that turns a
// bitmap's name into an id, so background="bg" in the main resource ends at bitmap 1101.
const skintest::SkinResource kFirst(3001, std::string(kParameters) +
                                              R"(<resources><bitmap name="bg" id="1101"/>
                                                 <bitmap name="switch" id="1102"/></resources>)");
const skintest::SkinResource kLast(3002, R"(<resources><bitmap name="handle" id="1103"/>
                                             <bitmap name="strip" id="1104"/></resources>)");
// The elements' order is the records' order, which enum Record below repeats, so an element added
// or moved here must be added or moved there too. The kinds are written in mixed case on purpose
// of the lookup, and a -1 in a size takes that measure from the bitmap: "5,5,-1,-1" becomes 5,5 to
// 25,15.
const char kMainXml[] = R"(<template background="bg">
    <button_old name="sw" parameter="Switch" background="switch" size="5,5,-1,-1"/>
    <display name="gain" parameter="Gain" size="30,5,40,12" fontsize="10" fgColor="255,0,0,0"/>
    <OptionMenu name="menu" parameter="Mode" size="30,20,40,12"/>
    <BUTTON_OLD name="m0" parameter="Mode" group="g" background="switch" size="5,30,-1,-1"/>
    <button_old name="m1" parameter="Mode" group="g" background="switch" size="5,45,-1,-1"/>
    <button_old name="m2" parameter="Mode" group="g" background="switch" size="5,60,-1,30" style="NOMOUSE"/>
    <AboutBox name="about" background="handle" size="100,70,8,8"/>
    <User name="custom"/>
    <Gizmo name="unknown"/>
  </template>)";
const skintest::SkinResource kMain(3003, kMainXml);
// First, main and last id, in that order, not sorted. The ids from the first to the last (3001,
// 3002) are read before the main one (3003), so that the names the template uses are known by
// then.
const int32_t kSkinIds[3] = {3001, 3003, 3002};

// Indexes into the editor's records, and the tags of the controls made from them. kUser and
// kUnknown have a record but get no control, so nine records give seven children of the frame.
enum Record { kSwitch, kGain, kMenu, kM0, kM1, kM2, kAbout, kUser, kUnknown };

class SkinEditorTest : public GuiFixture {
protected:
    // The order matters: the effect is initialized before the editor takes its parameter model,
    // the description is loaded before the open builds controls from it, and the stage is reset
    // before the open so that what it records belongs to this test's editor.
    void SetUp() override {
        GuiFixture::SetUp();
        FakeHost::reset();
        effect.initialize();
        editor = new SkinEditor(&effect, effect.parameterModel(), kSkinIds);  // the effect owns it
        // With 2, a change of Switch (0) or Gain (1) is announced to the host; the mirroring test
        // below counts on both.
        editor->m_nQpxParameters = 2;
        ASSERT_EQ(editor->loadSkinDescription(), 0);
        ws::stage::reset();
        ASSERT_EQ(editor->open(host), 1);
        // What the opening queued is handled here, so that no test body starts with messages left
        // over.
        ws::processMessages();
    }
    void TearDown() override {
        // The editor was opened on the base fixture's host window, so it closes before that
        // fixture is torn down.
        editor->close();
        GuiFixture::TearDown();
    }
    // Null both when the record has no control and when its control is of another class, so one
    // check against null covers the two.
    template <class T>
    T* control(int32_t index) {
        return dynamic_cast<T*>(editor->controlAt(index));
    }
    // Each box as "text|caption", in the order shown. Tests compare the whole list, so a box too
    // many fails them just as a missing one does.
    static std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : ws::stage::messageBoxes())
            texts.push_back(box.text + "|" + box.caption);
        return texts;
    }
    // Takes editor coordinates; the offset 200, 100 turns (10, 8) into (210, 108) on the stage.
    // The drops further down use the same offset: their (210, 110) is the editor's (10, 10).
    static void clickAt(int x, int y) {
        ws::stage::click({200 + x, 100 + y}, ws::stage::kLeft, false);
        ws::stage::setInput({200 + x, 100 + y}, 0);
    }
    ParameterModel& model() { return *effect.parameterModel(); }

    TestEffect effect{FakeHost::request, {false, ""}};
    SkinEditor* editor = nullptr;
};

TEST_F(SkinEditorTest, BuildsTheSkinOfItsResourcesByKind) {
    EXPECT_EQ(editor->frame()->background(), editor->bitmaps().bitmapById(1101));
    EXPECT_EQ(editor->rect().right, 120);
    EXPECT_EQ(editor->rect().bottom, 80);
    EXPECT_EQ(editor->recordCount(), 9);
    ASSERT_NE(control<ToggleButton>(kSwitch), nullptr);
    // The height of -1 is taken from a bitmap that holds the button's two states one above the
    // other: 20 high, so the control is 10 high and ends at 15.
    EXPECT_EQ(editor->controlAt(kSwitch)->rect(), (GuiRect{5, 5, 25, 15})) << "half the strip's height";
    // A height written in the skin is not halved: 60 + 30 = 90. The width is still -1 and comes
    // from the bitmap, 5 + 20 = 25.
    EXPECT_EQ(editor->controlAt(kM2)->rect(), (GuiRect{5, 60, 25, 90})) << "its own height";
    ASSERT_NE(control<ValueDisplay>(kGain), nullptr);
    EXPECT_EQ(control<ValueDisplay>(kGain)->tag(), kGain);
    ASSERT_NE(control<OptionMenu>(kMenu), nullptr);
    ASSERT_NE(control<AboutBox>(kAbout), nullptr);
    EXPECT_EQ(editor->aboutBox(), editor->controlAt(kAbout));
    EXPECT_EQ(editor->controlAt(kUser), nullptr);
    EXPECT_EQ(editor->controlAt(kUnknown), nullptr);
    // A record that is not normalized gives its control the parameter's plain value. The display
    // and the menu work so, while the switch gets the value in 0..1.
    EXPECT_FALSE(editor->recordAt(kGain)->normalized);
    EXPECT_FALSE(editor->recordAt(kMenu)->normalized);
    EXPECT_TRUE(editor->recordAt(kSwitch)->normalized);
    EXPECT_FALSE(editor->controlAt(kM2)->acceptsMouse()) << "style noMouse in any case";
    EXPECT_TRUE(editor->controlAt(kM1)->acceptsMouse());
    EXPECT_EQ(editor->frame()->childCount(), 7);
    // the resources before the main one defined the parameters, with the skin's values
    EXPECT_EQ(model().getValue(1), 1.0f);
    EXPECT_EQ(model().record(1)->controlTag, kGain);
}

// The fixture's own open has already shown this box, hence the close, the reset and a second open.
// The User element gets no control either, but the exact list shows that it brings up no box.
TEST_F(SkinEditorTest, AnUnknownKindIsReportedOnceAtEachBuild) {
    editor->close();
    ws::stage::reset();
    ASSERT_EQ(editor->open(host), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No standard control found|Gizmo"});
}

TEST_F(SkinEditorTest, MirrorsParametersIntoControlsAndControlsIntoParameters) {
    // m0, m1 and m2 stand for the plain values 0, 1 and 2 of Mode, by their order in the group.
    // Mode runs to 9, so plain 1 goes to the effect as 1/9 and lights m1.
    effect.setParameter(2, model().normalize(2, 1.0f));
    EXPECT_EQ(editor->controlAt(kM0)->value(), 0.0f);
    EXPECT_EQ(editor->controlAt(kM1)->value(), 1.0f) << "only the group member of the plain value";
    EXPECT_EQ(editor->controlAt(kM2)->value(), 0.0f);
    // Gain runs from 0 to 2 and its display holds plain values, so a normalized 0.25 arrives as
    // 0.5.
    effect.setParameter(1, 0.25f);
    EXPECT_FLOAT_EQ(editor->controlAt(kGain)->value(), 0.5f);

    FakeHost::reset();
    clickAt(10, 8);  // the switch: parameter 0, announced to the host (up to m_nQpxParameters)
    EXPECT_EQ(model().getValue(0), 1.0f);
    // How many requests one click sends is left open; there must be at least one, and none may
    // name another parameter.
    ASSERT_FALSE(FakeHost::sent(HostOpcode::ParameterChanged).empty());
    for (const auto& r : FakeHost::sent(HostOpcode::ParameterChanged))
        EXPECT_EQ(r.index, 0);
    FakeHost::reset();
    // The listener is called directly because a display has no click to change it. The control's
    // value is the one it already had, and the host is still told, once.
    editor->onControlChange(nullptr, editor->controlAt(kGain));
    EXPECT_EQ(FakeHost::sent(HostOpcode::ParameterChanged).size(), 1u) << "Gain is parameter 1";
    clickAt(10, 35);  // m0 selects plain value 0 of the group's parameter
    EXPECT_EQ(model().getValue(2), 0.0f);
    EXPECT_EQ(editor->controlAt(kM0)->value(), 1.0f);
    EXPECT_EQ(editor->controlAt(kM1)->value(), 0.0f);
    clickAt(10, 70);  // m2 takes no mouse
    EXPECT_EQ(model().getValue(2), 0.0f);
}

// Of the frame's seven children three are hidden, which leaves four; showing m1 again makes five.
TEST_F(SkinEditorTest, HiddenControlsLeaveTheFrameAndComeBackAtShowAndClose) {
    for (int32_t i : {kM0, kM1, kM2})
        editor->hideControl(i);
    EXPECT_EQ(editor->frame()->childCount(), 4);
    EXPECT_FALSE(editor->frame()->hasChild(editor->controlAt(kM1)));
    effect.setParameter(2, model().normalize(2, 2.0f));  // hidden controls still mirror
    EXPECT_EQ(editor->controlAt(kM2)->value(), 1.0f);
    editor->showControl(kM1);
    EXPECT_TRUE(editor->frame()->hasChild(editor->controlAt(kM1)));
    // One below the first index, one past the last of the nine records, and a record without a
    // control: each is ignored, and the count below stays at five.
    for (int32_t bad : {-1, 9, int32_t(kUser)})
        editor->showControl(bad);
    EXPECT_EQ(editor->frame()->childCount(), 5);
    // closing with hidden controls releases them with the frame (the sanitizer build sees leaks)
    editor->close();
    EXPECT_EQ(editor->bitmaps().count(), 0);
    // Hiding does not outlast a build: m0 and m2 were still hidden at the close, and all seven
    // children are back.
    ASSERT_EQ(editor->open(host), 1);
    EXPECT_EQ(editor->frame()->childCount(), 7);
    EXPECT_EQ(editor->controlAt(kM2)->value(), 1.0f) << "a new build starts at the model's values";
}

// A re-open whose window cannot be made leaves the editor closed: the host's changes reach no
// control of the old window. Also when a close inside an event handler still waits.
TEST_F(SkinEditorTest, AFailedReopenLeavesTheEditorClosed) {
    // Each round ends with an editor open again, which the next one needs to start from. In the
    // second round the close comes between enterEvent and leaveEvent, so it is still pending when
    // the failing open runs.
    for (bool insideEvent : {false, true}) {
        SCOPED_TRACE(insideEvent);
        // One control is outside the frame when the open fails, so the clean-up has to cover
        // hidden controls as well as the frame's children.
        editor->hideControl(kM0);
        if (insideEvent) {
            editor->enterEvent();
            editor->close();
        }
        // No window can be made in a null host, which is what makes this open fail.
        EXPECT_EQ(editor->open(nullptr), 0);
        if (insideEvent)
            editor->leaveEvent();
        EXPECT_EQ(editor->frame(), nullptr);
        EXPECT_FALSE(editor->isBuilt());
        EXPECT_EQ(editor->aboutBox(), nullptr);
        for (int32_t i = 0; i < editor->recordCount(); ++i)
            EXPECT_EQ(editor->controlAt(i), nullptr) << i;
        // Every parameter is changed while the editor is closed, so a control still connected to
        // the model would be reached here. The rounds use 1 and then 0, so the value checked after
        // the re-open cannot be left over from the round before.
        for (int32_t j = 0; j < model().count(); ++j)
            effect.setParameter(j, insideEvent ? 0.0f : 1.0f);
        ASSERT_EQ(editor->open(host), 1);
        EXPECT_EQ(editor->frame()->childCount(), 7);
        EXPECT_EQ(editor->controlAt(kSwitch)->value(), insideEvent ? 0.0f : 1.0f);
    }
}

// One control of every kind the table names, matched without regard to case, with its flags.
TEST_F(SkinEditorTest, MakesOneControlOfEveryKind) {
    std::string xml = R"(<template background="bg">
      <Knob name="knob" parameter="Gain" handle="handle" size="1,1,10,10"/>
      <DIAL name="dial" background="strip" size="1,1,10,10" style="no mouse"/>
      <knob_log name="log" handle="handle" size="1,1,10,10" base="-3"/>
      <button name="button" background="switch" handle="handle"/>
      <rolloverbutton name="rollover" background="switch" handle="handle" backgroundOver="switch"
                      handleOver="handle" drawMode="3" alpha="300"/>
      <button_old name="old" background="switch" size="0,0,20,-1"/>
      <led name="led" parameter="Switch" handle="handle" size="0,0,8,8"/>
      <kickButton_old name="kickold" background="switch" size="0,0,20,-1"/>
      <KickButton name="kick" background="switch" handle="handle"/>
      <display name="display"/>
      <optionmenu name="menu" size="0,0,30,10"/>
      <hslider name="hs" parameter="Gain" handle="handle" size="0,0,60,8" style="right"/>
      <HorizontalSlider name="hs2" handle="handle" size="0,0,60,8"/>
      <vslider name="vs" handle="handle" size="0,0,8,60" style="top"/>
      <VerticalSlider name="vs2" handle="handle" size="0,0,8,60"/>
      <aboutbox name="about" background="handle"/>
      <AnimKnob name="anim" parameter="Gain" background="strip" size="0,0,10,10"/>
      <animknob_log name="animlog" background="strip" size="0,0,10,0"/>
      <edit name="edit" parameter="Mode" size="0,0,30,10"/>
      <TEXTEDIT name="text" size="0,0,30,10"/>
      <meterled name="meter" parameter="Gain" background="strip" handle="strip" style="horizontal"/>
      <MeterAnalog name="needle" background="bg" fgColor="0,255,0,0"/>
      <MovieBitmap name="movie" background="strip" size="0,0,10,10"/>
      <animation name="animation" background="strip" size="0,0,10,0"/>
      <container name="box" background="strip" size="60,40,40,30"><knob name="inside" handle="handle" size="0,0,8,8"/></container>
    </template>)";
    std::istringstream skin(xml);
    // The skin is built straight into the open editor, without the cipher. An empty lastSkinError
    // is asserted first, since the lookups by name below mean nothing if the skin was refused.
    editor->buildFromSkin(skin, SkinEditor::kSkinControls);
    ASSERT_EQ(editor->lastSkinError(), "");
    // Finds a record by the skin's name attribute, the first match winning. Null means either no
    // such record or a record without a control of its own, as with the container below.
    auto at = [&](const char* name) -> GuiControl* {
        for (int32_t i = 0; i < editor->recordCount(); ++i)
            if (std::string(editor->recordAt(i)->text) == name)
                return editor->controlAt(i);
        return nullptr;
    };
    // The same search for the record itself, which holds what the control does not tell: whether
    // it is polled and whether it is normalized.
    auto record = [&](const char* name) -> const ControlRecord* {
        for (int32_t i = 0; i < editor->recordCount(); ++i)
            if (std::string(editor->recordAt(i)->text) == name)
                return editor->recordAt(i);
        return nullptr;
    };
    // Lambdas without captures convert to the plain function pointers of the table. Where one kind
    // could pass for another, a second cast rules that out: "knob" must not be a LogKnob,
    // "display" no OptionMenu, "text" no ValueTextEdit. A null control fails its cast and is
    // reported by name.
    const struct {
        const char* name;
        bool (*is)(GuiControl*);
    } kinds[] = {
        {"knob", [](GuiControl* c) { return dynamic_cast<Knob*>(c) && !dynamic_cast<LogKnob*>(c); }},
        {"dial", [](GuiControl* c) { return dynamic_cast<Knob*>(c) != nullptr; }},
        {"log", [](GuiControl* c) { return dynamic_cast<LogKnob*>(c) != nullptr; }},
        {"button",
         [](GuiControl* c) { return dynamic_cast<TwoBitmapButton*>(c) && !dynamic_cast<TwoBitmapKickButton*>(c); }},
        {"rollover", [](GuiControl* c) { return dynamic_cast<RollOverButton*>(c) != nullptr; }},
        {"old", [](GuiControl* c) { return dynamic_cast<ToggleButton*>(c) != nullptr; }},
        {"led", [](GuiControl* c) { return dynamic_cast<TwoBitmapButton*>(c) != nullptr; }},
        {"kickold", [](GuiControl* c) { return dynamic_cast<KickButton*>(c) != nullptr; }},
        {"kick", [](GuiControl* c) { return dynamic_cast<TwoBitmapKickButton*>(c) != nullptr; }},
        {"display", [](GuiControl* c) { return dynamic_cast<ValueDisplay*>(c) && !dynamic_cast<OptionMenu*>(c); }},
        {"menu", [](GuiControl* c) { return dynamic_cast<OptionMenu*>(c) != nullptr; }},
        {"hs", [](GuiControl* c) { return dynamic_cast<HorizontalSlider*>(c) != nullptr; }},
        {"hs2", [](GuiControl* c) { return dynamic_cast<HorizontalSlider*>(c) != nullptr; }},
        {"vs", [](GuiControl* c) { return dynamic_cast<VerticalSlider*>(c) != nullptr; }},
        {"vs2", [](GuiControl* c) { return dynamic_cast<VerticalSlider*>(c) != nullptr; }},
        {"about", [](GuiControl* c) { return dynamic_cast<AboutBox*>(c) != nullptr; }},
        {"anim", [](GuiControl* c) { return dynamic_cast<AnimKnob*>(c) != nullptr; }},
        {"animlog", [](GuiControl* c) { return dynamic_cast<AnimatedLogKnob*>(c) != nullptr; }},
        {"edit", [](GuiControl* c) { return dynamic_cast<ValueTextEdit*>(c) != nullptr; }},
        {"text", [](GuiControl* c) { return dynamic_cast<TextEdit*>(c) && !dynamic_cast<ValueTextEdit*>(c); }},
        {"meter", [](GuiControl* c) { return dynamic_cast<MeterLED*>(c) != nullptr; }},
        {"needle", [](GuiControl* c) { return dynamic_cast<NeedleMeter*>(c) != nullptr; }},
        {"movie", [](GuiControl* c) { return dynamic_cast<MovieBitmap*>(c) != nullptr; }},
        {"animation", [](GuiControl* c) { return dynamic_cast<Animation*>(c) != nullptr; }},
        {"inside", [](GuiControl* c) { return dynamic_cast<Knob*>(c) != nullptr; }},
    };
    for (const auto& k : kinds)
        EXPECT_TRUE(k.is(at(k.name))) << k.name;

    // The skin asks for base="-3", and the control falls back to 2.
    EXPECT_EQ(static_cast<LogKnob*>(at("log"))->base(), 2.0f) << "a base of 0 or below";
    EXPECT_FALSE(at("knob")->isTransparent()) << "the editor's background under it";
    EXPECT_TRUE(at("dial")->isTransparent()) << "a background of its own";
    EXPECT_TRUE(at("dial")->acceptsMouse()) << "\"no mouse\" is not noMouse";
    EXPECT_FLOAT_EQ(at("knob")->defaultValue(), 0.5f) << "Gain's default 1 of 0..2";
    // Here the size gives the width and leaves the height at -1: half of the strip's 20 is 10.
    EXPECT_EQ(at("old")->rect().bottom, 10) << "half the strip";
    EXPECT_EQ(at("kickold")->rect().bottom, 10);
    EXPECT_TRUE(record("led")->polled);
    EXPECT_FALSE(at("led")->acceptsMouse());
    EXPECT_FALSE(static_cast<RollOverButton*>(at("rollover"))->mouseOver());
    // Each slider direction appears once with a style and once without: "right" and "top" are
    // asked for, left and bottom are the defaults. The mask keeps other style bits out of the
    // comparison.
    EXPECT_EQ(static_cast<SliderBase*>(at("hs"))->style() & kSliderMinRight, kSliderMinRight);
    EXPECT_EQ(static_cast<SliderBase*>(at("hs2"))->style() & kSliderMinLeft, kSliderMinLeft);
    EXPECT_EQ(static_cast<SliderBase*>(at("vs"))->style() & kSliderMinTop, kSliderMinTop);
    EXPECT_EQ(static_cast<SliderBase*>(at("vs2"))->style() & kSliderMinBottom, kSliderMinBottom);
    EXPECT_TRUE(at("anim")->isTransparent());
    EXPECT_EQ(editor->aboutBox(), at("about"));
    EXPECT_EQ(at("edit")->max(), 9.0f) << "the parameter's range";
    EXPECT_TRUE(record("meter")->polled);
    EXPECT_FALSE(record("meter")->normalized);
    EXPECT_TRUE(record("needle")->polled);
    EXPECT_TRUE(record("needle")->normalized);
    EXPECT_FALSE(record("animation")->normalized);
    // The movie stands far down the skin, yet its control has tag 0 and not the index of its
    // record.
    EXPECT_EQ(at("movie")->tag(), 0);

    // the container is the frame's; its child is its own, hidden and shown there
    EXPECT_EQ(at("box"), nullptr);
    // The container has no entry in controlAt, so it is found among the frame's children by its
    // class; the skin has one.
    ViewContainer* box = nullptr;
    for (int32_t i = 0; i < editor->frame()->childCount(); ++i)
        if (auto* c = dynamic_cast<ViewContainer*>(editor->frame()->childAt(i)))
            box = c;
    ASSERT_NE(box, nullptr);
    GuiControl* inside = at("inside");
    EXPECT_TRUE(box->hasChild(inside));
    EXPECT_FALSE(editor->frame()->hasChild(inside));
    // hideControl and showControl take a record's index; the record's tag is that same number.
    int32_t insideIndex = record("inside")->tag;
    editor->hideControl(insideIndex);
    EXPECT_FALSE(box->hasChild(inside));
    editor->showControl(insideIndex);
    EXPECT_TRUE(box->hasChild(inside));
    EXPECT_FALSE(editor->frame()->hasChild(inside));
    editor->hideControl(insideIndex);  // the close brings it back into its container
}

// With offset 1, a control on Gain (1), which now has two tracks, works on parameter 1 + 1 = 2,
// Mode. The control on Switch (0), which has none, stays on 0.
TEST_F(SkinEditorTest, ATrackOffsetShiftsOnlyControlsOnParametersWithTracks) {
    ParameterRecord gain = *model().record(1);
    gain.trackCount = 2;
    model().defineParameterRecord(gain);
    ControlRecord records[2];
    for (int32_t i = 0; i < 2; ++i) {
        records[i].tag = i;
        records[i].parameter = 1 - i;  // 0 on Gain (tracks), 1 on Switch (none)
        records[i].width = records[i].height = 10;
        std::snprintf(records[i].kind, sizeof records[i].kind, "knob");
    }
    // The old controls leave the frame after the new records are set and before the new controls
    // are made, so the frame never holds both sets.
    editor->setControlRecords(records, 2);
    editor->frame()->removeAll(true);
    editor->buildControls();
    // Mode's plain 3 is 3/9, a third, which differs from Gain's 0.5, so the check below tells
    // which of the two the control shows.
    effect.setParameter(2, model().normalize(2, 3.0f));
    effect.setParameter(0, 1.0f);
    editor->setParameterOffset(1);
    EXPECT_FLOAT_EQ(editor->controlAt(0)->value(), model().normalize(2, 3.0f)) << "shows parameter 1 + 1";
    EXPECT_FLOAT_EQ(editor->controlAt(1)->value(), 1.0f);
    editor->controlAt(0)->setValue(1.0f);
    editor->onControlChange(nullptr, editor->controlAt(0));
    // The way back uses the offset too: a full knob writes Mode's maximum, 9, and Gain keeps its
    // default 1, which is 0.5 of 0..2.
    EXPECT_EQ(model().getValue(2), 9.0f);
    EXPECT_FLOAT_EQ(model().getNormalized(1), 0.5f) << "untouched";
    // 1 + 5 = 6 is no parameter of the effect, so the change is dropped and no request goes out.
    editor->setParameterOffset(5);  // past the effect's last parameter
    FakeHost::reset();
    editor->onControlChange(nullptr, editor->controlAt(0));
    EXPECT_TRUE(FakeHost::requests().empty());
}

// A skin file dropped on the window: copied in, deciphered, rebuilt with the parameters' values kept.
class SkinDrops : public SkinEditorTest {
protected:
    // Binary mode keeps the enciphered bytes as they are. The stream is a temporary that ends with
    // its statement, so the file is written out and closed before its path is handed on.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Returns the effect the window answers with, as a dragging program would see it.
    uint32_t drop(const std::string& path) {
        ws::DropData data;
        data.hasFiles = true;
        data.files = {path};
        return ws::stage::injectDrop(editor->frame()->window(), data, {210, 110}, 0);
    }
    enctest::ScratchDir dir;
};

TEST_F(SkinDrops, ADroppedSkinRebuildsTheOpenEditor) {
    effect.setParameter(1, 0.75f);
    // Two controls are outside the frame when the rebuild comes, so it has to drop these as well
    // as the ones in the frame.
    for (int32_t i : {kM0, kM1})
        editor->hideControl(i);
    std::string skin = R"(<template background="bg"><display name="only" parameter="Gain" size="1,1,50,12"/>
                          <container name="c"/></template>)";
    std::string path = write("new.skin", skintest::encipher(skin, kSkinKey));
    EXPECT_EQ(drop(path), uint32_t(ws::kDropEffectCopy));
    EXPECT_TRUE(std::filesystem::exists(path)) << "a copy, never a move";
    ASSERT_EQ(editor->recordCount(), 2);
    EXPECT_EQ(editor->frame()->childCount(), 2) << "the display and the container";
    ASSERT_NE(control<ValueDisplay>(0), nullptr);
    // The normalized 0.75 set before the drop is 1.5 on Gain's scale of 0 to 2.
    EXPECT_FLOAT_EQ(editor->controlAt(0)->value(), 1.5f) << "the value is kept and shown";
    EXPECT_FLOAT_EQ(model().getNormalized(1), 0.75f);
}

TEST_F(SkinDrops, UnreadableAndBrokenDropsLeaveTheEditorAsItWas) {
    const std::string plain = R"(<template background="bg"><display name="only"/></template>)";
    // A null box means that nothing is shown. Content that is read but is no skin brings up the
    // error; an empty file, a missing one and a folder are passed over silently. The truncated
    // skin is cut before it is enciphered, so it deciphers well and fails as XML: its 40
    // characters end right after "name=".
    const struct {
        const char* what;
        std::string path;
        const char* box;
    } cases[] = {
        {"a skin under another key", write("other.skin", skintest::encipher(plain, kSkinDefaultKey)), "Error 21"},
        {"a truncated skin", write("cut.skin", skintest::encipher(plain.substr(0, 40), kSkinKey)), "Error 21"},
        {"an empty file", write("empty.skin", ""), nullptr},
        {"a file that is not there", dir.File("missing.skin"), nullptr},
        {"a folder", dir.path, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ws::stage::reset();
        drop(c.path);
        EXPECT_EQ(editor->recordCount(), 9);
        EXPECT_EQ(editor->frame()->childCount(), 7);
        EXPECT_NE(control<OptionMenu>(kMenu), nullptr);
        std::vector<std::string> expected;
        if (c.box)
            expected.push_back(std::string(c.box) + "|TaveloDTSEncoder");
        EXPECT_EQ(boxTexts(), expected);
    }
    // A drop that carries text and no files must not reach the skin reader, even when the text
    // looks like a skin.
    ws::DropData text;
    text.hasText = true;
    text.text = "<template/>";
    ws::stage::injectDrop(editor->frame()->window(), text, {210, 110}, 0);
    EXPECT_EQ(editor->recordCount(), 9) << "dropped text is no skin";
}

// A skin refused after a control that names no parameter warns of nothing; the same skin whole is
// taken and warns.
TEST_F(SkinDrops, OnlyATakenSkinWarnsOfAParameterItNamesButLacks) {
    const std::string start = R"(<template background="bg"><display name="only" parameter="Missing"/>)";
    // The refused skin goes first because it must leave the nine records of the fixture; after the
    // taken one there would be a single record left.
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "taken" : "refused");
        ws::stage::reset();
        const std::string path =
            write("skin.skin", skintest::encipher(start + (whole ? "</template>" : "<"), kSkinKey));
        ::testing::internal::CaptureStdout();
        drop(path);
        // The capture spans just the drop, so the text compared holds nothing printed by the
        // set-up or the checks.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(boxTexts().size(), whole ? 0u : 1u) << editor->lastSkinError();
        EXPECT_EQ(printed, whole ? "\nWarning: Parameter \"Missing\" not found!\n" : "");
        EXPECT_EQ(editor->recordCount(), whole ? 1 : 9);
    }
}

// A skin over the description's bounds is refused whole: the good skin after it is read as if the
// refused one had never come.
TEST_F(SkinDrops, ARefusedSkinLeavesTheDescriptionAsItWas) {
    // Builds a list of 1025 named elements, which is over the bound for bitmaps as well as for
    // parameters.
    auto many = [](const char* list, const char* element) {
        std::string xml = std::string("<") + list + ">";
        for (int i = 0; i < 1025; ++i)
            xml += std::string("<") + element + " name=\"n" + std::to_string(i) + "\"/>";
        return xml + "</" + list + ">";
    };
    const struct {
        const char* what;
        std::string refused, good;
    } cases[] = {
        {"resources", many("resources", "bitmap"), R"(<resources><bitmap name="new" id="1105"/></resources>)"},
        {"parameters", many("parameters", "p"), R"(<parameters><p name="New"/></parameters>)"},
    };
    const std::string main = R"(<template background="bg"><display name="only" parameter="Gain"/></template>)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again in each round, because a taken skin adds to the description instead of
        // replacing it, and the first round's good skin has already added one bitmap.
        size_t resources = editor->description()->resources().size();
        size_t parameters = editor->description()->parameters().size();
        ws::stage::reset();
        drop(write("refused.skin", skintest::encipher(c.refused + main, kSkinKey)));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error 21|TaveloDTSEncoder"});
        EXPECT_EQ(editor->description()->resources().size(), resources);
        EXPECT_EQ(editor->description()->parameters().size(), parameters);
        ws::stage::reset();
        drop(write("good.skin", skintest::encipher(c.good + main, kSkinKey)));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{}) << editor->lastSkinError();
        // The sum serves both cases, as the good skin adds one entry to one list or the other. In
        // the first round the 4 bitmaps and 4 parameters of the resources make 8, then 9; anything
        // kept from the refused skin would raise it further.
        EXPECT_EQ(editor->description()->resources().size() + editor->description()->parameters().size(),
                  resources + parameters + 1);
        EXPECT_EQ(editor->recordCount(), 1);
    }
}

TEST(SkinEditorResources, AFirstIdAboveTheLastLoadsOnlyTheMainResource) {
    TestEffect effect{FakeHost::request, {false, ""}};
    effect.initialize();
    // The range runs from 3002 to 3001 and is empty, so neither the bitmaps nor the parameters are
    // read. The main resource still gives its nine elements, User and Gizmo counted, since no
    // controls are built here.
    const int32_t ids[3] = {3002, 3003, 3001};
    auto* editor = new SkinEditor(&effect, effect.parameterModel(), ids);
    EXPECT_EQ(editor->loadSkinDescription(), 0);
    ASSERT_NE(editor->description(), nullptr);
    EXPECT_TRUE(editor->description()->resources().empty());
    EXPECT_TRUE(editor->description()->parameters().empty());
    EXPECT_EQ(editor->description()->controls().size(), 9u);
}

TEST(SkinEditorRefusals, AMissingResourceFailsTheOpenWithItsText) {
    ws::stage::reset();
    ws::Window host = ws::createHostWindow("host", {0, 0, 100, 100});
    TestEffect effect{FakeHost::request, {false, ""}};
    effect.initialize();
    const int32_t ids[3] = {3001, 3999, 3000};  // first above last: no extra resources
    auto* editor = new SkinEditor(&effect, effect.parameterModel(), ids);
    // Called directly, the load throws; open meets the same missing main resource (3999) but
    // returns 0 and shows the text in a message box.
    EXPECT_THROW(editor->loadSkinDescription(), std::runtime_error);
    EXPECT_EQ(editor->open(host), 0);
    EXPECT_EQ(editor->frame(), nullptr);
    ASSERT_FALSE(ws::stage::messageBoxes().empty());
    EXPECT_EQ(ws::stage::messageBoxes().back().text, "Resource Not Found");
    ws::destroyWindow(host);
}

// Records that name a parameter the effect does not have get no control.
TEST_F(SkinEditorTest, ARecordOnAParameterOutsideTheEffectGetsNoControl) {
    ControlRecord records[3];
    const int32_t parameters[3] = {1, 6, 1000};
    for (int32_t i = 0; i < 3; ++i) {
        records[i].tag = i;
        records[i].parameter = parameters[i];
        records[i].width = records[i].height = 10;
        std::snprintf(records[i].kind, sizeof records[i].kind, "display");
    }
    editor->setControlRecords(records, 3);
    editor->frame()->removeAll(true);
    editor->buildControls();
    EXPECT_NE(editor->controlAt(0), nullptr);
    EXPECT_EQ(editor->controlAt(1), nullptr);
    EXPECT_EQ(editor->controlAt(2), nullptr);
    effect.setParameter(1, 0.5f);
    EXPECT_FLOAT_EQ(editor->controlAt(0)->value(), 1.0f);
}

}  // namespace
