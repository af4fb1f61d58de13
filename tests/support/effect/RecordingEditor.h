// An editor for tests: records what the effect tells it and answers with what it was given.
#pragma once

#include <vector>

#include "EditorBase.h"

class RecordingEditor : public EditorBase {
public:
    struct Change {
        int32_t index;
        float value;
    };

    explicit RecordingEditor(EffectBase* effect);

    intptr_t editorRect(EditorRect** out) override;
    intptr_t open(void* parentWindow) override;
    void close() override { ++closeCount; }
    void idle() override { ++idleCount; }
    // Answers character, virtual key and modifiers packed as (character << 16) | (key << 8) | modifiers.
    intptr_t keyDown(KeyRecord* key) override;
    intptr_t keyUp(KeyRecord* key) override { return -keyDown(key); }
    intptr_t setKnobDragMode(int32_t mode) override { return mode + 100; }
    bool wheel(float distance) override;
    void parameterChanged(int32_t index, float value) override { changes.push_back({index, value}); }
    void programParameterLoaded(int32_t index, const void* data, int32_t size, int32_t base) override;
    void sampleRateChanged(float rate) override { rates.push_back(rate); }

    EditorRect rect{0, 0, 120, 300};
    std::vector<Change> changes;
    std::vector<int32_t> loadedData;
    std::vector<float> rates;
    std::vector<float> wheels;
    int closeCount = 0;
    int idleCount = 0;
};
