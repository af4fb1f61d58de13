// DTSExportHandler.so, with TaveloDTSEncoder.so beside it, under a host written from sdk/corvane
// alone: the references every answered interface carries, a stereo export decoded by ffmpeg, the
// channel counts refused, monitor files of a path text longer than the host's buffer, and the
// settings a fresh settings object stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <numbers>

#include "DTSEffectContract.h"
#include "E2eHarness.h"
#include "TestEnv.h"
#include "sdkhost.h"

using namespace Corvane;
using namespace sdkhost;
namespace Setting = DTSEffectContract::Parameter;
namespace fs = std::filesystem;

namespace {

constexpr int32 kRate = 48000;
constexpr float kCodingStereo = 2;    // coding-mode index of 2/0
constexpr float kCodingSurround = 8;  // of 3/2
const std::initializer_list<TUID> kRefused = {kPlugViewIID, kHostContextIID, kHostStreamIID};

// The effect's bank with every program coding the coding-mode index at 1509750 bit/s, padded, in
// Motorola byte order; each value big-endian.
std::vector<uint8> bankOf(float codingIndex, float lfe) {
    float values[Setting::Count] = {};
    values[Setting::CodingMode] = codingIndex;
    values[Setting::Lfe] = lfe;
    values[Setting::PadWithZero] = 1.0f;
    values[Setting::DataRate] = 2.0f;
    values[Setting::ByteMode] = 1.0f;
    std::vector<uint8> bank(DTSEffectContract::Bank::Bytes, 0);
    for (int32 p = 0; p < DTSEffectContract::Bank::Programs; ++p) {
        for (int32 i = 0; i < Setting::Count; ++i) {
            uint32 bits = 0;
            std::memcpy(&bits, &values[i], 4);
            uint8* at =
                bank.data() + p * DTSEffectContract::Bank::ProgramBytes + i * DTSEffectContract::Bank::ValueBytes;
            for (int b = 0; b < 4; ++b) {
                at[b] = static_cast<uint8>(bits >> (24 - 8 * b));
            }
        }
    }
    return bank;
}

// Interleaved frames: channel c is a sine of frequencies[c] at half scale.
std::vector<float> tones(int32 frames, std::initializer_list<double> frequencies) {
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(frames) * frequencies.size());
    for (int32 i = 0; i < frames; ++i) {
        for (const double f : frequencies) {
            samples.push_back(static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * f * i / kRate)));
        }
    }
    return samples;
}

// Every identifier answered comes back with a reference of the caller's own, given back by one
// release; a refused one answers kNoInterface and null. The object holds the caller's one reference.
void expectAnswers(FUnknown* object, std::initializer_list<TUID> answered, const char* what) {
    for (const TUID& iid : answered) {
        void* out = nullptr;
        ASSERT_EQ(object->queryInterface(iid.data(), &out), kResultOk) << what;
        ASSERT_NE(out, nullptr) << what;
        auto* answer = static_cast<FUnknown*>(out);
        EXPECT_EQ(answer->addRef(), 3u) << what << ": the caller's, the query's and this one";
        EXPECT_EQ(answer->release(), 2u) << what;
        EXPECT_EQ(answer->release(), 1u) << what << ": the query's reference given back";
    }
    for (const TUID& iid : kRefused) {
        void* out = &out;
        EXPECT_EQ(object->queryInterface(iid.data(), &out), kNoInterface) << what;
        EXPECT_EQ(out, nullptr) << what;
    }
}

int64 integerOf(const Attributes& list, const char* key) {
    const AttributeValue* value = list.find(key);
    return value != nullptr && value->isInteger() ? value->value.integer : -1;
}

class HandlerUnderSdkHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module.factory(), nullptr);
        handlerClass = module.findClass("AudioFileHandler");
        void* out = nullptr;
        ASSERT_EQ(module.factory()->createObject(handlerClass.classId, kAudioFileHandlerIID.data(), &out), kResultOk);
        handler.reset(static_cast<IAudioFileHandler*>(out));
        ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
    }
    void TearDown() override {
        if (handler != nullptr) {
            handler->disconnectHost();
        }
    }

    // The attributes of an export at 48 kHz into a bare stream, with the bank as its preset.
    Owned<Attributes> exportAttributes(int64 channels, const std::string& path, const std::vector<uint8>& bank,
                                       bool monitor) {
        Owned<Attributes> list(new Attributes());
        list->set("AudioSampleSize", AttributeValue::fromInteger(32));
        list->set("AudioSampleRate", AttributeValue::fromFloat(kRate));
        list->set("AudioChannels", AttributeValue::fromInteger(channels));
        list->set("AddWaveHeader", AttributeValue::fromInteger(0));
        list->set("Monitor", AttributeValue::fromInteger(monitor ? 1 : 0));
        Owned<Path> file(new Path(path));
        list->set("FilePath", AttributeValue::fromObject(static_cast<IHostPath*>(file.get())));
        Owned<MemoryStream> preset(new MemoryStream());
        preset->bytes = bank;
        list->set("DTSEncoderPreset", AttributeValue::fromObject(static_cast<IHostStream*>(preset.get())));
        return list;
    }

    // Opens an encoder, writes the frames as a host does (writes of 4800 frames, then the 0-frame
    // flush) and closes it; answers the open's result.
    tresult exportFrames(Attributes* list, const std::vector<float>& interleaved, int32 channels,
                         MemoryStream* output) {
        Owned<IAudioEncoder> encoder(handler->createEncoder());
        EXPECT_NE(encoder, nullptr);
        const tresult opened = encoder != nullptr ? encoder->open(output, list) : kResultFailed;
        if (opened != kResultOk) {
            return opened;
        }
        const auto frames = static_cast<int32>(interleaved.size() / static_cast<std::size_t>(channels));
        for (int32 done = 0; done < frames;) {
            const int32 n = std::min(4800, frames - done);
            EXPECT_EQ(encoder->write(interleaved.data() + static_cast<std::ptrdiff_t>(done) * channels, n), n);
            done += n;
        }
        EXPECT_EQ(encoder->write(nullptr, 0), 0);
        EXPECT_EQ(encoder->close(), kResultOk);
        return opened;
    }

    enctest::WorkDir work;  // the effect writes "DTSEncLib.log" into the working folder
    Module module{DTS_EXPORT_HANDLER_PATH};
    Owned<Context> context{new Context()};
    ClassInfoRecord handlerClass{};
    Owned<IAudioFileHandler> handler;
};

}  // namespace

