/* A host written in C that calls TaveloDTSEncoder from two threads as a DAW does: its audio thread
   automates parameters and processes, its user-interface thread drives the editor, programs,
   chunks, polls and the effect's state. */
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdlib.h>

#include "HostWindow.h"
#include "QpxCHost.h"

enum {
    Frames = 1024,
    Inputs = 6,
    PaddedBlockBytes = 16384, /* a block of 4096 samples at 48 kHz with frames padded */
    MinimumRounds = 1000,     /* each thread's least work, so that the two overlap whatever their speeds */
    MinimumCycles = 200,
    MaximumRounds = 100000,
    StateRounds = 24
};

enum { Preview, Lfe, Pad, Surround, CodingMode, DataRate, ByteMode, ProgramValues = 7 };

static EntryFn entry;
static float* silence[Inputs];
static float* tone[Inputs];
static float streamBlock[PaddedBlockBytes / 4]; /* output 0: the stream's bytes */
static const uint8_t* const streamBytes = (const uint8_t*)streamBlock;

/* Both threads' progress; each loop runs until the other did its share. */
static atomic_int audioRounds, uiCycles, audioDone, uiDone, codedBlocks;

static void reset(void) {
    atomic_store(&audioRounds, 0);
    atomic_store(&uiCycles, 0);
    atomic_store(&audioDone, 0);
    atomic_store(&uiDone, 0);
    atomic_store(&codedBlocks, 0);
}

static void makeSignals(void) {
    for (int c = 0; c < Inputs; ++c) {
        silence[c] = calloc(Frames, sizeof(float));
        tone[c] = malloc(Frames * sizeof(float));
        for (int i = 0; i < Frames; ++i)
            tone[c][i] = (float)((i * (c + 3)) % 200 - 100) / 400.0f;
    }
}

/* One request of Frames frames; answers the stream bytes, -1 when the request failed. */
static int32_t processFrames(struct Record* r) {
    float* outputs[1] = {streamBlock};
    int32_t done = -1;
    struct VariableIo io = {tone, outputs, Frames, PaddedBlockBytes, NULL, &done};
    return send(r, OpProcessVariableIo, 0, 0, &io, 0) == 1 ? done : -1;
}

/* One request of the audio thread, which counts the blocks it codes. */
static void processOnTheAudioThread(struct Record* r) {
    int32_t bytes = processFrames(r);
    CHECK(bytes >= 0, "a request failed");
    if (bytes > 0)
        atomic_fetch_add(&codedBlocks, 1);
}

/* Requests until one completes a block; its bytes, or -1 when none does. */
static int32_t processBlock(struct Record* r) {
    for (int i = 0; i < 8; ++i) {
        int32_t bytes = processFrames(r);
        if (bytes != 0)
            return bytes;
    }
    return -1;
}

/* 5.1 at 48 kHz at the highest data rate in Motorola order (so that the editor forces no padding). */
static struct Record* startSurround(void) {
    struct Record* r = entry(host);
    CHECK(r != NULL, "no effect");
    send(r, OpSetSampleRate, 0, 0, NULL, 48000.0f);
    send(r, OpSetBlockSize, 0, Frames, NULL, 0);
    arrange(r, Inputs, 1);
    r->setParameter(r, CodingMode, 8.0f);
    r->setParameter(r, DataRate, 2.0f);
    r->setParameter(r, ByteMode, 1.0f);
    send(r, OpSuspendResume, 0, 1, NULL, 0);
    return r;
}

/* Runs the two threads to their end; the audio thread must have coded blocks meanwhile. */
static void runThreads(struct Record* r, void* (*audio)(void*), void* (*ui)(void*), int blocks) {
    pthread_t audioThread, uiThread;
    pthread_create(&uiThread, NULL, ui, r);
    pthread_create(&audioThread, NULL, audio, r);
    pthread_join(audioThread, NULL);
    pthread_join(uiThread, NULL);
    CHECK(atomic_load(&codedBlocks) >= blocks, "only %d blocks coded", atomic_load(&codedBlocks));
}

static void finish(struct Record* r) {
    send(r, OpSuspendResume, 0, 0, NULL, 0);
    send(r, OpClose, 0, 0, NULL, 0);
}

