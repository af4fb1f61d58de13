// TaveloDTSEncoder through the stand-in host, driven as the export handler drives it, against the
// encoder library's own output and the independent decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "DTSEffectContract.h"
#include "DTSEncLib.h"
#include "Decoders.h"
#include "E2eHarness.h"
#include "EffectChunk.h"
#include "QpxEffectHost.h"

namespace {

using effecthost::EffectLibrary;
using effecthost::HostedEffect;
using Rows = std::vector<std::vector<float>>;

// Full scale of a 24-bit sample, 2^23. It lifts the effect's float samples to the range the
// library is fed directly, and squared it lifts their energy to that of the decoded samples.
constexpr float G = 8388608.0f;
// Indexed by the data-rate setting, so the order must match the effect's own: index 2 stands for
// 1509750 bit/s.
constexpr int32_t BitRates[] = {754500, 1234800, 1509750};
constexpr int32_t RunFrames = 1024;
// 1024 * 136 / 4 = 34816 floats, or 139264 bytes. The same size serves output 0, which holds
// stream bytes, and the preview outputs, which hold samples.
constexpr size_t OutputFloats = RunFrames * 136 / sizeof(float);  // the handler's buffers
// One tone per input C, L, R, SL, SR, LFE.
constexpr double Tones[6] = {500, 800, 1300, 2100, 3400, 70};

// A channel layout: its coding-mode index and LFE switch, the input of each library row, and
// where both decoders put each row (WAVE order).
struct Layout {
    float codingIndex;
    float lfe;
    // Entry r is the input fed to library row r, and entry r of decodedPlace is the decoder
    // channel where that row must come out. In Surround51, row 0 takes input 0 (C, 500 Hz) and is
    // expected in channel 2; row 5 (LFE, 70 Hz) is expected in channel 3. Both lists must have the
    // same length.
    std::vector<int> inputs;
    std::vector<int> decodedPlace;
};
const Layout Surround51{8, 1, {0, 1, 2, 3, 4, 5}, {2, 0, 1, 4, 5, 3}};
// The two rows take inputs 1 and 2, so the centre tone of input 0 must not be expected in a stereo
// stream.
const Layout Stereo{2, 0, {1, 2}, {0, 1}};

// The settings the stored chunk carries.
struct Program {
    // The members are floats because they are stored as they stand in the chunk. The coding mode
    // and data rate are indices, not AMODE numbers or bit rates, and the rest are switches where
    // nonzero means on.
    float preview = 0;
    float lfe = 1;
    float pad = 1;
    float codingIndex = 8;  // AMODE 9
    float dataRate = 2;
    float motorola = 1;
};

struct Export {
    std::vector<uint8_t> bytes;
    // Row r gathers what output r + 1 delivered. The six rows stay empty when the preview is off.
    Rows preview = Rows(6);
    std::vector<intptr_t> previewLengths;  // MonS answers after each delivered block
    int32_t canaryFaults = 0;
};

// A failed load is recorded without ending the test, and the pointer returned is then null.
std::shared_ptr<EffectLibrary> plugin() {
    std::string error;
    auto library = EffectLibrary::load(TAVELO_DTS_ENCODER_PATH, &error);
    EXPECT_TRUE(library) << error;
    return library;
}

// The 0.3 amplitude stays well below full scale, and the distinct frequency of each input lets a
// later search tell which channel it ended up in.
Rows tones(int32_t rate, size_t frames) {
    Rows in(6, std::vector<float>(frames));
    for (int c = 0; c < 6; ++c)
        for (size_t i = 0; i < frames; ++i)
            in[c][i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * Tones[c] * double(i) / rate));
    return in;
}

// Overwrites the first 28 bytes of the bank, the seven values of its first program, and leaves the
// rest as the effect gave it. The bank must already hold that much.
void storeProgram(std::vector<uint8_t>& bank, const Program& p) {
    // The position in this array is the parameter index, so the order is fixed: the coding mode at
    // index 4 lands at byte 16. Index 3 has no member in Program and is stored as 0.
    const float values[7] = {p.preview, p.lfe, p.pad, 0, p.codingIndex, p.dataRate, p.motorola};
    for (int i = 0; i < 7; ++i)
        EffectChunk::storeFloat(bank.data() + 4 * i, values[i]);
}

