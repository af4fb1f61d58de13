// The DTS editor: its window, the control-to-parameter map and the layout and sample-rate rules.
#include "DTSEncoderEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "DTSEncoderParameters.h"
#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "HostInput.h"
#include "OptionMenu.h"
#include "PluginEffect.h"
#include "ToggleButton.h"

namespace {

// Every text here and in the rate table starts with two blanks, which setOffered later overwrites
// with its mark. A text without them would lose its first two letters. The order matters too,
// since an entry's position is also its parameter value.
constexpr const char* kCodingModeTexts[] = {
    "  A",       "  A+B (dual mono)", "  L+R (stereo)", "  LT+RT (left and right total)", "  C+L+R", "  L+R+S",
    "  C+L+R+S", "  L+R+SL+SR",       "  C+L+R+SL+SR"};
constexpr const char* kDataRateTexts[] = {"  754500 bps", "  1234800 bps", "  1509750 bps"};
static_assert(std::size(kCodingModeTexts) == DTSEffectContract::CodingModes.size(), "a text for every coding mode");
static_assert(std::size(kDataRateTexts) == DTSEffectContract::DataRates.size(), "a text for every data rate");
constexpr const char* kByteOrderTexts[] = {"Intel byte order", "Motorola byte order"};
// Used both as a menu entry number and, as a float, as the value written to the coding mode
// parameter.
constexpr int32_t kStereoEntry = DTSEffectContract::codingIndexOfAmode(DTSEffectContract::StereoAmode);

using DTSEffectContract::CodingMode;
using DTSEffectContract::CodingModes;

// The first of the modes at the table's end that offer a setting.
constexpr size_t firstOffering(bool CodingMode::*offers) {
    // Walks back from the end of the table while the setting is offered. With 9 modes of which the
    // last four offer it, the walk stops at 5. If the last mode does not offer it, the result is
    // 9, one past the table.
    size_t first = CodingModes.size();
    while (first > 0 && CodingModes[first - 1].*offers)
        --first;
    return first;
}

// False as soon as a mode before that closing run offers the setting too, because one threshold
// could then not tell the modes apart.
constexpr bool offeredFromOneModeOn(bool CodingMode::*offers) {
    for (size_t i = 0; i < firstOffering(offers); ++i)
        if (CodingModes[i].*offers)
            return false;
    return true;
}
static_assert(offeredFromOneModeOn(&CodingMode::offersLfe) &&
                  offeredFromOneModeOn(&CodingMode::offersSurroundAttenuation),
              "the rules offer a setting from one coding mode on");

// The rules compare the value, whole or not, with the half step below that mode.
constexpr float kLfeThreshold = float(firstOffering(&CodingMode::offersLfe)) - 0.5f;
// If the first offering mode were 5, the threshold would be 4.5: a value of 4.4 leaves the setting
// off and 4.5 turns it on.
constexpr float kSurroundThreshold = float(firstOffering(&CodingMode::offersSurroundAttenuation)) - 0.5f;

// The parameter each control drives, by tag; -1: none.
constexpr int32_t kParameterOfTag[] = {-1,
                                       DTSParameter::CodingMode,
                                       DTSParameter::DataRate,
                                       DTSParameter::SurroundAttenuation,
                                       DTSParameter::PadWithZero,
                                       DTSParameter::Lfe,
                                       DTSParameter::ByteMode};

// N is deduced from both arguments, so a text table and a menu array of different lengths do not
// compile.
template <size_t N>
void fill(std::array<DTSEncoderEditor::MenuText, N>& out, const char* const (&texts)[N]) {
    for (size_t i = 0; i < N; ++i)
        HostInput::copyText(out[i].data(), out[i].size(), texts[i]);
}

// Rewrites the texts of entries that already exist. The menu may be null, as makeOptionMenu leaves
// it when the control could not be placed.
void setEntries(OptionMenu* menu, const DTSEncoderEditor::MenuText* texts, size_t count) {
    if (!menu)
        return;
    for (size_t i = 0; i < count; ++i)
        menu->setEntry(int32_t(i), texts[i].data());
}

}  // namespace

