// createControlFromSkin: one table from a skin's control kind to the control made, its flags and
// its boxes for missing bitmaps.
#include <strings.h>

#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "OptionMenu.h"
#include "ParameterModel.h"
#include "SkinEditor.h"
#include "SplashControl.h"
#include "ToggleButton.h"

namespace {

enum KindFlag : uint32_t {
    kDefaultBackground = 0x01,   // without a background of its own: the editor's, from x, y
    kTransparentWhenOwn = 0x02,  // with a background of its own: transparent
    kDefaultValue = 0x04,        // the parameter's default
    kPolled = 0x08,
    kPlainValue = 0x10,  // the control shows the parameter's plain value
    kNoMouse = 0x20,
};

int32_t heightOf(GuiBitmap* b) { return b ? b->height() : 0; }
int32_t widthOf(GuiBitmap* b) { return b ? b->width() : 0; }

}  // namespace

// What one maker gets: the record, its place and bitmaps (after the default-background rule).
struct SkinBuild {
    SkinEditor& editor;
    ControlRecord& record;
    GuiRect bounds;
    int32_t index, parameter;
    GuiBitmap *background, *handle;
    GuiPoint offset;
};

class SkinKinds {
public:
    using Maker = GuiControl* (*)(SkinBuild&);
    struct Kind {
        const char* name;
        Maker make;
        uint32_t flags;
    };

    static GuiControl* toggle(SkinBuild& b);
    static GuiControl* display(SkinBuild& b);
    static GuiControl* optionMenu(SkinBuild& b);
    static GuiControl* aboutBox(SkinBuild& b);

    static void textSetup(SkinBuild& b, ValueDisplay& display);
    static const Kind* find(const char* kind);
};

namespace {

const SkinKinds::Kind kKinds[] = {
    {"button_old", SkinKinds::toggle, 0},
    {"display", SkinKinds::display, kPlainValue},
    {"OptionMenu", SkinKinds::optionMenu, kPlainValue},
    {"AboutBox", SkinKinds::aboutBox, 0},
};

}  // namespace

const SkinKinds::Kind* SkinKinds::find(const char* kind) {
    for (const Kind& k : kKinds)
        if (strcasecmp(kind, k.name) == 0) return &k;
    return nullptr;
}

// Font, colours, converter and background offset of the text kinds.
void SkinKinds::textSetup(SkinBuild& b, ValueDisplay& display) {
    const ControlRecord& r = b.record;
    display.setFontId(fontIdForSize(r.fontSize));
    display.setFontColor(colorFromText(r.fgColor, b.editor.defaultFontColor_));
    display.setBackColor(colorFromText(r.bgColor, b.editor.defaultBackColor_));
    display.setValueToTextWithData(editorValueToText, &display);
    if (b.background && b.background == b.editor.bitmaps_.defaultBitmap())
        display.setBackgroundOffset({b.bounds.left, b.bounds.top});
}

GuiControl* SkinKinds::toggle(SkinBuild& b) {
    GuiBitmap* bitmap = b.background ? b.background : b.handle;
    assertBox(bitmap != nullptr, "Button has no BackgroundBitmap", b.record.text);
    if (b.record.height == -1) b.bounds.bottom = b.bounds.top + heightOf(bitmap) / 2;
    return new ToggleButton(b.bounds, &b.editor, b.index, bitmap);
}

GuiControl* SkinKinds::display(SkinBuild& b) {
    auto* display = new ValueDisplay(b.bounds, b.background, 0);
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
    GuiBitmap* whole = b.editor.bitmaps_.defaultBitmap();
    auto* box = new AboutBox(b.bounds, &b.editor, -1, bitmap, {0, 0, widthOf(whole), heightOf(whole)}, {0, 0});
    b.editor.aboutBox_ = box;
    return box;
}

bool SkinEditor::createControlFromSkin(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                       int32_t parameter, GuiBitmap* background, GuiBitmap* handle) {
    if (index < 0 || index >= recordCount()) return false;
    ControlRecord& record = records_[size_t(index)];
    GuiBitmap* sizer = background ? background : handle;
    if (height == -1 && sizer) height = sizer->height();
    if (width == -1 && sizer) width = sizer->width();
    if (width == -1 && height == -1) assertBox(false, "BackgroundBitmap Invalid", record.text);
    // A size still unknown makes an empty control, not one of negative size.
    SkinBuild b{*this, record, {x, y, x + std::max(width, 0), y + std::max(height, 0)}, index, parameter,
                background, handle, {0, 0}};
    const SkinKinds::Kind* kind = SkinKinds::find(record.kind);
    if (!kind) {
        if (strcasecmp(record.kind, "User") != 0) assertBox(false, "No standard control found", record.kind);
        return false;
    }
    if (kind->flags & kDefaultBackground) {
        if (!background)
            b.background = bitmaps_.defaultBitmap(), b.offset = {x, y};
    }
    GuiControl* control = kind->make(b);
    controls_[size_t(index)] = control;
    if (!control) return true;  // a container
    if ((kind->flags & kDefaultBackground) && background && (kind->flags & kTransparentWhenOwn))
        control->setTransparent(true);
    if ((kind->flags & kDefaultValue) && parameter >= 0 && model_)
        control->setDefaultValue(model_->getDefaultNormalized(parameter));
    if (kind->flags & kPolled) record.polled = true;
    if (kind->flags & kPlainValue) record.normalized = false;
    if ((kind->flags & kNoMouse) || strcasecmp(record.style, "noMouse") == 0) control->setAcceptsMouse(false);
    return true;
}

// A control goes into its container when the record names one that this build made.
void SkinEditor::placeBuiltControl(int32_t index) {
    GuiControl* control = controls_[size_t(index)];
    if (!control) return;
    if (!frame_->addChild(control)) {
        control->release();
        controls_[size_t(index)] = nullptr;
    }
}
