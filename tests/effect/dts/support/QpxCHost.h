/* Test support for hosts written in C: the effect protocol's record, requests and a few calls, as a C
   host declares them after the protocol's header. */
#ifndef QPX_C_HOST_H
#define QPX_C_HOST_H

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define CODE(a, b, c, d) \
    ((int32_t)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))

enum {
    OpClose = 1,
    OpSetProgram = 2,
    OpGetProgram = 3,
    OpSetSampleRate = 10,
    OpSetBlockSize = 11,
    OpSuspendResume = 12,
    OpEditorOpen = 14,
    OpEditorClose = 15,
    OpEditorIdle = 19,
    OpGetChunk = 23,
    OpSetChunk = 24,
    OpProcessVariableIo = 41,
    OpSetSpeakerArrangement = 42,
    OpSetBlockSizeAndSampleRate = 43,
    OpGetVendorString = 47,
    OpVendorSpecific = 50,
    HostGetHostVersion = 1
};

struct Record;
typedef intptr_t (*DispatchFn)(struct Record*, int32_t, int32_t, intptr_t, void*, float);
typedef void (*ProcessFn)(struct Record*, float**, float**, int32_t);
typedef void (*SetParameterFn)(struct Record*, int32_t, float);
typedef float (*GetParameterFn)(struct Record*, int32_t);
typedef intptr_t (*HostFn)(struct Record*, int32_t, int32_t, intptr_t, void*, float);
typedef struct Record* (*EntryFn)(HostFn);

struct Record {
    int32_t magic;
    DispatchFn dispatcher;
    ProcessFn processAccumulate;
    SetParameterFn setParameter;
    GetParameterFn getParameter;
    int32_t programCount, parameterCount, inputCount, outputCount, flags;
    void* hostData;
    int32_t reservedA, latency, reservedB, reservedC;
    float ratio;
    void* owner;
    void* userData;
    int32_t uniqueId, effectVersion;
    ProcessFn processOverwrite;
    uint8_t reservedTail[60];
};

struct VariableIo {
    float** inputs;
    float** outputs;
    int32_t inputFrames, outputFrames;
    int32_t* inputFramesDone;
    int32_t* outputFramesDone;
};

struct Arrangement {
    int32_t type, channelCount;
    uint8_t entries[8][112];
};

/* The host's failed checks; the program fails when there is one. */
static int failures = 0;

#define CHECK(condition, ...)                               \
    do {                                                    \
        if (!(condition)) {                                 \
            fprintf(stderr, "%s:%d: ", __FILE__, __LINE__); \
            fprintf(stderr, __VA_ARGS__);                   \
            fputc('\n', stderr);                            \
            ++failures;                                     \
        }                                                   \
    } while (0)

/* A host that answers the version question and nothing else. */
static inline intptr_t host(struct Record* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt) {
    (void)record, (void)index, (void)value, (void)ptr, (void)opt;
    return opcode == HostGetHostVersion ? 2400 : 0;
}

/* The plug-in's entry; null (with the reason printed) when it cannot be loaded. */
static inline EntryFn loadEntry(const char* path) {
    EntryFn entry = NULL;
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return NULL;
    }
    *(void**)&entry = dlsym(library, "main");
    return entry;
}

static inline intptr_t send(struct Record* r, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return r->dispatcher(r, opcode, index, value, ptr, opt);
}

/* The text of the effect's last fault, "(none)" without one. */
static inline const char* fault(struct Record* r) {
    const char* text =
        (const char*)send(r, OpVendorSpecific, CODE('r', 'w', 'K', 'D'), CODE('D', 'T', 'S', 'f'), NULL, 0);
    return text ? text : "(none)";
}

static inline void arrange(struct Record* r, int32_t inputs, int32_t outputs) {
    struct Arrangement in, out;
    memset(&in, 0, sizeof in);
    memset(&out, 0, sizeof out);
    in.channelCount = inputs;
    out.channelCount = outputs;
    CHECK(send(r, OpSetSpeakerArrangement, 0, (intptr_t)&in, &out, 0) == 1, "arrangement refused");
}

#endif
