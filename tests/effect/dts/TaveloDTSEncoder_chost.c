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
    int32_t done = -1;
    struct VariableIo io = {in, out, Frames, Frames * 4, NULL, &done};
    intptr_t answer = send(r, OpProcessVariableIo, 0, 0, &io, 0);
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
    return answer == 1 ? done : -1;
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
   fault's text, the effect stays unprepared and writes nothing, the open stream goes on. */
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
    CHECK(strcmp(fault(second), "EncoderConfigError") == 0, "second stream: %s", fault(second));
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

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PLUGIN faults|preview|inputs\n", argv[0]);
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
    else
        return 2;
    return failures == 0 ? 0 : 1;
}
