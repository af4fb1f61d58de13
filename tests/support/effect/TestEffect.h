// A small effect on the plug-in framework, for testing it through its C entry points.
#pragma once

#include <memory>

#include "PluginEffect.h"

// Parameters: 0 "Switch" (0..1, step 1), 1 "Gain" (0..2, continuous), 2 "Mode" (0..9, step 1) are the
// host's; 3 "Offset" (-12..12 dB, continuous) is plain, 4 "Curve" is an 8-byte data parameter,
// 5 "Hidden" is not stored in programs.
class TestEffect : public PluginEffect {
public:
    static constexpr int32_t ParameterCount = 6;
    static constexpr int32_t HostParameters = 3;
    static constexpr int32_t StoredParameters = 5;
    static constexpr int32_t Programs = 4;
    static constexpr int32_t CurveSize = 8;

    struct Options {
        bool withEditor = true;
        const char* defaultBank = "";
    };

    TestEffect(HostRequestFn host, Options options);
    ~TestEffect() override;

    int32_t initialize() override;
    void rebuildProcessor() override;
    void resume() override;
    void suspend() override;
    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override;

    int rebuildCount() const { return rebuildCount_; }
    bool prepared() const { return prepared_; }

protected:
    const char* defaultBankText() const override { return options_.defaultBank; }

private:
    Options options_;
    std::unique_ptr<EffectProcessor> processor_;
    int rebuildCount_ = 0;
    bool prepared_ = false;
};
