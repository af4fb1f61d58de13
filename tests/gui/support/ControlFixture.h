// Test support for controls that hold the mouse: an open editor whose idle pump redraws the frame,
// a listener that records each report, and drags scripted on the virtual clock.
#pragma once

#include <vector>

#include "FakeHost.h"
#include "GuiBitmap.h"
#include "GuiControl.h"
#include "GuiFixture.h"
#include "ProbeViews.h"

// Records the value of every report.
struct ValueRecorder : ControlListener {
    void onControlChange(PaintContext*, GuiControl* control) override {
        controls.push_back(control);
        values.push_back(control->value());
    }
    // The reports with repeats of the same value in a row folded into one.
    std::vector<float> changes() const {
        std::vector<float> folded;
        for (float v : values)
            if (folded.empty() || folded.back() != v)
                folded.push_back(v);
        return folded;
    }
    std::vector<GuiControl*> controls;
    std::vector<float> values;
};

// A bitmap resource of the test program; the creator's reference is given back at the end of the scope,
// each control holds its own.
struct HeldBitmap {
    explicit HeldBitmap(int32_t id) : bitmap(new GuiBitmap(id)) {}
    ~HeldBitmap() { bitmap->release(); }
    HeldBitmap(const HeldBitmap&) = delete;
    HeldBitmap& operator=(const HeldBitmap&) = delete;
    operator GuiBitmap*() const { return bitmap; }
    GuiBitmap* bitmap;
};

// Resource 1010 of the test program is a strip of 64 bands of 20 rows, band k in (4k, 255 - 4k, 128).
inline constexpr int32_t kBandStrip = 1010;
// The band a pixel comes from, -1 for any other colour.
inline int bandOf(uint32_t pixel) {
    int k = int(pixel >> 16) / 4;
    return pixel == (uint32_t(4 * k) << 16 | uint32_t(255 - 4 * k) << 8 | 128u) ? k : -1;
}

// An editor whose frame covers the host window.
class HostedEditor : public GuiEditor {
public:
    HostedEditor(EffectBaseExt* effect, int32_t width, int32_t height) : GuiEditor(effect) {
        rect_ = {0, 0, int16_t(height), int16_t(width)};
    }
    intptr_t open(void* parentWindow) override {
        GuiEditor::open(parentWindow);
        setFrame(new GuiFrame({0, 0, rect_.right, rect_.bottom}, parentWindow, this));
        return frame_->window() ? 1 : 0;
    }
};

class ControlFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        FakeHost::reset();
        ws::stage::setTime(1000);
        effect = new BareEffect(FakeHost::request);
        editor = new HostedEditor(effect, kHostWidth, kHostHeight);
        editor->open(host);
        frame = editor->frame();
        ws::processMessages();  // the first paint lets idle updates draw
    }
    void TearDown() override {
        delete effect;  // deletes the editor and its frame
        GuiFixture::TearDown();
    }
    template <class T>
    T* add(T* control) {
        frame->addChild(control);
        return control;
    }
    struct Step {
        uint32_t afterMs;  // from the press
        int32_t x, y;      // frame coordinates
        uint32_t buttons;  // stage bits
    };
    // Presses at the first step and lets the input follow the steps on the virtual clock; the
    // handler returns once the script lets go of the buttons.
    void drag(const std::vector<Step>& steps) {
        uint32_t now = ws::tickCount();
        std::vector<ws::stage::InputStep> script;
        for (const Step& s : steps)
            script.push_back({now + s.afterMs, {200 + s.x, 100 + s.y}, s.buttons});
        ws::stage::scriptInput(script);
        ws::sendMessage(frame->window(), ws::kMsgLButtonDown, 0, ws::pointParam(steps[0].x, steps[0].y));
        ws::stage::setInput({200 + steps.back().x, 100 + steps.back().y}, 0);
    }
    // A click that lets go at once (the handler sees the buttons held on its first poll only).
    void click(int32_t x, int32_t y, uint32_t buttons = ws::stage::kLeft) { drag({{0, x, y, buttons}, {1, x, y, 0}}); }
    // A left tap: the button is up again before the handler runs; the modifiers stay held meanwhile.
    void tap(int32_t x, int32_t y, uint32_t modifiers = 0) { drag({{0, x, y, modifiers}}); }
    // The pixel after a full draw of the frame.
    uint32_t shownAt(int x, int y) {
        frame->drawViewNow(nullptr);
        return pixelAt(host, x, y);
    }
    // Paints the whole host window in one colour (frames draw no background of their own).
    void fillHost(const GuiColor& color) {
        ws::DC dc = ws::getDC(host);
        {
            PaintContext context(nullptr, dc, host);
            context.setFillColor(color);
            context.fillRect({-1, -1, kHostWidth, kHostHeight});
        }
        ws::releaseDC(host, dc);
    }
    size_t sent(HostOpcode opcode) const { return FakeHost::sent(opcode).size(); }

    BareEffect* effect = nullptr;
    HostedEditor* editor = nullptr;
    GuiFrame* frame = nullptr;
    ValueRecorder recorder;
};
