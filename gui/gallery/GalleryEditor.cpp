// The gallery's layout: labels, knobs, sliders, buttons, text controls, meters and a container.
#include "GalleryEditor.h"

#include <cmath>

#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "KickButton.h"
#include "Knob.h"
#include "LogKnob.h"
#include "MeterLED.h"
#include "MovieBitmap.h"
#include "NeedleMeter.h"
#include "OptionMenu.h"
#include "RollOverButton.h"
#include "Slider.h"
#include "SplashControl.h"
#include "ToggleButton.h"
#include "TwoBitmapButton.h"
#include "ValueTextEdit.h"
#include "ViewContainer.h"

namespace {

// Resource numbers of the gallery's art (see CMakeLists.txt), from 301 on.
enum Art : int32_t {
    // The numbers below count up from here without gaps: kAbout is 318 and kArtEnd 319, so open
    // asks for 319 - 301 = 18 bitmaps. A new picture goes before kArtEnd, and its place must agree
    // with its resource number.
    kPanel = 301,
    kKnobFace,
    kKnobStrip,
    kTrackH,
    kHandleH,
    kTrackV,
    kHandleV,
    kSwitch,
    kButtonOff,
    kButtonOn,
    kRollOffOver,
    kRollOnOver,
    kLedLit,
    kLedDim,
    kNeedleFace,
    kMovie,
    kSpinner,
    kAbout,
    kArtEnd
};

constexpr GuiColor kLabel{196, 204, 214, 0}, kTitle{244, 246, 250, 0}, kSectionTitle{240, 160, 48, 0};
constexpr GuiColor kFieldBack{17, 19, 22, 0}, kFieldFrame{58, 64, 74, 0}, kInner{30, 34, 40, 0};
// The least time between two frames in idle; the spinner's 8 frames thus take 720 ms or more for a
// turn.
constexpr uint32_t kAnimationStepMs = 90;

// Indexed by tag, so the order must be that of GalleryTag. Tags start at 1, which leaves entry 0
// blank. A tag added without a name here shifts nothing by itself but leaves a null pointer at the
// end, and the compiler does not complain.
const char* const kNames[kTagCount] = {"",
                                       "knob",
                                       "film knob",
                                       "log knob",
                                       "log film knob",
                                       "horizontal slider",
                                       "vertical slider",
                                       "toggle",
                                       "kick",
                                       "two-bitmap button",
                                       "two-bitmap kick",
                                       "roll-over",
                                       "text edit",
                                       "value edit",
                                       "menu",
                                       "animation",
                                       "inner knob",
                                       "inner toggle",
                                       "about"};

// One line of text; takes no mouse.
class Label : public GuiView {
public:
    Label(const GuiRect& r, const char* text, int32_t fontId, const GuiColor& color, TextAlign align)
        : GuiView(r), text_(text), fontId_(fontId), color_(color), align_(align) {
        setAcceptsMouse(false);
    }
    void draw(PaintContext& context) override {
        context.setFont(fontId_, 0, 0);
        context.setFontColor(color_);
        context.drawText(text_, bounds_, false, align_);
        GuiView::draw(context);
    }

private:
    // The pointer is kept and the text is not copied, so it must outlive the label; the callers
    // here pass string literals.
    const char* text_;
    int32_t fontId_;
    GuiColor color_;
    TextAlign align_;
};

// Expects a value from 0 to 1: 0.6 becomes "60 %".
void percentText(float value, char* text) {
    std::snprintf(text, kDisplayTextSize, "%.0f %%", double(value) * 100);
}
// Gets the plain value, not the normalised one: -6 becomes "-6.0 dB". The value edit later reads
// this text back as its value; the scan stops at the blank before the unit and yields -6 again, so
// the number has to come first.
void decibelText(float value, char* text) {
    std::snprintf(text, kDisplayTextSize, "%.1f dB", double(value));
}

}  // namespace

GalleryEditor::GalleryEditor(EffectBaseExt* effect, FILE* out) : GuiEditor(effect), out_(out) {
    // Height before width here, unlike the GuiRect of the frame in open.
    rect_ = {0, 0, kHeight, kWidth};
}

// Tag 0 and tags out of range give "?", so the result can always be printed.
const char* GalleryEditor::nameOf(int32_t tag) {
    return tag > 0 && tag < kTagCount ? kNames[tag] : "?";
}

// Adds a control to the frame and files it under its tag, so that control(), idle and settle can
// find it. A tag outside the range, such as the movie's 0, is added but not filed. The pointer
// comes back in its own type, which lets callers chain setters. Needs frame_ to be set already.
template <class T>
T* GalleryEditor::place(T* control) {
    frame_->addChild(control);
    if (control->tag() > 0 && control->tag() < kTagCount)
        controls_[control->tag()] = control;
    return control;
}

