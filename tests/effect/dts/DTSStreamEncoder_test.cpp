// DTSStreamEncoder against the stand-in library: settings, gathering, channel choice, bytes, preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "DTSEncoderParameters.h"
#include "DTSStreamEncoder.h"
#include "FakeEncoderLibrary.h"

namespace {

// The factor from host floats to the encoder's sample range; 0.5 becomes 4194304, so it is
// 8388608, a power of two that scales these test values exactly.
constexpr float G = DTSStreamEncoder::InputGain;
// Marks output samples that nothing has written.
constexpr float Sentinel = -77.0f;

// Host buffers: six inputs, output 0 with room for the largest block, six preview outputs.
struct Io {
    std::vector<std::vector<float>> in = std::vector<std::vector<float>>(6);
    std::vector<std::vector<float>> out = std::vector<std::vector<float>>(7);
    std::vector<const float*> inPointers = std::vector<const float*>(6);
    std::vector<float*> outPointers = std::vector<float*>(7);

    Io() {
        // 12288 floats are 49152 bytes: room for two padded blocks at 48 kHz (32768) or one above
        // it, but not for two above it.
        out[0].assign(12288, Sentinel);
        for (int r = 1; r < 7; ++r)
            out[r].assign(4096, Sentinel);
        // The pointers are taken once. A test that gives an output more room must set its pointer
        // again.
        for (int r = 0; r < 7; ++r)
            outPointers[r] = out[r].data();
    }
    // frames samples per input, input c holding value(c, i) at sample i.
    template <typename F>
    void fill(int frames, F value) {
        for (int c = 0; c < 6; ++c) {
            in[c].resize(frames);
            for (int i = 0; i < frames; ++i)
                in[c][i] = value(c, i);
            // Resizing may move the samples, so the pointer is taken anew; this also restores an
            // input that a test had set to null.
            inPointers[c] = in[c].data();
        }
    }
    int32_t outputBytes() const { return static_cast<int32_t>(out[0].size() * sizeof(float)); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(out[0].data()); }
};

class StreamEncoderTest : public ::testing::Test {
protected:
    void SetUp() override { fakelib::reset(); }
    void TearDown() override {
        // A prepared encoder closes its stream when destroyed, so this has to come before the
        // check.
        encoder.reset();
        EXPECT_FALSE(fakelib::state().open);
    }

    // A prepared encoder with the model's values: coding mode index, LFE and preview as given.
    DTSStreamEncoder& prepared(int32_t rate = 48000, float codingIndex = 8, float lfe = 1, float preview = 0,
                               float pad = 1) {
        // Only these four parameters are set here. Data rate, byte order and surround attenuation
        // keep what the test put into the model beforehand.
        model.setValue(DTSParameter::CodingMode, codingIndex);
        model.setValue(DTSParameter::Lfe, lfe);
        model.setValue(DTSParameter::Preview, preview);
        model.setValue(DTSParameter::PadWithZero, pad);
        // Assigning destroys an earlier encoder, and with it its stream, before prepare asks for a
        // new one. That order matters because the library holds one open stream at a time.
        encoder = std::make_unique<DTSStreamEncoder>(6, rate, 1, 1024, fakelib::library());
        // Parameters go in before prepare, since prepare hands the settings to the library and an
        // open stream does not take later ones.
        encoder->applyParameters(&model);
        encoder->prepare();
        return *encoder;
    }
    int32_t run(int frames) {
        return encoder->process(io.inPointers.data(), io.outPointers.data(), frames, io.outputBytes());
    }
    // Zero frames is the request to flush: held samples are padded to a block and encoded, and no
    // inputs are needed.
    int32_t flush() { return encoder->process(nullptr, io.outPointers.data(), 0, io.outputBytes()); }

