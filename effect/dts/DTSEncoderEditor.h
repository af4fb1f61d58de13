// The DTS effect's editor: three switches, three option menus, the sample rate and the about box,
// kept consistent with the channel layout and the sample rate.
#pragma once

#include <array>

#include "DTSEffectContract.h"
#include "SkinEditor.h"

class OptionMenu;
class ToggleButton;
class ValueDisplay;

namespace DTSEditorTag {
inline constexpr int32_t About = 0;
inline constexpr int32_t CodingMode = 1;
inline constexpr int32_t DataRate = 2;
inline constexpr int32_t SurroundAttenuation = 3;
inline constexpr int32_t Pad = 4;
inline constexpr int32_t Lfe = 5;
inline constexpr int32_t ByteOrder = 6;
inline constexpr int32_t SampleRate = 7;
}  // namespace DTSEditorTag

class DTSEncoderEditor : public SkinEditor {
public:
    static constexpr int32_t kWidth = 311, kHeight = 274;
    static constexpr int32_t kFirstBitmap = 1001, kBitmapCount = 9;
    static constexpr size_t kTextSize = 100;
    using MenuText = std::array<char, kTextSize>;

    DTSEncoderEditor(PluginEffect* effect, ParameterModel* model);
    ~DTSEncoderEditor() override;

    // 0 when no window can be made in the parent.
    intptr_t open(void* parentWindow) override;
    void parameterChanged(int32_t index, float value) override;
    void sampleRateChanged(float rate) override;
    void valueToText(float value, char* text, int32_t tag) override;
    void onControlChange(PaintContext* context, GuiControl* control) override;

    void makeOptionMenu(OptionMenu** out, int32_t tag, int32_t count, const GuiRect& bounds, const MenuText* texts,
                        int32_t bitmapId);
    // Greys the entries the rate does not allow and moves the parameters off them.
    void updateForSampleRate();

    float sampleRate() const { return sampleRate_; }
    ToggleButton* lfeSwitch() const { return lfe_; }
    ToggleButton* surroundSwitch() const { return surround_; }
    ToggleButton* padSwitch() const { return pad_; }
    OptionMenu* codingModeMenu() const { return codingMode_; }
    OptionMenu* dataRateMenu() const { return dataRate_; }
    OptionMenu* byteOrderMenu() const { return byteOrder_; }
    ValueDisplay* sampleRateDisplay() const { return rateDisplay_; }

protected:
    void forgetControls() override;

private:
    void addControls();
    void applyByteOrderRule(float byteMode);
    void applyCodingModeRules();
    void showMenuEntries();
    void writeRateTexts(bool middleOffered);
    void writeCodingTexts(bool onlyStereo);
    void moveRateOffTheMiddle();
    static void setOffered(MenuText& text, bool offered);

    ToggleButton* lfe_ = nullptr;
    ToggleButton* surround_ = nullptr;
    ToggleButton* pad_ = nullptr;
    OptionMenu* codingMode_ = nullptr;
    OptionMenu* dataRate_ = nullptr;
    OptionMenu* byteOrder_ = nullptr;
    ValueDisplay* rateDisplay_ = nullptr;
    std::array<MenuText, DTSEffectContract::CodingModes.size()> codingTexts_{};
    std::array<MenuText, DTSEffectContract::DataRates.size()> rateTexts_{};
    std::array<MenuText, 2> byteOrderTexts_{};
    // The effect starts at 44.1 kHz; nothing reports that rate until the host sets one.
    float sampleRate_ = 44100.0f;
};