// Open, 44100, OrTi, SetChunk, Preview and Pad, block size, rate, interface version, arrangement
// (unless a host that sends none is played), resume.
std::unique_ptr<HostedEffect> setUpLikeTheExport(const std::shared_ptr<EffectLibrary>& library, const Program& p,
                                                 int32_t rate, bool arrangement = true) {
    auto effect = HostedEffect::create(library);
    effect->open();
    effect->setSampleRate(44100);
    effect->vendorSpecific(QpxCode::VendorCallIndex, DTSEffectContract::VendorSelector::OrTi);
    // False asks for the whole bank and true for a single program; setChunk below must be given
    // the same form.
    std::vector<uint8_t> bank = effect->getChunk(false);
    storeProgram(bank, p);
    effect->setChunk(bank, false);
    effect->setParameter(0, p.preview);
    effect->setParameter(2, p.pad);
    effect->setBlockSize(RunFrames);
    // Replaces the 44100 set at the start. It must come before resume, which prepares the stream
    // for the rate then in force.
    effect->setSampleRate(static_cast<float>(rate));
    EXPECT_EQ(effect->getInterfaceVersion(), 2200);
    if (arrangement)
        effect->setSpeakerArrangement(6, p.preview != 0 ? 7 : 1);
    // The effect is returned already resumed, so callers can send requests at once and must
    // suspend and close it themselves.
    effect->resume();
    return effect;
}

// Runs of at most 1024 frames, then a flush of 0 frames, suspend and Close.
Export exportThroughEffect(const Program& p, int32_t rate, const Rows& input, bool arrangement = true) {
    Export result;
    auto effect = setUpLikeTheExport(plugin(), p, rate, arrangement);
    // Output 0 is the stream and outputs 1 to 6 are the preview rows, so seven buffers are passed
    // with the preview on and one without.
    Rows outputs(p.preview != 0 ? 7 : 1, std::vector<float>(OutputFloats, 0.0f));
    auto deliver = [&](int32_t done) {
        // Output 0 is declared as floats but filled with coded bytes, and done counts those bytes,
        // not samples.
        const auto* bytes = reinterpret_cast<const uint8_t*>(outputs[0].data());
        result.bytes.insert(result.bytes.end(), bytes, bytes + done);
        if (done <= 0 || p.preview == 0)
            return;
        // MonS answers in bytes, hence the division: 14464 / 4 = 3616 samples for the first block.
        // Asking changes the next answer, so it is asked once per delivered block and not after a
        // request that wrote nothing.
        intptr_t length = effect->vendorSpecific(QpxCode::VendorCallIndex, DTSEffectContract::VendorSelector::MonS) / 4;
        result.previewLengths.push_back(length);
        for (int r = 0; r < 6; ++r)
            result.preview[r].insert(result.preview[r].end(), outputs[1 + r].begin(), outputs[1 + r].begin() + length);
    };
    const size_t frames = input[0].size();
    for (size_t at = 0; at < frames; at += RunFrames) {
        // The last run may be shorter. With 9692 frames there are nine runs of 1024 and one of
        // 476.
        size_t n = std::min<size_t>(RunFrames, frames - at);
        Rows run(6);
        for (int c = 0; c < 6; ++c)
            run[c].assign(input[c].begin() + at, input[c].begin() + at + n);
        int32_t done = 0;
        EXPECT_EQ(effect->processVariableIo(run, outputs, &done), 1);
        deliver(done);
    }
    int32_t done = 0;
    // A request without inputs is the flush: it brings out the samples still held back, so its
    // bytes are delivered like those of the other requests.
    EXPECT_EQ(effect->processVariableIo({}, outputs, &done), 1);
    deliver(done);
    effect->suspend();
    result.canaryFaults = effect->canaryFaults();
    effect->close();
    return result;
}

