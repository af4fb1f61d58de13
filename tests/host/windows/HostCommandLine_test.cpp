// The command lines of the hosts with a window: a number that is no time or rate is refused with a
// word before any window opens, and a run longer than the clock times is cut to what it times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostProcess.h"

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

}  // namespace