    DTSEncoderParameters model;
    std::unique_ptr<DTSStreamEncoder> encoder;
    Io io;
};

TEST(DTSStreamEncoderSettings, EachParameterConvertsAsTheEncoderNeedsIt) {
    using S = DTSStreamEncoder::Settings;
    struct Case {
        int32_t parameter;
        float value;
        // Picks the setting to compare, so one table can cover settings of different kinds.
        int32_t (*field)(const S&);
        int32_t expected;
    };
    auto amode = [](const S& s) { return s.codingMode; };
    auto rate = [](const S& s) { return s.bitRate; };
    auto pad = [](const S& s) { return s.bitStreamMode; };
    auto lfe = [](const S& s) { return s.lfe; };
    auto order = [](const S& s) { return static_cast<int32_t>(s.byteOrder); };
    // Fractions are treated differently per parameter: coding mode 8.9 counts as index 8 and gives
    // 9, while data rate 1.6 counts as 2 and gives 1509750. Values outside the choices fall back,
    // as data rate 3 does to 754500 and LFE 2 to 0. Padding is inverted: 1 gives stream mode 0.
    const Case cases[] = {
        {DTSParameter::CodingMode, 0, amode, 0},
        {DTSParameter::CodingMode, 2, amode, 2},
        {DTSParameter::CodingMode, 3, amode, 4},
        {DTSParameter::CodingMode, 8.9f, amode, 9},
        {DTSParameter::DataRate, 0, rate, 754500},
        {DTSParameter::DataRate, 1, rate, 1234800},
        {DTSParameter::DataRate, 1.6f, rate, 1509750},
        {DTSParameter::DataRate, 3, rate, 754500},
        {DTSParameter::PadWithZero, 1, pad, 0},
        {DTSParameter::PadWithZero, 0.5f, pad, 1},
        {DTSParameter::Lfe, 1, lfe, 2},
        {DTSParameter::Lfe, 2, lfe, 0},
        {DTSParameter::ByteMode, 1, order, 'm'},
        {DTSParameter::ByteMode, 0.4f, order, 'i'},
        {DTSParameter::ByteMode, 2, order, 'i'},
        {DTSParameter::SurroundAttenuation, 1, [](const S& s) { return s.rearAttenuation; }, 1},
        {DTSParameter::Preview, 1, [](const S& s) { return s.preview; }, 1},
    };
    for (const Case& c : cases) {
        DTSEncoderParameters model;
        DTSStreamEncoder encoder(6, 48000, 1, 1024, fakelib::library());
        // The first call takes the model's starting values, so what the second one changes comes
        // from the parameter under test.
        encoder.applyParameters(&model);
        model.setValue(c.parameter, c.value);
        encoder.applyParameters(&model);
        EXPECT_EQ(c.field(encoder.settings()), c.expected) << "parameter " << c.parameter << " value " << c.value;
        // Applying also clears the model's change marks; one left standing would look like a new
        // change.
        EXPECT_EQ(model.changedCount(), 0);
    }
}

TEST(DTSStreamEncoderSettings, ACodingModeIndexThatNamesNoModeNeverReachesTheEncoder) {
    DTSEncoderParameters model;
    DTSStreamEncoder encoder(6, 48000, 1, 1024, fakelib::library());
    // The index happens to equal the expected mode number, but it is not passed through: the loop
    // below gives index 9 again and gets 4.
    model.setValue(DTSParameter::CodingMode, 9);
    encoder.applyParameters(&model);
    EXPECT_EQ(encoder.settings().codingMode, 9) << "no valid mode yet: 5.1";
    model.setValue(DTSParameter::CodingMode, 3);
    encoder.applyParameters(&model);
    // Just past the last index, below the first, far outside, and NaN, which fails every range
    // comparison. Each must leave the 4 that index 3 gave.
    for (float invalid : {9.0f, -1.0f, 250.0f, std::numeric_limits<float>::quiet_NaN()}) {
        model.setValue(DTSParameter::CodingMode, invalid);
        encoder.applyParameters(&model);
        EXPECT_EQ(encoder.settings().codingMode, 4) << invalid;
    }
}

TEST_F(StreamEncoderTest, PrepareHandsTheSettingsToTheLibrary) {
    // The helper does not set these three, so they must be in the model before it applies the
    // parameters.
    model.setValue(DTSParameter::DataRate, 2);
    model.setValue(DTSParameter::ByteMode, 1);
    model.setValue(DTSParameter::SurroundAttenuation, 1);
    // Padding off is what makes the stream mode 1 below, and coding index 8 with LFE makes AMODE 9
    // and nLFE 2.
    prepared(44100, 8, 1, 1, 0);
    const DTSEncConfig& c = fakelib::state().lastInit;
    EXPECT_NE(c.pMsgStream, nullptr);
    EXPECT_EQ(c.nEncMode, 2);
    EXPECT_EQ(c.nDialNorm, 31);
    EXPECT_EQ(c.nMonitor, 1);
    EXPECT_EQ(c.nSampFreq, 44100);
    EXPECT_EQ(c.nBitRate, 1509750);
    EXPECT_EQ(c.nLFE, 2);
    EXPECT_EQ(c.AMODE, 9);
    EXPECT_EQ(c.cByteOrder, 'm');
    EXPECT_EQ(c.nBitStreamMode, 1);
    EXPECT_EQ(c.nRearAtten, 1);
    EXPECT_EQ(c.nPCMR, 24);
    EXPECT_EQ(c.nInputCh, 6);
    EXPECT_EQ(c.nExtraCh + c.nXCh + c.nES + c.nPhaseShift, 0);
    EXPECT_TRUE(encoder->prepared());
}

TEST_F(StreamEncoderTest, RunsOf1024FramesDeliverEveryFourthCall) {
    prepared(48000);
    io.fill(1024, [](int, int) { return 0.0f; });
    for (int block = 0; block < 2; ++block) {
        EXPECT_EQ(run(1024), 0);
        EXPECT_EQ(run(1024), 0);
        EXPECT_EQ(run(1024), 0);
        // 4 x 1024 samples complete the block. With padding its 8 frames take 2048 bytes each,
        // 16384 together.
        EXPECT_EQ(run(1024), 16384);
    }
    EXPECT_EQ(fakelib::state().blocks, 2);
}

TEST_F(StreamEncoderTest, AWholeBlockInOneCallKeepsWhatIsLeftForTheNext) {
    prepared(48000);
    // Dividing by the gain makes each sample arrive at the library as its own position in the
    // stream, so a lost or repeated sample shows as a wrong number.
    io.fill(1000, [](int, int i) { return i / 8388608.0f; });
    ASSERT_EQ(run(1000), 0);
    io.fill(4096, [](int, int i) { return (1000 + i) / 8388608.0f; });
    // 1000 held and 4096 new samples make 5096: the block takes the first 3096 new ones and 1000
    // stay behind.
    EXPECT_EQ(run(4096), 16384);
    EXPECT_EQ(encoder->heldSamples(), 1000);
    EXPECT_EQ(fakelib::state().blockRows[0][4095], 4095.0f);
    EXPECT_EQ(flush(), 16384);
    // The flushed block goes on exactly where the last one ended, from position 4096 to 5095.
    EXPECT_EQ(fakelib::state().blockRows[0][0], 4096.0f);
    EXPECT_EQ(fakelib::state().blockRows[0][999], 5095.0f);
}

TEST_F(StreamEncoderTest, RequestsItCannotServeChangeNothing) {
    prepared(48000);
    io.fill(4097, [](int, int) { return 0.25f; });
    // With 100 samples held, the runs of 4000 below would complete a block, so the size and
    // pointer checks matter for them.
    ASSERT_EQ(run(100), 0);
    EXPECT_EQ(run(4097), -1);
    EXPECT_EQ(run(-1), -1);
    // 16383 is one byte less than a padded block.
    EXPECT_EQ(encoder->process(io.inPointers.data(), io.outPointers.data(), 4000, 16383), -1) << "output 0 too small";
    EXPECT_EQ(encoder->process(io.inPointers.data(), nullptr, 4000, io.outputBytes()), -1);
    float* noStream[7] = {};
    EXPECT_EQ(encoder->process(io.inPointers.data(), noStream, 4000, io.outputBytes()), -1);
    // The refusals come before any sample is taken, so the held count is still the 100 of the
    // first run.
    EXPECT_EQ(encoder->heldSamples(), 100);
    EXPECT_EQ(fakelib::state().blocks, 0);
    EXPECT_EQ(io.out[0][0], Sentinel);
}

TEST_F(StreamEncoderTest, AnUnpreparedEncoderAnswersZeroAndTakesNothing) {
    encoder = std::make_unique<DTSStreamEncoder>(6, 48000, 1, 1024, fakelib::library());
    io.fill(4096, [](int, int) { return 0.5f; });
    EXPECT_EQ(run(4096), 0);
    EXPECT_EQ(flush(), 0);
    // The frame count is checked before the state: too many frames are refused with -1 even where
    // a valid request just answers 0.
    EXPECT_EQ(run(4097), -1);
    EXPECT_EQ(encoder->heldSamples(), 0);
    // Neither processing nor flushing opens the stream on its own; that takes prepare.
    EXPECT_EQ(fakelib::state().inits + fakelib::state().blocks, 0);
    EXPECT_EQ(io.out[0][0], Sentinel);
}

TEST_F(StreamEncoderTest, AFlushPadsTheHeldSamplesWithSilence) {
    prepared(48000);
    io.fill(100, [](int, int) { return 0.5f; });
    ASSERT_EQ(run(100), 0);
    EXPECT_EQ(flush(), 16384);
    const auto& row = fakelib::state().blockRows[0];
    EXPECT_EQ(row[99], 0.5f * G);
    // The 100 held samples lead the block and 4096 - 100 = 3996 zeros follow.
    EXPECT_EQ(std::count(row.begin() + 100, row.end(), 0.0f), 3996);
    // A flush with nothing held still encodes a block, silent in every row, so old samples must
    // not show through.
    EXPECT_EQ(flush(), 16384);
    for (const auto& r : fakelib::state().blockRows)
        EXPECT_EQ(std::count(r.begin(), r.end(), 0.0f), 4096);
    EXPECT_EQ(encoder->heldSamples(), 0);
}

// The flush counts the stream 481 samples behind its input (above 48 kHz twice that and the
// rate-halving filter's 128): a flush whose held samples leave less room than that adds a silent
// block, unless output 0 cannot take it or a decoded preview (whose outputs hold one block, at
// 48 kHz and below) is on.
TEST_F(StreamEncoderTest, AFlushAddsASilentBlockWhenTheDelayDoesNotFit) {
    struct Case {
        int32_t rate, held, room;
        float preview;
        int32_t bytes;
    };
    // The pairs sit on either side of the limit. At 48 kHz 3615 held samples leave 481 free, just
    // enough, and 3616 leave 480, so a second block follows. At 96 kHz the delay is 2 x 481 + 128
    // = 1090: 7102 of 8192 leave 1090, 7103 only 1089. Room of 32767 is one byte short of two
    // 16384-byte blocks.
    const Case cases[] = {
        {48000, 3615, 49152, 0, 16384}, {48000, 3616, 49152, 0, 32768}, {44100, 4095, 49152, 0, 32768},
        {48000, 4095, 32767, 0, 16384}, {48000, 4095, 49152, 1, 16384}, {96000, 7102, 65536, 0, 32768},
        {96000, 7103, 65536, 0, 65536}, {96000, 7103, 65536, 1, 65536}, {88200, 7103, 65536, 1, 65536}};
    for (const Case& c : cases) {
        fakelib::reset();
        prepared(c.rate, 0, 0, c.preview);
        const int32_t block = encoder->blockBytes();
        io.out[0].assign(static_cast<size_t>(c.room) / sizeof(float), Sentinel);
        io.outPointers[0] = io.out[0].data();
        io.fill(c.held, [](int, int) { return 0.5f; });
        // One call takes at most 4096 frames, even where a block holds 8192, so 7103 samples go in
        // as 4096 and 3007. The input is constant, so each run can start from the same pointers.
        for (int32_t done = 0; done < c.held; done += 4096)
            ASSERT_EQ(run(std::min(4096, c.held - done)), 0);
        EXPECT_EQ(encoder->process(nullptr, io.outPointers.data(), 0, c.room), c.bytes) << c.rate << " Hz, " << c.held;
        EXPECT_EQ(fakelib::state().blocks, c.bytes / block) << c.rate << " Hz, " << c.held;
        const auto& last = fakelib::state().blockRows[0];
        if (c.bytes > block) {
            EXPECT_EQ(std::count(last.begin(), last.end(), 0.0f), long(last.size())) << "a silent block";
        }
        EXPECT_EQ(encoder->heldSamples(), 0);
    }
}

// Samples left in the accumulator by earlier blocks must not come back for a silent input.
TEST_F(StreamEncoderTest, ANullInputIsSilentForThatCallOnly) {
    prepared(48000);
    io.fill(4096, [](int, int) { return 0.5f; });
    ASSERT_EQ(run(1000), 0);
    // Leaves 1000 samples of 0.5 held, and has already filled the accumulator once, so there are
    // old samples that could come back.
    ASSERT_EQ(run(4096), 16384);
    io.fill(3096, [](int, int) { return 0.25f; });
    // Only this input is missing. Its row keeps the 1000 samples held from before and gets 3096
    // zeros, while the other rows take their 0.25.
    io.inPointers[2] = nullptr;
    ASSERT_EQ(run(3096), 16384);
    const auto& r = fakelib::state().blockRows;
    EXPECT_EQ(r[2][999], 0.5f * G);
    EXPECT_EQ(std::count(r[2].begin() + 1000, r[2].end(), 0.0f), 3096);
    EXPECT_EQ(r[1][1000], 0.25f * G);
    // No input array at all but a full frame count: an ordinary block of silence, not a flush.
    ASSERT_EQ(encoder->process(nullptr, io.outPointers.data(), 4096, io.outputBytes()), 16384);
    for (const auto& row : fakelib::state().blockRows)
        EXPECT_EQ(std::count(row.begin(), row.end(), 0.0f), 4096);
}

TEST_F(StreamEncoderTest, ChannelsAreChosenByTheCodingMode) {
    struct Case {
        float codingIndex;
        float lfe;
        std::vector<int> inputs;  // input of each library row
    };
    // The rows follow the input order with gaps closed, and LFE adds input 5 as the last row:
    // index 2 with LFE sends inputs 1, 2 and 5 as rows 0, 1 and 2.
    const Case cases[] = {
        {0, 0, {0}},          {2, 0, {1, 2}},       {4, 0, {0, 1, 2}},       {5, 0, {1, 2, 3}},
        {6, 0, {0, 1, 2, 3}}, {7, 0, {1, 2, 3, 4}}, {8, 0, {0, 1, 2, 3, 4}}, {8, 1, {0, 1, 2, 3, 4, 5}},
        {2, 1, {1, 2, 5}}};
    for (const Case& c : cases) {
        encoder.reset();
        model.resetChanged();
        prepared(48000, c.codingIndex, c.lfe);
        // Each input has its own non-zero level, so a row's first sample tells where it came from:
        // 2/64 can only be input 1.
        io.fill(4096, [](int ch, int) { return (ch + 1) / 64.0f; });
        ASSERT_EQ(run(4096), 16384);
        const auto& rows = fakelib::state().blockRows;
        ASSERT_EQ(rows.size(), c.inputs.size()) << "coding index " << c.codingIndex;
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r][0], (c.inputs[r] + 1) / 64.0f * G) << "coding index " << c.codingIndex << " row " << r;
    }
}