// The library driven directly with the same configuration: the blocks of the input padded with
// silence until the filter banks' delay (481 samples at the coding rate, and the rate-halving
// filter's 128 above 48 kHz) is out too; each frame's bytes taken from its 16-bit words in order.
std::vector<uint8_t> libraryOwnStream(const Program& p, const Layout& layout, int32_t rate, const Rows& input) {
    // The configuration keeps a pointer to this stream, so it is declared first and outlives the
    // encoder's use of it.
    std::ostringstream messages;
    DTSEncConfig c{};
    c.pMsgStream = &messages;
    c.nEncMode = 2;
    c.nDialNorm = 31;
    c.nMonitor = static_cast<int32_t>(p.preview);
    c.nSampFreq = rate;
    c.nBitRate = BitRates[static_cast<int>(p.dataRate)];
    c.nLFE = p.lfe != 0 ? 2 : 0;
    // The coding-mode index skips AMODE 3: indices 0 to 2 are the AMODE itself, and higher ones
    // are one less than it, so index 8 gives 9.
    c.AMODE = p.codingIndex > 2 ? static_cast<int32_t>(p.codingIndex) + 1 : static_cast<int32_t>(p.codingIndex);
    c.cByteOrder = p.motorola != 0 ? 'm' : 'i';
    c.nBitStreamMode = p.pad != 0 ? 0 : 1;
    c.nPCMR = 24;
    c.nInputCh = 6;
    // The block size, stride, frame counts and buffers read below are not set by the caller, so
    // they must not be read before this call.
    DTSEncInit(&c);
    const size_t frames = input[0].size(), block = static_cast<size_t>(c.nBlockSamples);
    // Above 48 kHz the coding rate is half the input rate, so the 481 samples count double: 962 +
    // 128 = 1090 input samples.
    const size_t delay = rate > 48000 ? 2 * 481 + 128 : 481;
    std::vector<uint8_t> bytes;
    // Codes as many whole blocks as cover input and delay together. With blocks of 4096 at 48 kHz,
    // 3614 frames need 4095 samples and fit one block, while 3616 need 4097 and take two.
    for (size_t start = 0; start < frames + delay; start += block) {
        // Rows lie nInStride samples apart in the input buffer, which may differ from the block
        // length. Past the end of the input the row is filled with zeros, so nothing from the
        // previous block remains.
        for (size_t r = 0; r < layout.inputs.size(); ++r)
            for (size_t i = 0; i < block; ++i)
                c.pInBuf[r * c.nInStride + i] = start + i < frames ? input[layout.inputs[r]][start + i] * G : 0.0f;
        DTSEncEncodeBlock(&c);
        for (int f = 0; f < c.nFramesPerBlock; ++f)
            for (int b = 0; b < c.nFrameBytes; ++b) {
                uint16_t word = static_cast<uint16_t>(c.pBitStream[f * c.nFrameWords + b / 2]);
                // Motorola order puts the high byte of a word at even positions and Intel order
                // puts it at odd ones. For b = 0 this is true with 'm' and false with 'i'.
                bool high = (b % 2 == 0) == (c.cByteOrder == 'm');
                bytes.push_back(static_cast<uint8_t>(high ? word >> 8 : word & 0xFF));
            }
    }
    DTSEncClose(&c);
    return bytes;
}

struct Case {
    int32_t rate;
    // An index into BitRates, not a rate in bits.
    int dataRate;
    bool motorola;
    bool pad;
};

// 5.1 where the library codes it; at 88.2 kHz and at the lowest rate at 96 kHz it codes stereo only.
const Layout& layoutFor(const Case& c) {
    // The result refers to one of the two file-level constants, so callers may keep the reference.
    return c.rate == 88200 || (c.rate == 96000 && c.dataRate == 0) ? Stereo : Surround51;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // Test names may hold only letters, digits and underscores and must be unique, so all four
    // members go into the name, as in 48000Hz_754500_Motorola_padded.
    const Case& c = info.param;
    return std::to_string(c.rate) + "Hz_" + std::to_string(BitRates[c.dataRate]) +
           (c.motorola ? "_Motorola" : "_Intel") + (c.pad ? "_padded" : "_unpadded");
}

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    // Four rates, three data rates, two byte orders and two padding forms give 48 cases.
    for (int32_t rate : {44100, 48000, 88200, 96000})
        for (int dataRate = 0; dataRate < 3; ++dataRate)
            for (bool motorola : {false, true})
                for (bool pad : {false, true})
                    cases.push_back({rate, dataRate, motorola, pad});
    return cases;
}