// The bitmaps come first because the editor's size is read from the first of them, so the size is
// known before any window is open. The menu texts are filled here as well, since the rate rules
// edit them in place even without a window.
DTSEncoderEditor::DTSEncoderEditor(PluginEffect* effect, ParameterModel* model) : SkinEditor(effect, model, nullptr) {
    bitmaps_.buildFromRange(kFirstBitmap, kBitmapCount, kFirstBitmap);
    rect_ = EditorRect{};
    rect_.right = int16_t(bitmaps_.widthById(kFirstBitmap));
    rect_.bottom = int16_t(bitmaps_.heightById(kFirstBitmap));
    fill(codingTexts_, kCodingModeTexts);
    fill(rateTexts_, kDataRateTexts);
    fill(byteOrderTexts_, kByteOrderTexts);
}

DTSEncoderEditor::~DTSEncoderEditor() = default;

// The order matters: frame, controls, built_, then the rules, and only after them the values the
// controls show.
intptr_t DTSEncoderEditor::open(void* parentWindow) {
    if (frame_)
        close();
    GuiEditor::open(parentWindow);
    if (!model_)
        return 0;
    GuiBitmap* background = bitmaps_.bitmapById(kFirstBitmap);
    // Without the background bitmap the window falls back to the fixed 311 by 274.
    GuiRect bounds{0, 0, background ? background->width() : kWidth, background ? background->height() : kHeight};
    auto* frame = new GuiFrame(bounds, parentWindow, this);
    // A frame without a window is deleted before setFrame sees it, so the editor never holds it.
    if (!frame->window()) {
        delete frame;
        return 0;
    }
    setFrame(frame);
    frame->setBackground(background);
    addControls();
    // Set once the controls exist and before the rules run: with it false, updateForSampleRate
    // would change the model and the texts but not the menus.
    built_ = true;
    updateForSampleRate();
    applyByteOrderRule(model_->getValue(DTSParameter::ByteMode));
    // Called here as well because updateForSampleRate returns early for a rate it has no rule for.
    applyCodingModeRules();
    // The switches are read from the model after the rules, which may just have cleared the LFE
    // and surround settings or forced padding on.
    lfe_->setValue(model_->getValue(DTSParameter::Lfe));
    surround_->setValue(model_->getValue(DTSParameter::SurroundAttenuation));
    pad_->setValue(model_->getValue(DTSParameter::PadWithZero));
    showMenuEntries();
    byteOrder_->setCurrentEntry(truncated(model_->getValue(DTSParameter::ByteMode)), true);
    codingMode_->setAlign(kAlignLeft);
    byteOrder_->setAlign(kAlignCenter);
    dataRate_->setAlign(kAlignLeft);
    // The byte order is the export's (set through the effect); the menu only shows it.
    byteOrder_->setAcceptsMouse(false);
    requestRefresh();
    return 1;
}

// Drops the pointers without deleting anything here. parameterChanged uses them on the strength of
// built_ alone.
void DTSEncoderEditor::forgetControls() {
    SkinEditor::forgetControls();
    lfe_ = surround_ = pad_ = nullptr;
    codingMode_ = dataRate_ = byteOrder_ = nullptr;
    rateDisplay_ = nullptr;
}

void DTSEncoderEditor::addControls() {
    addAboutBox({204, 231, 294, 256}, 1002, {110, 255, 255, 270}, {500, 5000, 700, 700}, kWhiteColor, kAlignLeft);
    addButton(&lfe_, 18, 193, DTSEditorTag::Lfe, 1006);
    addButton(&surround_, 18, 140, DTSEditorTag::SurroundAttenuation, 1009);
    addButton(&pad_, 160, 140, DTSEditorTag::Pad, 1007);
    makeOptionMenu(&codingMode_, DTSEditorTag::CodingMode, int32_t(codingTexts_.size()), {18, 45, 152, 59},
                   codingTexts_.data(), 1003);
    makeOptionMenu(&dataRate_, DTSEditorTag::DataRate, int32_t(rateTexts_.size()), {18, 89, 152, 103},
                   rateTexts_.data(), 1005);
    makeOptionMenu(&byteOrder_, DTSEditorTag::ByteOrder, int32_t(byteOrderTexts_.size()), {48, 193, 149, 207},
                   byteOrderTexts_.data(), 1004);
    addParameterDisplay(&rateDisplay_, {162, 45, 237, 59}, DTSEditorTag::SampleRate, true);
    // A rate reported while no controls were built was only stored, so the new display gets it
    // here.
    if (rateDisplay_)
        rateDisplay_->setValue(sampleRate_);
}

