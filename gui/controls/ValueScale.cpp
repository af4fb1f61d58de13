// Linear and logarithmic value scales.
#include "ValueScale.h"

#include <cmath>

// Maps values from a source range to a target range and back with one precomputed factor, scale_.
// The linear or logarithmic functions are chosen once, here, and map(), inverse() and setRanges()
// call them through member pointers. The logarithmic form stores its target bounds as logarithms,
// so both forms share the same linear step.
ValueScale::ValueScale(bool logarithmic)
    : map_(logarithmic ? &ValueScale::logMap : &ValueScale::linearMap),
      inverse_(logarithmic ? &ValueScale::logInverse : &ValueScale::linearInverse),
      setRanges_(logarithmic ? &ValueScale::logSetRanges : &ValueScale::linearSetRanges) {
    setRanges(0, 1, logarithmic ? 1 : 0, logarithmic ? 10 : 1);
}

float ValueScale::linearMap(float value) const {
    return (value - sourceMin_) * scale_ + targetMin_;
}

float ValueScale::logMap(float value) const {
    // With source 0 to 1 and target 1 to 1000, scale_ is 3 and 0.5 gives 10 to the power 1.5,
    // about 31.6.
    return std::pow(10.0f, (value - sourceMin_) * scale_ + targetMin_);
}

// A scale of 0 (equal target bounds) maps every source value to the same target: back to the source minimum.
float ValueScale::linearInverse(float value) const {
    return scale_ != 0.0f ? (value - targetMin_) / scale_ + sourceMin_ : sourceMin_;
}

float ValueScale::logInverse(float value) const {
    // A value of 0 or less has no logarithm, and a scale of 0 cannot be divided by.
    if (value <= 0.0f || scale_ == 0.0f)
        return sourceMin_;
    return (std::log10(value) - targetMin_) / scale_ + sourceMin_;
}

void ValueScale::linearSetRanges(float sourceMin, float sourceMax, float targetMin, float targetMax) {
    sourceMin_ = sourceMin, sourceMax_ = sourceMax;
    targetMin_ = targetMin, targetMax_ = targetMax;
    scale_ = sourceMax != sourceMin ? (targetMax - targetMin) / (sourceMax - sourceMin) : 1.0f;
}

void ValueScale::logSetRanges(float sourceMin, float sourceMax, float targetMin, float targetMax) {
    // Written as negated comparisons so that a NaN bound is refused too.
    if (!(targetMin > 0.0f) || !(targetMax > 0.0f))
        return;
    sourceMin_ = sourceMin, sourceMax_ = sourceMax;
    targetMin_ = std::log10(targetMin), targetMax_ = std::log10(targetMax);
    scale_ = sourceMax != sourceMin ? (targetMax_ - targetMin_) / (sourceMax - sourceMin) : 1.0f;
}