// The decoder played every frame and put each input's tone into its channel.
void expectDecoded(const e2e::Decoded& d, const Layout& layout, int frames, const char* decoder) {
    EXPECT_EQ(d.frames, frames) << decoder;
    // The channel count is asserted before the loop compares places. A failure here leaves this
    // helper but not the test that called it.
    ASSERT_EQ(d.pcm.size(), layout.inputs.size()) << decoder;
    for (size_t r = 0; r < layout.inputs.size(); ++r)
        EXPECT_EQ(e2e::LoudestChannel(d.pcm, Tones[layout.inputs[r]], d.sampleRate), layout.decodedPlace[r])
            << decoder << ": input " << layout.inputs[r];
}

class ExportSequence : public ::testing::TestWithParam<Case> {
protected:
    e2e::TempDir dir;
};

TEST_P(ExportSequence, DeliversTheLibrarysOwnStreamWhichTheDecodersPlay) {
    const Case& c = GetParam();
    const Layout& layout = layoutFor(c);
    Program p;
    p.codingIndex = layout.codingIndex;
    p.lfe = layout.lfe;
    p.dataRate = static_cast<float>(c.dataRate);
    p.motorola = c.motorola ? 1.0f : 0.0f;
    p.pad = c.pad ? 1.0f : 0.0f;
    // The block length in input samples, twice as long above 48 kHz because the coder halves the
    // rate. Two blocks and 1500 frames, with the delay added, fill exactly three blocks: 9692 +
    // 481 = 10173 of 12288 at 48 kHz.
    const size_t block = c.rate > 48000 ? 8192 : 4096;
    const Rows input = tones(c.rate, 2 * block + 1500);
    Export exported = exportThroughEffect(p, c.rate, input);
    EXPECT_EQ(exported.canaryFaults, 0);
    const std::vector<uint8_t> expected = libraryOwnStream(p, layout, c.rate, input);
    // The comparison with the library comes before the tools are asked for, so it does not depend
    // on a decoder being installed.
    ASSERT_EQ(exported.bytes.size(), expected.size());
    EXPECT_TRUE(exported.bytes == expected) << "the effect's bytes differ from the library's";

    E2E_REQUIRE_TOOL("ffmpeg");
    E2E_REQUIRE_TOOL("dcadec");
    const std::string file = dir.File("export.dts");
    e2e::WriteFile(file, exported.bytes);
    // Three blocks, of 4 frames at 44.1 and 88.2 kHz and of 8 at 48 and 96 kHz, which makes 12 or
    // 24 frames.
    const int frames = 3 * ((c.rate == 44100 || c.rate == 88200) ? 4 : 8);
    e2e::Decoded ffmpeg = e2e::DecodeWithFfmpeg(file, dir.File(""));
    EXPECT_EQ(enctest::WithoutX96Notes(ffmpeg.log), "");
    expectDecoded(ffmpeg, layout, frames, "ffmpeg");
    e2e::Decoded dcadec = e2e::DecodeWithDcadec(file, dir.File(""), static_cast<int>(layout.inputs.size()));
    expectDecoded(dcadec, layout, frames, "dcadec");
}

INSTANTIATE_TEST_SUITE_P(EveryRateAndForm, ExportSequence, ::testing::ValuesIn(everyCase()), caseName);

