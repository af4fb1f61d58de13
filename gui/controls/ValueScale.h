// A mapping from a source range to a target range, linear or logarithmic (equal steps of the source
// multiply the target by equal factors).
#pragma once

class ValueScale {
public:
    // Linear: source 0 to 1 onto 0 to 1; logarithmic: onto 1 to 10.
    explicit ValueScale(bool logarithmic);
    virtual ~ValueScale() = default;

    virtual float map(float value) const { return (this->*map_)(value); }
    virtual float inverse(float value) const { return (this->*inverse_)(value); }
    virtual void setRanges(float sourceMin, float sourceMax, float targetMin, float targetMax) {
        (this->*setRanges_)(sourceMin, sourceMax, targetMin, targetMax);
    }
    virtual float sourceMin() const { return sourceMin_; }
    virtual float sourceMax() const { return sourceMax_; }
    virtual float linearMap(float value) const;
    virtual float logMap(float value) const;
    virtual float linearInverse(float value) const;
    virtual float logInverse(float value) const;
    // A source range of 0 gives a scale of 1.
    virtual void linearSetRanges(float sourceMin, float sourceMax, float targetMin, float targetMax);
    // Also refuses (keeps its ranges) a target bound of 0 or less, which has no logarithm.
    virtual void logSetRanges(float sourceMin, float sourceMax, float targetMin, float targetMax);

    float scale() const { return scale_; }
    bool isLogarithmic() const { return map_ == &ValueScale::logMap; }

private:
    float sourceMin_ = 0, sourceMax_ = 1;
    float targetMin_ = 0, targetMax_ = 1;  // logarithmic: their base-10 logarithms
    float scale_ = 1;
    float (ValueScale::*map_)(float) const;
    float (ValueScale::*inverse_)(float) const;
    void (ValueScale::*setRanges_)(float, float, float, float);
};