TEST_F(StreamEncoderTest, SamplesAreScaledToTheEncoders24BitRange) {
    // Coding index 0 without LFE leaves one row, fed from input 0.
    prepared(48000, 0, 0);
    const float inf = std::numeric_limits<float>::infinity();
    // Full scale is lopsided: 1.0 would be 8388608 and is held at 8388607, while -1.0 fits
    // exactly. 3.0e38 overflows to infinity when scaled and must still end at the limit. NaN
    // becomes 0, and the tiny 1e-45 must not be flushed to zero.
    const std::vector<std::pair<float, float>> cases = {{0.5f, 4194304.0f},
                                                        {-0.25f, -2097152.0f},
                                                        {1.0f, 8388607.0f},
                                                        {-1.0f, -8388608.0f},
                                                        {3.0e38f, 8388607.0f},
                                                        {-2.0f, -8388608.0f},
                                                        {std::nanf(""), 0.0f},
                                                        {inf, 8388607.0f},
                                                        {-inf, -8388608.0f},
                                                        {-0.0f, -0.0f},
                                                        {1e-45f, 1e-45f * 8388608.0f},
                                                        {-3.0e38f, -8388608.0f}};
    io.fill(4096, [&](int, int i) { return i < static_cast<int>(cases.size()) ? cases[i].first : 0.0f; });
    ASSERT_EQ(run(4096), 16384);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(fakelib::state().blockRows[0][i], cases[i].second) << i;
        // -0.0 and 0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(fakelib::state().blockRows[0][i]), std::signbit(cases[i].second)) << i;
    }
}