// The filter bank runs about 480 samples behind its input: the last sample of every length must
// still reach the stream. A short burst ends each input; a decoder must give all of it back.
TEST(FlushTail, TheLastSamplesOfEveryLengthReachTheStream) {
    E2E_REQUIRE_TOOL("ffmpeg");
    constexpr double Burst = 2000;
    constexpr size_t BurstFrames = 240;
    Program p;
    // In the stereo layout just inputs 1 and 2 are coded, so the burst below goes into both of
    // them.
    p.codingIndex = Stereo.codingIndex;
    p.lfe = Stereo.lfe;
    for (int32_t rate : {44100, 48000})
        for (size_t frames : {3614, 3616, 4095, 4096, 4097, 8191, 12287, 12288}) {
            e2e::TempDir dir;
            Rows input(6, std::vector<float>(frames, 0.0f));
            for (size_t i = frames - BurstFrames; i < frames; ++i)
                input[1][i] = input[2][i] =
                    0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * Burst * double(i) / rate));
            const Export exported = exportThroughEffect(p, rate, input);
            EXPECT_TRUE(exported.bytes == libraryOwnStream(p, Stereo, rate, input))
                << rate << " Hz, " << frames << " frames";
            e2e::WriteFile(dir.File("tail.dts"), exported.bytes);
            const e2e::Decoded d = e2e::DecodeWithFfmpeg(dir.File("tail.dts"), dir.File(""));
            ASSERT_EQ(d.pcm.size(), 2u) << rate << " Hz, " << frames << " frames: " << d.log;
            // Energy grows with the square of the amplitude, so the sent energy is scaled by G
            // twice. The coding is lossy, hence a bound of 70 percent instead of equality.
            const double sent = G * G * e2e::ToneEnergy(input[1], Burst, rate);
            EXPECT_GT(e2e::ToneEnergy(d.pcm[0], Burst, rate), 0.7 * sent) << rate << " Hz, " << frames << " frames";
        }
}

class PluginTest : public ::testing::Test {
protected:
    e2e::TempDir dir;
};

TEST_F(PluginTest, ThePreviewCarriesTheCodedChannelsInCodingOrder) {
    Program p;
    p.preview = 1;
    const Rows input = tones(48000, 3 * 4096);
    Export exported = exportThroughEffect(p, 48000, input);
    EXPECT_EQ(exported.canaryFaults, 0);
    EXPECT_TRUE(exported.bytes == libraryOwnStream(p, Surround51, 48000, input));
    // 12288 frames and the delay of 481 need a fourth block, which the flush delivers.
    ASSERT_EQ(exported.previewLengths.size(), 4u);
    // The first block's preview is 480 samples short because the filter bank has not yet filled:
    // 3616 samples, then 4096 for each later block.
    EXPECT_EQ(exported.previewLengths[0], 4096 - 480);
    for (size_t b = 1; b < 4; ++b)
        EXPECT_EQ(exported.previewLengths[b], 4096);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(e2e::LoudestChannel(exported.preview, Tones[c], 48000), c) << "output " << c + 1;
    EXPECT_GT(e2e::ToneEnergy(exported.preview[1], Tones[1], 48000), 1e3) << "the preview is audible";

    Export high = exportThroughEffect(p, 96000, tones(96000, 2 * 8192));
    EXPECT_FALSE(high.bytes.empty());
    for (const auto& output : high.preview)
        EXPECT_EQ(std::count(output.begin(), output.end(), 0.0f), long(output.size()))
            << "the library gives no preview above 48 kHz";
}

// The channels the contract says each coding mode codes, LFE included, are what the built plug-in
// previews, in that order: the handler names its monitor files and dtsexport its inputs after them.
TEST_F(PluginTest, EveryCodingModePreviewsTheChannelsTheContractNames) {
    namespace Contract = DTSEffectContract;
    const Rows input = tones(48000, 2 * 4096);
    for (size_t i = 0; i < Contract::CodingModes.size(); ++i) {
        SCOPED_TRACE(Contract::CodingModes[i].layout);
        Program p;
        p.preview = 1;
        p.codingIndex = float(i);
        // The LFE is asked for because Program switches it on by default; with it off, the
        // expected list would have to leave it out too.
        const Contract::CodedChannels coded =
            Contract::withLfe(*Contract::channelsOfAmode(Contract::CodingModes[i].amode), true);
        const Export exported = exportThroughEffect(p, 48000, input);
        for (int r = 0; r < coded.count; ++r)
            EXPECT_EQ(e2e::LoudestChannel(exported.preview, Tones[coded.channels[size_t(r)].input], 48000), r)
                << "output " << r + 1;
        // Rows beyond the coded channels must hold nothing but zeros. Comparing the count of zeros
        // with the length checks every sample.
        for (size_t r = size_t(coded.count); r < exported.preview.size(); ++r)
            EXPECT_EQ(std::count(exported.preview[r].begin(), exported.preview[r].end(), 0.0f),
                      long(exported.preview[r].size()))
                << "output " << r + 1 << " codes nothing";
    }
}

