// DTSExportHandler.so driven as a host that renders exports on threads of its own drives it: two
// exports at once, each with its own handler and encoder, share the process's one stream.
#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "DTSEffectContract.h"
#include "Decoders.h"
#include "E2eHarness.h"
#include "TestEnv.h"
#include "interfaceids.h"
#include "ipluginterfaces.h"
#include "modulehost.h"

using namespace Corvane;
using namespace modulehost;

namespace {

constexpr int32 kRate = 48000;
constexpr int32 kChannels = 6;
constexpr int32 kFrames = kRate / 5;  // 0.2 s
constexpr int32 kWriteFrames = 1500;  // the handler cuts it into its runs of 1024
constexpr int kRounds = 5;

// 0.2 s of 5.1, a tone of its own in each channel.
std::vector<float> fiveOneSignal() {
    std::vector<float> samples(static_cast<std::size_t>(kFrames) * kChannels);
    for (int32 i = 0; i < kFrames; ++i) {
        for (int32 c = 0; c < kChannels; ++c) {
            const double hz = 200.0 + 150.0 * c;
            samples[static_cast<std::size_t>(i) * kChannels + c] =
                static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
        }
    }
    return samples;
}

std::unique_ptr<ModuleHost> loadHandler() {
    std::string error;
    auto host = ModuleHost::load(DTS_EXPORT_HANDLER_PATH, error);
    EXPECT_TRUE(host) << error;
    return host;
}

// One export: its handler, host context, encoder, settings and output, made on the thread that
// constructs it and usable from any thread after.
class Export {
public:
    Export(const ModuleHost& host, const std::string& pathText) {
        const auto handlerClass = host.findClass("AudioFileHandler");
        if (!handlerClass) {
            return;
        }
        handler = host.create<IAudioFileHandler>(handlerClass->info.classId, kAudioFileHandlerIID);
        if (!handler || handler->connectHost(static_cast<IHostContext*>(context.get())) != kResultOk) {
            return;
        }
        encoder = HostRef<IAudioEncoder>::adopt(handler->createEncoder());
        attributes->setInteger("AudioSampleSize", 32);
        attributes->setFloat("AudioSampleRate", kRate);
        attributes->setInteger("AudioChannels", kChannels);
        auto path = HostRef<HostPath>::adopt(new HostPath(pathText));
        attributes->setObject("FilePath", static_cast<IHostPath*>(path.get()));
    }
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;
    ~Export() {
        encoder.reset();
        if (handler) {
            handler->disconnectHost();
        }
    }

    bool made() const { return static_cast<bool>(encoder); }
    tresult open() { return encoder->open(static_cast<IHostStream*>(output.get()), attributes.get()); }
    // The signal in writes of kWriteFrames, then the flush; false when a write answers otherwise.
    bool writeAll(const std::vector<float>& signal) {
        for (int32 done = 0; done < kFrames; done += kWriteFrames) {
            const int32 n = std::min(kWriteFrames, kFrames - done);
            if (encoder->write(signal.data() + static_cast<std::ptrdiff_t>(done) * kChannels, n) != n) {
                return false;
            }
        }
        return encoder->write(nullptr, 0) == 0;
    }
    tresult close() { return encoder->close(); }
    // The whole export: open, write, close; false at the first step that fails.
    bool run(const std::vector<float>& signal) {
        return open() == kResultOk && writeAll(signal) && close() == kResultOk;
    }
    const std::vector<uint8>& stream() const { return output->bytes(); }
    // The effect's fault text the handler left in the settings when it refused the open.
    std::string fault() const { return attributes->text("EncoderFault").value_or(""); }

private:
    HostRef<HostContext> context = HostRef<HostContext>::adopt(new HostContext());
    HostRef<IAudioFileHandler> handler;
    HostRef<IAudioEncoder> encoder;
    HostRef<HostAttributes> attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    HostRef<MemoryStream> output = HostRef<MemoryStream>::adopt(new MemoryStream());
};

// What the two threads of a round did.
struct Outcome {
    tresult opened = kResultFailed;
    bool written = false;
    tresult closed = kResultFailed;
};

// Both threads open at once and both have opened before either writes, so whichever wins the
// stream, the other's open meets it.
std::array<Outcome, 2> exportAtOnce(Export& first, Export& second, const std::vector<float>& signal) {
    std::array<Outcome, 2> outcomes;
    std::barrier<> start(2);
    std::barrier<> opened(2);
    auto exportOn = [&](Export& job, Outcome& outcome) {
        start.arrive_and_wait();
        outcome.opened = job.open();
        opened.arrive_and_wait();
        if (outcome.opened == kResultOk) {
            outcome.written = job.writeAll(signal);
        }
        outcome.closed = job.close();
    };
    std::thread a(exportOn, std::ref(first), std::ref(outcomes[0]));
    std::thread b(exportOn, std::ref(second), std::ref(outcomes[1]));
    a.join();
    b.join();
    return outcomes;
}

// The stream as ffmpeg and dcadec decode it: every frame, at least the 0.2 s, no complaint from
// either (the frames are padded to the PCM frame's size, which dcadec skips).
void expectDecodable(const std::vector<uint8>& stream, const std::string& name) {
    ENCTEST_REQUIRE_TOOL("ffmpeg");
    ENCTEST_REQUIRE_TOOL("dcadec");
    enctest::ScratchDir scratch;
    const std::string file = scratch.File(name + ".dts");
    e2e::WriteFile(file, stream);
    const e2e::Decoded ffmpeg = e2e::DecodeWithFfmpeg(file, scratch.path);
    EXPECT_EQ(enctest::WithoutX96Notes(ffmpeg.log), "") << name;
    EXPECT_EQ(ffmpeg.sampleRate, kRate) << name;
    ASSERT_FALSE(ffmpeg.pcm.empty()) << name;
    EXPECT_GE(ffmpeg.pcm[0].size(), static_cast<std::size_t>(kFrames)) << name;
    const e2e::Decoded dcadec = e2e::DecodeWithDcadec(file, scratch.path, ffmpeg.channels);
    EXPECT_EQ(dcadec.log, "") << name;
    EXPECT_EQ(dcadec.frames, ffmpeg.frames) << name;
}

class ConcurrentExports : public ::testing::Test {
protected:
    void SetUp() override {
        host = loadHandler();
        ASSERT_TRUE(host);
    }

