// End to end: a stream whose payload held the core sync at an odd byte, which ffmpeg took for a frame start.
#include <gtest/gtest.h>

#include "E2eRun.h"

namespace e2e {
namespace {

// The 14-bit form in Motorola byte order: frame 64 of this programme packed the bytes 1F FF E8 00 07 F8
// from an odd byte on (across two words), and ffmpeg's parser cut the frame there and lost five frames.
// Without an alias scan over every byte in both byte orders the frame would go out so.
TEST(FourteenBitMotorola, FfmpegTakesEveryFrame) {
    E2E_REQUIRE_TOOL("ffmpeg");
    E2E_REQUIRE_TOOL("ffprobe");
    E2E_REQUIRE_TOOL("dcadec");
    const Config c{{"CdStereoMotorola", 44100, 2, 0, 1234800, 0, 'm'}, 3.0};
    TempDir dir;
    const StreamRun run = RunStream(c, dir);
    ExpectDecodersAccept(run, c.spec);
    ExpectMonitorMatchesFfmpeg(run, c.spec);
}

}  // namespace
}  // namespace e2e