// Every frame starts with the first byte of its own first word; an odd frame ends with the first
// byte, in the chosen order, of its last word.
TEST_F(StreamEncoderTest, StreamWordsBecomeBytesInEitherOrder) {
    // An even and an odd frame size; with 1001 bytes only the first byte of the last word is used
    // and the next frame starts a new word.
    for (int frameBytes : {1000, 1001}) {
        for (float motorola : {0.0f, 1.0f}) {
            encoder.reset();
            fakelib::reset();
            fakelib::state().frameBytes = frameBytes;
            io.out[0].assign(12288, Sentinel);
            model.setValue(DTSParameter::ByteMode, motorola);
            // Padding is off, so the frames lie back to back at the size set above.
            prepared(48000, 8, 1, 0, 0);
            ASSERT_EQ(flush(), 8 * frameBytes);
            const uint8_t* bytes = io.bytes();
            for (int f = 0; f < 8; ++f) {
                for (int b = 0; b < frameBytes; ++b) {
                    // Two bytes share a word, so byte b comes from word b / 2 of its frame, cut to
                    // 16 bits.
                    uint32_t w = static_cast<uint32_t>(fakelib::word(0, f, b / 2)) & 0xFFFF;
                    uint8_t high = static_cast<uint8_t>(w >> 8), low = static_cast<uint8_t>(w);
                    // Even bytes are the first of their word. In Intel order (0) that is the low
                    // byte, in Motorola order (1) the high byte; odd bytes are the other way
                    // round.
                    uint8_t expected = (b % 2 == 0) == (motorola == 0.0f) ? low : high;
                    ASSERT_EQ(bytes[f * frameBytes + b], expected) << "frame " << f << " byte " << b;
                }
            }
            float after;
            // Reads the first whole float behind the stream, which must be untouched. The offset
            // is rounded up to a multiple of 4, though 8000 and 8008 already are. Copying avoids
            // reading the bytes through a float pointer.
            std::memcpy(&after, bytes + 8 * frameBytes + (4 - 8 * frameBytes % 4) % 4, sizeof after);
            EXPECT_EQ(after, Sentinel);
        }
    }
}

