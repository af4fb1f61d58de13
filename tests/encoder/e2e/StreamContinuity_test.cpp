// End to end: frame numbering across streams of one process, and the two byte orders of one stream.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "DTSEncLib.h"
#include "E2eHarness.h"
#include "StreamConfig.h"

extern int32_t g_nFrameNo;

namespace e2e {
namespace {

Rows Tones(int rows, int rate, double seconds) {
    Rows r(rows, std::vector<float>(static_cast<size_t>(seconds * rate)));
    for (int c = 0; c < rows; ++c)
        for (size_t i = 0; i < r[c].size(); ++i)
            r[c][i] = static_cast<float>(2.0e6 * std::sin(2.0 * std::numbers::pi * (500.0 + 300.0 * c) * i / rate));
    return r;
}

// The second stream's first frame is numbered one more than the first stream's last frame.
TEST(StreamContinuity, FrameNumbersContinueIntoTheNextStream) {
    TempDir dir;
    const int32_t start = g_nFrameNo;
    const EncodedStream first = Encode({"first", 48000, 2, 0, 1509750, 1, 'i'}, Tones(2, 48000, 0.2));
    EXPECT_EQ(g_nFrameNo, start + first.frames);

    std::ostringstream msg;
    DTSEncConfig cfg{};
    enctest::FillMode2Record(cfg, &msg, 44100, 1234800, 2, 0);
    cfg.cByteOrder = 'm';
    DTSEncInit(&cfg);
    DTSEncEncodeBlock(&cfg);
    EXPECT_EQ(g_nFrameNo, start + first.frames + cfg.nFramesPerBlock);
    DTSEncClose(&cfg);
}

// Intel and Motorola streams of the same input are byte swaps of each other, in both word forms.
TEST(StreamContinuity, ByteOrdersSwapTheBytesOfEveryWord) {
    TempDir dir;
    for (const int rate : {48000, 44100}) {
        const int32_t bitRate = rate == 48000 ? 1509750 : 1234800;
        const Rows in = Tones(2, rate, 0.3);
        const EncodedStream intel = Encode({"intel", rate, 2, 0, bitRate, 0, 'i'}, in);
        const EncodedStream motorola = Encode({"motorola", rate, 2, 0, bitRate, 0, 'm'}, in);
        ASSERT_EQ(intel.bytes.size(), motorola.bytes.size());
        ASSERT_EQ(intel.bytes.size() % 2, 0u);
        for (size_t i = 0; i < intel.bytes.size(); i += 2) {
            ASSERT_EQ(intel.bytes[i], motorola.bytes[i + 1]) << rate << " byte " << i;
            ASSERT_EQ(intel.bytes[i + 1], motorola.bytes[i]) << rate << " byte " << i;
        }
    }
}

}  // namespace
}  // namespace e2e
