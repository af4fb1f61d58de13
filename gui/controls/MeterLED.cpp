// The LED meter's fall and its split between lit and dim segments.
#include "MeterLED.h"

#include <algorithm>

#include "ControlInteger.h"
#include "GuiBitmap.h"

namespace {

GuiRect normalised(const GuiRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

MeterLED::MeterLED(const GuiRect& bounds, GuiBitmap* lit, GuiBitmap* dim, int32_t segmentCount, int32_t style)
    : GuiControl(bounds, nullptr, 0, nullptr), lit_(Counted<GuiBitmap>::retain(lit)),
      dim_(Counted<GuiBitmap>::retain(dim)), segmentCount_(std::max(segmentCount, 1)), style_(style),
      litRect_(normalised(bounds)), dimRect_(litRect_) {}

MeterLED::~MeterLED() = default;

// Not marked as drawn: while the shown level is above the value the frame's idle updates keep
// redrawing, one decay step each.
void MeterLED::draw(PaintContext& context) {
    if (!lit_)
        return;
    clampValue();
    float shown = previousValue_ - decay_;
    if (shown < value_)
        shown = value_;
    previousValue_ = shown;
    const GuiRect r = normalised(bounds_);
    float segments = float(segmentCount_);
    if (style_ & kMeterHorizontal) {
        int32_t k = controlInteger(segments * shown + 0.5f);
        int32_t w = controlInteger(k / segments * lit_->width());
        int32_t split = r.left + w;
        litRect_ = {r.left, r.top, split, r.bottom};
        dimRect_ = {split, r.top, r.right, r.bottom};
        if (dim_)
            drawBitmap(*dim_, context, dimRect_, {w, 0});
        drawBitmap(*lit_, context, litRect_, {0, 0});
    } else {
        int32_t k = controlInteger((maximum_ - shown) * segments + 0.5f);
        int32_t h = controlInteger(k / segments * lit_->height());
        int32_t split = r.top + h;
        dimRect_ = {r.left, r.top, r.right, split};
        litRect_ = {r.left, split, r.right, r.bottom};
        if (dim_)
            drawBitmap(*dim_, context, dimRect_, {0, 0});
        drawBitmap(*lit_, context, litRect_, {0, h});
    }
}
