// The skin editor's core: parameter mapping both ways, idle polling, hide and show, the factories
// and the about box's version lines.
#include "SkinEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "HostInput.h"
#include "Knob.h"
#include "ModuleVersionInfo.h"
#include "OptionMenu.h"
#include "ParameterModel.h"
#include "PluginEffect.h"
#include "SkinDescription.h"
#include "SkinKeys.h"
#include "Slider.h"
#include "SplashControl.h"
#include "TextEdit.h"
#include "ToggleButton.h"
#include "ValueTextEdit.h"
#include "ViewContainer.h"

namespace {

constexpr uint32_t kBoxSystemModal = 0x1000;
constexpr int32_t kFallbackFontId = 5;
constexpr int32_t kFactoryFontId = 6;
constexpr char kQpxWarning[] =
    "m_nQpxParameters not set. \n Please set m_nQpxParameters = kNumControlsQPX in Editor\n or call 20 ;)";

// Width and height are added, not multiplied, so a rect 100 wide and 0 high counts, while an
// all-zero one does not.
bool hasArea(const GuiRect& r) {
    return r.right - r.left + r.bottom - r.top > 0;
}

}  // namespace

// ---- free functions ----

void assertBox(bool condition, const char* text, const char* title) {
    if (!condition)
        ws::messageBox(nullptr, text, title ? title : "Assertion", kBoxSystemModal);
}

// Numbers that are absent or do not parse stay 0: "300,16" gives r = 300 & 0xFF = 44, g = 16, b =
// 0 and a = 0. Null text gives all zeros.
GuiColor parseColor(const char* text) {
    int r = 0, g = 0, b = 0, a = 0;
    if (text)
        std::sscanf(text, "%d,%d,%d,%d", &r, &g, &b, &a);
    return {uint8_t(r & 0xFF), uint8_t(g & 0xFF), uint8_t(b & 0xFF), uint8_t(a & 0xFF)};
}

// The fallback covers only null or empty text. Other text that holds no numbers still goes through
// parseColor and comes out as all zeros.
GuiColor colorFromText(const char* text, const GuiColor& fallback) {
    return !text || !*text ? fallback : parseColor(text);
}

// Ids 0 to 7 are tried in rising order, so the lowest wins when two share a default size.
int32_t fontIdForSize(int32_t size) {
    for (int32_t id = 0; id < 8; ++id)
        if (PaintContext::defaultFontSize(id) == size)
            return id;
    return kFallbackFontId;
}

namespace {

// The displays are made without a listener, so the way from a control to its editor is the frame
// it sits in. A control that is not placed yet gives null, and the converters then do nothing.
GuiEditor* editorOfControl(void* control) {
    auto* c = static_cast<GuiControl*>(control);
    return c && c->frame() ? c->frame()->editor() : nullptr;
}

}  // namespace

void editorValueToText(float value, char* text, void* control) {
    // The call is virtual, so a derived editor can format each tag in its own way and the
    // factories need no change.
    if (GuiEditor* editor = editorOfControl(control))
        editor->valueToText(value, text, static_cast<GuiControl*>(control)->tag());
}

void editorStringToText(const char* source, char* text, void* control) {
    if (GuiEditor* editor = editorOfControl(control))
        editor->stringToText(source, text, static_cast<GuiControl*>(control)->tag());
}

// ---- the editor ----

SkinEditor::SkinEditor(PluginEffect* effect, ParameterModel* model, const int32_t* skinIds)
    : GuiEditor(effect), plugin_(effect), model_(model), hasSkin_(skinIds != nullptr) {
    // Exactly three ids are read, so the caller's array must hold that many. Without a skin the
    // members keep their -1.
    if (skinIds)
        std::copy(skinIds, skinIds + 3, skinIds_);
    setSkinKey(kSkinKey);
}

void SkinEditor::setSkinKey(const uint8_t key[16]) {
    // The size is taken from the member: the key parameter is really a pointer, and its sizeof
    // would not be 16.
    std::memcpy(skinKey_, key, sizeof skinKey_);
}

// Defaulted here and not in the header, because the unique_ptr member needs the full
// SkinDescription type to delete it, and the header only declares that class.
SkinEditor::~SkinEditor() = default;

// Null means either an index out of range or a record whose control was not made or has been
// forgotten, so callers have to test the result.
GuiControl* SkinEditor::controlAt(int32_t index) const {
    return index >= 0 && index < recordCount() ? controls_[size_t(index)] : nullptr;
}