    enctest::WorkDir work;  // the library's report lands here
    std::unique_ptr<ModuleHost> host;
    const std::vector<float> signal = fiveOneSignal();
};

TEST_F(ConcurrentExports, OfTwoStartedAtOnceOneStreamsAndTheOtherIsRefusedAtOpenByTheOneStreamLimit) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Export first(*host, work.File("first"));
        Export second(*host, work.File("second"));
        ASSERT_TRUE(first.made() && second.made());
        const auto outcomes = exportAtOnce(first, second, signal);
        const int winner = outcomes[0].opened == kResultOk ? 0 : 1;
        const Export& streamed = winner == 0 ? first : second;
        const Export& refused = winner == 0 ? second : first;
        const Outcome& lost = outcomes[static_cast<std::size_t>(1 - winner)];
        ASSERT_EQ(outcomes[static_cast<std::size_t>(winner)].opened, kResultOk);
        EXPECT_TRUE(outcomes[static_cast<std::size_t>(winner)].written);
        EXPECT_EQ(outcomes[static_cast<std::size_t>(winner)].closed, kResultOk);
        EXPECT_EQ(lost.opened, kResultFailed);
        EXPECT_FALSE(lost.written);
        EXPECT_EQ(refused.fault(), DTSEffectContract::Fault::StreamBusy);
        EXPECT_TRUE(refused.stream().empty());
        expectDecodable(streamed.stream(), "round" + std::to_string(round));
    }
}

TEST_F(ConcurrentExports, OneAfterTheOtherBothStreamTheSameBytes) {
    Export first(*host, work.File("first"));
    Export second(*host, work.File("second"));
    ASSERT_TRUE(first.made() && second.made());
    ASSERT_TRUE(first.run(signal));
    ASSERT_TRUE(second.run(signal));
    EXPECT_EQ(first.fault(), "");
    EXPECT_EQ(second.fault(), "");
    EXPECT_EQ(first.stream(), second.stream());
    expectDecodable(second.stream(), "second");
}

// A host may make its objects on its user-interface thread and export on a worker.
TEST_F(ConcurrentExports, AHandlerMadeOnOneThreadExportsOnAnother) {
    Export here(*host, work.File("here"));
    ASSERT_TRUE(here.made());
    ASSERT_TRUE(here.run(signal));
    Export moved(*host, work.File("moved"));
    ASSERT_TRUE(moved.made());
    bool ran = false;
    std::thread worker([&] { ran = moved.run(signal); });
    worker.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(moved.stream(), here.stream());
    expectDecodable(moved.stream(), "moved");
}

}  // namespace