TEST_F(StreamEncoderTest, Above48kHzBlocksHold8192Samples) {
    for (int32_t rate : {88200, 96000}) {
        encoder.reset();
        prepared(rate, 8, 1, 1);
        io.fill(1024, [](int, int i) { return i / 8388608.0f; });
        // Seven runs give 7168 samples, still short of 8192; the eighth completes the block.
        for (int call = 0; call < 7; ++call)
            ASSERT_EQ(run(1024), 0) << rate;
        int32_t frames = rate == 96000 ? 8 : 4;
        EXPECT_EQ(run(1024), frames * encoder->config().nFrameBytes) << rate;
        const auto& row = fakelib::state().blockRows[0];
        ASSERT_EQ(row.size(), 8192u);
        // The ramp starts again with every run, so the last sample is 8191 - 7 x 1024 = 1023.
        EXPECT_EQ(row[8191], 1023.0f);
        // Zeros, not the sentinel: the preview outputs are written even though nothing is decoded
        // for them.
        EXPECT_EQ(std::count(io.out[1].begin(), io.out[1].end(), 0.0f), 4096) << "preview above 48 kHz is silent";
    }
}

TEST_F(StreamEncoderTest, PreviewFillsOneOutputPerCodedChannel) {
    prepared(48000, 8, 1, 1);
    // The ramp stays below the 1/16 between channels, so a sample from the wrong channel or
    // position cannot match.
    io.fill(4096, [](int ch, int i) { return (ch + 1) / 16.0f + i / 65536.0f; });
    // Output 4 belongs to row 3, which is why the loop skips that row; the outputs after it must
    // not move up.
    io.outPointers[4] = nullptr;  // a missing preview output is left out
    ASSERT_EQ(run(4096), 16384);
    for (int r = 0; r < 6; ++r) {
        if (r == 3)
            continue;
        for (int i : {0, 1234, 4095})
            EXPECT_FLOAT_EQ(io.out[1 + r][i], io.in[r][i]) << "output " << 1 + r;
    }
    EXPECT_EQ(io.out[4][0], Sentinel);
    // The count follows the coded channels, not the pointers given, so the missing output is still
    // included.
    EXPECT_EQ(encoder->previewOutputs(), 6);
}