// The order matters: the bitmaps come first because the controls are constructed with them, then
// the frame, because every add function puts its views into frame_. The result is 1 only when the
// frame has a window.
intptr_t GalleryEditor::open(void* parentWindow) {
    GuiEditor::open(parentWindow);
    bitmaps_.buildFromRange(kPanel, kArtEnd - kPanel, kPanel);
    setFrame(new GuiFrame({0, 0, kWidth, kHeight}, parentWindow, this));
    frame_->setBackground(bitmap(kPanel));
    addLabels();
    addKnobs();
    addSliders();
    addButtons();
    addTexts();
    addMeters();
    addContainer();
    addAboutBox();
    return frame_->window() ? 1 : 0;
}

void GalleryEditor::close() {
    GuiEditor::close();
    if (frame_)
        return;  // closing after the event that asked for it
    // The frame is gone and its controls with it, so each kept pointer is cleared; idle, settle
    // and onControlChange test them for null before use. On the early return above, the views
    // still exist, so pointers and bitmaps stay as they are.
    for (GuiControl*& c : controls_)
        c = nullptr;
    needle_ = nullptr, led_ = nullptr, display_ = nullptr, movie_ = nullptr, animation_ = nullptr;
    // Released only after the frame, whose controls draw with these bitmaps.
    bitmaps_.clear();
}

void GalleryEditor::addLabels() {
    frame_->addChild(new Label({10, 4, 300, 24}, "Tavelo control gallery", 2, kTitle, kAlignLeft));
    struct Text {
        GuiRect rect;
        const char* text;
        bool title;
    } texts[] = {
        {{16, 30, 200, 44}, "KNOBS", true},
        {{288, 30, 500, 44}, "SLIDERS AND DISPLAY", true},
        {{16, 130, 200, 144}, "BUTTONS", true},
        {{288, 150, 500, 164}, "TEXT EDIT, VALUE EDIT, MENU", true},
        {{16, 208, 300, 222}, "METERS, FILM STRIPS, CONTAINER", true},
        {{8, 96, 80, 110}, "Knob", false},
        {{72, 96, 144, 110}, "Film strip", false},
        {{136, 96, 208, 110}, "Log", false},
        {{200, 96, 272, 110}, "Log strip", false},
        {{292, 74, 452, 88}, "Horizontal", false},
        {{292, 120, 380, 134}, "Display", false},
        {{4, 168, 76, 182}, "Toggle", false},
        {{54, 168, 126, 182}, "Kick", false},
        {{104, 168, 176, 182}, "Two bitmap", false},
        {{154, 168, 226, 182}, "Two kick", false},
        {{204, 168, 276, 182}, "Roll-over", false},
        {{20, 246, 120, 260}, "LED meter", false},
        {{140, 290, 240, 304}, "Needle", false},
        {{244, 268, 300, 282}, "Movie", false},
        {{290, 268, 346, 282}, "Animation", false},
        {{350, 300, 500, 314}, "Container", false},
    };
    // Titles are left-aligned in font 6, captions centred in font 5 around the middle of their
    // control: the knob spans 20 to 68 and its caption 8 to 80, both centred on 44. The table ends
    // with this function, but its texts are literals, so the pointers the labels keep remain
    // valid.
    for (const Text& t : texts)
        frame_->addChild(new Label(t.rect, t.text, t.title ? 6 : 5, t.title ? kSectionTitle : kLabel,
                                   t.title ? kAlignLeft : kAlignCenter));
}

void GalleryEditor::addKnobs() {
    auto* knob = place(new Knob(kKnobRect, this, kTagKnob, bitmap(kKnobFace), nullptr, {0, 0}));
    knob->setInset(8);  // the handle ends on the cap, inside the scale
    knob->setValue(0.35f);
    // The strip holds 31 faces, each 48 high, with face k drawn for the value k / 30; 0.7
    // therefore has an exact face, number 21. Count and height must match the art.
    place(new AnimKnob({84, 46, 132, 94}, this, kTagFilmKnob, 31, 48, bitmap(kKnobStrip), {0, 0}))->setValue(0.7f);
    auto* log = place(new LogKnob({148, 46, 196, 94}, this, kTagLogKnob, bitmap(kKnobFace), nullptr, {0, 0}, 10.0f));
    log->setHandleColor(kSectionTitle);
    log->setInset(8);
    log->setValue(0.24f);
    place(new AnimatedLogKnob({212, 46, 260, 94}, this, kTagLogFilmKnob, 31, 48, bitmap(kKnobStrip), {0, 0}, 10.0f))
        ->setValue(0.5f);
}