// A host that never sends an arrangement feeds the record's six inputs and one output: all six
// inputs reach the stream, and the decoders play each in its place.
TEST_F(PluginTest, WithoutAnArrangementTheRecordsSixInputsAreCoded) {
    const Rows input = tones(48000, 2 * 4096 + 1500);
    // The default Program has index 8 with LFE on, which is the Surround51 layout the reference
    // stream uses.
    Export exported = exportThroughEffect(Program{}, 48000, input, false);
    EXPECT_EQ(exported.canaryFaults, 0);
    EXPECT_TRUE(exported.bytes == libraryOwnStream(Program{}, Surround51, 48000, input));
    E2E_REQUIRE_TOOL("ffmpeg");
    E2E_REQUIRE_TOOL("dcadec");
    const std::string file = dir.File("unarranged.dts");
    e2e::WriteFile(file, exported.bytes);
    expectDecoded(e2e::DecodeWithFfmpeg(file, dir.File("")), Surround51, 24, "ffmpeg");
    expectDecoded(e2e::DecodeWithDcadec(file, dir.File(""), 6), Surround51, 24, "dcadec");
}

TEST_F(PluginTest, EverySuspendWritesTheLibrarysReport) {
    Program p;
    p.dataRate = 1;
    // The effect comes back resumed, so the suspend that follows closes an open stream and writes
    // the report to the working directory.
    auto effect = setUpLikeTheExport(plugin(), p, 48000);
    effect->suspend();
    std::string report = enctest::ReadText("DTSEncLib.log");
    EXPECT_NE(report.find("DTS DVD Mode: \n"), std::string::npos) << report;
    EXPECT_NE(report.find("Input PCM Sampling Frequency = 48000 Hz\n"), std::string::npos);
    EXPECT_NE(report.find("Output Format            = Motorola\n"), std::string::npos);
    EXPECT_NE(report.find("Channel Layout           = 3/2/.1\n"), std::string::npos);
    EXPECT_NE(report.find("nPCMR                    = 6\n"), std::string::npos) << "the corrected configuration";
    // The old report is removed so that its existence after the next suspend proves that this
    // suspend wrote it.
    std::filesystem::remove("DTSEncLib.log");
    effect->resume();
    effect->suspend();
    EXPECT_TRUE(std::filesystem::exists("DTSEncLib.log"));
    std::filesystem::remove("DTSEncLib.log");
    effect->resume();
    // No suspend or resume surrounds this call: the rate change alone must close the 48 kHz
    // stream, write its report and open the next one.
    effect->setSampleRate(44100);
    EXPECT_NE(enctest::ReadText("DTSEncLib.log").find("DTS DVD Mode"), std::string::npos)
        << "SetSampleRate closes the stream";
    Rows outputs(1, std::vector<float>(OutputFloats, 0.0f));
    int32_t done = -1;
    EXPECT_EQ(effect->processVariableIo(tones(44100, 4096), outputs, &done), 1);
    EXPECT_EQ(done, 16384) << "a new stream at 44.1 kHz goes on at once";
    effect->close();
}

TEST_F(PluginTest, ASecondStreamInTheProcessLeavesTheOpenOneAlone) {
    // Both effects come from one loaded library, so they share whatever it keeps per process.
    auto library = plugin();
    auto first = setUpLikeTheExport(library, Program{}, 48000);
    auto second = HostedEffect::create(library);
    second->setSampleRate(48000);
    second->setSpeakerArrangement(6, 1);
    EXPECT_EQ(second->resume(), 0);
    // The fault selector answers with the address of a text carried in the integer result, so it
    // is cast back before the comparison.
    EXPECT_STREQ(reinterpret_cast<const char*>(
                     second->vendorSpecific(QpxCode::VendorCallIndex, DTSEffectContract::Fault::Selector)),
                 DTSEffectContract::Fault::StreamBusy);
    Rows outputs(1, std::vector<float>(OutputFloats, 0.0f));
    int32_t done = -1;
    // The request itself succeeds and reports 0 bytes. The effect without a stream must not fail
    // the host's call.
    EXPECT_EQ(second->processVariableIo(tones(48000, 4096), outputs, &done), 1);
    EXPECT_EQ(done, 0);
    // The second effect is suspended and closed before the first is used again, so the next
    // request also shows that its closing does not end the first one's stream.
    second->suspend();
    second->close();
    EXPECT_EQ(first->processVariableIo(tones(48000, 4096), outputs, &done), 1);
    EXPECT_EQ(done, 16384) << "the open stream still encodes";
    first->suspend();
    first->close();
}