TEST_F(HandlerUnderSdkHost, EveryAnsweredInterfaceHoldsTheCallersReference) {
    IPluginFactory* factory = module.factory();
    for (const TUID& iid : {kAudioFileHandlerIID, kPluginBaseIID, kFUnknownIID, kFObjectClassId}) {
        void* out = nullptr;
        ASSERT_EQ(factory->createObject(handlerClass.classId, iid.data(), &out), kResultOk);
        auto* created = static_cast<FUnknown*>(out);
        EXPECT_EQ(created->addRef(), 2u) << "a live object that the caller alone holds";
        EXPECT_EQ(created->release(), 1u);
        expectAnswers(created, {kAudioFileHandlerIID, kPluginBaseIID, kFUnknownIID, kFObjectClassId}, "handler");
        EXPECT_EQ(created->release(), 0u);
    }
    for (const TUID& iid : kRefused) {
        void* out = &out;
        EXPECT_EQ(factory->createObject(handlerClass.classId, iid.data(), &out), kNoInterface);
        EXPECT_EQ(out, nullptr);
    }
    void* none = &none;
    EXPECT_EQ(factory->createObject(kHostContextIID.data(), kFUnknownIID.data(), &none), kNoInterface);
    EXPECT_EQ(none, nullptr);

    IAudioCodecSettings* settings = handler->createSettings();
    ASSERT_NE(settings, nullptr);
    expectAnswers(settings,
                  {kAudioCodecSettingsIID, kPlugControllerIID, kPlugController2IID, kViewBuilderIID, kFUnknownIID,
                   kFObjectClassId},
                  "settings");
    EXPECT_EQ(settings->release(), 0u);
    IAudioEncoder* encoder = handler->createEncoder();
    ASSERT_NE(encoder, nullptr);
    expectAnswers(encoder, {kAudioEncoderIID, kFUnknownIID, kFObjectClassId}, "encoder");
    EXPECT_EQ(encoder->release(), 0u);
}

// Interleaved L, R of a 2/0 export come out of the decoder as its left and right.
TEST_F(HandlerUnderSdkHost, AStereoExportKeepsEachChannelWhereItWentIn) {
    E2E_REQUIRE_TOOL("ffmpeg");
    auto list = exportAttributes(2, work.File("stereo"), bankOf(kCodingStereo, 0), false);
    Owned<MemoryStream> output(new MemoryStream());
    ASSERT_EQ(exportFrames(list.get(), tones(2 * kRate, {1000.0, 2500.0}), 2, output.get()), kResultOk);
    e2e::WriteFile(work.File("stereo.dts"), output->bytes);
    const e2e::Decoded decoded = e2e::DecodeWithFfmpeg(work.File("stereo.dts"), work.File(""));
    ASSERT_EQ(decoded.channels, 2) << decoded.log;
    EXPECT_EQ(decoded.layout, "stereo");
    EXPECT_EQ(e2e::LoudestChannel(decoded.pcm, 1000.0, kRate), 0) << "the host's left";
    EXPECT_EQ(e2e::LoudestChannel(decoded.pcm, 2500.0, kRate), 1) << "the host's right";
    for (const auto& [channel, frequency] : {std::pair{0, 1000.0}, std::pair{1, 2500.0}}) {
        const double own = e2e::ToneEnergy(decoded.pcm[static_cast<std::size_t>(channel)], frequency, kRate);
        const double other = e2e::ToneEnergy(decoded.pcm[static_cast<std::size_t>(1 - channel)], frequency, kRate);
        EXPECT_LT(other, own * 1e-4) << frequency << " Hz leaks into the other channel";
    }
}

