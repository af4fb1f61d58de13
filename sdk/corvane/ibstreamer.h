// A streamer on a host byte stream (the stream is borrowed: the caller keeps it alive).
#pragma once

#include "fstreamer.h"

namespace Corvane {

class IHostStream;

class IBStreamer : public FStreamer {
public:
    explicit IBStreamer(IHostStream* stream, int16 order = kLittleEndian);

    int64 readRaw(void* buffer, int32 size) override;
    int64 writeRaw(const void* buffer, int32 size) override;
    int64 seekRaw(int64 position, int32 mode) override;
    int64 tellRaw() override;

private:
    IHostStream* stream;
};

}  // namespace Corvane
