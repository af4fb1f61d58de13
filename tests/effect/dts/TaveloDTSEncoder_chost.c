/* A host written in C for TaveloDTSEncoder: it cannot catch, and it passes exactly the buffers it declared. */
#include <stdlib.h>

#include "QpxCHost.h"

enum { Frames = 4096, TrapOutputs = 6 };

static const float Trap = -77.0f;
static EntryFn entry;

static float* channel(float value) {
    float* samples = malloc(Frames * sizeof(float));
    for (int i = 0; i < Frames; ++i)
        samples[i] = value;
    return samples;
}

/* One request of frames frames (a flush when inputs is 0) with room bytes in output 0; answers the
   bytes, -1 when refused. */
static int32_t request(struct Record* r, float** in, float** out, int32_t frames, int32_t room) {
    int32_t done = -1;
    struct VariableIo io = {in, out, frames, room, NULL, &done};
    return send(r, OpProcessVariableIo, 0, 0, &io, 0) == 1 ? done : -1;
}

/* One request of 4096 frames with inputs and outputs arrays of exactly the counts given (output 0
   holds one block's bytes); the outputs array is followed by trap buffers the effect must not touch.
   Answers the bytes, -1 when refused; *untouched tells whether the traps held. */
static int32_t processBlock(struct Record* r, int32_t inputs, int32_t outputs, int* untouched) {
    float** in = malloc((size_t)inputs * sizeof(float*));
    float** out = malloc((size_t)(outputs + TrapOutputs) * sizeof(float*));
    for (int32_t c = 0; c < inputs; ++c)
        in[c] = channel(0.25f);
    for (int32_t c = 0; c < outputs + TrapOutputs; ++c)
        out[c] = channel(Trap);
    int32_t done = request(r, in, out, Frames, Frames * 4);
    *untouched = 1;
    for (int32_t c = outputs; c < outputs + TrapOutputs; ++c)
        for (int i = 0; i < Frames; ++i)
            *untouched = *untouched && out[c][i] == Trap;
    for (int32_t c = 0; c < inputs; ++c)
        free(in[c]);
    for (int32_t c = 0; c < outputs + TrapOutputs; ++c)
        free(out[c]);
    free(in);
    free(out);
    return done;
}

static void resume(struct Record* r) {
    send(r, OpSuspendResume, 0, 1, NULL, 0);
}

static void finish(struct Record* r) {
    send(r, OpSuspendResume, 0, 0, NULL, 0);
    send(r, OpClose, 0, 0, NULL, 0);
}

/* 5.1 with LFE (and the preview when asked): six coded rows. */
static void surround(struct Record* r, float preview) {
    r->setParameter(r, 0, preview);
    r->setParameter(r, 1, 1.0f);
    r->setParameter(r, 4, 8.0f);
}

static struct Record* start(float rate) {
    struct Record* r = entry(host);
    CHECK(r != NULL, "no effect");
    send(r, OpSetSampleRate, 0, 0, NULL, rate);
    return r;
}

/* A refused rate and a second stream fail their resume inside the effect: the host reads the
   fault's text, each its own, the effect stays unprepared and writes nothing, the open stream goes on. */
static void faultsStayInside(void) {
    int untouched;
    struct Record* refused = start(32000);
    resume(refused);
    CHECK(strcmp(fault(refused), "EncoderConfigError") == 0, "32 kHz: %s", fault(refused));
    CHECK(processBlock(refused, refused->inputCount, refused->outputCount, &untouched) == 0, "32 kHz wrote");
    finish(refused);

    struct Record* first = start(48000);
    struct Record* second = start(48000);
    resume(first);
    CHECK(strcmp(fault(first), "(none)") == 0, "first resume: %s", fault(first));
    resume(second);
    CHECK(strcmp(fault(second), "EncoderStreamBusy") == 0, "second stream: %s", fault(second));
    CHECK(processBlock(second, 6, 1, &untouched) == 0, "the second stream wrote");
    finish(second);
    CHECK(processBlock(first, 6, 1, &untouched) > 0, "the open stream stopped");
    finish(first);
}

/* 5.1 with LFE and Preview on, never an arrangement: the record's one output carries the stream. */
static void previewStaysInTheDeclaredOutputs(void) {
    int untouched = 0;
    struct Record* r = start(48000);
    surround(r, 1.0f);
    resume(r);
    CHECK(processBlock(r, r->inputCount, r->outputCount, &untouched) > 0, "no stream");
    CHECK(untouched, "the preview went past output %d", r->outputCount - 1);
    arrange(r, 6, 3);
    send(r, OpSuspendResume, 0, 0, NULL, 0);
    resume(r);
    CHECK(processBlock(r, 6, 3, &untouched) > 0, "no stream");
    CHECK(untouched, "the preview went past output 2");
    finish(r);
}

/* Fewer inputs declared while resumed: only those are read. */
static void inputsStayInTheDeclaredArray(void) {
    int untouched = 0;
    struct Record* r = start(48000);
    surround(r, 1.0f);
    arrange(r, 6, 7);
    resume(r);
    arrange(r, 1, 5);
    for (int block = 0; block < 2; ++block)
        CHECK(processBlock(r, 1, 5, &untouched) > 0, "no stream");
    CHECK(untouched, "the preview went past output 4");
    finish(r);
}