// Seven or eight channels have no inputs of the effect to go to: refused, none dropped.
TEST_F(HandlerUnderSdkHost, ChannelCountsWithoutAnOrderAreRefused) {
    for (const int64 channels : {0, 7, 8}) {
        auto list = exportAttributes(channels, work.File("many"), bankOf(kCodingSurround, 1), false);
        Owned<IAudioEncoder> encoder(handler->createEncoder());
        ASSERT_NE(encoder, nullptr);
        Owned<MemoryStream> output(new MemoryStream());
        EXPECT_EQ(encoder->open(output.get(), list.get()), kInvalidArgument) << channels;
    }
}

// A coding mode that codes none of the inputs the host's channels go to would stream silence with
// every write answered: stereo under the default 1/0, mono (into C) under 2/0 or A+B.
TEST_F(HandlerUnderSdkHost, ACodingModeThatCodesNoneOfTheChannelsIsRefused) {
    constexpr float kCodingMono = 0;  // 1/0
    constexpr float kCodingDual = 1;  // A+B
    for (const auto& [channels, coding] :
         {std::pair<int64, float>{2, kCodingMono}, std::pair<int64, float>{1, kCodingStereo},
          std::pair<int64, float>{1, kCodingDual}}) {
        auto list = exportAttributes(channels, work.File("silent"), bankOf(coding, 0), false);
        Owned<IAudioEncoder> encoder(handler->createEncoder());
        ASSERT_NE(encoder, nullptr);
        Owned<MemoryStream> output(new MemoryStream());
        EXPECT_EQ(encoder->open(output.get(), list.get()), kInvalidArgument) << channels << " under " << coding;
    }
}

// A path text longer than the host's buffer is cut by the host, which answers OK as IHostPath says;
// the cut lands inside the last folder's name, so names built on it would fall into its parent,
// among the user's files. The open fails as without an opener and no file is written anywhere;
// a path that fits gets its six monitor files beside it.
TEST_F(HandlerUnderSdkHost, MonitorFilesAreNeverNamedAfterACutPath) {
    fs::path level = fs::current_path();
    while (level.string().size() < 800) {
        level /= std::string(200, 'd');
    }
    const fs::path last = level / std::string(240, 'm');
    fs::create_directories(last);
    const std::string text = (last / "mix").string();
    ASSERT_GT(text.size(), static_cast<std::size_t>(kHostPathTextSize));
    ASSERT_LT(level.string().size() + 1, static_cast<std::size_t>(kHostPathTextSize - 1)) << "cut in the last name";

    auto list = exportAttributes(6, text, bankOf(kCodingSurround, 1), true);
    Owned<IAudioEncoder> encoder(handler->createEncoder());
    ASSERT_NE(encoder, nullptr);
    Owned<MemoryStream> output(new MemoryStream());
    EXPECT_EQ(encoder->open(output.get(), list.get()), kResultFailed);
    EXPECT_TRUE(context->openedNames.empty()) << context->openedNames.front();
    for (const auto& entry : fs::recursive_directory_iterator(fs::current_path())) {
        EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "DTSEncLib.log") << entry.path();
    }

    auto fits = exportAttributes(6, (fs::current_path() / "mix").string(), bankOf(kCodingSurround, 1), true);
    Owned<MemoryStream> coded(new MemoryStream());
    ASSERT_EQ(exportFrames(fits.get(), std::vector<float>(6 * 9000, 0.25f), 6, coded.get()), kResultOk);
    for (const char* name : {"C", "L", "R", "SL", "SR", "LFE"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::current_path() / (std::string("mixMon") + name + ".wav"))) << name;
    }
    EXPECT_EQ(context->openedNames.size(), 6u);
}

// Whatever value a host's controls start at (0 for all is 44.1 kHz without a header), a fresh
// settings object stores a pair the interlocks allow.
TEST_F(HandlerUnderSdkHost, FreshSettingsStoreWhatTheInterlocksAllow) {
    for (const int32 start : {0, 1}) {
        context->parameterStart = start;
        Owned<IAudioCodecSettings> settings(handler->createSettings());
        ASSERT_NE(settings, nullptr);
        Owned<Attributes> stored(new Attributes());
        ASSERT_EQ(settings->store(stored.get()), kResultOk);
        const AttributeValue* rate = stored->find("AudioSampleRate");
        ASSERT_TRUE(rate != nullptr && rate->isFloat());
        const bool at44k = rate->value.floating == 44100.0;
        const int64 header = integerOf(*stored, "AddWaveHeader");
        const int64 use441 = integerOf(*stored, "Use441SampleRate");
        const int64 cpt = integerOf(*stored, "AddCptExtension");
        if (at44k) {
            EXPECT_EQ(header, 1) << "start " << start << ": 44.1 kHz always has a header";
            EXPECT_EQ(use441, 0) << start;
            EXPECT_EQ(cpt, 0) << start;
        }
        EXPECT_TRUE(cpt == 0 || (!at44k && header == 0)) << start << ": .cpt only at 48 kHz without a header";
        EXPECT_TRUE(use441 == 0 || (!at44k && header == 1)) << start << ": the 44.1 kHz header only at 48 kHz";
    }
}
