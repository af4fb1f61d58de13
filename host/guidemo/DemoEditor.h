// The demo editor: a frame on a panel bitmap with labels, knob bitmaps drawn three ways, a toggle
// and a status line; what the demo host shows and the window tests click.
#pragma once

#include <string>

#include "BitmapTable.h"
#include "EffectBaseExt.h"
#include "GuiEditor.h"
#include "GuiTypes.h"

// Resource numbers of the demo's art (module_resource in CMakeLists.txt).
inline constexpr int32_t kDemoPanelBitmap = 201, kDemoKnobBitmap = 202, kDemoLedBitmap = 203;

class DemoEditor : public GuiEditor {
public:
    static constexpr int32_t kWidth = 320, kHeight = 200;

    explicit DemoEditor(EffectBaseExt* effect);
    intptr_t open(void* parentWindow) override;
    void close() override;

    // The toggle: where it is in the frame, and how often a click reached it.
    static constexpr GuiRect kToggleRect{252, 60, 268, 76};
    int32_t toggleClicks() const { return toggleClicks_; }
    bool toggleOn() const { return toggleOn_; }
    void toggled();

private:
    BitmapTable bitmaps_;
    int32_t toggleClicks_ = 0;
    bool toggleOn_ = false;
    class StatusView* status_ = nullptr;
};

// The effect behind the demo editor: the framework alone, without a host.
class DemoEffect : public EffectBaseExt {
public:
    DemoEffect() : EffectBaseExt(nullptr, 1, 0), editor(new DemoEditor(this)) {}
    void process(float**, float**, int32_t) override {}
    DemoEditor* const editor;  // owned by the effect
};
