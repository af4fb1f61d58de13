// IBStreamer: raw operations forwarded to IHostStream.
#include "ibstreamer.h"

#include "ihostservices.h"

namespace Corvane {

// Adapts a host stream to the raw operations of FStreamer, turning the host's out-parameters into
// return values. Each local starts at the answer given when there is no stream, or when the host
// leaves it unset: 0 bytes, position 0, or -1 for a seek. The host's result codes are not passed
// on, so callers judge by the returned number.
IBStreamer::IBStreamer(IHostStream* hostStream, int16 order) : FStreamer(order), stream(hostStream) {}

int64 IBStreamer::readRaw(void* buffer, int32 size) {
    int32 done = 0;
    if (stream != nullptr) {
        stream->read(buffer, size, &done);
    }
    return done;
}

int64 IBStreamer::writeRaw(const void* buffer, int32 size) {
    int32 done = 0;
    if (stream != nullptr) {
        stream->write(buffer, size, &done);
    }
    return done;
}

int64 IBStreamer::seekRaw(int64 position, int32 mode) {
    int64 result = -1;
    if (stream != nullptr) {
        stream->seek(position, mode, &result);
    }
    return result;
}

int64 IBStreamer::tellRaw() {
    int64 position = 0;
    if (stream != nullptr) {
        stream->tell(&position);
    }
    return position;
}

}  // namespace Corvane
