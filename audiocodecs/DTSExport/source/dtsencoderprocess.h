// The handler's view of one encoder: what the export encoder and the settings object ask of it.
#pragma once

#include <string>

#include "fobject.h"

namespace Corvane {
class IHostStream;
}
class QpxEditorView;

class DTSEncoderProcess : public Corvane::FObject {
public:
    virtual QpxEditorView* createEditorView() = 0;  // count 1
    virtual void setSampleRate(float rate) = 0;
    virtual void sendOrTi(double value) = 0;
    virtual bool writeState(Corvane::IHostStream* stream) = 0;
    virtual bool readState(Corvane::IHostStream* stream) = 0;
    virtual Corvane::int32 getCodingMode() = 0;  // AMODE 0-9
    virtual bool hasLfe() = 0;
    virtual void setMonitor(bool on) = 0;
    virtual bool isMonitor() = 0;
    virtual void setPadWithZero(bool on) = 0;
    virtual bool isPadWithZero() = 0;
    // False when the effect refuses the channels or its resume fails, and for a channel count the
    // effect's inputs have no order for (DTSEffectContract::ChannelOrders: 0 to 6).
    virtual bool setup(Corvane::int32 blockFrames, float sampleRate, Corvane::int32 channels) = 0;
    // Why the last set-up failed, as the SDK says it: kOutOfMemory when memory ran out (the
    // effect's or the buffers'), else kResultFailed.
    virtual Corvane::tresult setupFailure() = 0;
    // Stream bytes now in getOutput, or -1 when the effect failed on the request.
    virtual Corvane::int32 process(const float* interleaved, Corvane::int32 frames) = 0;
    virtual Corvane::int32 flush() = 0;
    virtual Corvane::uint8* getOutput() = 0;
    virtual Corvane::int32 getMonitorLength() = 0;          // preview frames now in the monitor buffers
    virtual float* getMonitorBuffer(Corvane::int32 i) = 0;  // 0-5, null when not set up
    virtual void stop() = 0;
    // What the effect named as the fault of the last failed set-up or processing request; empty
    // when it named none.
    virtual std::string faultText() = 0;
};
