// AudioEncoder defaults: keeps the output stream, writes nothing.
#include "audioencoder.h"

#include "interfaceids.h"

using namespace Corvane;

// Holds what a derived encoder shares with its base: the output stream, set by open and cleared by
// close, and extra, released on destruction. open takes no reference, so the stream may be used
// only until close.
AudioEncoder::~AudioEncoder() {
    if (extra != nullptr) {
        extra->release();
    }
}

tresult AudioEncoder::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr && isSameTUID(iid, kAudioEncoderIID)) {
        return answerInterface(static_cast<IAudioEncoder*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

tresult AudioEncoder::open(IHostStream* output, IHostAttributes* /*settings*/) {
    outputStream = output;
    return kResultOk;
}

tresult AudioEncoder::reserved4(void* /*first*/, void* /*second*/) {
    return kNotImplemented;
}

// The answer is -1 even for zero frames, so an encoder that is to produce anything overrides this.
int32 AudioEncoder::write(const float* /*interleaved*/, int32 /*frames*/) {
    return -1;
}

tresult AudioEncoder::close() {
    outputStream = nullptr;
    return kResultOk;
}
