// createControlFromSkin: one table from a skin's control kind to the control made, its flags and
// its boxes for missing bitmaps.
#include <strings.h>

#include <cstring>

#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "KickButton.h"
#include "Knob.h"
#include "LogKnob.h"
#include "MeterLED.h"
#include "MovieBitmap.h"
#include "NeedleMeter.h"
#include "OptionMenu.h"
#include "ParameterModel.h"
#include "RollOverButton.h"
#include "SkinEditor.h"
#include "Slider.h"
#include "SplashControl.h"
#include "ToggleButton.h"
#include "TextEdit.h"
#include "TwoBitmapButton.h"
#include "ValueTextEdit.h"
#include "ViewContainer.h"

namespace {

// Turns one skin record into a live control. createControlFromSkin settles the size, finds the
// record's kind in kKinds and hands a SkinBuild to the maker of that row; afterwards the row's
// flags set transparency, default value, polling, value form and mouse use. The result is kept in
// controls_ under the record's index until placeBuiltControl attaches it to a container or the
// frame. A container attaches itself while it is made, so it has to be built before the controls
// inside it are placed.
enum KindFlag : uint32_t {
    kDefaultBackground = 0x01,   // without a background of its own: the editor's, from x, y
    kTransparentWhenOwn = 0x02,  // with a background of its own: transparent
    kDefaultValue = 0x04,        // the parameter's default
    kPolled = 0x08,
    kPlainValue = 0x10,  // the control shows the parameter's plain value
    kNoMouse = 0x20,
};

// A missing bitmap counts as 0 high, so makers can compute sizes without testing the pointer
// first.
int32_t heightOf(GuiBitmap* b) {
    return b ? b->height() : 0;
}
int32_t widthOf(GuiBitmap* b) {
    return b ? b->width() : 0;
}

// The base of the logarithmic kinds: 2 unless the skin gives one above 0.
float logBase(const ControlRecord& r) {
    // Both 0, the field's initial value, and a NaN fail this test and give 2.
    return r.extra1 > 0.0f ? r.extra1 : 2.0f;
}

// The frames of a film strip of the bounds' height; none for an empty height.
int32_t framesOf(GuiBitmap* strip, const GuiRect& bounds) {
    // The division drops a partial frame: a strip 310 high in bounds 50 high has 6 frames.
    int32_t h = bounds.bottom - bounds.top;
    return h > 0 ? heightOf(strip) / h : 0;
}

}  // namespace

// What one maker gets: the record, its place and bitmaps (after the default-background rule).
struct SkinBuild {
    SkinEditor& editor;
    ControlRecord& record;
    // kickOld and toggle may still rewrite bottom, so they do it before the control is constructed
    // from these bounds.
    GuiRect bounds;
    int32_t index, parameter;
    // Either can be null; background may also be the editor's bitmap, put in by
    // createControlFromSkin.
    GuiBitmap *background, *handle;
    // The control's x, y when the editor's bitmap stands in for a missing background, else 0, 0.
    GuiPoint offset;
};

// The makers work directly on the editor's members. Each returns a control not yet attached to a
// parent, or null when there is nothing left to place.
class SkinKinds {
public:
    using Maker = GuiControl* (*)(SkinBuild&);
    // One row of the table. createControlFromSkin brings in the default background before it calls
    // make and applies the other flags to the result.
    struct Kind {
        const char* name;
        Maker make;
        uint32_t flags;
    };

    static GuiControl* knob(SkinBuild& b);
    static GuiControl* logKnob(SkinBuild& b);
    static GuiControl* twoBitmapButton(SkinBuild& b);
    static GuiControl* rollOver(SkinBuild& b);
    static GuiControl* kickOld(SkinBuild& b);
    static GuiControl* twoBitmapKick(SkinBuild& b);
    static GuiControl* horizontalSlider(SkinBuild& b);
    static GuiControl* verticalSlider(SkinBuild& b);
    static GuiControl* animKnob(SkinBuild& b);
    static GuiControl* animLogKnob(SkinBuild& b);
    static GuiControl* container(SkinBuild& b);
    static GuiControl* valueEdit(SkinBuild& b);
    static GuiControl* textEdit(SkinBuild& b);
    static GuiControl* meterLed(SkinBuild& b);
    static GuiControl* needleMeter(SkinBuild& b);
    static GuiControl* movie(SkinBuild& b);
    static GuiControl* animation(SkinBuild& b);
    static GuiControl* toggle(SkinBuild& b);
    static GuiControl* display(SkinBuild& b);
    static GuiControl* optionMenu(SkinBuild& b);
    static GuiControl* aboutBox(SkinBuild& b);

