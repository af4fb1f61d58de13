// The effect's bank in a host stream: read whole from its start, written into one in memory.
#include "bankstream.h"

#include <algorithm>
#include <string>

#include "exportfailure.h"
#include "hoststreams.h"
#include "interfaceids.h"

using namespace Corvane;
using namespace modulehost;

namespace {

[[noreturn]] void failBankRead(const std::string& why) {
    failExport("the DTS effect's settings bank could not be read: its stream " + why);
}

// The length is the position a seek to the end reports; the second seek goes back so that the read
// starts at the first byte, wherever the stream stood before.
std::vector<uint8> readStream(IHostStream* stream) {
    int64 end = 0;
    int64 start = 0;
    if (stream->seek(0, kSeekEnd, &end) != kResultOk || end < 0 || stream->seek(0, kSeekSet, &start) != kResultOk) {
        failBankRead("refused a seek");
    }
    std::vector<uint8> bytes(static_cast<std::size_t>(end));
    // A stream of length zero gives the same empty result as no stream at all, and is not asked to
    // read.
    if (bytes.empty()) {
        return bytes;
    }
    int32 got = 0;
    // One read must deliver everything: 100 bytes of a reported 120 fail the export rather than
    // pass on a cut bank.
    if (stream->read(bytes.data(), static_cast<int32>(bytes.size()), &got) != kResultOk ||
        got != static_cast<int32>(bytes.size())) {
        failBankRead("gave " + std::to_string(std::max(got, 0)) + " of " + std::to_string(bytes.size()) + " bytes");
    }
    return bytes;
}

}  // namespace

std::vector<uint8> bankOf(HostAttributes* attributes) {
    FUnknown* object = attributes->object("DTSEncoderPreset");
    void* stream = nullptr;
    // A missing object, or one that is no host stream, counts as no bank and is no failure.
    if (object == nullptr || object->queryInterface(kHostStreamIID.data(), &stream) != kResultOk) {
        return {};
    }
    const auto held = HostRef<IHostStream>::adopt(static_cast<IHostStream*>(stream));
    return readStream(held.get());
}

HostRef<IHostStream> memoryStreamOf(const std::vector<uint8>& bytes) {
    auto stream = HostRef<IHostStream>::adopt(new MemoryStream());
    int32 done = 0;
    stream->write(bytes.data(), static_cast<int32>(bytes.size()), &done);
    return stream;
}
