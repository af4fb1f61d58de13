// The library entry points: stream open and close, the single-stream rule, frame numbering and the
// configuration report "DTSEncLib.log".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "DTSEncLib.h"
#include "StreamConfig.h"
#include "TestEnv.h"

// The library's frame counter runs on for the whole process and across streams, so tests compare
// it with a value read just before instead of an absolute number.
extern int32_t g_nFrameNo;

namespace {

namespace fs = std::filesystem;

// Every test runs in a temporary directory of its own, since the report goes to the current one.
class DTSEncLib : public testing::Test {
protected:
    // Runs before the members are destroyed, while the record, its message stream and the
    // temporary directory still exist. If the test has already closed its stream, this only writes
    // the report again.
    void TearDown() override {
        DTSEncClose(cfg.get());  // never leave a stream open for the next test
    }

    // The effect's usual configuration: 48 kHz, 5.1, full rate, left uncleared like a caller's.
    void Fill(int fsHz = 48000, int rate = 1509750, int amode = 9, int lfe = 2, int inputs = 6) {
        // The pattern stays in whatever is not set afterwards, so a library that relied on zeroed
        // fields would be caught. It also wipes the buffer pointers, so a test that reuses cfg has
        // to close its stream first.
        std::memset(static_cast<void*>(cfg.get()), 0x5a, sizeof(DTSEncConfig));
        enctest::FillMode2Record(*cfg, &msg, fsHz, rate, amode, lfe);
        // 77 is a value that the processor probe never leaves, which shows whether Init overwrote
        // it.
        cfg->nProcSIMDSupport = 77;
        cfg->nExtraCh = 0;
        cfg->nInputCh = inputs;
    }

    // The library reports failure by throwing a char* tag. Here it becomes a string, and an empty
    // one means that the stream opened.
    std::string Init() {
        try {
            DTSEncInit(cfg.get());
        } catch (char* tag) {
            return tag;
        }
        return "";
    }

    static std::vector<std::string> ReportLines() {
        std::ifstream in("DTSEncLib.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    enctest::WorkDir dir;
    std::ostringstream msg;
    std::unique_ptr<DTSEncConfig> cfg = std::make_unique<DTSEncConfig>();
};

const char* const kRule = "##########################################################";

void ExpectBanner(const std::vector<std::string>& lines) {
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], kRule);
    EXPECT_EQ(lines[1], "########   DTS Encoder Configuration File\t\t\t####");
    EXPECT_EQ(lines[2], "########   Using C++ Encoder Libraries Version 2.1.1 \t####");
    // __DATE__ pads a day below 10 with a blank, hence the blank in the first character class of
    // the day.
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("########   Compiled on [A-Z][a-z]{2} [ 1-3][0-9] "
                                                      "[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\t\t####")))
        << lines[3];
    EXPECT_EQ(lines[4], kRule);
    EXPECT_EQ(lines[5], "");
}

TEST_F(DTSEncLib, ReportOfTheUsualConfiguration) {
    Fill();
    ASSERT_EQ(Init(), "") << msg.str();
    EXPECT_NE(cfg->pInBuf, nullptr);
    EXPECT_NE(cfg->pBitStream, nullptr);
    EXPECT_EQ(cfg->pMonBuf, nullptr);                                      // no monitor asked
    { std::ofstream("DTSEncLib.log") << std::string(5000, 'x') << "\n"; }  // truncated at close
    DTSEncClose(cfg.get());
    const std::vector<std::string> lines = ReportLines();
    ExpectBanner(lines);
    const std::vector<std::string> body(lines.begin() + 6, lines.end());
    // The report shows the state after Init and not the request: nPCMR came in as 24 and is 6
    // here, and the 1509750 bit/s asked for are printed as 1506750.
    EXPECT_EQ(body,
              (std::vector<std::string>{"DTS DVD Mode: ", "Input PCM Sampling Frequency = 48000 Hz",
                                        "nPCMR                    = 6", "Total Bit Rate           = 1506750 bps",
                                        "Frame Size               = 512 samples", "Pad zeros at end of frame= Yes ",
                                        "Output Format            = Intel", "Channel Layout           = 3/2/.1",
                                        "Rear channel attenuation = 0 dB", "ES                       = No"}));
}

TEST_F(DTSEncLib, ProbeOverwritesTheCallersSIMDFlag) {
    Fill();
    ASSERT_EQ(Init(), "") << msg.str();
#if defined(__x86_64__)
    EXPECT_EQ(cfg->nProcSIMDSupport, 1);
#else
    EXPECT_TRUE(cfg->nProcSIMDSupport == 0 || cfg->nProcSIMDSupport == 1);
#endif
}