TEST_F(StreamEncoderTest, WithoutPreviewTheOtherOutputsStayAsTheyWere) {
    prepared(48000, 8, 1, 0);
    io.fill(4096, [](int, int) { return 0.5f; });
    ASSERT_EQ(run(4096), 16384);
    // Output 0 received the stream; the other six must keep every sentinel.
    for (int r = 1; r < 7; ++r)
        EXPECT_EQ(std::count(io.out[r].begin(), io.out[r].end(), Sentinel), 4096);
    EXPECT_EQ(encoder->previewOutputs(), 0);
}

TEST_F(StreamEncoderTest, OnlyOneStreamIsOpenAtATime) {
    prepared(48000);
    encoder->prepare();
    EXPECT_EQ(fakelib::state().inits, 1) << "a prepared encoder keeps its stream";
    {
        DTSEncoderParameters otherModel;
        DTSStreamEncoder other(6, 48000, 1, 1024, fakelib::library());
        other.applyParameters(&otherModel);
        // The library refuses a second stream by throwing. The encoder must then count as
        // unprepared, so that processing answers 0 and its release closes nothing.
        EXPECT_THROW(other.prepare(), char*);
        EXPECT_FALSE(other.prepared());
        io.fill(4096, [](int, int) { return 0.5f; });
        EXPECT_EQ(other.process(io.inPointers.data(), io.outPointers.data(), 4096, io.outputBytes()), 0);
        other.release();
    }
    EXPECT_EQ(fakelib::state().closes, 0) << "the refused encoder must not close the open stream";
    // The first encoder still works after the other has failed, been released and been destroyed.
    EXPECT_EQ(run(4096), 16384);
}