    static void textLook(SkinBuild& b, ValueDisplay& display);
    static void textSetup(SkinBuild& b, ValueDisplay& display);
    static const Kind* find(const char* kind);
};

namespace {

// Only one of the two takes effect in a build: a missing background brings in the editor's bitmap,
// a present one makes the control transparent.
constexpr uint32_t kOwnOrEditorBackground = kDefaultBackground | kTransparentWhenOwn;

// In the order of matching; names compare without regard to case.
const SkinKinds::Kind kKinds[] = {
    {"dial", SkinKinds::knob, kOwnOrEditorBackground | kDefaultValue},
    {"knob", SkinKinds::knob, kOwnOrEditorBackground | kDefaultValue},
    {"knob_log", SkinKinds::logKnob, kOwnOrEditorBackground | kDefaultValue},
    {"button", SkinKinds::twoBitmapButton, kOwnOrEditorBackground},
    {"RollOverButton", SkinKinds::rollOver, 0},
    {"button_old", SkinKinds::toggle, 0},
    {"LED", SkinKinds::twoBitmapButton, kOwnOrEditorBackground | kPolled | kNoMouse},
    {"kickButton_old", SkinKinds::kickOld, 0},
    {"kickbutton", SkinKinds::twoBitmapKick, kOwnOrEditorBackground},
    {"display", SkinKinds::display, kPlainValue},
    {"edit", SkinKinds::valueEdit, 0},
    {"textEdit", SkinKinds::textEdit, 0},
    {"OptionMenu", SkinKinds::optionMenu, kPlainValue},
    {"HorizontalSlider", SkinKinds::horizontalSlider, kDefaultBackground | kDefaultValue},
    {"HSlider", SkinKinds::horizontalSlider, kDefaultBackground | kDefaultValue},
    {"VerticalSlider", SkinKinds::verticalSlider, kDefaultBackground | kDefaultValue},
    {"VSlider", SkinKinds::verticalSlider, kDefaultBackground | kDefaultValue},
    {"AboutBox", SkinKinds::aboutBox, 0},
    {"MeterLED", SkinKinds::meterLed, kPolled | kPlainValue},
    {"MeterAnalog", SkinKinds::needleMeter, kPolled},
    {"MovieBitmap", SkinKinds::movie, 0},
    {"Animation", SkinKinds::animation, kPlainValue},
    {"AnimKnob", SkinKinds::animKnob, kDefaultValue},
    {"AnimKnob_Log", SkinKinds::animLogKnob, kDefaultValue},
    {"Container", SkinKinds::container, 0},
};

}  // namespace

// Whole names are compared, so "KNOB" finds the "knob" row but "knob_log" does not.
const SkinKinds::Kind* SkinKinds::find(const char* kind) {
    for (const Kind& k : kKinds)
        if (strcasecmp(kind, k.name) == 0)
            return &k;
    return nullptr;
}

// Font, colours and background offset of the text kinds.
void SkinKinds::textLook(SkinBuild& b, ValueDisplay& display) {
    const ControlRecord& r = b.record;
    display.setFontId(fontIdForSize(r.fontSize));
    display.setFontColor(colorFromText(r.fgColor, b.editor.defaultFontColor_));
    display.setBackColor(colorFromText(r.bgColor, b.editor.defaultBackColor_));
    // The text kinds carry no kDefaultBackground flag, so this holds only if the caller passed the
    // editor's bitmap itself. A display at 40, 30 then gets the offset 40, 30.
    if (b.background && b.background == b.editor.bitmaps_.defaultBitmap())
        display.setBackgroundOffset({b.bounds.left, b.bounds.top});
}

// The look and the editor's value converter.
void SkinKinds::textSetup(SkinBuild& b, ValueDisplay& display) {
    textLook(b, display);
    // The display is its own user data, so the pointer given to the converter lives exactly as
    // long as the control that uses it.
    display.setValueToTextWithData(editorValueToText, &display);
}

// Range, default and drag steps of the parameter; without steps the edit keeps its own.
GuiControl* SkinKinds::valueEdit(SkinBuild& b) {
    auto* edit = new ValueTextEdit(b.bounds, &b.editor, b.index, nullptr, b.background, 0);
    textLook(b, *edit);
    ParameterModel* model = b.editor.model_;
    // Without a parameter, a model or a record for it, the edit keeps the range it was constructed
    // with.
    if (const ParameterRecord* p = b.parameter >= 0 && model ? model->record(b.parameter) : nullptr) {
        edit->setMin(p->minimum);
        edit->setMax(p->maximum);
        edit->setDefaultValue(model->getDefaultNormalized(b.parameter));
        float steps = model->getStepCount(b.parameter);
        // 100 steps give drag steps of 0.01 and 0.001. The test also keeps a count of 0 out of the
        // division.
        if (steps > 0.0f)
            edit->setDragSteps(1.0f / steps, 0.1f / steps);
    }
    edit->setValueToTextWithData(editorValueToText, edit);
    return edit;
}