void DTSEncoderEditor::makeOptionMenu(OptionMenu** out, int32_t tag, int32_t count, const GuiRect& bounds,
                                      const MenuText* texts, int32_t bitmapId) {
    auto* menu = new OptionMenu(bounds, this, tag, bitmaps_.bitmapById(bitmapId), nullptr, kStyleCheckCurrent);
    *out = place(menu) ? menu : nullptr;
    if (!*out)
        return;
    menu->setFontId(6);
    // Entry i stands for parameter value i. That lets setEntries rewrite texts by index and lets
    // the menus take a parameter value as their current entry.
    for (int32_t i = 0; i < count; ++i)
        menu->addEntry(texts[i].data(), i);
}

// Intel order needs the padded frames: pad is forced on, and its switch never takes the mouse.
void DTSEncoderEditor::applyByteOrderRule(float byteMode) {
    // Values below 0.5 mean Intel order. Going back to Motorola order leaves padding on, as
    // nothing here restores the earlier value.
    if (byteMode < 0.5f) {
        model_->setValue(DTSParameter::PadWithZero, 1.0f);
        pad_->setValue(1.0f);
    }
    pad_->setAcceptsMouse(false);
}

// Has to run after each change of the coding mode. A setting the mode lacks is cleared in both the
// model and the switch, and the switch stops taking the mouse. Returning to a mode that offers it
// frees the switch again but leaves the value at 0.
void DTSEncoderEditor::applyCodingModeRules() {
    float mode = model_->getValue(DTSParameter::CodingMode);
    bool lfe = mode >= kLfeThreshold, surround = mode >= kSurroundThreshold;
    if (!lfe) {
        model_->setValue(DTSParameter::Lfe, 0.0f);
        lfe_->setValue(0.0f);
    }
    lfe_->setAcceptsMouse(lfe);
    if (!surround) {
        model_->setValue(DTSParameter::SurroundAttenuation, 0.0f);
        surround_->setValue(0.0f);
    }
    surround_->setAcceptsMouse(surround);
}

// Both menus show their parameter's entry, also after the rate rules moved one of them.
void DTSEncoderEditor::showMenuEntries() {
    codingMode_->setCurrentEntry(truncated(model_->getValue(DTSParameter::CodingMode)), true);
    dataRate_->setCurrentEntry(truncated(model_->getValue(DTSParameter::DataRate)), true);
}

void DTSEncoderEditor::onControlChange(PaintContext* context, GuiControl* control) {
    if (!control || !plugin_)
        return;
    // The tag indexes kParameterOfTag, so that table must keep the order of the DTSEditorTag
    // values. The about box (0) is left out by the lower bound and the rate display (7) by the
    // table's length of 7.
    int32_t tag = control->tag();
    // The value goes to the plugin, not straight into the model, and no layout rule is applied
    // here: those run in parameterChanged.
    if (tag > 0 && tag < int32_t(std::size(kParameterOfTag)))
        plugin_->setParameter(kParameterOfTag[tag], control->value());
    if (context)
        control->redrawIfNeeded(*context);
}

void DTSEncoderEditor::parameterChanged(int32_t index, float value) {
    if (!built_ || !model_)
        return;
    // Runs before the menus are set, so a choice the sample rate forbids is put back first. At
    // 44100 Hz, choosing data rate 2 makes the model return to 1, and the menu then shows 1.
    if (index == DTSParameter::CodingMode || index == DTSParameter::DataRate)
        updateForSampleRate();
    switch (index) {
    case DTSParameter::Lfe: lfe_->setValue(value); break;
    case DTSParameter::PadWithZero: pad_->setValue(value); break;
    case DTSParameter::SurroundAttenuation: surround_->setValue(value); break;
    case DTSParameter::CodingMode:
        // Reads the model instead of the value passed in, which the rate rules may have just
        // replaced.
        codingMode_->setCurrentEntry(truncated(model_->getValue(DTSParameter::CodingMode)), true);
        applyCodingModeRules();
        break;
    case DTSParameter::DataRate:
        dataRate_->setCurrentEntry(truncated(model_->getValue(DTSParameter::DataRate)), true);
        break;
    case DTSParameter::ByteMode:
        byteOrder_->setCurrentEntry(truncated(value), true);
        applyByteOrderRule(value);
        break;
    default: break;
    }
    requestRefresh();
}

