// The skin editor's core on a framework effect: records map controls to parameters both ways (group
// members, normalised and plain values, host announcement up to m_nQpxParameters), idle polls,
// hidden controls go with the frame, and the factories' display and version lines.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "GuiFixture.h"
#include "HeldClick.h"
#include "GuiFrame.h"
#include "SkinEditor.h"
#include "SplashControl.h"
#include "TestEffect.h"
#include "ToggleButton.h"
#include "ValueDisplay.h"

namespace {

// Records 0 to 2: a group of switches on "Mode" (values 0, 1, 2); 3: a switch on "Switch"; 4: a
// polled display of "Gain" (style class 0) and 5 of "Offset" (style class 1), both plain.
class RecordEditor : public SkinEditor {
public:
    // No skin ids are passed, because the records are written by hand. Indexes 0 to 5 map to
    // parameters 2, 2, 2, 0, 1 and 3, and a groupValue of -1 marks a record outside any group. The
    // flags of the displays are set afterwards, on the editor's own records.
    RecordEditor(PluginEffect* effect, ParameterModel* model) : SkinEditor(effect, model, nullptr) {
        ControlRecord records[6];
        for (int i = 0; i < 6; ++i) {
            records[i].tag = i;
            records[i].parameter = i < 3 ? 2 : i == 3 ? 0 : i == 4 ? 1 : 3;
            records[i].groupValue = i < 3 ? i : -1;
        }
        setControlRecords(records, 6);
        for (int i = 4; i < 6; ++i) {
            records_[size_t(i)].normalized = false;
            records_[size_t(i)].polled = true;
        }
    }
    // Calls GuiEditor::open and passes over SkinEditor's, so no skin is needed. The frame must
    // exist before controls are added to it, and setControl ties each one to its record. Setting
    // built_ comes last, when every slot is filled.
    intptr_t open(void* parent) override {
        GuiEditor::open(parent);
        setFrame(new GuiFrame({0, 0, 120, 80}, parent, this));
        for (int i = 0; i < 4; ++i) {
            // Button i spans x from 20 * i to 20 * i + 10, so the tests click at 5, 45 and 65 to
            // reach buttons 0, 2 and 3.
            auto* button = new ToggleButton({i * 20, 0, i * 20 + 10, 10}, this, i, nullptr);
            frame_->addChild(button);
            setControl(i, button);
        }
        for (int i = 4; i < 6; ++i) {
            ValueDisplay* display = nullptr;
            addParameterDisplay(&display, {0, i * 10, 60, i * 10 + 10}, i, true);
            setControl(i, display);
        }
        built_ = true;
        return 1;
    }
    GuiControl* control(int i) const { return controlAt(i); }
};

class Skin : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        FakeHost::reset();
        effect = std::make_unique<TestEffect>(FakeHost::request, TestEffect::Options{false, ""});
        ASSERT_EQ(effect->initialize(), 1);
        editor = new RecordEditor(effect.get(), effect->parameterModel());
        // Constructing the editor has registered it with the effect, which from then on owns it.
        ASSERT_EQ(effect->editor(), editor);
        editor->open(host);
        ws::processMessages();
    }
    // The order matters: the editor closes its frame, then the effect goes and takes the editor
    // with it, and the fixture cleans up last.
    void TearDown() override {
        editor->close();
        effect.reset();
        GuiFixture::TearDown();
    }
    static void clickAt(int x, int y) { heldClick({200 + x, 100 + y}); }
    ParameterModel* model() const { return effect->parameterModel(); }
    // Counts since the last FakeHost::reset, so a test has to reset before it measures.
    size_t hostChanges() const { return FakeHost::sent(HostOpcode::ParameterChanged).size(); }
    std::unique_ptr<TestEffect> effect;
    RecordEditor* editor = nullptr;
};

