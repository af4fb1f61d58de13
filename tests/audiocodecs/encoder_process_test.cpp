// DTSEncoderProcessPlug: its request sequences, buffers, processing and state chunks, against the
// fake effect library.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "FakeEffectFixture.h"
#include "dtsencoderprocessplug.h"
#include "ihostservices.h"
#include "hostref.h"
#include "hoststreams.h"
#include "qpxeffect.h"

using namespace Corvane;
using modulehost::HostRef;
using modulehost::MemoryStream;

namespace {

// Takes a fresh DTSEncoderProcessPlug per test through setup(), process(), flush() and stop(), and
// reads what reached the effect from the fake's log, received samples and parameters. setup() has
// to come before process(), since it sizes the buffers that stop() empties. Samples go in
// interleaved and reach the effect one channel at a time; coded bytes come back through
// getOutput(), with their count as the return value. State takes another path, as a chunk through
// a host stream. The process is made after the base fixture is set up and released before that is
// torn down, so the fake is there for its whole life.
class EncoderProcess : public FakeEffectTest {
protected:
    void SetUp() override {
        FakeEffectTest::SetUp();
        process = createEncoderProcess();
        ASSERT_NE(process, nullptr);
    }
    void TearDown() override {
        // GoogleTest calls TearDown() even after a fatal failure in SetUp(), and then there may be
        // no process to release.
        if (process != nullptr) {
            process->release();
        }
        FakeEffectTest::TearDown();
    }
    // Interleaved frames whose sample (i, c) is i * 10 + c.
    static std::vector<float> ramp(int32_t frames, int32_t channels) {
        std::vector<float> samples(static_cast<std::size_t>(frames * channels));
        for (int32_t i = 0; i < frames; ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                // With 3 channels, channel 1 of frame 2 sits at index 2 * 3 + 1 = 7 and holds 21,
                // so a sample that lands in the wrong channel or frame is known by its value.
                samples[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(i * 10 + c);
            }
        }
        return samples;
    }
    DTSEncoderProcessPlug* process = nullptr;
};

// A stream that says it holds more than it gives.
class ShortReadStream : public FObject, public IHostStream {
public:
    // Both bases declare the three interface methods, so they are forwarded to FObject to give the
    // object a single reference count.
    tresult queryInterface(const uint8 iid[16], void** out) override { return FObject::queryInterface(iid, out); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Reports half of what was asked and still answers kResultOk: a request for 920 bytes gives
    // 460. A reader can notice only by comparing done with the size, and the buffer is left
    // untouched.
    tresult read(void* /*buffer*/, int32 size, int32* done) override {
        *done = size / 2;
        return kResultOk;
    }
    tresult write(const void*, int32, int32*) override { return kResultFailed; }
    // A seek to the end claims 920 bytes whatever was written, so a reader that measures the
    // stream this way expects more than read() will report.
    tresult seek(int64 position, int32 mode, int64* result) override {
        *result = mode == kSeekEnd ? 920 : position;
        return kResultOk;
    }
    tresult tell(int64* position) override {
        *position = 0;
        return kResultOk;
    }
};

}  // namespace

TEST_F(EncoderProcess, ConstructionTellsTheEffect44100AndOrTi) {
    ASSERT_EQ(fake().log.size(), 3u);
    EXPECT_EQ(fake().log[0].opcode, op(EffectOpcode::Open));
    EXPECT_EQ(fake().log[1].opcode, op(EffectOpcode::SetSampleRate));
    EXPECT_EQ(fake().log[1].opt, 44100.0f);
    EXPECT_EQ(fake().log[2].opcode, op(EffectOpcode::VendorSpecific));
    EXPECT_EQ(fake().log[2].index, QpxCode::VendorCallIndex);
    EXPECT_EQ(fake().log[2].value, DTSEffectContract::VendorSelector::OrTi);
    EXPECT_EQ(gHostTimeRecord.sampleRate, 44100.0);
}

TEST_F(EncoderProcess, SetupSendsItsSequenceAndSizesTheBuffers) {
    for (bool monitor : {false, true}) {
        process->setMonitor(monitor);
        fake().clearLog();
        ASSERT_TRUE(process->setup(1024, 48000.0f, 6));
        EXPECT_EQ(opcodes(),
                  (std::vector<int32_t>{op(EffectOpcode::SetBlockSize), op(EffectOpcode::SetSampleRate),
                                        op(EffectOpcode::GetInterfaceVersion), op(EffectOpcode::SetSpeakerArrangement),
                                        op(EffectOpcode::SuspendResume), op(EffectOpcode::VendorSpecific)}));
        EXPECT_EQ(fake().log[0].value, 1024);
        EXPECT_EQ(fake().log[1].opt, 48000.0f);
        EXPECT_EQ(fake().log[4].value, 1);
        EXPECT_EQ(fake().log[5].value, DTSEffectContract::Fault::Selector);
        EXPECT_EQ(gHostTimeRecord.sampleRate, 48000.0);
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(process->inputBytes(i), i < 6 ? 4096u : 0u) << i;
        }
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(process->outputBytes(i), i == 0 || monitor ? 139264u : 0u) << i;
            if (i > 0) {
                EXPECT_EQ(process->getMonitorBuffer(i - 1) != nullptr, monitor) << i;
            }
        }
        process->stop();
    }
}