TEST_F(StreamEncoderTest, ALibraryFaultWhileEncodingLosesThatBlockOnly) {
    prepared(48000);
    io.fill(3000, [](int, int) { return 0.5f; });
    ASSERT_EQ(run(3000), 0);
    fakelib::state().failNextBlock = true;
    // 3000 + 3000 samples complete a block, and the fault hits while it is encoded. Its 4096
    // samples are gone, but the 1904 left over are held for the next.
    EXPECT_THROW(run(3000), char*);
    EXPECT_EQ(encoder->heldSamples(), 1904);
    EXPECT_TRUE(encoder->prepared());
    // 1904 + 3000 = 4904 samples make the next block, with no new prepare.
    EXPECT_EQ(run(3000), 16384);
}

TEST_F(StreamEncoderTest, ReleaseClosesTheStreamOnce) {
    prepared(48000);
    encoder->release();
    // The second release finds no stream and must not reach the library, hence the single close.
    encoder->release();
    EXPECT_EQ(fakelib::state().closes, 1);
    EXPECT_FALSE(encoder->prepared());
    // A released encoder can be prepared again, which opens a second stream for the destructor to
    // close.
    encoder->prepare();
    encoder.reset();
    EXPECT_EQ(fakelib::state().closes, 2) << "a prepared encoder closes its stream when destroyed";
}

}  // namespace