void GalleryEditor::addSliders() {
    // The two positions are for the handle's left edge. The handle is 12 wide, so it runs from 292
    // to 440 and its right edge stops at 452, the end of the track.
    place(new HorizontalSlider(kSliderRect, this, kTagHorizontal, kSliderRect.left, kSliderRect.right - 12,
                               bitmap(kHandleH), bitmap(kTrackH), {0, 0}, kSliderMinLeft))
        ->setValue(0.6f);
    // The same reckoning downwards: the 12 high handle has its top between 38 and 126, and 126 +
    // 12 = 138 is the bottom of the track. The minimum is at the bottom.
    place(new VerticalSlider({476, 38, 496, 138}, this, kTagVertical, 38, 126, bitmap(kHandleV), bitmap(kTrackV),
                             {0, 0}, kSliderMinBottom))
        ->setValue(0.3f);
    display_ = place(new ValueDisplay({292, 100, 380, 118}, nullptr, kStyle3DIn));
    display_->setValueToText(percentText);
    display_->setBackColor(kFieldFrame);
    display_->setFrameColor(kFieldBack);
    // Starts at the horizontal slider's value, which drives it from then on in onControlChange; it
    // reads "60 %".
    display_->setValue(0.6f);
}

void GalleryEditor::addButtons() {
    place(new ToggleButton({20, 146, 60, 166}, this, kTagToggle, bitmap(kSwitch)))->setValue(1.0f);
    place(new KickButton({70, 146, 110, 166}, this, kTagKick, 20, bitmap(kSwitch), {0, 0}));
    place(
        new TwoBitmapButton({120, 146, 160, 166}, this, kTagTwoBitmap, bitmap(kButtonOff), bitmap(kButtonOn), {0, 0}));
    place(new TwoBitmapKickButton({170, 146, 210, 166}, this, kTagTwoBitmapKick, bitmap(kButtonOff), bitmap(kButtonOn),
                                  {0, 0}));
    place(new RollOverButton({220, 146, 260, 166}, this, kTagRollOver, bitmap(kButtonOff), bitmap(kRollOffOver),
                             bitmap(kButtonOn), bitmap(kRollOnOver), kDrawPlain, 255));
}

void GalleryEditor::addTexts() {
    auto* text = place(new TextEdit({292, 166, 380, 184}, this, kTagTextEdit, "Master bus", nullptr, kStyle3DIn));
    auto* value = place(new ValueTextEdit(kValueEditRect, this, kTagValueEdit, "", nullptr, kStyle3DIn));
    // Range and formatter are set before the value, since setPlainValue clamps to the range in
    // force and writes the text at once. Here -6 lies within -60 to 12 and appears as "-6.0 dB".
    value->setMin(-60);
    value->setMax(12);
    value->setValueToText(decibelText);
    value->setPlainValue(-6);
    auto* menu =
        place(new OptionMenu({452, 166, 506, 184}, this, kTagMenu, nullptr, nullptr, kStyle3DIn | kStyleCheckCurrent));
    for (const char* entry : {"Slow", "Fast", "-", "Peak"})
        menu->addEntry(entry);
    // The casts bring three different classes to their common base, without which the list would
    // have no single element type.
    for (ValueDisplay* field :
         {static_cast<ValueDisplay*>(text), static_cast<ValueDisplay*>(value), static_cast<ValueDisplay*>(menu)}) {
        field->setBackColor(kFieldBack);
        field->setFrameColor(kFieldFrame);
        field->setFontId(4);
    }
}

void GalleryEditor::addMeters() {
    led_ = place(new MeterLED({20, 230, 120, 242}, bitmap(kLedLit), bitmap(kLedDim), 10, kMeterHorizontal));
    led_->setValue(0.7f);
    // Previous and current value are equal, so the level starts at rest instead of moving up to
    // 0.7 draw by draw. The film knob, which drives it, starts at 0.7 too.
    led_->setPreviousValue(0.7f);
    // No value is set here: idle and settle hand it the knob's.
    needle_ = place(new NeedleMeter({140, 226, 240, 286}, bitmap(kNeedleFace), 0, 0));
    movie_ = place(new MovieBitmap({260, 240, 284, 264}, this, 0, 11, 24, bitmap(kMovie), {0, 0}));
    // Matches the horizontal slider, which drives the movie as well.
    movie_->setValue(0.6f);
    animation_ = place(new Animation({306, 240, 330, 264}, this, kTagAnimation, 8, 24, bitmap(kSpinner), {0, 0}));
    // idle steps the animation only while it is running.
    animation_->start();
}