TEST_F(EncoderProcess, SmallBlocksStillGetOutputsForAWholeCodedBlock) {
    process->setMonitor(true);
    ASSERT_TRUE(process->setup(16, 48000.0f, 2));
    // The input for 16 frames is just 64 bytes per channel, but a finished block comes out whole,
    // so the outputs can't shrink with the input block.
    EXPECT_EQ(process->outputBytes(0), DTSEncoderProcessPlug::kBlockBytes);
    EXPECT_EQ(process->outputBytes(6), DTSEncoderProcessPlug::kBlockBytes);
}

// The arrangement declares the inputs up to the last one a channel goes to: two channels are L
// and R, so three inputs (C silent).
TEST_F(EncoderProcess, SpeakerArrangementsFollowTheInterfaceVersionAndChannelCount) {
    struct Case {
        intptr_t version;
        int32_t channels;
        int32_t inputs;
        int32_t type;
        std::vector<int32_t> speakers;
        int32_t outSpeaker;
    };
    const Case cases[] = {
        {2200, 2, 3, -2, {1, 2, 4}, 1},
        {0, 1, 1, 0, {1}, 1},
        {2, 3, 3, -2, {1, 2, 4}, 1},
        {2400, 3, 3, -2, {0, 1, 2}, 0},
        {2400, 6, 6, -2, {0, 1, 2, 3, 4, 5}, 0},
        {2300, 0, 0, -1, {}, 0},
    };
    for (const Case& c : cases) {
        fake().interfaceVersion = c.version;
        fake().clearLog();
        ASSERT_TRUE(process->setup(1024, 44100.0f, c.channels));
        const auto sent = requestsOf(EffectOpcode::SetSpeakerArrangement);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->inChannels, c.inputs);
        EXPECT_EQ(sent[0]->inType, c.type) << c.channels;
        EXPECT_EQ(sent[0]->inSpeakers, c.speakers) << c.version;
        EXPECT_EQ(sent[0]->outChannels, 1);
        EXPECT_EQ(sent[0]->outSpeaker, c.outSpeaker) << c.version;
        process->stop();
    }
}

// Each host channel goes to the input its count's order names, the others stay silent; seven or
// eight channels have no order and are refused before anything reaches the effect.
TEST_F(EncoderProcess, ChannelsGoToTheInputsOfTheirCountsOrder) {
    struct Case {
        int32_t channels;
        std::vector<int32_t> inputs;
    };
    const Case cases[] = {{1, {0}}, {2, {1, 2}}, {3, {0, 1, 2}}, {5, {0, 1, 2, 3, 4}}, {6, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        fake().clearLog();
        ASSERT_TRUE(process->setup(1024, 48000.0f, c.channels));
        const std::vector<float> samples = ramp(1024, c.channels);
        EXPECT_GE(process->process(samples.data(), 1024), 0);
        for (int32_t input = 0; input < 6; ++input) {
            const auto at = std::find(c.inputs.begin(), c.inputs.end(), input);
            const auto& got = fake().received[static_cast<std::size_t>(input)];
            if (at == c.inputs.end()) {
                EXPECT_TRUE(got.empty()) << c.channels << " channels, input " << input;
                continue;
            }
            ASSERT_EQ(got.size(), 1024u) << c.channels << " channels, input " << input;
            EXPECT_EQ(got[5], 50.0f + static_cast<float>(at - c.inputs.begin())) << c.channels << ", " << input;
        }
        process->stop();
        fake().received.assign(8, {});
    }
    for (const int32_t channels : {7, 8}) {
        fake().clearLog();
        EXPECT_FALSE(process->setup(1024, 48000.0f, channels));
        EXPECT_TRUE(fake().log.empty()) << channels;
    }
}

TEST_F(EncoderProcess, SetupFailsWhenTheEffectRefusesOrItsResumeThrows) {
    fake().refuseArrangement = true;
    EXPECT_FALSE(process->setup(1024, 48000.0f, 6));
    EXPECT_TRUE(requestsOf(EffectOpcode::SuspendResume).empty());
    fake().refuseArrangement = false;
    fake().throwOnResume = true;
    EXPECT_FALSE(process->setup(1024, 48000.0f, 6));
    fake().throwOnResume = false;
    fake().namedFault = "EncoderConfigError";  // an effect that keeps its faults inside
    EXPECT_FALSE(process->setup(1024, 48000.0f, 6));
    EXPECT_EQ(process->effect()->faultText(), "EncoderConfigError");
    fake().namedFault = nullptr;
    EXPECT_TRUE(process->setup(1024, 48000.0f, 6));
    EXPECT_FALSE(process->setup(0, 48000.0f, 6));
    EXPECT_FALSE(process->setup(1024, 48000.0f, 9));
}

TEST_F(EncoderProcess, ProcessDeinterleavesAndReportsTheBlockBytes) {
    ASSERT_TRUE(process->setup(1024, 48000.0f, 3));
    const std::vector<float> samples = ramp(1024, 3);
    // Three runs bring 3 * 1024 = 3072 frames, too few for a coded block, and answer 0. The fourth
    // reaches 4096 and gives the block's 16384 bytes.
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(process->process(samples.data(), 1024), 0);
    }
    EXPECT_EQ(process->process(samples.data(), 1024), 16384);
    EXPECT_EQ(process->getOutput()[1], 1);
    for (int32_t c = 0; c < 3; ++c) {
        const auto& got = fake().received[static_cast<std::size_t>(c)];
        ASSERT_EQ(got.size(), 4096u);
        // The fake appends each run, so index 2047 is the last frame of the second run. For
        // channel 2 that is 1023 * 10 + 2 = 10232.
        EXPECT_EQ(got[1023 + 1024], 1023.0f * 10 + static_cast<float>(c));
    }
    EXPECT_TRUE(fake().received[3].empty());
    const auto runs = requestsOf(EffectOpcode::ProcessVariableIo);
    // The effect is told the full size of output 0, not the size of one block.
    EXPECT_EQ(runs.back()->capacity, 139264);
}

