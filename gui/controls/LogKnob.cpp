// The logarithmic knobs: conversion between outside values and travel positions.
#include "LogKnob.h"

#include <cmath>

namespace {

float usableBase(float base) {
    // A base of 1 has the logarithm 0, by which computeScale would divide. NaN fails the
    // comparison and also becomes 2.
    return base > 1.0f && std::isfinite(base) ? base : 2.0f;
}

}  // namespace

LogKnob::LogKnob(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background,
                 GuiBitmap* handle, const GuiPoint& backgroundOffset, float base)
    : Knob(bounds, listener, tag, background, handle, backgroundOffset), base_(usableBase(base)) {
    computeScale();
}

// Equal ends of the range leave a scale of 1, so that nothing divides by zero.
void LogKnob::computeScale() {
    inverseLogBase_ = 1.0f / std::log10(base_);
    baseToMinimum_ = std::pow(base_, minimum_);
    float spread = std::pow(base_, maximum_) - baseToMinimum_;
    // Makes positions and outside values share both ends of the range. Base 10 over 0 to 1 has a
    // spread of 9 and a scale of 1/9.
    scale_ = spread != 0.0f && maximum_ != minimum_ ? (maximum_ - minimum_) / spread : 1.0f;
    inverseScale_ = 1.0f / scale_;
}

float LogKnob::toInternal(float value) const {
    // Clamping first keeps the logarithm's argument from falling below base to the minimum. With
    // base 10 over 0 to 1, 0.5 becomes log10(0.5 * 9 + 1), about 0.74, and toExternal turns that
    // back into 0.5.
    float v = value > maximum_ ? maximum_ : value < minimum_ ? minimum_ : value;
    return std::log10((v - minimum_) * inverseScale_ + baseToMinimum_) * inverseLogBase_;
}

float LogKnob::toExternal(float position) const {
    return (std::pow(base_, position) - baseToMinimum_) * scale_ + minimum_;
}

void LogKnob::setMin(float minimum) {
    minimum_ = minimum;
    // value_ is a position and is kept, so the outside value it stands for can change.
    computeScale();
    computeCoefficients();
}

void LogKnob::setMax(float maximum) {
    maximum_ = maximum;
    computeScale();
    computeCoefficients();
}

void LogKnob::setBase(float base) {
    // Both must be read with the old base and scale, before either is replaced. An outside 0.5
    // then moves from position 0.74 at base 10 to 0.585 at base 2.
    float value = toExternal(value_), defaultValue = toExternal(defaultValue_);
    base_ = usableBase(base);
    computeScale();
    value_ = toInternal(value);
    defaultValue_ = toInternal(defaultValue);
}

// Control with the click sets the stored default position; the knob does not take the focus.
void LogKnob::mouseDown(PaintContext& context, const GuiPoint& point) {
    dragValue(context, point, false);
}

AnimatedLogKnob::AnimatedLogKnob(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount,
                                 int32_t frameHeight, GuiBitmap* filmStrip, const GuiPoint& backgroundOffset,
                                 float base)
    : LogKnob(bounds, listener, tag, filmStrip, nullptr, backgroundOffset, base), frameCount_(frameCount),
      frameHeight_(frameHeight) {
    inset_ = 0;
}

void AnimatedLogKnob::draw(PaintContext& context) {
    // The frame follows the travel position, not the outside value, so the picture turns evenly
    // with the drag.
    drawFilmFrame(context, value_, frameCount_, frameHeight_);
}