TEST_F(DTSEncLib, InvalidLayoutFailsAndIsReported) {
    // AMODE 12 lies outside 0 to 9. The failure passes outwards through the nested constructors
    // and each adds its line, so the innermost message comes first.
    Fill(48000, 1509750, 12, 2, 6);
    float* const before = cfg->pInBuf;
    EXPECT_EQ(Init(), "EncoderConfigError");
    EXPECT_EQ(msg.str(),
              "CEncoder::CEncoder()\n\tChannel layout AMODE=12 is not supported: it must be between 0-9 !\n"
              "\t\tDTSSubBandEnc: CEncoder Constuctor failed !\n"
              "\t\tDTSEncTimeProcess: CDTSEncTimeDProc Constuctor failed !\n");
    EXPECT_EQ(cfg->pInBuf, before);  // no stream was opened
    const int32_t frameNo = g_nFrameNo;
    DTSEncEncodeBlock(cfg.get());  // nothing without a stream
    EXPECT_EQ(g_nFrameNo, frameNo);

    DTSEncClose(cfg.get());
    const std::vector<std::string> lines = ReportLines();
    // The usual report has 16 lines. The text for the bad layout ends in a line break of its own,
    // which pushes "/.1" onto a separate line and makes 17.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[13], "Channel Layout           = \tInvalid channel layout: AMODE=12");
    EXPECT_EQ(lines[14], "/.1");
    EXPECT_EQ(lines[16], "ES                       = No");
}

TEST_F(DTSEncLib, SecondInitLeavesTheOpenStreamAlone) {
    Fill();
    ASSERT_EQ(Init(), "") << msg.str();
    float* const in = cfg->pInBuf;
    int32_t* const out = cfg->pBitStream;

    // The copy starts with the open stream's buffer pointers. Clearing pInBuf reveals a refused
    // call that sets it, and a separate message stream shows that the complaint goes to the
    // refused record.
    auto other = std::make_unique<DTSEncConfig>(*cfg);
    std::ostringstream otherMsg;
    other->pMsgStream = &otherMsg;
    other->nSampFreq = 44100;
    other->pInBuf = nullptr;
    try {
        DTSEncInit(other.get());
        FAIL() << "second stream opened";
    } catch (char* tag) {
        EXPECT_EQ(std::string(tag), "EncoderStreamBusy");
    }
    EXPECT_EQ(otherMsg.str(),
              "\t\tDTSEncInit: An encoder stream is already open; close it with DTSEncClose "
              "before opening another !\n");
    EXPECT_EQ(other->pInBuf, nullptr);

    // The same record again: untouched as well.
    EXPECT_EQ(Init(), "EncoderStreamBusy");
    EXPECT_EQ(cfg->pInBuf, in);
    EXPECT_EQ(cfg->pBitStream, out);
    const int32_t frameNo = g_nFrameNo;
    DTSEncEncodeBlock(cfg.get());
    EXPECT_EQ(g_nFrameNo, frameNo + cfg->nFramesPerBlock);

    // The refused record reaches nothing of the open stream: it encodes nothing and its close only
    // writes its report.
    DTSEncEncodeBlock(other.get());
    EXPECT_EQ(g_nFrameNo, frameNo + cfg->nFramesPerBlock);
    // other still holds the copied pBitStream, so this close must not release it: cfg encodes
    // another block afterwards, and the next Init still finds the stream open.
    DTSEncClose(other.get());
    DTSEncEncodeBlock(cfg.get());
    EXPECT_EQ(g_nFrameNo, frameNo + 2 * cfg->nFramesPerBlock);
    EXPECT_EQ(Init(), "EncoderStreamBusy");
}

TEST_F(DTSEncLib, FrameNumbersContinueAcrossStreams) {
    Fill();
    ASSERT_EQ(Init(), "") << msg.str();
    const int32_t start = g_nFrameNo;
    DTSEncEncodeBlock(cfg.get());
    DTSEncEncodeBlock(cfg.get());
    // A block holds 8 frames at 48 kHz, so two blocks give 16. The 44.1 kHz stream below adds 4
    // for its one block and does not start again at zero.
    EXPECT_EQ(g_nFrameNo, start + 16);
    DTSEncClose(cfg.get());

    Fill(44100, 1234800, 2, 0, 2);
    ASSERT_EQ(Init(), "") << msg.str();
    DTSEncEncodeBlock(cfg.get());
    EXPECT_EQ(g_nFrameNo, start + 16 + 4);
}

