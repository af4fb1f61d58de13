// The decoder log filters: what a loaded machine's dcadec log and ffmpeg's extension notes reduce to.
#include <gtest/gtest.h>

#include <string>

#include "Decoders.h"

namespace {

// Checks both log filters against tables of cases, each pairing an input log with the text
// expected back. The name is printed on a mismatch, and since EXPECT_EQ does not end the test, the
// remaining cases still run.
struct LogCase {
    const char* name;
    std::string log;
    std::string kept;
};

TEST(DecoderLogs, ProgressReportsGiveWayToTheLineBehindThem) {
    // There is no newline after the final carriage return, so text appended to this string belongs
    // to the same line for the filter, which is the situation under test.
    const std::string report = "1522 frames in 0.50 sec (3044.00 fps), 1522 last 0.50 sec (3044.00 fps)\x1b[K\r";
    const LogCase cases[] = {
        {"a skip behind a report", "skip\n" + report + "skip\nskip\n", "skip\nskip\nskip\n"},
        {"the frame count behind a report", report + "472 frames decoded in 0.61 seconds\n",
         "472 frames decoded in 0.61 seconds\n"},
        {"two reports before a line", report + report + "skip\n", "skip\n"},
        {"a log without reports", "libdca-0.0.7\nskip\n", "libdca-0.0.7\nskip\n"},
    };
    for (const LogCase& c : cases)
        EXPECT_EQ(enctest::WithoutProgressReports(c.log), c.kept) << c.name;
}

TEST(DecoderLogs, X96NotesAndTheirRepeatsGoOtherLinesStay) {
    const std::string note = "[dca @ 0x5581] X96 sync word not found\n";
    const LogCase cases[] = {
        {"notes only", note + note + "    Last message repeated 3 times\n", ""},
        {"a fault among notes", note + "[dca @ 0x5581] Invalid frame size\n" + note,
         "[dca @ 0x5581] Invalid frame size\n"},
        {"empty", "", ""},
    };
    for (const LogCase& c : cases)
        EXPECT_EQ(enctest::WithoutX96Notes(c.log), c.kept) << c.name;
}

}  // namespace