/* A plain process call larger than the block, processAccumulate and processOverwrite alike. */
static void plainCall(struct Record* r, int32_t frames, int overwrite) {
    float* in[6];
    float* out[1];
    for (int c = 0; c < 6; ++c)
        in[c] = channel(0.25f);
    out[0] = channel(0.0f);
    (overwrite ? r->processOverwrite : r->processAccumulate)(r, in, out, frames);
    for (int c = 0; c < 6; ++c)
        free(in[c]);
    free(out[0]);
}

static void accumulate2048(struct Record* r) {
    plainCall(r, 2048, 0);
}

static void accumulate1025(struct Record* r) {
    plainCall(r, 1025, 0);
}

static void overwrite2048(struct Record* r) {
    plainCall(r, 2048, 1);
}

static void smallerBlockSameRate(struct Record* r) {
    send(r, OpSetBlockSize, 0, 512, NULL, 0);
    send(r, OpSetSampleRate, 0, 0, NULL, 48000);
}

static void combinedRequestSameRate(struct Record* r) {
    send(r, OpSetBlockSizeAndSampleRate, 0, 512, NULL, 48000);
    send(r, OpSetSampleRate, 0, 0, NULL, 48000);
}

static void anotherRate(struct Record* r) {
    send(r, OpSetSampleRate, 0, 0, NULL, 44100);
}

/* What makes the effect rebuild its stream encoder while resumed keeps the stream going: the call
   succeeds and every request after it codes its block. A rebuild the encoder refuses names its fault. */
static void rebuildsKeepTheStream(void) {
    static const struct {
        const char* what;
        void (*change)(struct Record*);
    } cases[] = {
        {"processAccumulate of 2048", accumulate2048},
        {"processAccumulate of 1025", accumulate1025},
        {"processOverwrite of 2048", overwrite2048},
        {"SetBlockSize 512, SetSampleRate 48000", smallerBlockSameRate},
        {"SetBlockSizeAndSampleRate 512 48000, SetSampleRate 48000", combinedRequestSameRate},
        {"SetSampleRate 44100", anotherRate},
    };
    int untouched;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct Record* r = start(48000);
        send(r, OpSetBlockSize, 0, 1024, NULL, 0);
        resume(r);
        CHECK(processBlock(r, 6, 1, &untouched) > 0, "%s: no stream before it", cases[i].what);
        cases[i].change(r);
        CHECK(strcmp(fault(r), "(none)") == 0, "%s: %s", cases[i].what, fault(r));
        for (int block = 0; block < 16; ++block)
            CHECK(processBlock(r, 6, 1, &untouched) > 0, "%s: request %d after it wrote nothing", cases[i].what, block);
        finish(r);
    }
    struct Record* refused = start(48000);
    resume(refused);
    send(refused, OpSetSampleRate, 0, 0, NULL, 32000);
    CHECK(strcmp(fault(refused), "EncoderConfigError") == 0, "32 kHz while resumed: %s", fault(refused));
    CHECK(processBlock(refused, 6, 1, &untouched) == 0, "32 kHz wrote");
    finish(refused);
}

/* Parameters as the editor sets them: coding-mode index, data-rate index, Pad Buffer With Zero. */
static struct Record* coding(float rate, float mode, float dataRate, float pad) {
    struct Record* r = start(rate);
    r->setParameter(r, 4, mode);
    r->setParameter(r, 5, dataRate);
    r->setParameter(r, 2, pad);
    resume(r);
    return r;
}

/* The output sizes the README gives: a request needs room for the block's bytes, no more (16104 at
   48 kHz 3/2 at 1509750 bit/s unpadded, 16384 padded, at 96 kHz too); the final flush brings a
   second block in the same call only with room for two. */
static void outputSizesServe(void) {
    float* in[6];
    float* out[1];
    for (int c = 0; c < 6; ++c)
        in[c] = channel(0.25f);
    out[0] = malloc(2 * 16384);
    struct Record* r = coding(48000, 8, 2, 0);
    CHECK(request(r, in, out, 4096, 16103) == -1, "16103 bytes served a block of 16104");
    CHECK(request(r, in, out, 4096, 16104) == 16104, "16104 bytes did not serve");
    CHECK(request(r, in, out, 4096, 16383) == 16104, "16383 bytes did not serve");
    finish(r);
    for (int32_t room = 16384; room <= 32768; room += 16384) {
        r = coding(96000, 2, 2, 1);
        int32_t written = 0;
        for (int call = 0; call < 4; ++call)
            written += request(r, in, out, 4000, 16384);
        CHECK(written == 16384, "96 kHz: 16384 bytes served %d", written);
        CHECK(request(r, NULL, out, 0, room) == room, "96 kHz: the flush with room %d", room);
        finish(r);
    }
    for (int c = 0; c < 6; ++c)
        free(in[c]);
    free(out[0]);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PLUGIN faults|preview|inputs|rebuilds|sizes\n", argv[0]);
        return 2;
    }
    entry = loadEntry(argv[1]);
    if (!entry)
        return 2;
    if (strcmp(argv[2], "faults") == 0)
        faultsStayInside();
    else if (strcmp(argv[2], "preview") == 0)
        previewStaysInTheDeclaredOutputs();
    else if (strcmp(argv[2], "inputs") == 0)
        inputsStayInTheDeclaredArray();
    else if (strcmp(argv[2], "rebuilds") == 0)
        rebuildsKeepTheStream();
    else if (strcmp(argv[2], "sizes") == 0)
        outputSizesServe();
    else
        return 2;
    return failures == 0 ? 0 : 1;
}
