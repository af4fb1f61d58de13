// End to end: streams of the library decoded by ffmpeg and dcadec, checked against the monitor and the source.
#include <gtest/gtest.h>

#include "E2eRun.h"

namespace e2e {
namespace {

// The configurations that the effect can ask for, spread over both byte orders and bit-stream modes.
// The stereo programme in the 14-bit form in Motorola order runs in SyncAlias_test.cpp; the noise
// targets of the multichannel set-ups wait in SourceTargets_test.cpp.pending.
const Config kConfigs[] = {
    {{"Dvd51Full", 48000, 9, 2, 1509750, 0, 'i'}, 4.0},
    {{"Dvd51Half", 48000, 9, 2, 754500, 1, 'm'}, 4.0},
    {{"DvdStereo", 48000, 2, 0, 1509750, 1, 'i'}, 3.0},
    {{"DvdMono", 48000, 0, 0, 754500, 0, 'm'}, 3.0},
    {{"Cd51", 44100, 9, 2, 1234800, 0, 'm'}, 3.0},
    {{"CdStereo", 44100, 2, 0, 1234800, 0, 'i'}, 3.0},
    {{"Cd88Stereo", 88200, 2, 0, 1234800, 0, 'i'}, 2.5},
    {{"Dvd96Stereo", 96000, 2, 0, 754500, 1, 'm'}, 2.5},
    {{"Dvd96Surround", 96000, 9, 2, 1509750, 0, 'i'}, 2.5},
};

class DecoderAgreement : public ::testing::TestWithParam<Config> {};

TEST_P(DecoderAgreement, DecodersAcceptTheStreamAndAgreeWithMonitorAndSource)
{
    E2E_REQUIRE_TOOL("ffmpeg");
    E2E_REQUIRE_TOOL("ffprobe");
    E2E_REQUIRE_TOOL("dcadec");
    const StreamSpec& spec = GetParam().spec;
    TempDir dir;
    const StreamRun run = RunStream(GetParam(), dir);
    ExpectDecodersAccept(run, spec);
    ExpectMonitorMatchesFfmpeg(run, spec);
    ExpectSilenceStaysSilent(run);
    ExpectDcadecMatchesFfmpeg(run, spec);
    ExpectSourceQuality(run, spec, Segment::MultiTone);
    if (run.rows <= 2) {
        ExpectSourceQuality(run, spec, Segment::Noise);
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, DecoderAgreement, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& p) { return std::string(p.param.spec.name); });

}  // namespace
}  // namespace e2e
