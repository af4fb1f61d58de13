// The effect's bank read back from the settings' stream: whole, or a failure that says why, never
// a shortened bank (which --save-preset would write as it is).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bankstream.h"
#include "exportfailure.h"
#include "interfaceids.h"

namespace {

using namespace Corvane;
using namespace modulehost;

// Checks that bankOf returns the settings bank whole or throws an ExportFailure that names the
// cause. Each test puts a stream into host attributes under the "DTSEncoderPreset" key and calls
// bankOf: a memory stream for the good case, a FaultyStream for the failures. The Fault chosen at
// construction decides which seek or read goes wrong.
enum class Fault { SeekToEnd, SeekToStart, Read, ShortRead };

// Says it holds 920 bytes and fails in one way.
class FaultyStream : public FObject, public IHostStream {
public:
    explicit FaultyStream(Fault streamFault) : fault(streamFault) {}

    // Answers for the stream interface itself, with the pointer cast to that base, and leaves
    // other identifiers and a null out to FObject.
    tresult queryInterface(const uint8 iid[16], void** out) override {
        const bool stream = out != nullptr && isSameTUID(iid, kHostStreamIID);
        return stream ? answerInterface(static_cast<IHostStream*>(this), out) : FObject::queryInterface(iid, out);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // A short read still returns kResultOk, so only the count shows that bytes are missing: 460 of
    // 920. The buffer is never filled.
    tresult read(void* /*buffer*/, int32 size, int32* done) override {
        *done = fault == Fault::ShortRead ? size / 2 : 0;
        return fault == Fault::Read ? kResultFailed : kResultOk;
    }
    tresult write(const void*, int32, int32*) override { return kResultFailed; }
    // A seek to the end reports 920, which is how the stream claims its size; other modes count as
    // the seek to the start.
    tresult seek(int64 position, int32 mode, int64* result) override {
        const bool toEnd = mode == kSeekEnd;
        *result = toEnd ? 920 : position;
        return (toEnd && fault == Fault::SeekToEnd) || (!toEnd && fault == Fault::SeekToStart) ? kResultFailed
                                                                                               : kResultOk;
    }
    tresult tell(int64* position) override {
        *position = 0;
        return kResultOk;
    }

private:
    Fault fault;
};

std::string failureOfReading(IHostStream* stream) {
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    attributes->setObject("DTSEncoderPreset", stream);
    try {
        bankOf(attributes.get());
    } catch (const ExportFailure& failure) {
        // The text is handed back for comparison; when nothing is thrown the empty result below
        // fails the caller's check.
        return failure.message;
    }
    return "";
}

TEST(BankStream, ABankWrittenInMemoryReadsBackWholeFromItsStart) {
    const std::vector<uint8> bytes = {1, 2, 3, 250};
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    // The same attributes are read before and after the stream is set, so a missing stream is
    // shown to be no failure.
    EXPECT_TRUE(bankOf(attributes.get()).empty()) << "no stream, no bank";
    attributes->setObject("DTSEncoderPreset", memoryStreamOf(bytes).get());
    EXPECT_EQ(bankOf(attributes.get()), bytes);
}

TEST(BankStream, AStreamThatRefusesASeekOrGivesLessFailsSayingSo) {
    const struct {
        Fault fault;
        const char* why;
    } cases[] = {
        {Fault::SeekToEnd, "refused a seek"},
        {Fault::SeekToStart, "refused a seek"},
        {Fault::Read, "gave 0 of 920 bytes"},
        {Fault::ShortRead, "gave 460 of 920 bytes"},
    };
    for (const auto& c : cases) {
        auto stream = HostRef<IHostStream>::adopt(new FaultyStream(c.fault));
        EXPECT_EQ(failureOfReading(stream.get()),
                  std::string("the DTS effect's settings bank could not be read: its stream ") + c.why)
            << static_cast<int>(c.fault);
    }
}

}  // namespace
