// The command lines of the hosts with a window: a number that is no time or rate is refused with a
// word before any window opens, a run longer than the clock times is cut to what it times, and a
// picture or window a host could not make is said in its own name and ends it with 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostProcess.h"
#include "TestEnv.h"
#include "XvfbDisplay.h"

namespace {

TEST(HostCommandLine, NumbersThatAreNoTimeOrRateAreRefused) {
    unsetenv("DISPLAY");  // a command line that is taken goes on to say it has no display
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{GUI_DEMO_PATH, "--x11", "--seconds", "abc"}, 2, "--seconds takes a number of seconds above 0, not \"abc\""},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "-1"}, 2, "not \"-1\""},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "0"}, 2, "not \"0\""},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "inf"}, 2, "not \"inf\""},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "nan"}, 2, "not \"nan\""},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "2s"}, 2, "not \"2s\""},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "1e9"},
         1,
         "1e9 seconds is longer than the clock times; running 4294967"},
        {{GUI_DEMO_PATH, "--x11", "--seconds", "0.5"}, 1, "cannot open the X display"},
        {{QPXEDIT_PATH, "--rate", "inf"}, 2, "--rate takes a sample rate in Hz above 0 and up to 768000, not \"inf\""},
        {{QPXEDIT_PATH, "--rate", "1e30"}, 2, "not \"1e30\""},
        {{QPXEDIT_PATH, "--rate", "nan"}, 2, "not \"nan\""},
        {{QPXEDIT_PATH, "--rate", "-48000"}, 2, "not \"-48000\""},
        {{QPXEDIT_PATH, "--rate", "768001"}, 2, "not \"768001\""},
        {{QPXEDIT_PATH, "--rate", "96000"}, 1, "cannot open the X display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args.back());
        Child host(c.args, "");
        host.waitFor("never printed", 2000);
        EXPECT_EQ(host.wait(), c.status) << host.output();
        EXPECT_NE(host.output().find(c.says), std::string::npos) << host.output();
    }
}

TEST(HostCommandLine, EachHostSaysInItsOwnNameWhatItDrewOrCouldNotShow) {
    unsetenv("DISPLAY");
    const std::string written = std::string(QPXEDIT_SHOT_DIR) + "/command-line.png";
    const std::string nowhere = "/nonexistent-folder/picture.png";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{QPXEDIT_PATH, "--png", written}, 0, "qpxedit: wrote " + written + " (311 x 274)\n"},
        {{GUI_GALLERY_PATH, "--png", written}, 0, "gui_gallery: wrote " + written + " (520 x 330)\n"},
        {{GUI_DEMO_PATH, "--png", written}, 0, "gui_demo: wrote " + written + " (320 x 200)\n"},
        {{QPXEDIT_PATH, "--png", nowhere}, 1, "qpxedit: cannot draw the editor into " + nowhere + "\n"},
        {{GUI_GALLERY_PATH, "--png", nowhere}, 1, "gui_gallery: cannot write " + nowhere + "\n"},
        {{GUI_DEMO_PATH, "--png", nowhere}, 1, "gui_demo: cannot write " + nowhere + "\n"},
        {{QPXEDIT_PATH}, 1, "qpxedit: cannot open the X display (is DISPLAY set?); try --png FILE\n"},
        {{GUI_GALLERY_PATH, "--x11"}, 1, "gui_gallery: cannot open the X display (is DISPLAY set?); try --png FILE\n"},
        {{GUI_DEMO_PATH, "--x11"}, 1, "gui_demo: cannot open the X display (is DISPLAY set?)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Child host(c.args, "");
        host.waitFor("never printed", 2000);
        EXPECT_EQ(host.wait(), c.status) << host.output();
        EXPECT_EQ(host.output(), c.says);
    }
}

// Enter on standard input ends each window; a shot that cannot be written is said and ends it with 1.
TEST(HostCommandLine, EnterEndsEachWindowAndAShotNotWrittenIsSaid) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string nowhere = "/nonexistent-folder/shot.png";
    const struct {
        std::vector<std::string> args;
        const char* opened;
        const char* program;
    } cases[] = {
        {{QPXEDIT_PATH, "--shot", nowhere}, "qpxedit: editor open at 40,30 (311 x 274)", "qpxedit"},
        {{GUI_GALLERY_PATH, "--x11", "--shot", nowhere}, "gui_gallery: open at 40,30 (520 x 330)", "gui_gallery"},
        {{GUI_DEMO_PATH, "--x11", "--shot", nowhere}, "gui_demo: open at 60,60 (320 x 200)", "gui_demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Child host(c.args, server.display());
        ASSERT_TRUE(host.waitFor(std::string(c.opened) + "; close the window or press Enter here to quit\n"))
            << host.output();
        host.send("\n");
        EXPECT_EQ(host.wait(), 1) << host.output();
        host.waitFor("never printed", 200);
        EXPECT_NE(host.output().find(std::string(c.program) + ": cannot write the screenshot " + nowhere + "\n"),
                  std::string::npos)
            << host.output();
    }
}

}  // namespace