// The pointer goes into records_, so it is good only until the record list is replaced.
const ControlRecord* SkinEditor::recordAt(int32_t index) const {
    return index >= 0 && index < recordCount() ? &records_[size_t(index)] : nullptr;
}

void SkinEditor::showAllControls() {
    for (int32_t i = 0; i < recordCount(); ++i)
        showControl(i);
}

void SkinEditor::close() {
    // This must come before forgetControls, since showControl needs the pointers in controls_ and
    // containers_ that the next step clears.
    showAllControls();
    forgetControls();
    // A skin editor loads its bitmaps at every open; an editor without a skin keeps them.
    if (hasSkin_)
        bitmaps_.clear();
    GuiEditor::close();
}

// The records stay and controls_ keeps one empty slot for each, so the indexes still match. With
// built_ false, idle and parameterChanged return at once, and onControlChange stops at the null
// slot.
void SkinEditor::forgetControls() {
    built_ = false;
    controls_.assign(records_.size(), nullptr);
    containers_.fill(nullptr);
    aboutBox_ = nullptr;
}

void SkinEditor::idle() {
    if (!built_ || !model_)
        return;
    // The depth stays raised through both the polling and the base class's idle, so the two count
    // as one editor update.
    ++model_->editorUpdateDepth;
    for (int32_t i = 0; i < recordCount(); ++i) {
        const ControlRecord& r = records_[size_t(i)];
        GuiControl* control = controls_[size_t(i)];
        if (!control || !r.polled || r.parameter < 0 || !model_->isChanged(r.parameter))
            continue;
        // Normalised records take the 0 to 1 form, the others the plain value. A parameter of
        // style class 0 on a record that is not normalised is left untaken.
        if (r.normalized)
            control->setValue(model_->takeNormalized(r.parameter));
        else if (model_->getStyleClass(r.parameter) != 0)
            control->setValue(model_->takeValue(r.parameter));
    }
    GuiEditor::idle();
    // The test keeps the depth from going below zero if it was set back to 0 while the update ran.
    if (model_->editorUpdateDepth > 0)
        --model_->editorUpdateDepth;
    model_->editorTouched = true;
}

intptr_t SkinEditor::keyDown(KeyRecord* key) {
    return plugin_ ? plugin_->handleSnapshotKey(key) : -1;
}

// With an offset of 20, parameter 5 becomes 25 if it has tracks and stays 5 if it has none; a
// negative parameter is returned as it is. The result is not checked against the model's count, so
// onControlChange does that itself.
int32_t SkinEditor::parameterOf(const ControlRecord& record) const {
    int32_t p = record.parameter;
    if (p >= 0 && model_ && model_->getTrackCount(p) > 0)
        p += parameterOffset_;
    return p;
}

// The way back from the effect to the controls. The loop does not stop at the first match, because
// several controls can show one parameter, as the buttons of a group do. One refresh is requested
// after them all.
void SkinEditor::parameterChanged(int32_t index, float value) {
    if (!built_ || !model_)
        return;
    for (int32_t i = 0; i < recordCount(); ++i) {
        GuiControl* control = controls_[size_t(i)];
        const ControlRecord& r = records_[size_t(i)];
        if (control && r.parameter >= 0 && parameterOf(r) == index)
            mirror(*control, r, index, value);
    }
    requestRefresh();
}

// The group test comes first and overrides the normalized flag. It reads the model and not the
// value argument, so the model must already hold the new value: if that is 2, the control with
// groupValue 2 gets 1 and the others of the group get 0.
void SkinEditor::mirror(GuiControl& control, const ControlRecord& record, int32_t index, float value) {
    if (record.groupValue > -1)
        control.setValue(model_->getValue(index) == float(record.groupValue) ? 1.0f : 0.0f);
    else if (record.normalized)
        control.setValue(value);
    else
        control.setValue(model_->denormalize(index, value));
    control.setNeedsRedraw(true);
}

// The reverse of mirror. A group control sends its own groupValue whatever state it is in: of
// three buttons with group values 0, 1 and 2, the last sends normalize(parameter, 2) on each
// change.
float SkinEditor::valueToSend(const ControlRecord& record, int32_t parameter, float value) const {
    if (record.groupValue > -1)
        return model_->normalize(parameter, float(record.groupValue));
    return record.normalized ? value : model_->normalize(parameter, value);
}