TEST_F(EncoderProcess, ALongRunGoesInPiecesWhoseBytesFollowEachOther) {
    ASSERT_TRUE(process->setup(1024, 48000.0f, 2));
    const std::vector<float> samples = ramp(9000, 2);
    fake().clearLog();
    // Two blocks take 2 * 4096 = 8192 of the 9000 frames; the other 808 stay in the effect and
    // yield no bytes yet.
    EXPECT_EQ(process->process(samples.data(), 9000), 2 * 16384);
    std::vector<int32_t> frames;
    for (const FakeRequest* request : requestsOf(EffectOpcode::ProcessVariableIo)) {
        frames.push_back(request->frames);
    }
    // The run is cut to the block size given to setup(): eight pieces of 1024 frames, then 9000 -
    // 8192 = 808.
    EXPECT_EQ(frames, (std::vector<int32_t>{1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 808}));
    const uint8_t* out = process->getOutput();
    // The first block's bytes count up with their index, cut to eight bits, so index 16383 holds
    // 255. The 7 right after it shows that the second block was put behind the first and not over
    // it.
    EXPECT_EQ(out[16383], static_cast<uint8_t>(16383));
    EXPECT_EQ(out[16384], 7);  // the second block's first byte
    EXPECT_EQ(fake().received[1].size(), 9000u);
}

TEST_F(EncoderProcess, ZeroFramesStillSendTheRequestAndFlushSendsNoInputs) {
    ASSERT_TRUE(process->setup(1024, 48000.0f, 2));
    fake().clearLog();
    // With zero frames a null sample pointer is accepted, and the effect is still called, since it
    // may have a block ready.
    EXPECT_EQ(process->process(nullptr, 0), 16384);
    EXPECT_EQ(process->flush(), 16384);
    const auto requests = requestsOf(EffectOpcode::ProcessVariableIo);
    ASSERT_EQ(requests.size(), 2u);
    // Neither request carries samples; what sets them apart for the effect is that process() hands
    // over input buffers and flush() hands over none.
    EXPECT_TRUE(requests[0]->withInputs);
    EXPECT_EQ(requests[0]->frames, 0);
    EXPECT_FALSE(requests[1]->withInputs);
}

TEST_F(EncoderProcess, AThrowingRefusingOrOverclaimingEffectFailsTheRequest) {
    ASSERT_TRUE(process->setup(1024, 48000.0f, 2));
    const std::vector<float> samples = ramp(1024, 2);
    fake().throwOnProcess = true;
    EXPECT_EQ(process->process(samples.data(), 1024), -1);
    EXPECT_EQ(process->flush(), -1);
    fake().throwOnProcess = false;
    fake().refuseProcess = true;
    EXPECT_EQ(process->process(samples.data(), 1024), -1);
    fake().namedFault = "RunTimeError";
    EXPECT_EQ(process->process(samples.data(), 1024), -1);
    EXPECT_EQ(process->effect()->faultText(), "RunTimeError") << "a refused request asks why";
    fake().namedFault = nullptr;
    fake().refuseProcess = false;
    fake().claimedBytes = 139264 + 1;
    EXPECT_EQ(process->flush(), -1);
    EXPECT_EQ(process->process(samples.data(), -5), -1);
    process->stop();
    EXPECT_EQ(process->process(samples.data(), 10), -1);  // not set up
}