static float bigEndianFloat(const uint8_t* bytes) {
    uint32_t word = (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
    float value;
    memcpy(&value, &word, sizeof value);
    return value;
}

static int reportSays(const char* line) {
    static char text[4096];
    FILE* report = fopen("DTSEncLib.log", "r");
    if (!report)
        return 0;
    size_t n = fread(text, 1, sizeof text - 1, report);
    fclose(report);
    text[n] = '\0';
    return strstr(text, line) != NULL;
}

/* The three switches as getParameter, the program chunk and a stream prepared afterwards show them. */
static void expectSwitches(struct Record* r, float lfe, float pad, float surround) {
    const float wanted[ProgramValues] = {0.0f, lfe, pad, surround};
    uint8_t* program = NULL;
    CHECK(send(r, OpGetChunk, 1, 0, &program, 0) == ProgramValues * 4 + 64 && program, "no program chunk");
    for (int p = Lfe; p <= Surround; ++p) {
        CHECK(r->getParameter(r, p) == wanted[p], "getParameter %d: %g", p, (double)r->getParameter(r, p));
        CHECK(program && bigEndianFloat(program + 4 * p) == wanted[p], "chunk value %d", p);
    }
    send(r, OpSuspendResume, 0, 0, NULL, 0);
    send(r, OpSuspendResume, 0, 1, NULL, 0);
    int32_t bytes = processBlock(r);
    CHECK(bytes > 0 && (bytes == PaddedBlockBytes) == (pad == 1.0f), "padded %g: %d bytes a block", (double)pad, bytes);
    CHECK(memcmp(streamBytes, "\x7F\xFE\x80\x01", 4) == 0, "no sync word");
    int lff = (streamBytes[10] >> 1) & 3; /* the header's LFE field, bits 85 and 86 */
    CHECK((lff != 0) == (lfe == 1.0f), "LFE %g: field %d", (double)lfe, lff);
    send(r, OpSuspendResume, 0, 0, NULL, 0);
    CHECK(reportSays(surround == 1.0f ? "attenuation = 3 dB" : "attenuation = 0 dB"), "surround %g not coded",
          (double)surround);
}

/* ---- (1) automation on the audio thread while the editor opens, idles and closes ---- */

static void* automate(void* effect) {
    struct Record* r = effect;
    int round = 0;
    while (round < MaximumRounds && (round < MinimumRounds || atomic_load(&uiCycles) < MinimumCycles || round % 2)) {
        float on = (float)(round & 1);
        r->setParameter(r, Lfe, on);
        r->setParameter(r, Pad, 1.0f - on);
        r->setParameter(r, Surround, on);
        processOnTheAudioThread(r);
        atomic_store(&audioRounds, ++round);
    }
    atomic_store(&audioDone, 1);
    return NULL;
}

static void* cycleEditor(void* effect) {
    struct Record* r = effect;
    void* window = hostWindowOpen();
    CHECK(window != NULL, "no host window");
    int cycles = 0;
    while (!atomic_load(&audioDone) || cycles < MinimumCycles) {
        CHECK(send(r, OpEditorOpen, 0, 0, window, 0) == 1, "the editor did not open");
        for (int i = 0; i < 3; ++i) {
            send(r, OpEditorIdle, 0, 0, NULL, 0);
            hostWindowPump();
        }
        send(r, OpEditorClose, 0, 0, NULL, 0);
        atomic_store(&uiCycles, ++cycles);
    }
    hostWindowClose(window);
    return NULL;
}

/* The last round sets LFE and the surround attenuation on and the padding off. */
static void automationBesideTheEditor(void) {
    struct Record* r = startSurround();
    runThreads(r, automate, cycleEditor, MinimumRounds / 8);
    expectSwitches(r, 1.0f, 0.0f, 1.0f);
    finish(r);
}

/* ---- (2) programs, chunks and parameters set on the user-interface thread while blocks are coded ---- */

static void* processUntilDone(void* effect) {
    struct Record* r = effect;
    int round = 0;
    while (round < MaximumRounds && (round < MinimumRounds || !atomic_load(&uiDone))) {
        processOnTheAudioThread(r);
        atomic_store(&audioRounds, ++round);
    }
    atomic_store(&audioDone, 1);
    return NULL;
}

static void storeBigEndian(uint8_t* bytes, float value) {
    uint32_t word;
    memcpy(&word, &value, sizeof word);
    for (int i = 0; i < 4; ++i)
        bytes[i] = (uint8_t)(word >> (24 - 8 * i));
}

/* Programs 1 and 2 in turn, each given 5.1 and the switches by its chunk, then the surround
   attenuation by its parameter. */
static void* changePrograms(void* effect) {
    struct Record* r = effect;
    uint8_t* program = NULL;
    for (int cycle = 0; cycle < MinimumRounds || atomic_load(&audioRounds) < MinimumRounds; ++cycle) {
        float on = (float)(cycle & 1);
        send(r, OpSetProgram, 0, 1 + (cycle & 1), NULL, 0);
        send(r, OpGetChunk, 1, 0, &program, 0);
        const float values[ProgramValues] = {0.0f, on, 1.0f - on, 1.0f - on, 8.0f, 2.0f, 1.0f};
        uint8_t chunk[ProgramValues * 4 + 64];
        memcpy(chunk, program, sizeof chunk);
        for (int p = 0; p < ProgramValues; ++p)
            storeBigEndian(chunk + 4 * p, values[p]);
        send(r, OpSetChunk, 1, sizeof chunk, chunk, 0);
        r->setParameter(r, Surround, on);
    }
    atomic_store(&uiDone, 1);
    return NULL;
}

/* The last cycle is in program 1 or 2 and leaves it with its switches set by that cycle. */
static void programsBesideProcessing(void) {
    struct Record* r = startSurround();
    runThreads(r, processUntilDone, changePrograms, MinimumRounds / 8);
    float on = (float)(send(r, OpGetProgram, 0, 0, NULL, 0) == 2);
    expectSwitches(r, on, 1.0f - on, on);
    finish(r);
}

/* ---- (3) suspend, resume, rate and block size from another thread while blocks are coded ---- */

/* Each round waits for two blocks' requests, so that streams are coded between the changes. */
static void* changeState(void* effect) {
    struct Record* r = effect;
    for (int round = 0; round < StateRounds; ++round) {
        int start = atomic_load(&audioRounds);
        while (atomic_load(&audioRounds) < start + 5 && !atomic_load(&audioDone))
            sched_yield();
        send(r, OpSuspendResume, 0, 0, NULL, 0);
        send(r, OpSuspendResume, 0, 1, NULL, 0);
        send(r, OpSetBlockSize, 0, round & 1 ? 4096 : Frames, NULL, 0);
        send(r, OpSetSampleRate, 0, 0, NULL, round & 1 ? 44100.0f : 48000.0f);
        send(r, OpSuspendResume, 0, 1, NULL, 0);
    }
    atomic_store(&uiDone, 1);
    return NULL;
}

static void stateChangesBesideProcessing(void) {
    struct Record* r = startSurround();
    runThreads(r, processUntilDone, changeState, StateRounds / 4);
    send(r, OpSetSampleRate, 0, 0, NULL, 48000.0f);
    send(r, OpSuspendResume, 0, 1, NULL, 0);
    CHECK(strcmp(fault(r), "(none)") == 0, "resume: %s", fault(r));
    CHECK(processBlock(r) > 0, "the stream did not go on");
    finish(r);
}

/* ---- (5) a failed resume's fault read after another thread's polls ---- */

static atomic_int resumed, polled;

static void* poll(void* effect) {
    struct Record* r = effect;
    while (!atomic_load(&resumed))
        ;
    char vendor[64];
    for (int i = 0; i < 100; ++i) {
        for (int p = 0; p < ProgramValues; ++p)
            r->getParameter(r, p);
        send(r, OpGetVendorString, 0, 0, vendor, 0);
    }
    CHECK(strcmp(fault(r), "EncoderConfigError") == 0, "read on the polling thread: %s", fault(r));
    atomic_store(&polled, 1);
    return NULL;
}

static void faultOutlivesPolls(void) {
    struct Record* r = entry(host);
    CHECK(r != NULL, "no effect");
    send(r, OpSetSampleRate, 0, 0, NULL, 32000.0f);
    pthread_t ui;
    pthread_create(&ui, NULL, poll, r);
    send(r, OpSuspendResume, 0, 1, NULL, 0);
    atomic_store(&resumed, 1);
    while (!atomic_load(&polled))
        ;
    CHECK(strcmp(fault(r), "EncoderConfigError") == 0, "after the polls: %s", fault(r));
    pthread_join(ui, NULL);
    send(r, OpSetSampleRate, 0, 0, NULL, 48000.0f);
    send(r, OpSuspendResume, 0, 1, NULL, 0);
    CHECK(strcmp(fault(r), "(none)") == 0, "a resume that succeeds clears it: %s", fault(r));
    finish(r);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PLUGIN automation|programs|state|fault\n", argv[0]);
        return 2;
    }
    entry = loadEntry(argv[1]);
    if (!entry)
        return 2;
    makeSignals();
    reset();
    if (strcmp(argv[2], "automation") == 0)
        automationBesideTheEditor();
    else if (strcmp(argv[2], "programs") == 0)
        programsBesideProcessing();
    else if (strcmp(argv[2], "state") == 0)
        stateChangesBesideProcessing();
    else if (strcmp(argv[2], "fault") == 0)
        faultOutlivesPolls();
    else
        return 2;
    return failures == 0 ? 0 : 1;
}
