// What the fake effect library does and what it was asked, shared with the test that drives it.
#pragma once

#include <cstdint>
#include <vector>

#include "DTSEffectContract.h"
#include "QpxProtocol.h"

struct FakeRequest {
    int32_t opcode = 0;
    int32_t index = 0;
    intptr_t value = 0;
    float opt = 0.0f;
    int32_t frames = 0;       // ProcessVariableIo: input frames
    int32_t capacity = 0;     // ProcessVariableIo: output capacity in bytes
    bool withInputs = false;  // ProcessVariableIo: an input array was given
    int32_t inChannels = -1;  // SetSpeakerArrangement
    int32_t inType = 0;
    std::vector<int32_t> inSpeakers;
    int32_t outChannels = -1;
    int32_t outSpeaker = -1;
    uint8_t* outputBase = nullptr;  // ProcessVariableIo: where output 0 began
};

struct FakeEffectControl {
    // Behaviour.
    bool nullEntry = false;
    int32_t flags = EffectFlags::ChunkState;
    intptr_t interfaceVersion = 2200;
    bool refuseArrangement = false;
    bool throwOnResume = false;
    const char* namedFault = nullptr;  // the answer to the fault selector
    bool throwOnProcess = false;
    bool refuseProcess = false;  // ProcessVariableIo answers 0
    int32_t blockFrames = 4096;  // frames gathered per coded block
    int32_t blockBytes = 16384;  // bytes delivered per block
    int32_t claimedBytes = -1;   // when >= 0, reported instead of blockBytes
    int32_t codingMode = 9;
    int32_t lfe = 1;
    intptr_t monS = 4096 * 4;
    bool withEditor = false;
    EditorRect editorRect{10, 20, 110, 320};
    std::vector<uint8_t> chunk = std::vector<uint8_t>(920, 0);

    // What happened.
    std::vector<FakeRequest> log;
    std::vector<std::pair<int32_t, float>> parameters;
    std::vector<uint8_t> lastChunk;
    std::vector<std::vector<float>> received = std::vector<std::vector<float>>(8);
    int32_t live = 0;
    int32_t created = 0;
    int32_t blocks = 0;

    void clearLog() {
        log.clear();
        parameters.clear();
    }
};

// Defined by the test executable; the fake library finds it by name.
extern "C" FakeEffectControl gFakeEffectControl;