// The way from a control to the effect. The control's tag is used as a record index, not as a
// parameter number, and a change is dropped unless a control is registered for that record.
void SkinEditor::onControlChange(PaintContext* context, GuiControl* control) {
    if (!control || !plugin_ || !model_)
        return;
    int32_t tag = control->tag();
    if (tag < 0 || tag >= recordCount() || !controls_[size_t(tag)])
        return;
    const ControlRecord& r = records_[size_t(tag)];
    if (r.parameter < 0)
        return;
    int32_t p = parameterOf(r);
    if (p >= model_->count())
        return;  // a track offset past the effect's parameters
    float value = valueToSend(r, p, control->value());
    // The limit itself is included: with m_nQpxParameters at 10, parameters 0 to 10 are automated
    // and 11 onwards are only set.
    if (p > m_nQpxParameters)
        plugin_->setParameter(p, value);
    else
        plugin_->automateParameter(p, value);
    warnOnceWithoutQpxParameters();
    if (context)
        control->redrawIfNeeded(*context);
}

// Once per editor: a box after every change would stack up during a drag.
void SkinEditor::warnOnceWithoutQpxParameters() {
    if (m_nQpxParameters != 0 || qpxWarningShown_)
        return;
    // Set before the box is shown, so that a control change arriving during that call does not
    // raise a second one.
    qpxWarningShown_ = true;
    assertBox(false, kQpxWarning, "Warning!");
}

// The tag is ignored here, so each parameter gets one decimal, 3.14159 becoming "3.1". The
// caller's buffer must hold kDisplayTextSize characters.
void SkinEditor::valueToText(float value, char* text, int32_t) {
    if (text)
        std::snprintf(text, kDisplayTextSize, "%.1f", value);
}

void SkinEditor::stringToText(const char* source, char* text, int32_t) {
    HostInput::copyText(text, kDisplayTextSize, source);
}

// ---- records ----

void SkinEditor::setControlRecords(const ControlRecord* records, int32_t count) {
    // Both lists are emptied before the input is looked at, so null or a count of 0 leaves the
    // editor without records. The input must not point into records_ itself, which is cleared
    // here.
    records_.clear();
    controls_.clear();
    if (!records || count <= 0)
        return;
    records_.assign(records, records + count);
    // records_ and controls_ must keep the same length: the other methods check an index against
    // recordCount() and then use it on either list.
    controls_.assign(size_t(count), nullptr);
    for (ControlRecord& r : records_) {
        // Records handed over this way exchange plain 0 to 1 values, unless they have a
        // groupValue, and idle skips them; their controls follow parameterChanged alone.
        r.normalized = true;
        r.polled = false;
    }
}

// Only the pointer is stored, with no reference taken here. A null control empties the slot, and
// the other methods then pass over the record.
bool SkinEditor::setControl(int32_t index, GuiControl* control) {
    if (index < 0 || index >= recordCount())
        return false;
    controls_[size_t(index)] = control;
    return true;
}

// A control in a container is hidden from and shown in its container, never moved to the frame.
void SkinEditor::hideControl(int32_t index) {
    GuiControl* control = controlAt(index);
    if (!control || !frame_)
        return;
    if (ViewContainer* box = containerOf(index)) {
        if (box->hasChild(control))
            box->removeChild(control, false);
    } else if (frame_->hasChild(control)) {
        frame_->removeChild(control, false);
    }
}

void SkinEditor::showControl(int32_t index) {
    GuiControl* control = controlAt(index);
    if (!control || !frame_)
        return;
    ViewContainer* box = containerOf(index);
    // A control that is already in its place is not added twice, which lets close call this for
    // every record, hidden or not.
    if (box ? box->hasChild(control) : frame_->hasChild(control))
        return;
    if (box)
        box->addChild(control);
    else
        frame_->addChild(control);
    control->setNeedsRedraw(true);
}

// A negative or too large number and an empty slot all give null, and hideControl and showControl
// then work on the frame.
ViewContainer* SkinEditor::containerOf(int32_t index) const {
    const ControlRecord* r = recordAt(index);
    return r && r->container >= 0 && r->container < int32_t(containers_.size()) ? containers_[size_t(r->container)]
                                                                                : nullptr;
}

void SkinEditor::setParameterOffset(int32_t offset) {
    // Stored before the loop, because parameterChanged finds its controls through parameterOf,
    // which adds this member. The offset replaces the last one: parameter 5 at offset 20 is
    // refreshed as 25, then at offset 40 as 45, not 65.
    parameterOffset_ = offset;
    if (!model_)
        return;
    for (int32_t i = 0; i < recordCount(); ++i) {
        int32_t p = records_[size_t(i)].parameter;
        if (controls_[size_t(i)] && p >= 0 && model_->getTrackCount(p) > 0)
            parameterChanged(p + offset, model_->getNormalized(p + offset));
    }
}

