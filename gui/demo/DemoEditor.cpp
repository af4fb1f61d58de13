// The demo editor's views and layout.
#include "DemoEditor.h"

#include <cstdio>

#include "Counted.h"
#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "PaintContext.h"

namespace {

constexpr GuiColor kLabelColor{214, 222, 232, 0};
constexpr GuiColor kTitleColor{250, 252, 255, 0};
constexpr GuiColor kStatusFill{22, 28, 36, 0};
constexpr GuiColor kStatusFrame{96, 128, 160, 0};

// One line of text.
class LabelView : public GuiView {
public:
    // Labels only show text and handle no click, so the constructor opts them out of the mouse.
    LabelView(const GuiRect& r, std::string text, int32_t fontId, int32_t style, GuiColor color, TextAlign align)
        : GuiView(r), text_(std::move(text)), fontId_(fontId), style_(style), color_(color), align_(align) {
        setAcceptsMouse(false);
    }
    void draw(PaintContext& context) override {
        // Font and colour are state of the context, which other views set as well, so both are set
        // again on every draw before the text goes out.
        context.setFont(fontId_, 0, style_);
        context.setFontColor(color_);
        context.drawText(text_.c_str(), bounds_, false, align_);
        GuiView::draw(context);
    }

private:
    std::string text_;
    int32_t fontId_, style_;
    GuiColor color_;
    TextAlign align_;
};

// A bitmap drawn plainly, with its transparent colour, or blended.
class BitmapView : public GuiView {
public:
    enum Mode { kPlain, kTransparent, kBlended };
    BitmapView(const GuiRect& r, GuiBitmap* bitmap, Mode mode)
        : GuiView(r), bitmap_(Counted<GuiBitmap>::retain(bitmap)), mode_(mode) {
        setAcceptsMouse(false);
    }
    void draw(PaintContext& context) override {
        if (mode_ == kTransparent)
            bitmap_->drawTransparent(context, bounds_, {0, 0});
        else if (mode_ == kBlended)
            bitmap_->drawBlended(context, bounds_, {0, 0}, 150);
        else
            bitmap_->draw(context, bounds_, {0, 0});
        GuiView::draw(context);
    }

private:
    Counted<GuiBitmap> bitmap_;
    Mode mode_;
};

// A two-state light: frame 0 of the bitmap off, frame 1 on; a click toggles it on release.
class ToggleView : public GuiView {
public:
    ToggleView(const GuiRect& r, GuiBitmap* bitmap, DemoEditor* editor)
        : GuiView(r), bitmap_(Counted<GuiBitmap>::retain(bitmap)), editor_(editor) {
        bitmap_->setTransparentColor(kMagentaColor);
    }
    void draw(PaintContext& context) override {
        bitmap_->drawTransparent(context, bounds_, {0, editor_->toggleOn() ? bounds_.height() : 0});
        GuiView::draw(context);
    }
    // Follows the button as controls do: poll it, keep the idle pump going, stop when drawing stops.
    void mouseDown(PaintContext& context, const GuiPoint&) override {
        while ((PaintContext::mouseButtons() & (kLeftButton | kRightButton)) && frame_->isDrawingEnabled())
            frame_->idle();
        if (!frame_->isDrawingEnabled())
            return;
        editor_->toggled();
        draw(context);
    }

private:
    Counted<GuiBitmap> bitmap_;
    // Not owned: the editor creates this view in open and has to outlive it.
    DemoEditor* editor_;
};

}  // namespace

// The line at the bottom: what happened last.
class StatusView : public GuiView {
public:
    explicit StatusView(const GuiRect& r) : GuiView(r) { setAcceptsMouse(false); }
    // Only marks the line for redraw, since the callers, open and toggled, have no context to draw
    // with.
    void setText(std::string text) {
        text_ = std::move(text);
        setNeedsRedraw(true);
    }
    void draw(PaintContext& context) override {
        // The fill comes first to wipe the previous message, which would otherwise show through
        // the new one.
        context.setFillColor(kStatusFill);
        context.fillRect(bounds_);
        context.setFrameColor(kStatusFrame);
        context.drawFrameRect(bounds_);
        context.setFont(4, 0, 0);
        context.setFontColor(kLabelColor);
        context.drawText(text_.c_str(), {bounds_.left + 6, bounds_.top, bounds_.right, bounds_.bottom}, false,
                         kAlignLeft);
        GuiView::draw(context);
    }

private:
    std::string text_;
};

DemoEditor::DemoEditor(EffectBaseExt* effect) : GuiEditor(effect) {
    // rect_ takes the height before the width, the reverse of the GuiRect given to the frame in
    // open.
    rect_ = {0, 0, kHeight, kWidth};
}

intptr_t DemoEditor::open(void* parentWindow) {
    GuiEditor::open(parentWindow);
    bitmaps_.buildFromRange(kDemoPanelBitmap, 3, kDemoPanelBitmap);
    auto* frame = new GuiFrame({0, 0, kWidth, kHeight}, parentWindow, this);
    setFrame(frame);
    frame->setBackground(bitmaps_.defaultBitmap());
    GuiBitmap* knob = bitmaps_.bitmapById(kDemoKnobBitmap);
    // The three knob views share this one bitmap, so its transparent colour is set once, before
    // any of them draws.
    knob->setTransparentColor(kMagentaColor);
    auto add = [frame](GuiView* view) { frame->addChild(view); };
    add(new LabelView({12, 0, 300, 34}, "TAVELO  GUI PLATFORM", 1, kFontBold, kTitleColor, kAlignLeft));
    const struct {
        int32_t x;
        const char* label;
        BitmapView::Mode mode;
    } knobs[] = {{24, "Transparent", BitmapView::kTransparent},
                 {96, "Plain", BitmapView::kPlain},
                 {168, "Blended", BitmapView::kBlended}};
    for (const auto& k : knobs) {
        // Labels are 72 wide on a step of 72, so neighbours meet without overlapping: x = 24 puts
        // the picture at 24 to 72 and its label at 12 to 84, and the next label starts at 96 - 12
        // = 84.
        add(new BitmapView({k.x, 56, k.x + 48, 104}, knob, k.mode));
        add(new LabelView({k.x - 12, 108, k.x + 60, 124}, k.label, 3, 0, kLabelColor, kAlignCenter));
    }
    add(new ToggleView(kToggleRect, bitmaps_.bitmapById(kDemoLedBitmap), this));
    add(new LabelView({228, 80, 292, 96}, "Preview", 3, 0, kLabelColor, kAlignCenter));
    status_ = new StatusView({12, 166, 308, 188});
    status_->setText("Click the light to switch it.");
    add(status_);
    return frame->window() ? 1 : 0;
}

void DemoEditor::close() {
    GuiEditor::close();
    // The status line goes with the frame. While the base class still holds the frame the pointer
    // stays good; afterwards it must be null, because toggled() writes through it.
    if (!frame_)
        status_ = nullptr;
}

// State and count live in the editor, and neither open nor close resets them here, so they outlast
// the views. With the light off after 2 clicks, the next one gives "Preview on  (clicks: 3)".
void DemoEditor::toggled() {
    ++toggleClicks_;
    toggleOn_ = !toggleOn_;
    char text[64];
    std::snprintf(text, sizeof text, "Preview %s  (clicks: %d)", toggleOn_ ? "on" : "off", toggleClicks_);
    if (status_)
        status_->setText(text);
}