GuiControl* SkinKinds::textEdit(SkinBuild& b) {
    auto* edit = new TextEdit(b.bounds, &b.editor, b.index, nullptr, b.background, 0);
    textLook(b, *edit);
    edit->setStringToTextWithData(editorStringToText, edit);
    return edit;
}

// The segment count is the background's extent along the meter: one 120 wide and 10 high gives 120
// for the style "horizontal" and 10 for any other. The style has to match in case, unlike the
// kind's name. A missing background gives 0 segments.
GuiControl* SkinKinds::meterLed(SkinBuild& b) {
    assertBox(b.background != nullptr, "MeterLED has no BackgroundBitmap", nullptr);
    assertBox(b.handle != nullptr, "MeterLED has no HandleBitmap", nullptr);
    bool horizontal = std::strcmp(b.record.style, "horizontal") == 0;
    int32_t segments = horizontal ? widthOf(b.background) : heightOf(b.background);
    return new MeterLED(b.bounds, b.handle, b.background, segments, horizontal ? kMeterHorizontal : 2);
}

GuiControl* SkinKinds::needleMeter(SkinBuild& b) {
    // The skin may name the face as background or as handle; the background wins when both are
    // there.
    GuiBitmap* face = b.background ? b.background : b.handle;
    assertBox(face != nullptr, "MeterAnalog has no BackgroundBitmap", nullptr);
    auto* meter = new NeedleMeter(b.bounds, face, 0, 0);
    meter->setNeedleColor(colorFromText(b.record.fgColor, b.editor.defaultFontColor_));
    return meter;
}

// Tag 0: the film strip shows a value and never reports one.
GuiControl* SkinKinds::movie(SkinBuild& b) {
    // The bounds' height is the height of one frame: a strip 400 high in bounds 40 high plays 10
    // frames.
    return new MovieBitmap(b.bounds, &b.editor, 0, framesOf(b.background, b.bounds), b.bounds.bottom - b.bounds.top,
                           b.background, {0, 0});
}

GuiControl* SkinKinds::animation(SkinBuild& b) {
    // Cuts the strip as movie does, but carries the record's index as its tag.
    return new Animation(b.bounds, &b.editor, b.index, framesOf(b.background, b.bounds), b.bounds.bottom - b.bounds.top,
                         b.background, {0, 0});
}

GuiControl* SkinKinds::knob(SkinBuild& b) {
    return new Knob(b.bounds, &b.editor, b.index, b.background, b.handle, b.offset);
}

GuiControl* SkinKinds::logKnob(SkinBuild& b) {
    return new LogKnob(b.bounds, &b.editor, b.index, b.background, b.handle, b.offset, logBase(b.record));
}

// Serves both "button" and "LED"; the polling and the ignored mouse of the latter come from its
// flags, not from here.
GuiControl* SkinKinds::twoBitmapButton(SkinBuild& b) {
    assertBox(b.handle != nullptr, "Button has no handle bitmap", b.record.text);
    return new TwoBitmapButton(b.bounds, &b.editor, b.index, b.background, b.handle, b.offset);
}

GuiControl* SkinKinds::twoBitmapKick(SkinBuild& b) {
    assertBox(b.handle != nullptr, "Button has no handle bitmap", b.record.text);
    return new TwoBitmapKickButton(b.bounds, &b.editor, b.index, b.background, b.handle, b.offset);
}

GuiControl* SkinKinds::rollOver(SkinBuild& b) {
    const ControlRecord& r = b.record;
    BitmapTable& bitmaps = b.editor.bitmaps_;
    // The build carries only the plain background and handle, so the two over bitmaps are tested
    // by id, where -1 means that the skin named none, and are looked up below.
    assertBox(r.handleOverId >= 0, "Button has no handleOver bitmap", r.text);
    assertBox(r.backgroundOverId >= 0, "Button has no backgroundOver bitmap", r.text);
    assertBox(b.handle != nullptr, "Button has no handle bitmap", r.text);
    assertBox(b.background != nullptr, "Button has no background bitmap", r.text);
    // The range is tested before the cast because converting a float that does not fit the integer
    // is undefined. 2.9 becomes mode 2; 3 or a NaN becomes 0.
    int32_t mode = r.extra1 >= 0.0f && r.extra1 < 3.0f ? int32_t(r.extra1) : 0;
    // Truncated in the same way: 200.7 gives 200, while 256 or -1 gives 128. An absent alpha
    // leaves extra2 at 0 and therefore gives 0, not 128.
    int32_t alpha = r.extra2 >= 0.0f && r.extra2 < 256.0f ? int32_t(r.extra2) : 128;
    auto* button =
        new RollOverButton(b.bounds, &b.editor, b.index, b.background, bitmaps.bitmapById(r.backgroundOverId), b.handle,
                           bitmaps.bitmapById(r.handleOverId), BitmapDrawMode(mode), uint8_t(alpha));
    button->setMouseOver(false);
    return button;
}

