// dtsexport --edit under its own Xvfb: the export settings' view shows the DTS editor in a window
// of the command, and what is chosen there (layout, LFE, data rate) is what the export codes, as
// ffprobe reads it from the stream's header.
#include <gtest/gtest.h>

#include "HostProcess.h"
#include "TestEnv.h"
#include "XvfbDisplay.h"

namespace {

TEST(DtsexportEditWindow, TheChoicesMadeInTheSettingsViewReachTheExport) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("ffprobe");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string output = std::string(QPXEDIT_SHOT_DIR) + "/edited.dts";
    Child run({DTSEXPORT_PATH, "--edit", "--sample-rate", "48000", "--no-wave-header", "-o", output}, server.display());
    ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    clickAt(kX + 60, kY + 52);  // the coding mode menu
    chooseEntry(18, 59, 2);     // L+R (stereo)
    clickAt(kX + 29, kY + 200);  // LFE off
    clickAt(kX + 60, kY + 96);  // the data rate menu
    chooseEntry(18, 103, 0);    // 754500 bit/s
    ws::stage::disconnectX11();
    run.send("\n");
    ASSERT_TRUE(run.waitFor("layout 2/0, 754500 bit/s", 20000)) << run.output();
    EXPECT_EQ(run.wait(), 0) << run.output();
    std::string streams = probe(output);
    EXPECT_NE(streams.find("channels=2\n"), std::string::npos) << streams;
    EXPECT_NE(streams.find("channel_layout=stereo\n"), std::string::npos) << "no LFE: " << streams;
    EXPECT_NE(streams.find("bit_rate=768000\n"), std::string::npos) << "754500 bit/s is coded as 768 kbit/s: " << streams;
}

}  // namespace