TEST_F(DTSEncLib, FrameNumbersWrapAsThirtyTwoBitValues) {
    Fill();
    ASSERT_EQ(Init(), "") << msg.str();
    // The counter outlives the test, so the old value is put back at the end.
    const int32_t saved = g_nFrameNo;
    // The first frame reaches INT32_MAX, the second wraps to INT32_MIN and the other six end at
    // INT32_MIN + 6.
    g_nFrameNo = INT32_MAX - 1;
    DTSEncEncodeBlock(cfg.get());  // 8 frames: INT32_MAX, then the wrap
    EXPECT_EQ(g_nFrameNo, INT32_MIN + 6);
    g_nFrameNo = saved;
}

TEST_F(DTSEncLib, CloseWithoutAStreamOnlyReports) {
    Fill();
    DTSEncClose(cfg.get());
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[8], "nPCMR                    = 24");  // the caller's value: nothing corrected it
    EXPECT_EQ(lines[11], "Pad zeros at end of frame= Yes ");
}

TEST_F(DTSEncLib, ReportLinesFollowTheRecord) {
    // With lfe at 0 the layout loses its "/.1". The rear setting 1 prints as 3 dB, where 0 prints
    // as 0 dB.
    Fill(44100, 1234800, 9, 0, 5);
    cfg->cByteOrder = 'm';
    cfg->nRearAtten = 1;
    ASSERT_EQ(Init(), "") << msg.str();
    DTSEncClose(cfg.get());
    std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[6], "DTS CD Mode: ");
    EXPECT_EQ(lines[10], "Frame Size               = 1024 samples");
    EXPECT_EQ(lines[12], "Output Format            = Motorola");
    EXPECT_EQ(lines[13], "Channel Layout           = 3/2 ");
    EXPECT_EQ(lines[14], "Rear channel attenuation = 3 dB");

    // Of the rates used here only 44100 is headed CD; 88200 goes under DVD although it uses the
    // 14-bit form too.
    Fill(88200, 1234800, 2, 0, 2);
    cfg->nBitStreamMode = 1;  // the 14-bit form pads anyway
    ASSERT_EQ(Init(), "") << msg.str();
    DTSEncClose(cfg.get());
    lines = ReportLines();
    EXPECT_EQ(lines[6], "DTS DVD Mode: ");
    EXPECT_EQ(lines[11], "Pad zeros at end of frame= Yes ");

    // Seven inputs are the six of 5.1 and one extended channel, which adds a line at the end. At
    // 48 kHz nBitStreamMode 1 does switch the padding off.
    Fill(48000, 1509750, 9, 2, 7);
    cfg->nXCh = 1;
    cfg->nBitStreamMode = 1;
    ASSERT_EQ(Init(), "") << msg.str();
    DTSEncClose(cfg.get());
    lines = ReportLines();
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[11], "Pad zeros at end of frame= No ");
    EXPECT_EQ(lines[16], "# of extended channels   = 1");

    struct Mode {
        int mode;
        const char* name;
    };
    for (const Mode& m : {Mode{1, "DTS autopilot"}, Mode{3, "DTS BC"}, Mode{4, "DTS EMD"}, Mode{5, "DTS CSS"},
                          Mode{7, "DTS special configuration:"}}) {
        // No Init in this loop: the heading follows nEncMode in the record, so closing without a
        // stream is enough to print it.
        Fill();
        cfg->nEncMode = m.mode;
        DTSEncClose(cfg.get());
        EXPECT_EQ(ReportLines()[6], std::string(m.name) + " Mode: ");
    }
}

TEST_F(DTSEncLib, UnwritableReportIsNoError) {
    Fill();
    fs::create_directory("DTSEncLib.log");  // the name is taken by a directory
    EXPECT_NO_THROW(DTSEncClose(cfg.get()));
    EXPECT_TRUE(fs::is_directory("DTSEncLib.log"));
    // The one entry is the directory itself; a second would be a temporary file that the failed
    // report did not remove.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "a file was left behind";
}

// The report takes the name whole: a link of that name is replaced, never followed, and nothing
// else is left in the directory.
TEST_F(DTSEncLib, TheReportReplacesALinkOfItsNameInsteadOfWritingThroughIt) {
    { std::ofstream("victim.txt") << "keep"; }
    fs::create_symlink("victim.txt", "DTSEncLib.log");
    Fill();
    DTSEncClose(cfg.get());
    std::ifstream victim("victim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    EXPECT_FALSE(fs::is_symlink("DTSEncLib.log"));
    EXPECT_EQ(ReportLines().size(), 16u);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST_F(DTSEncLib, MissingMessageStreamIsRefused) {
    Fill();
    cfg->pMsgStream = nullptr;
    // With no message stream to explain the refusal, the tag is all the caller gets, the same one
    // as for a bad layout.
    EXPECT_EQ(Init(), "EncoderConfigError");
    cfg->pMsgStream = &msg;
}

}  // namespace