// The inner rectangles count from the box's corner, not the frame's: the knob at 14, 14 appears at
// 364, 238 in the frame.
void GalleryEditor::addContainer() {
    auto* box = new ViewContainer({350, 224, 500, 298}, frame_, nullptr);
    box->setBackgroundColor(kInner);
    frame_->addChild(box);
    auto* knob = new Knob({14, 14, 62, 62}, this, kTagInnerKnob, bitmap(kKnobFace), nullptr, {0, 0});
    knob->setInset(8);
    knob->setValue(0.8f);
    box->addChild(knob);
    auto* toggle = new ToggleButton({90, 28, 130, 48}, this, kTagInnerToggle, bitmap(kSwitch));
    box->addChild(toggle);
    // Filed by hand, because place would add the controls to the frame instead of the box.
    controls_[kTagInnerKnob] = knob;
    controls_[kTagInnerToggle] = toggle;
}

// A click on "About" opens the card as the frame's modal view; a click on the card closes it.
void GalleryEditor::addAboutBox() {
    // Label and box share kAboutRect: the label supplies the visible word and takes no mouse,
    // which leaves the click to the box.
    frame_->addChild(new Label(kAboutRect, "About", 5, kSectionTitle, kAlignRight));
    // The opened card is 300 x 120, the size of its bitmap, and the two lines are placed in frame
    // coordinates. The rule drawn at 58 on the card falls at 90 + 58 = 148, between the first
    // line, which ends at 146, and the second, which starts at 152.
    auto* about = place(new AboutBox(kAboutRect, this, kTagAbout, bitmap(kAbout), {110, 90, 410, 210}, {0, 0}));
    about->setTransparent(false);
    about->setLine1("Tavelo control gallery", {134, 118, 386, 146}, kTitle, kAlignCenter);
    about->setLine2("every control of the GUI library, on art of its own", {120, 152, 400, 172}, kLabel, kAlignCenter);
}

// Prints the report if there is an output, then passes the value on to the controls that follow
// this one; the second part runs without an output too.
void GalleryEditor::onControlChange(PaintContext*, GuiControl* control) {
    int32_t tag = control->tag();
    // The tag stands in for a type check, so the casts hold only as long as addTexts gives these
    // two tags to a TextEdit and a ValueTextEdit.
    if (tag == kTagTextEdit) {
        if (out_)
            std::fprintf(out_, "gallery: %s = \"%s\"\n", nameOf(tag), static_cast<TextEdit*>(control)->text());
    } else if (tag == kTagValueEdit) {
        // Prints the value in its own range: -6 rather than the normalised (-6 + 60) / 72 = 0.75.
        // plainValue reads and clamps the text, so a typed 20 is reported as 12.
        if (out_)
            std::fprintf(out_, "gallery: %s = %g\n", nameOf(tag),
                         double(static_cast<ValueTextEdit*>(control)->plainValue()));
    } else if (out_) {
        std::fprintf(out_, "gallery: %s = %.4f\n", nameOf(tag), double(control->value()));
    }
    // Flushed per report, so that a reader on a pipe or file sees each one as it happens.
    if (out_)
        std::fflush(out_);
    if (tag == kTagKnob && needle_)
        needle_->setValue(control->value());
    if (tag == kTagFilmKnob && led_)
        led_->setValue(control->value());
    if (tag == kTagHorizontal) {
        if (display_)
            display_->setValue(control->value());
        if (movie_)
            movie_->setValue(control->value());
    }
}

void GalleryEditor::idle() {
    if (frame_ && animation_ && animation_->isRunning() &&
        static_cast<int32_t>(ws::tickCount() - nextFrameTick_) >= 0) {
        animation_->next();
        nextFrameTick_ = ws::tickCount() + kAnimationStepMs;
    }
    if (needle_ && controls_[kTagKnob])
        needle_->setValue(controls_[kTagKnob]->value());
    followThePointer();
    GuiEditor::idle();
}

// The roll-over button shows its under-the-mouse look while the pointer is over it.
void GalleryEditor::followThePointer() {
    auto* roll = static_cast<RollOverButton*>(controls_[kTagRollOver]);
    if (!frame_ || !roll)
        return;
    bool over = frame_->viewUnderMouse() == roll;
    if (roll->mouseOver() != over)
        roll->setMouseOver(over);
}

void GalleryEditor::settle() {
    if (!frame_)
        return;
    // Each round sets the target and forces a draw, which moves the meters one step. The number of
    // rounds is fixed; nothing checks whether they have arrived.
    for (int i = 0; i < 20; ++i) {
        if (needle_ && controls_[kTagKnob])
            needle_->setValue(controls_[kTagKnob]->value());
        frame_->updateNow();
    }
}