// Stores and shows the rate but does not apply its rules. They run at the next open, at a change
// of coding mode or data rate, or when updateForSampleRate is called.
void DTSEncoderEditor::sampleRateChanged(float rate) {
    sampleRate_ = rate;
    if (rateDisplay_ && built_)
        rateDisplay_->setValue(rate);
}

void DTSEncoderEditor::valueToText(float value, char* text, int32_t tag) {
    if (!text)
        return;
    switch (tag) {
    // The menus show their own entry texts, so the buffer is left untouched for them.
    case DTSEditorTag::CodingMode:
    case DTSEditorTag::DataRate:
    case DTSEditorTag::ByteOrder: return;
    case DTSEditorTag::SampleRate: {
        float k = value * 0.001f;
        int32_t n = truncated(k);
        // Only these two rates get a decimal: 44100 gives 44.1 and prints "44.1 kHz", while 48000
        // prints "48 kHz".
        if (n == 44 || n == 88)
            std::snprintf(text, kDisplayTextSize, "%.1f kHz", double(k));
        else
            std::snprintf(text, kDisplayTextSize, "%d kHz", int(n));
        return;
    }
    default: std::snprintf(text, kDisplayTextSize, "%.1f", double(value));
    }
}

// ---- the sample-rate rules ----

void DTSEncoderEditor::setOffered(MenuText& text, bool offered) {
    // Replaces exactly the two leading characters and no terminator. Both marks have the same
    // width, so the rest of the text stays in place and the call can be repeated in either
    // direction.
    std::memcpy(text.data(), offered ? "  " : "-G", 2);
}

// middleOffered: only 1234800 bit/s; else only the outer two rates.
void DTSEncoderEditor::writeRateTexts(bool middleOffered) {
    // With middleOffered true, entry 1 compares equal and is offered while 0 and 2 are greyed;
    // with false it is the reverse.
    for (size_t i = 0; i < rateTexts_.size(); ++i)
        setOffered(rateTexts_[i], (i == 1) == middleOffered);
    if (built_)
        setEntries(dataRate_, rateTexts_.data(), rateTexts_.size());
}

void DTSEncoderEditor::writeCodingTexts(bool onlyStereo) {
    for (size_t i = 0; i < codingTexts_.size(); ++i)
        setOffered(codingTexts_[i], !onlyStereo || i == kStereoEntry);
    // While no controls are built only the stored texts change; addControls creates the menus from
    // them later.
    if (built_)
        setEntries(codingMode_, codingTexts_.data(), codingTexts_.size());
}

// 48 and 96 kHz grey 1234800 bit/s: only a rate there moves (to 1509750 bit/s), so that either
// offered rate can be chosen.
void DTSEncoderEditor::moveRateOffTheMiddle() {
    // Adding a half makes values from 0.5 up to just under 1.5 count as the middle rate: 0.6
    // becomes 1.1 and is moved, 1.5 becomes 2.0 and stays.
    if (truncated(model_->getValue(DTSParameter::DataRate) + 0.5f) == 1)
        model_->setValue(DTSParameter::DataRate, 2.0f);
}

// Each case first moves the model to an allowed value and then rewrites the texts, so the menus
// are refreshed last from settled values.
void DTSEncoderEditor::updateForSampleRate() {
    switch (truncated(sampleRate_)) {
    case 48000:
        moveRateOffTheMiddle();
        writeRateTexts(false);
        writeCodingTexts(false);
        break;
    case 44100:
        // Only one data rate is offered here, so it is set without looking at the current value.
        model_->setValue(DTSParameter::DataRate, 1.0f);
        writeRateTexts(true);
        writeCodingTexts(false);
        break;
    case 88200:
        model_->setValue(DTSParameter::CodingMode, float(kStereoEntry));
        model_->setValue(DTSParameter::DataRate, 1.0f);
        writeRateTexts(true);
        writeCodingTexts(true);
        break;
    case 96000:
        model_->setValue(DTSParameter::CodingMode, float(kStereoEntry));
        moveRateOffTheMiddle();
        writeRateTexts(false);
        writeCodingTexts(true);
        break;
    // Any other rate leaves the parameters, and the greying from the previous rate, as they were.
    default: return;
    }
    // The model and the texts are up to date by now; what follows touches the controls.
    if (!built_)
        return;
    showMenuEntries();
    applyCodingModeRules();  // the rate may have moved the coding mode to stereo
}
