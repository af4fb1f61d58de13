// An analogue needle meter: a needle from a pivot below the face sweeping an arc through the top
// middle, rising and falling at limited speeds, drawn through an offscreen bitmap.
#pragma once

#include "GuiControl.h"
#include "ValueScale.h"

inline constexpr GuiColor kNeedleColor{0, 0, 0, 0};

class NeedleMeter : public GuiControl {
public:
    // No listener, tag 0. The face gets a reference of the meter's own (null: the needle on black).
    // A meter under 2 pixels high has no needle geometry: it draws nothing and ignores values.
    NeedleMeter(const GuiRect& bounds, GuiBitmap* face, int32_t word1, int32_t word2);
    ~NeedleMeter() override;

    void draw(PaintContext& context) override;
    // Draws only after a value was set.
    void redrawIfNeeded(PaintContext& context) override;
    // Clamped to 0 to 1.
    void setValue(float value) override;
    void setNeedleColor(const GuiColor& color) { needleColor_ = color; }
    void setNeedleLength(float pixels) { needleLength_ = pixels; }

    bool hasGeometry() const { return hasGeometry_; }
    float radius() const { return radius_; }
    float sweep() const { return sweep_; }
    float needleLength() const { return needleLength_; }
    GuiPoint pivot() const { return {pivotX_, pivotY_}; }
    // The needle's tip at the last draw, in control coordinates.
    const GuiPoint& tip() const { return needle_[0]; }
    float shownLevel() const { return shown_; }

private:
    void computeGeometry();

    GuiPoint needle_[2]{};
    float riseStep_ = 0.2f, fallStep_ = 0.05f;
    float sweep_ = 0, needleLength_ = 0, radius_ = 0;
    int32_t pivotX_ = 0, pivotY_ = 0;
    float shown_ = 0;
    GuiColor needleColor_ = kNeedleColor;
    Counted<GuiBitmap> face_;
    int32_t words_[2];
    bool changed_ = false;
    bool hasGeometry_ = false;
    ValueScale scale_{false};
};