TEST_F(PluginTest, SelectorsAnswerThroughTheHost) {
    auto effect = HostedEffect::create(plugin());
    ASSERT_TRUE(effect);
    const int32_t rwKD = QpxCode::VendorCallIndex;
    EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::DTSm), 0);
    EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::DTSl), 0);
    // Two equal questions get different answers: (4096 - 480) * 4 = 14464 bytes for the first
    // block and 4096 * 4 = 16384 after it. Swapping or repeating these calls changes the result.
    EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::MonS), 14464);
    EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::MonS), 16384);
    effect->setParameter(5, 2);
    // The rate in whole bytes per second: 1509750 / 8 = 188718.75, with the fraction dropped.
    EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::BiRa), 188718);
    // The same selector under an index other than the vendor one is not recognised and gets -1.
    EXPECT_EQ(effect->vendorSpecific(0, DTSEffectContract::VendorSelector::DTSm), -1);
    EXPECT_EQ(effect->getKindCode(), 7);
    EXPECT_EQ(effect->record()->flags & EffectFlags::HasEditor, EffectFlags::HasEditor);
}

// What the export handler and dtsexport take from the contract is what the built plug-in does: its
// counts, the bank's sizes and offsets, the parameter names, the AMODE and rate of every index.
TEST_F(PluginTest, ThePluginKeepsTheContractItsHostsBuildOn) {
    namespace Contract = DTSEffectContract;
    auto effect = HostedEffect::create(plugin());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->record()->parameterCount, Contract::Parameter::HostVisibleCount);
    EXPECT_EQ(effect->record()->programCount, Contract::Bank::Programs);
    for (int32_t i = 0; i < Contract::Parameter::HostVisibleCount; ++i)
        EXPECT_EQ(effect->getParameterName(i), Contract::ParameterNames[size_t(i)]);
    EXPECT_EQ(effect->getChunk(true).size(), size_t(Contract::Bank::ProgramBytes));
    std::vector<uint8_t> bank = effect->getChunk(false);
    ASSERT_EQ(bank.size(), size_t(Contract::Bank::Bytes));
    const int32_t rwKD = QpxCode::VendorCallIndex;
    // Changes one value of the first program and loads the whole bank again. The bank keeps
    // earlier changes, so the data-rate loop runs with the last coding mode still set.
    auto load = [&](int32_t parameter, float value) {
        EffectChunk::storeFloat(bank.data() + parameter * Contract::Bank::ValueBytes, value);
        effect->setChunk(bank, false);
    };
    for (size_t i = 0; i < Contract::CodingModes.size(); ++i) {
        load(Contract::Parameter::CodingMode, float(i));
        // The answer must follow the loaded chunk at once, as the effect is never resumed in this
        // test.
        EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::DTSm), Contract::CodingModes[i].amode)
            << i;
    }
    for (size_t i = 0; i < Contract::DataRates.size(); ++i) {
        load(Contract::Parameter::DataRate, float(i));
        EXPECT_EQ(effect->vendorSpecific(rwKD, DTSEffectContract::VendorSelector::BiRa), Contract::DataRates[i] / 8)
            << i;
    }
}

// Answers 0 to whatever the effect asks, the host's version included.
intptr_t hostWithoutVersion(EffectRecord*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

TEST_F(PluginTest, MainGivesUpWhenTheHostAnswersVersionZero) {
    auto library = plugin();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->entryName(), "main");
    // The entry is called directly with this callback instead of through HostedEffect. A null
    // result means no effect was made, so there is nothing to close.
    EXPECT_EQ(library->entry()(hostWithoutVersion), nullptr);
}

}  // namespace
