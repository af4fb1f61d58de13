// Compiled with -m32 only: the effect interface's records keep their 32-bit layout.
#include <cstddef>

#include "QpxProtocol.h"

// Fixes the size and field offsets of the effect interface's binary records at compile time;
// nothing here runs, so building it is the whole test. The pointer width comes first because the
// offsets below count four bytes per pointer, and a 64-bit build would otherwise fail on many
// lines at once.
static_assert(sizeof(void*) == 4, "compile this check with -m32");

// The fields up to processOverwrite sit four bytes apart without gaps: 21 slots fill 84 bytes, and
// the 60 from reservedTail on make 144.
static_assert(sizeof(EffectRecord) == 144);
static_assert(offsetof(EffectRecord, magic) == 0);
static_assert(offsetof(EffectRecord, dispatcher) == 4);
static_assert(offsetof(EffectRecord, processAccumulate) == 8);
static_assert(offsetof(EffectRecord, setParameter) == 12);
static_assert(offsetof(EffectRecord, getParameter) == 16);
static_assert(offsetof(EffectRecord, programCount) == 20);
static_assert(offsetof(EffectRecord, parameterCount) == 24);
static_assert(offsetof(EffectRecord, inputCount) == 28);
static_assert(offsetof(EffectRecord, outputCount) == 32);
static_assert(offsetof(EffectRecord, flags) == 36);
static_assert(offsetof(EffectRecord, hostData) == 40);
static_assert(offsetof(EffectRecord, reservedA) == 44);
static_assert(offsetof(EffectRecord, latency) == 48);
static_assert(offsetof(EffectRecord, reservedB) == 52);
static_assert(offsetof(EffectRecord, reservedC) == 56);
static_assert(offsetof(EffectRecord, ratio) == 60);
static_assert(offsetof(EffectRecord, owner) == 64);
static_assert(offsetof(EffectRecord, userData) == 68);
static_assert(offsetof(EffectRecord, uniqueId) == 72);
static_assert(offsetof(EffectRecord, effectVersion) == 76);
static_assert(offsetof(EffectRecord, processOverwrite) == 80);
static_assert(offsetof(EffectRecord, reservedTail) == 84);

// Six four-byte slots, so 24 bytes with no padding.
static_assert(sizeof(VariableIoRecord) == 24);
static_assert(offsetof(VariableIoRecord, inputs) == 0);
static_assert(offsetof(VariableIoRecord, outputs) == 4);
static_assert(offsetof(VariableIoRecord, inputFrames) == 8);
static_assert(offsetof(VariableIoRecord, outputFrames) == 12);
static_assert(offsetof(VariableIoRecord, inputFramesDone) == 16);
static_assert(offsetof(VariableIoRecord, outputFramesDone) == 20);

// From speakerType to the end of an entry are 112 - 80 = 32 bytes.
static_assert(sizeof(SpeakerEntry) == 112);
static_assert(offsetof(SpeakerEntry, speakerType) == 80);
static_assert(offsetof(SpeakerArrangement, arrangementType) == 0);
static_assert(offsetof(SpeakerArrangement, channelCount) == 4);
static_assert(offsetof(SpeakerArrangement, entries) == 8);

// modifiers follows virtualKey at the next byte, so virtualKey is one byte wide.
static_assert(offsetof(KeyRecord, character) == 0);
static_assert(offsetof(KeyRecord, virtualKey) == 4);
static_assert(offsetof(KeyRecord, modifiers) == 5);
static_assert(sizeof(EditorRect) == 8);
static_assert(sizeof(HostTimeRecord) == 88);
static_assert(offsetof(HostTimeRecord, sampleRate) == 8);

// The first character lands in the highest byte: 'Q' is 0x51, 'p' 0x70, 'x' 0x78, 'P' 0x50.
static_assert(fourCharCode("QpxP") == 0x51707850);
static_assert(fourCharCode("NvEf") == 0x4E764566);