// ---- factories ----

bool SkinEditor::place(GuiControl* control) {
    // On failure the control is released and must not be touched again, so the factories write
    // their out pointer only after true. Placing does not enter the control in controls_;
    // setControl has to do that, with the tag as index, before its changes reach the effect.
    if (frame_ && frame_->addChild(control))
        return true;
    control->release();
    return false;
}

void SkinEditor::addButton(ToggleButton** out, int32_t x, int32_t y, int32_t tag, int32_t bitmapId) {
    addToggleButton(out, x, y, tag, bitmapId);
}

void SkinEditor::addToggleButton(ToggleButton** out, int32_t x, int32_t y, int32_t tag, int32_t bitmapId) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    GuiBitmap* bitmap = bitmaps_.bitmapById(bitmapId);
    // The bitmap is taken as two states of equal height, one above the other: 40 by 60 pixels make
    // a button of 40 by 30. Without a bitmap the button has no size.
    int32_t w = bitmap ? bitmap->width() : 0, h = bitmap ? bitmap->height() / 2 : 0;
    auto* button = new ToggleButton({x, y, x + w, y + h}, this, tag, bitmap);
    if (place(button) && out)
        *out = button;
}

void SkinEditor::addKnob(Knob** out, const GuiRect& bounds, int32_t tag, int32_t handleId) {
    // The -1 selects the editor's own background, taken from the knob's position, so the knob
    // blends into what lies behind it.
    addKnobWithBackground(out, bounds.left, bounds.top, bounds.width(), bounds.height(), tag, handleId, -1);
}

void SkinEditor::addKnobWithBackground(Knob** out, int32_t x, int32_t y, int32_t width, int32_t height, int32_t tag,
                                       int32_t handleId, int32_t backgroundId) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    GuiBitmap* background = backgroundId == -1 ? bitmaps_.defaultBitmap() : bitmaps_.bitmapById(backgroundId);
    auto* knob = new Knob({x, y, x + width, y + height}, this, tag, background, bitmaps_.bitmapById(handleId), {x, y});
    if (place(knob) && out)
        *out = knob;
}

void SkinEditor::addAnimKnob(AnimKnob** out, const GuiRect& bounds, int32_t tag, GuiBitmap* bitmap,
                             const GuiPoint& source, bool add) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    int32_t height = bounds.bottom - bounds.top;
    // Whole frames only: a strip 1290 high with bounds 40 high gives 32 frames, and the last 10
    // rows go unused. The height test also prevents a division by zero.
    int32_t frames = height > 0 && bitmap ? bitmap->height() / height : 0;  // no frames in an empty strip
    auto* knob = new AnimKnob(bounds, this, tag, frames, height, bitmap, source);
    knob->setTransparent(true);
    // With add false nothing is placed, and out is the only pointer to the knob, so the caller has
    // to pass one and take over the placing.
    if ((!add || place(knob)) && out)
        *out = knob;
}

// A factory slider: transparent handle, no jump to a click; placed only with add. False when it went.
bool SkinEditor::finishFactorySlider(SliderBase* slider, bool add) {
    slider->setHandleTransparent(true);
    slider->setJumpToClick(false);
    return !add || place(slider);
}

void SkinEditor::addVerticalSlider(VerticalSlider** out, int32_t x, int32_t y, int32_t tag, int32_t handleId,
                                   int32_t backgroundId, bool add) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    GuiBitmap *handle = bitmaps_.bitmapById(handleId), *background = bitmaps_.bitmapById(backgroundId);
    // The background sets the length of the slider and the handle its width. With y = 10, a
    // background 100 high and a handle 20 high, the handle's top runs from 10 to 90, so its lower
    // edge stops at 110, the end of the bounds.
    int32_t travel = bitmaps_.heightById(backgroundId);
    auto* slider =
        new VerticalSlider({x, y, x + bitmaps_.widthById(handleId), y + travel}, this, tag, y,
                           y + travel - bitmaps_.heightById(handleId), handle, background, {0, 0}, kSliderMinBottom);
    if (finishFactorySlider(slider, add) && out)
        *out = slider;
}