GuiControl* SkinKinds::kickOld(SkinBuild& b) {
    // Half the bitmap's height makes one button: a bitmap 60 high gives bounds 30 high. The record
    // is asked because the height passed to createControlFromSkin has by now been replaced by the
    // full 60.
    if (b.record.height == -1)
        b.bounds.bottom = b.bounds.top + heightOf(b.background) / 2;
    return new KickButton(b.bounds, &b.editor, b.index, b.bounds.bottom - b.bounds.top, b.background, {0, 0});
}

GuiControl* SkinKinds::horizontalSlider(SkinBuild& b) {
    // Any style other than exactly "right" puts the minimum at the left.
    int32_t style = std::strcmp(b.record.style, "right") == 0 ? kSliderMinRight : kSliderMinLeft;
    // The travel ends one handle width before the right edge, so the handle stays inside: bounds
    // from 10 to 110 and a handle 20 wide give positions 10 to 90.
    return new HorizontalSlider(b.bounds, &b.editor, b.index, b.bounds.left, b.bounds.right - widthOf(b.handle),
                                b.handle, b.background, b.offset, style);
}

GuiControl* SkinKinds::verticalSlider(SkinBuild& b) {
    int32_t style = std::strcmp(b.record.style, "top") == 0 ? kSliderMinTop : kSliderMinBottom;
    // As in the horizontal case, with the handle's height: bounds from 0 to 200 and a handle 30
    // high give 0 to 170.
    return new VerticalSlider(b.bounds, &b.editor, b.index, b.bounds.top, b.bounds.bottom - heightOf(b.handle),
                              b.handle, b.background, b.offset, style);
}

// Through the factory, so that a derived editor can replace it; placed by the build, not the factory.
GuiControl* SkinKinds::animKnob(SkinBuild& b) {
    // Stays null if the factory hands back no knob; createControlFromSkin then skips the flags,
    // and placeBuiltControl has nothing to attach.
    AnimKnob* knob = nullptr;
    b.editor.addAnimKnob(&knob, b.bounds, b.index, b.background, {0, 0}, false);
    return knob;
}

GuiControl* SkinKinds::animLogKnob(SkinBuild& b) {
    auto* knob = new AnimatedLogKnob(b.bounds, &b.editor, b.index, framesOf(b.background, b.bounds),
                                     b.bounds.bottom - b.bounds.top, b.background, {0, 0}, logBase(b.record));
    // Set here because the "AnimKnob_Log" row has no transparency flag; it holds with or without a
    // bitmap.
    knob->setTransparent(true);
    return knob;
}

// Numbered 1 to 63 by the reader; attached to the frame, which releases it with its children.
GuiControl* SkinKinds::container(SkinBuild& b) {
    int32_t n = b.record.container;
    auto& containers = b.editor.containers_;
    // A number outside the table or a slot already filled makes no second box.
    if (n < 0 || n >= int32_t(containers.size()) || containers[size_t(n)])
        return nullptr;
    auto* box = new ViewContainer(b.bounds, b.editor.frame_, b.background);
    // The slot is filled only once the frame has accepted the box. A refused box still belongs to
    // this function and is released, so the slot stays null.
    if (b.editor.frame_->addChild(box))
        containers[size_t(n)] = box;
    else
        box->release();
    // Null after success too: the box is already attached, and placeBuiltControl must not add it
    // again.
    return nullptr;
}

GuiControl* SkinKinds::toggle(SkinBuild& b) {
    GuiBitmap* bitmap = b.background ? b.background : b.handle;
    assertBox(bitmap != nullptr, "Button has no BackgroundBitmap", b.record.text);
    // The same halving as in kickOld, but of whichever bitmap was chosen above: 48 high gives a
    // button 24 high.
    if (b.record.height == -1)
        b.bounds.bottom = b.bounds.top + heightOf(bitmap) / 2;
    return new ToggleButton(b.bounds, &b.editor, b.index, bitmap);
}