TEST_F(EncoderProcess, SelectorsAndTheTwoParameters) {
    fake().codingMode = 5;
    fake().lfe = 0;
    EXPECT_EQ(process->getCodingMode(), 5);
    EXPECT_FALSE(process->hasLfe());
    process->setMonitor(true);
    process->setPadWithZero(false);
    // Each pair is a parameter index and its value: the monitor is parameter 0 and zero padding is
    // parameter 2, with on and off sent as 1.0 and 0.0.
    EXPECT_EQ(fake().parameters, (std::vector<std::pair<int32_t, float>>{{0, 1.0f}, {2, 0.0f}}));
    EXPECT_TRUE(process->isMonitor());
    EXPECT_FALSE(process->isPadWithZero());
    // The monitor length is limited by the monitor buffers, and these exist only after a setup()
    // with the monitor on.
    ASSERT_TRUE(process->setup(1024, 48000.0f, 6));
    fake().monS = 14460;
    // The effect's number is divided by the 4 bytes of a float: 14460 / 4 = 3615. The 2^30 below
    // would give 268435456 samples and is cut to 34816.
    EXPECT_EQ(process->getMonitorLength(), 3615);
    fake().monS = intptr_t{1} << 30;
    EXPECT_EQ(process->getMonitorLength(), 139264 / 4);  // never more than the buffers hold
}

TEST_F(EncoderProcess, StopSuspendsAndEmptiesEveryBuffer) {
    process->setMonitor(true);
    ASSERT_TRUE(process->setup(1024, 48000.0f, 6));
    fake().clearLog();
    process->stop();
    ASSERT_EQ(fake().log.size(), 1u);
    EXPECT_EQ(fake().log[0].opcode, op(EffectOpcode::SuspendResume));
    EXPECT_EQ(fake().log[0].value, 0);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(process->outputBytes(i), 0u);
    }
    EXPECT_EQ(process->inputBytes(0), 0u);
    // A monitor pointer fetched before stop() must not be kept, as its buffer has been emptied.
    EXPECT_EQ(process->getMonitorBuffer(0), nullptr);
}

TEST_F(EncoderProcess, StateTravelsAsTheBankChunkInOneWrite) {
    std::iota(fake().chunk.begin(), fake().chunk.end(), uint8_t{0});
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_TRUE(process->writeState(stream.get()));
    EXPECT_EQ(stream->bytes(), fake().chunk);
    EXPECT_EQ(stream->writeSizes(), std::vector<int32>{920});
    EXPECT_EQ(requestsOf(EffectOpcode::GetChunk).back()->index, 0);
    fake().clearLog();
    ASSERT_TRUE(process->readState(stream.get()));
    const auto set = requestsOf(EffectOpcode::SetChunk);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0]->index, 0);
    EXPECT_EQ(set[0]->value, 920);
    EXPECT_EQ(fake().lastChunk, fake().chunk);
}

TEST_F(EncoderProcess, StateIsRefusedWithoutChunksAndForEmptyFullShortOrOversizedStreams) {
    auto full = HostRef<MemoryStream>::adopt(new MemoryStream(100));
    EXPECT_FALSE(process->writeState(full.get()));  // a short write
    fake().chunk.clear();
    auto sink = HostRef<MemoryStream>::adopt(new MemoryStream());
    EXPECT_FALSE(process->writeState(sink.get()));  // an empty chunk
    auto empty = HostRef<MemoryStream>::adopt(new MemoryStream());
    auto oversized = HostRef<MemoryStream>::adopt(new MemoryStream());
    std::vector<uint8_t> big(64 * 1024 + 1, 1);
    int32 done = 0;
    oversized->write(big.data(), static_cast<int32>(big.size()), &done);
    auto shortRead = HostRef<ShortReadStream>::adopt(new ShortReadStream());
    fake().clearLog();
    EXPECT_FALSE(process->readState(empty.get()));
    EXPECT_FALSE(process->readState(oversized.get()));
    EXPECT_FALSE(process->readState(shortRead.get()));
    EXPECT_TRUE(requestsOf(EffectOpcode::SetChunk).empty());
    fake().chunk.assign(920, 3);
    process->effect()->record()->flags = 0;  // an effect without chunk state
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    EXPECT_FALSE(process->writeState(stream.get()));
    stream->write(big.data(), 920, &done);
    EXPECT_FALSE(process->readState(stream.get()));
    EXPECT_TRUE(requestsOf(EffectOpcode::GetChunk).empty());
    EXPECT_TRUE(requestsOf(EffectOpcode::SetChunk).empty());
}