TEST_F(Skin, AGroupShowsOnlyTheMemberOfTheValueAndAClickSelectsItsValue) {
    // Mode reaches 9, so a plain 1 is sent as 1/9, and the member with groupValue 1 lights up.
    effect->setParameter(2, model()->normalize(2, 1.0f));
    EXPECT_EQ(editor->control(0)->value(), 0.0f);
    EXPECT_EQ(editor->control(1)->value(), 1.0f);
    EXPECT_EQ(editor->control(2)->value(), 0.0f);
    editor->m_nQpxParameters = 5;
    clickAt(45, 5);
    EXPECT_EQ(model()->getValue(2), 2.0f) << "the third member selects 2";
    EXPECT_EQ(editor->control(1)->value(), 0.0f);
    EXPECT_EQ(editor->control(2)->value(), 1.0f);
}

TEST_F(Skin, ChangesUpToTheQpxParametersAreAnnouncedToTheHostAndTheWarningComesOnce) {
    // The limit is inclusive, so parameter 0 is announced even at 0. Two clicks switch it on and
    // off again, which gives at least two announcements but a single warning.
    clickAt(65, 5);  // parameter 0 while m_nQpxParameters is 0: announced
    clickAt(65, 5);
    EXPECT_EQ(model()->getValue(0), 0.0f);
    EXPECT_GE(hostChanges(), 2u);
    ASSERT_EQ(ws::stage::messageBoxes().size(), 1u) << "one warning per editor, not per change";
    EXPECT_EQ(ws::stage::messageBoxes()[0].caption, "Warning!");
    FakeHost::reset();
    editor->m_nQpxParameters = 1;
    clickAt(5, 5);  // parameter 2 is above it: set without the host
    EXPECT_EQ(model()->getValue(2), 0.0f);
    EXPECT_EQ(hostChanges(), 0u);
}

TEST_F(Skin, IdleRefreshesPolledControlsOfStyledParametersAndMarksTheEditorTouched) {
    model()->editorTouched = false;
    // The values go straight into the model, which marks them as changed without telling the
    // controls. Only idle can bring them to the display.
    model()->setValue(1, 1.5f);
    model()->setValue(3, 6.0f);
    editor->idle();
    EXPECT_NE(editor->control(4)->value(), 1.5f) << "a plain control of style class 0 is not polled";
    EXPECT_EQ(editor->control(5)->value(), 6.0f);
    EXPECT_FALSE(model()->isChanged(3)) << "taken";
    EXPECT_TRUE(model()->editorTouched);
    // The depth is back at zero, so idle has ended each update that it began.
    EXPECT_EQ(model()->editorUpdateDepth, 0);
    ws::stage::reset();
    editor->frame()->drawViewNow(nullptr);
    bool formatted = false;
    for (const auto& t : ws::stage::textLog())
        formatted |= t.text == "6.0";
    EXPECT_TRUE(formatted) << "displays format through the editor by tag";
}

TEST_F(Skin, AHiddenControlStaysTheEditorsAndGoesWithTheFrame) {
    GuiControl* hidden = editor->control(3);
    editor->hideControl(3);
    EXPECT_FALSE(editor->frame()->hasChild(hidden));
    // The one reference left is the editor's: hiding took the control out of the frame without
    // destroying it.
    EXPECT_EQ(hidden->refCount(), 1);
    editor->showControl(3);
    EXPECT_TRUE(editor->frame()->hasChild(hidden));
    editor->hideControl(3);
    // There are six records, so 99 is out of range and has no effect.
    editor->hideControl(99);
    editor->close();  // shows it again first, so that the frame releases it
    EXPECT_EQ(editor->frame(), nullptr);
    EXPECT_FALSE(editor->isBuilt());
}

TEST_F(Skin, TheAboutBoxShowsTheVersionLineOnlyWhereItsRectHasArea) {
    // The first line rectangle is 59 by 12. The second has its top at 5000 and its bottom at 700,
    // so it has no area and its line stays off.
    editor->addAboutBox({0, 0, 10, 10}, 1001, {1, 2, 60, 14}, {500, 5000, 700, 700}, kWhiteColor, kAlignLeft);
    AboutBox* box = editor->aboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->line2().shown);
    // Searching backwards from position 0 can match nowhere but at the start, so this tests for a
    // prefix.
    EXPECT_EQ(std::string(box->line2().text.data()).rfind("Version: ", 0), 0u);
    EXPECT_FALSE(box->line1().shown);
}

}  // namespace