GuiControl* SkinKinds::display(SkinBuild& b) {
    auto* display = new ValueDisplay(b.bounds, b.background, 0);
    // This constructor takes no tag, so the index that leads back to the record is set afterwards.
    display->setTag(b.index);
    textSetup(b, *display);
    return display;
}

GuiControl* SkinKinds::optionMenu(SkinBuild& b) {
    auto* menu = new OptionMenu(b.bounds, &b.editor, b.index, b.background, b.handle, kStyleCheckCurrent);
    textSetup(b, *menu);
    return menu;
}

GuiControl* SkinKinds::aboutBox(SkinBuild& b) {
    GuiBitmap* bitmap = b.background ? b.background : b.handle;
    assertBox(bitmap != nullptr, "AboutBox has no Bitmap", nullptr);
    // Its size spans the area given to the box, which is 0 by 0 when the editor has no default
    // bitmap.
    GuiBitmap* whole = b.editor.bitmaps_.defaultBitmap();
    auto* box = new AboutBox(b.bounds, &b.editor, -1, bitmap, {0, 0, widthOf(whole), heightOf(whole)}, {0, 0});
    // The editor keeps this pointer besides the entry in controls_. The tag -1 ties the box to no
    // record.
    b.editor.aboutBox_ = box;
    return box;
}

// False means a bad index or a kind without a row; true does not promise a control, since a
// container leaves its entry null.
bool SkinEditor::createControlFromSkin(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                       int32_t parameter, GuiBitmap* background, GuiBitmap* handle) {
    if (index < 0 || index >= recordCount())
        return false;
    ControlRecord& record = records_[size_t(index)];
    // The background is preferred over the handle, and only a dimension of -1 is filled in: width
    // 100 and height -1 with a background of 64 by 32 give 100 by 32.
    GuiBitmap* sizer = background ? background : handle;
    if (height == -1 && sizer)
        height = sizer->height();
    if (width == -1 && sizer)
        width = sizer->width();
    if (width == -1 && height == -1)
        assertBox(false, "BackgroundBitmap Invalid", record.text);
    // A size still unknown makes an empty control, not one of negative size.
    SkinBuild b{*this,  record, {x, y, x + std::max(width, 0), y + std::max(height, 0)}, index, parameter, background,
                handle, {0, 0}};
    const SkinKinds::Kind* kind = SkinKinds::find(record.kind);
    if (!kind) {
        // "User" has no row by design of the table's callers and returns false without a message;
        // other unknown kinds are reported.
        if (strcasecmp(record.kind, "User") != 0)
            assertBox(false, "No standard control found", record.kind);
        return false;
    }
    // Only the build's copy changes. The parameter background stays null, which is how the
    // transparency test below tells the skin's own bitmap from the editor's.
    if (kind->flags & kDefaultBackground) {
        if (!background)
            b.background = bitmaps_.defaultBitmap(), b.offset = {x, y};
    }
    GuiControl* control = kind->make(b);
    controls_[size_t(index)] = control;
    // Returning here also keeps the flag steps below from using a null control.
    if (!control)
        return true;  // a container
    // The sliders have the first flag but not the second, so they stay opaque even with their own
    // bitmap.
    if ((kind->flags & kDefaultBackground) && background && (kind->flags & kTransparentWhenOwn))
        control->setTransparent(true);
    if ((kind->flags & kDefaultValue) && parameter >= 0 && model_)
        control->setDefaultValue(model_->getDefaultNormalized(parameter));
    // This and the next flag are written to the record, not the control, because they govern how
    // values are exchanged with it later.
    if (kind->flags & kPolled)
        record.polled = true;
    if (kind->flags & kPlainValue)
        record.normalized = false;
    // A style of "noMouse", in any case, switches the mouse off for every kind that yields a
    // control.
    if ((kind->flags & kNoMouse) || strcasecmp(record.style, "noMouse") == 0)
        control->setAcceptsMouse(false);
    return true;
}

// A control goes into its container when the record names one that this build made.
void SkinEditor::placeBuiltControl(int32_t index) {
    // The index has to be valid here. Null marks a container or a record without a control.
    GuiControl* control = controls_[size_t(index)];
    if (!control)
        return;
    if (ViewContainer* box = containerOf(index)) {
        box->addChild(control);
    } else if (!frame_->addChild(control)) {
        // A control the frame refused has no owner, so it is released, and the entry is cleared so
        // that it does not point at a freed object.
        control->release();
        controls_[size_t(index)] = nullptr;
    }
}
