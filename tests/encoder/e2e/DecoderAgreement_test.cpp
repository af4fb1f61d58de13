// End to end: streams of the library decoded by ffmpeg and dcadec, checked against the monitor and the source.
#include <gtest/gtest.h>

#include "E2eRun.h"

namespace e2e {
namespace {

// The configurations that the effect can ask for, spread over both byte orders and bit-stream modes.
// The stereo programme in the 14-bit form in Motorola order runs in SyncAlias_test.cpp.
//
// The last column is the floor for independent full-band pink noise on every row of a multichannel
// layout. The 40/25 dB source target holds for tones and for noise in one or two channels, but five
// noise channels share the frame: at 1509750 bit/s each gets about 5.4 bits per sample after the side
// information, at 1234800 (14-bit form) about 4.3 and at 754500 about 2.3, and above 48 kHz the core
// leaves room for the extension region. A Gaussian source at R bits per sample cannot be coded better
// than 6.02 R dB plus its spectral gain (a few dB for pink noise over 32 bands), which is where the
// measured 31, 30, 14 and 25 dB lie; the floors sit 3 dB under them to catch allocation losses.
const Config kConfigs[] = {
    {{"Dvd51Full", 48000, 9, 2, 1509750, 0, 'i'}, 4.0, 28.0},
    {{"Dvd51Half", 48000, 9, 2, 754500, 1, 'm'}, 4.0, 11.0},
    {{"DvdStereo", 48000, 2, 0, 1509750, 1, 'i'}, 3.0, 0.0},
    {{"DvdMono", 48000, 0, 0, 754500, 0, 'm'}, 3.0, 0.0},
    {{"Cd51", 44100, 9, 2, 1234800, 0, 'm'}, 3.0, 27.0},
    {{"CdStereo", 44100, 2, 0, 1234800, 0, 'i'}, 3.0, 0.0},
    {{"Cd88Stereo", 88200, 2, 0, 1234800, 0, 'i'}, 2.5, 0.0},
    {{"Dvd96Stereo", 96000, 2, 0, 754500, 1, 'm'}, 2.5, 0.0},
    {{"Dvd96Surround", 96000, 9, 2, 1509750, 0, 'i'}, 2.5, 22.0},
};

class DecoderAgreement : public ::testing::TestWithParam<Config> {};

TEST_P(DecoderAgreement, DecodersAcceptTheStreamAndAgreeWithMonitorAndSource) {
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
    ExpectSourceQuality(run, spec, Segment::MultiTone, SourceTargetDb(spec));
    ExpectSourceQuality(run, spec, Segment::Noise,
                        run.rows <= 2 ? SourceTargetDb(spec) : GetParam().multichannelNoiseDb);
}

INSTANTIATE_TEST_SUITE_P(Configurations, DecoderAgreement, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& p) { return std::string(p.param.spec.name); });

}  // namespace
}  // namespace e2e
