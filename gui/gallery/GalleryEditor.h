// The control gallery: one of each control of the GUI library on generated art, each report printed,
// some controls driving others (a knob moves the needle, a slider the display and the movie).
#pragma once

#include <cstdio>
#include <string>

#include "BitmapTable.h"
#include "ControlListener.h"
#include "EffectBaseExt.h"
#include "GuiEditor.h"
#include "GuiTypes.h"

class GuiControl;
class NeedleMeter;
class MeterLED;
class ValueDisplay;
class MovieBitmap;
class Animation;

// Tags of the gallery's controls, in the order the gallery makes them.
enum GalleryTag : int32_t {
    kTagKnob = 1,
    kTagFilmKnob,
    kTagLogKnob,
    kTagLogFilmKnob,
    kTagHorizontal,
    kTagVertical,
    kTagToggle,
    kTagKick,
    kTagTwoBitmap,
    kTagTwoBitmapKick,
    kTagRollOver,
    kTagTextEdit,
    kTagValueEdit,
    kTagMenu,
    kTagAnimation,
    kTagInnerKnob,
    kTagInnerToggle,
    kTagAbout,
    kTagCount
};

class GalleryEditor : public GuiEditor, public ControlListener {
public:
    static constexpr int32_t kWidth = 520, kHeight = 330;
    // Where the drags and clicks of a person (and of the window test) go, in frame coordinates.
    static constexpr GuiRect kKnobRect{20, 46, 68, 94}, kSliderRect{292, 52, 452, 72},
        kValueEditRect{386, 166, 446, 184};
    static constexpr GuiRect kAboutRect{460, 6, 510, 22};

    // Reports are printed to out (null: nowhere).
    GalleryEditor(EffectBaseExt* effect, FILE* out);
    intptr_t open(void* parentWindow) override;
    void close() override;
    // Steps the running animation and lets the meters follow.
    void idle() override;
    void onControlChange(PaintContext* context, GuiControl* control) override;

    // Brings the meters to rest at their values (their needle and level move one step per draw).
    void settle();
    GuiControl* control(GalleryTag tag) const { return tag > 0 && tag < kTagCount ? controls_[tag] : nullptr; }
    static const char* nameOf(int32_t tag);

private:
    void addLabels();
    void addKnobs();
    void addSliders();
    void addButtons();
    void addTexts();
    void addMeters();
    void addContainer();
    void addAboutBox();
    void followThePointer();
    template <class T>
    T* place(T* control);
    GuiBitmap* bitmap(int32_t id) { return bitmaps_.bitmapById(id); }

    FILE* out_;
    BitmapTable bitmaps_;
    GuiControl* controls_[kTagCount] = {};
    NeedleMeter* needle_ = nullptr;
    MeterLED* led_ = nullptr;
    ValueDisplay* display_ = nullptr;
    MovieBitmap* movie_ = nullptr;
    Animation* animation_ = nullptr;
    uint32_t nextFrameTick_ = 0;
};

// The effect behind the gallery: the framework alone, without a host.
class GalleryEffect : public EffectBaseExt {
public:
    explicit GalleryEffect(FILE* out) : EffectBaseExt(nullptr, 1, 0), editor(new GalleryEditor(this, out)) {}
    void process(float**, float**, int32_t) override {}
    GalleryEditor* const editor;  // owned by the effect
};