void SkinEditor::addHorizontalSlider(HorizontalSlider** out, int32_t x, int32_t y, int32_t tag, int32_t handleId,
                                     int32_t backgroundId, bool add) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    GuiBitmap *handle = bitmaps_.bitmapById(handleId), *background = bitmaps_.bitmapById(backgroundId);
    // The same with the axes exchanged: x = 5, a background 120 wide and a handle 16 wide let the
    // handle's left edge run from 5 to 109.
    int32_t travel = bitmaps_.widthById(backgroundId);
    auto* slider =
        new HorizontalSlider({x, y, x + travel, y + bitmaps_.heightById(handleId)}, this, tag, x,
                             x + travel - bitmaps_.widthById(handleId), handle, background, {0, 0}, kSliderMinLeft);
    if (finishFactorySlider(slider, add) && out)
        *out = slider;
}

void SkinEditor::addDisplay(ValueDisplay** out, const GuiRect& bounds, void (*converter)(float, char*)) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    auto* display = new ValueDisplay(bounds, nullptr, 0);
    display->setFontId(kFactoryFontId);
    // This converter gets the value alone, with no control or tag, so the display does not go
    // through the editor's valueToText.
    display->setValueToText(converter);
    if (place(display) && out)
        *out = display;
}

void SkinEditor::addParameterDisplay(ValueDisplay** out, const GuiRect& bounds, int32_t tag, bool add) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    auto* display = new ValueDisplay(bounds, nullptr, 0);
    display->setFontId(kFactoryFontId);
    display->setTag(tag);
    // The display passes itself as data so that the converter can find the editor and the tag. If
    // it is made with add false, the editor's text appears only once the caller has put it in a
    // frame.
    display->setValueToTextWithData(editorValueToText, display);
    if (add && !place(display))
        return;
    if (out)
        *out = display;
}

void SkinEditor::addValueTextEdit(ValueTextEdit** out, const GuiRect& bounds, int32_t tag) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    // Unlike the displays, the edit has this editor as its listener, so what is typed comes back
    // through onControlChange. The tag therefore has to be a record index to have an effect.
    auto* edit = new ValueTextEdit(bounds, this, tag, nullptr, nullptr, 0);
    edit->setFontId(kFactoryFontId);
    edit->setValueToTextWithData(editorValueToText, edit);
    if (place(edit) && out)
        *out = edit;
}

void SkinEditor::addTextEdit(TextEdit** out, const GuiRect& bounds, int32_t tag) {
    if (out)
        *out = nullptr;
    if (!frame_)
        return;
    auto* edit = new TextEdit(bounds, this, tag, nullptr, nullptr, 0);
    edit->setFontId(kFactoryFontId);
    // Here the text is converted from a string and not from a value, so it passes through the
    // virtual stringToText, which copies it unless a derived editor does otherwise.
    edit->setStringToTextWithData(editorStringToText, edit);
    if (place(edit) && out)
        *out = edit;
}

void SkinEditor::addAboutBox(const GuiRect& clickBounds, int32_t bitmapId, const GuiRect& lineRect,
                             const GuiRect& secondLineRect, const GuiColor& color, TextAlign align) {
    if (!frame_)
        return;
    GuiBitmap* bitmap = bitmaps_.bitmapById(bitmapId);
    GuiRect splash{0, 0, bitmap ? bitmap->width() : 0, bitmap ? bitmap->height() : 0};
    auto* box = new AboutBox(clickBounds, this, 0, bitmap, splash, {0, 0});
    // Kept only if it was placed, as a failed place has released it. With null here, showVersion
    // returns without writing to it.
    aboutBox_ = place(box) ? box : nullptr;
    showVersion(lineRect, secondLineRect, color, align);
}

void SkinEditor::showVersion(const GuiRect& lineRect, const GuiRect& secondLineRect, const GuiColor& color,
                             TextAlign align) {
    if (!aboutBox_)
        return;
    ModuleVersionInfo info;
    char value[AboutBox::kLineSize];
    // The prefix "Version: " has 9 characters, so the 16 extra bytes hold it together with the
    // longest value and the closing zero.
    char line[AboutBox::kLineSize + 16];  // cut to the line's size by setLine2
    if (hasArea(lineRect)) {
        info.getFileVersion(value, sizeof value);
        std::snprintf(line, sizeof line, "Version: %s", value);
        aboutBox_->setLine2(line, lineRect, color, align);
    }
    if (hasArea(secondLineRect)) {
        info.getLegalNotice(value, sizeof value);
        aboutBox_->setLine1(value, secondLineRect, color, align);
    }
}
