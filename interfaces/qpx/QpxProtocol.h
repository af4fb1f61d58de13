// The QPX effect interface: records, request numbers and entry types shared by effects and hosts.
#pragma once

#include <cstddef>
#include <cstdint>

// Four-character codes travel as 32-bit integers, first character in the most significant byte.
constexpr int32_t fourCharCode(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

namespace QpxCode {
inline constexpr int32_t Magic = fourCharCode("QpxP");
inline constexpr int32_t NoEffect = fourCharCode("NoEf");
inline constexpr int32_t Identify = fourCharCode("NvEf");
inline constexpr int32_t VendorCallIndex = fourCharCode("rwKD");
}  // namespace QpxCode

// Selectors of EffectOpcode::VendorSpecific every framework effect answers, valid with the call
// index QpxCode::VendorCallIndex; an effect's own selectors are in its contract.
namespace VendorSelector {
inline constexpr int32_t Whee = fourCharCode("Whee");  // a mouse-wheel distance in opt, for the editor
}  // namespace VendorSelector

struct EffectRecord;

// Value and answer carry pointers (speaker arrangements, the time record), so they are pointer-sized.
using HostRequestFn = intptr_t (*)(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt);
using DispatchFn = intptr_t (*)(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);
using ProcessFn = void (*)(EffectRecord* record, float** inputs, float** outputs, int32_t frames);
using SetParameterFn = void (*)(EffectRecord* record, int32_t index, float value);
using GetParameterFn = float (*)(EffectRecord* record, int32_t index);
using EffectEntryFn = EffectRecord* (*)(HostRequestFn host);

// One record per effect instance; the effect owns it, the host reads it and writes only hostData.
struct EffectRecord {
    int32_t magic;
    DispatchFn dispatcher;
    ProcessFn processAccumulate;
    SetParameterFn setParameter;
    GetParameterFn getParameter;
    int32_t programCount;
    int32_t parameterCount;
    int32_t inputCount;
    int32_t outputCount;
    int32_t flags;
    void* hostData;
    int32_t reservedA;
    int32_t latency;
    int32_t reservedB;
    int32_t reservedC;
    float ratio;
    void* owner;
    void* userData;
    int32_t uniqueId;
    int32_t effectVersion;
    ProcessFn processOverwrite;
    uint8_t reservedTail[60];
};

// Bits of EffectRecord::flags. HasEditor, ChunkState and KindCode2 mean something inside this system;
// the other bits carry no meaning here (their meaning is the host's) and are named by who sets them
// and their place.
namespace EffectFlags {
inline constexpr int32_t HasEditor = 0x01;       // an editor exists; for the host
inline constexpr int32_t HostBit02 = 0x02;       // set only through its base setter
inline constexpr int32_t HostBit04 = 0x04;       // set only through its base setter
inline constexpr int32_t FrameworkBit08 = 0x08;  // set by every framework effect at construction
inline constexpr int32_t FrameworkBit10 = 0x10;  // set by every framework effect at construction
inline constexpr int32_t ChunkState = 0x20;      // the state travels as one chunk (GetChunk, SetChunk)
inline constexpr int32_t KindCode2 = 0x100;      // the base kind code answers 2
inline constexpr int32_t HostBit200 = 0x200;     // set only through its base setter
inline constexpr int32_t HostBit400 = 0x400;     // set only through its base setter
inline constexpr int32_t HostBit800 = 0x800;     // set only through its base setter
}  // namespace EffectFlags

enum class EffectOpcode : int32_t {
    Open = 0,
    Close,
    SetProgram,
    GetProgram,
    SetProgramName,
    GetProgramName,
    GetParameterLabel,
    GetParameterDisplay,
    GetParameterName,
    GetLevel,
    SetSampleRate,
    SetBlockSize,
    SuspendResume,
    EditorGetRect,
    EditorOpen,
    EditorClose,
    EditorIdle = 19,
    Identify = 22,
    GetChunk,
    SetChunk,
    Op25,
    Op26,
    SetParameterFromText,
    Op28,
    Op29,
    Op30,
    Op31,
    Op32,
    Op33,
    Op34,
    GetKindCode,
    Op36,
    Op37,
    Op38,
    Op39,
    Op40,
    ProcessVariableIo,
    SetSpeakerArrangement,
    SetBlockSizeAndSampleRate,
    Op44,
    Op45,
    Op46,
    GetVendorString,
    Op48,
    Op49,
    VendorSpecific,
    Op51,
    Op52,
    Op53,
    Op54,
    Op55,
    Op56,
    Op57,
    GetInterfaceVersion,
    EditorKeyDown,
    EditorKeyUp,
    EditorSetMode,
    Op62,
    Op63,
    Op64,
    Op65,
    Op66,
    Op67,
    Op68
};

enum class HostOpcode : int32_t {
    ParameterChanged = 0,
    GetHostVersion,
    Op2,
    Idle,
    QueryConnected,
    Op6 = 6,
    GetTimeInfo,
    Op10 = 10,
    Op11,
    Op12,
    Op13,
    Op14,
    ResizeWindow,
    RequestSampleRate,
    RequestBlockSize,
    Op18,
    Op19,
    Op20,
    Op21,
    Op22,
    Op23,
    Op24,
    Op25,
    Op26,
    Op27,
    Op28,
    Op29,
    Op30,
    Op31,
    Op32,
    Op33,
    Op34,
    Op35,
    QueryHostFeature = 37,
    Op38,
    Op39,
    Op40,
    Op41,
    Op42,
    BeginEdit,
    EndEdit,
    Op45,
    Op49 = 49
};

// Record of EffectOpcode::ProcessVariableIo; the caller owns it and every buffer.
struct VariableIoRecord {
    float** inputs;
    float** outputs;
    int32_t inputFrames;
    int32_t outputFrames;
    int32_t* inputFramesDone;
    int32_t* outputFramesDone;
};

struct SpeakerEntry {
    uint8_t reservedHead[80];
    int32_t speakerType;
    uint8_t reservedTail[28];
};

inline constexpr int32_t MaxSpeakerEntries = 8;

// Exchanged with EffectOpcode::SetSpeakerArrangement; effects read only channelCount.
struct SpeakerArrangement {
    int32_t arrangementType;
    int32_t channelCount;
    SpeakerEntry entries[MaxSpeakerEntries];
};

struct KeyRecord {
    int32_t character;
    uint8_t virtualKey;
    uint8_t modifiers;
};

struct EditorRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// What a host answers to HostOpcode::GetTimeInfo (88 bytes; effects of this system never read it).
struct HostTimeRecord {
    double samplePosition;
    double sampleRate;
    double reservedTimes[7];
    int32_t reservedWord;
    int32_t timeKind;
    int32_t reservedWord2;
    int32_t flags;
};

inline constexpr int32_t HostVersionAnswer = 2400;
inline constexpr int32_t EffectInterfaceVersion = 2200;

static_assert(sizeof(SpeakerEntry) == 112);
static_assert(offsetof(SpeakerEntry, speakerType) == 80);
static_assert(offsetof(SpeakerArrangement, entries) == 8);
static_assert(sizeof(HostTimeRecord) == 88);
static_assert(offsetof(HostTimeRecord, sampleRate) == 8);
static_assert(offsetof(HostTimeRecord, timeKind) == 76);
static_assert(offsetof(HostTimeRecord, flags) == 84);
static_assert(sizeof(EditorRect) == 8);

// Request numbers are part of the interface.
static_assert(static_cast<int32_t>(EffectOpcode::EditorClose) == 15);
static_assert(static_cast<int32_t>(EffectOpcode::SetChunk) == 24);
static_assert(static_cast<int32_t>(EffectOpcode::GetKindCode) == 35);
static_assert(static_cast<int32_t>(EffectOpcode::ProcessVariableIo) == 41);
static_assert(static_cast<int32_t>(EffectOpcode::VendorSpecific) == 50);
static_assert(static_cast<int32_t>(EffectOpcode::GetInterfaceVersion) == 58);
static_assert(static_cast<int32_t>(EffectOpcode::Op68) == 68);
static_assert(static_cast<int32_t>(HostOpcode::ResizeWindow) == 15);
static_assert(static_cast<int32_t>(HostOpcode::Op35) == 35);
static_assert(static_cast<int32_t>(HostOpcode::BeginEdit) == 43);
static_assert(static_cast<int32_t>(HostOpcode::Op45) == 45);
