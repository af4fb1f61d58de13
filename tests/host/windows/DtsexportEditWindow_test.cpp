// dtsexport --edit under its own Xvfb: the export settings' view shows the DTS editor in a window
// of the command, and what is chosen there (layout, LFE, data rate) is what the export codes, as
// ffprobe reads it from the stream's header; an Enter while a menu is open exports too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "E2eHarness.h"
#include "HostProcess.h"
#include "ScreenPixels.h"
#include "TestEnv.h"
#include "X11Client.h"
#include "XvfbDisplay.h"

namespace {

void put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i)));
}

// A 16-bit WAVE file of a quiet tone in every channel.
void writeToneWave(const std::string& path, uint32_t frames, uint32_t channels, uint32_t rate) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t data = frames * channels * 2;
    out << "RIFF";
    put(out, 36 + data, 4);
    out << "WAVEfmt ";
    for (uint32_t value : {16u, 1u | channels << 16, rate, rate * channels * 2, channels * 2 | 16u << 16})
        put(out, value, 4);
    out << "data";
    put(out, data, 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            put(out,
                static_cast<uint16_t>(
                    std::lround(8000 * std::sin(2 * std::numbers::pi * 500 * (c + 1) * i / double(rate)))),
                2);
}

TEST(DtsexportEditWindow, TheChoicesMadeInTheSettingsViewReachTheExport) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("ffprobe");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string output = std::string(QPXEDIT_SHOT_DIR) + "/edited.dts";
    enctest::ScratchDir scratch;  // the encoder's report goes there
    Child run({DTSEXPORT_PATH, "--edit", "--sample-rate", "48000", "--no-wave-header", "-o", output}, server.display(),
              scratch.path);
    ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    clickAt(kX + 60, kY + 52);   // the coding mode menu
    chooseEntry(18, 59, 2);      // L+R (stereo)
    clickAt(kX + 29, kY + 200);  // LFE off
    clickAt(kX + 60, kY + 96);   // the data rate menu
    chooseEntry(18, 103, 0);     // 754500 bit/s
    ws::stage::disconnectX11();
    run.send("\n");
    ASSERT_TRUE(run.waitFor("layout 2/0, 754500 bit/s", 20000)) << run.output();
    EXPECT_EQ(run.wait(), 0) << run.output();
    std::string streams = probe(output);
    EXPECT_NE(streams.find("channels=2\n"), std::string::npos) << streams;
    EXPECT_NE(streams.find("channel_layout=stereo\n"), std::string::npos) << "no LFE: " << streams;
    EXPECT_NE(streams.find("bit_rate=768000\n"), std::string::npos)
        << "754500 bit/s is coded as 768 kbit/s: " << streams;
}

// Enter pressed on the terminal while a popup menu is open closes the menu as Escape does, nothing
// chosen there, and the export goes on with what was chosen before.
TEST(DtsexportEditWindow, EnterWhileAMenuIsOpenClosesItAndExportsWhatWasChosen) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("ffprobe");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    enctest::ScratchDir scratch;
    const std::string output = scratch.File("edited.dts");
    Child run({DTSEXPORT_PATH, "--edit", "--sample-rate", "48000", "-o", output}, server.display());
    ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    clickAt(kX + 60, kY + 52);  // the coding mode menu
    chooseEntry(18, 59, 2);     // L+R (stereo), the LFE kept
    clickAt(kX + 60, kY + 96);  // the data rate menu, left open
    ws::stage::disconnectX11();
    run.send("\n");
    ASSERT_TRUE(run.waitFor("realtime", 20000)) << "no export while the menu is open: " << run.output();
    EXPECT_EQ(run.wait(), 0) << run.output();
    EXPECT_NE(run.output().find("layout 2/0+LFE, 1509750 bit/s"), std::string::npos) << run.output();
    EXPECT_NE(probe(output).find("channel_layout=2.1\n"), std::string::npos) << probe(output);
}

}  // namespace

// Dual mono chosen in the window with monitor files: the export writes its two monitor files, says
// which input channels the layout leaves out, and its realtime factor leaves out the seconds the
// window was open.
TEST(DtsexportEditWindow, DualMonoChosenInTheWindowReadsAsItWouldWithoutTheWindow) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string folder = std::string(QPXEDIT_SHOT_DIR) + "/dual";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    writeToneWave(folder + "/in.wav", 12000, 6, 48000);  // 0.25 s
    Child run({DTSEXPORT_PATH, "--edit", "--monitor", folder + "/in.wav", "-o", folder + "/dual.dts"}, server.display(),
              folder);
    ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    clickAt(kX + 60, kY + 52);  // the coding mode menu
    chooseEntry(18, 59, 1);     // A+B (dual mono)
    ws::stage::disconnectX11();
    sleep(3);  // a user looking at the window
    run.send("\n");
    ASSERT_TRUE(run.waitFor("realtime", 20000)) << run.output();
    EXPECT_EQ(run.wait(), 0) << run.output();
    const std::string& said = run.output();
    EXPECT_NE(said.find("layout A+B leaves out the input's C, SL, SR, LFE channels"), std::string::npos) << said;
    EXPECT_NE(said.find("12000 frames, 0.25 s at 48000 Hz, layout A+B,"), std::string::npos) << said;
    for (const char* name : {"/dualMonA.wav", "/dualMonB.wav"})
        EXPECT_EQ(std::filesystem::file_size(folder + name), 44u + 2 * 12000) << name;
    // With the window's 3 s counted, 0.25 s of audio would read below 0.1x.
    const std::size_t x = said.rfind("x realtime");
    ASSERT_NE(x, std::string::npos) << said;
    const double factor = std::atof(said.substr(said.rfind(' ', x) + 1).c_str());
    EXPECT_GT(factor, 0.2) << said;
}

// A kept 88.2 or 96 kHz rate: the editor shows it and offers what it allows (stereo only; at 96 kHz
// either DVD rate, the higher one too), and the export codes what was chosen.
TEST(DtsexportEditWindow, AKeptHighRateIsTheRateTheEditorShowsAndRules) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("ffprobe");
    struct Case {
        uint32_t rate;
        int dataRateEntry;
        const char* summary;
    } cases[] = {{88200, 1, "at 88200 Hz, layout 2/0, 1234800 bit/s"},
                 {96000, 2, "at 96000 Hz, layout 2/0, 1509750 bit/s"}};
    const std::string folder = std::string(QPXEDIT_SHOT_DIR) + "/kept";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string rate = std::to_string(c.rate);
        const std::string reference = folder + "/" + rate + "-headless.png";
        {
            Child png({QPXEDIT_PATH, "--png", reference, "--rate", rate}, "");
            ASSERT_EQ(png.wait(), 0);
        }
        writeToneWave(folder + "/in.wav", 8192, 2, c.rate);
        XvfbDisplay server;
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        Child run({DTSEXPORT_PATH, "--edit", "--sample-rate", "keep", folder + "/in.wav", "-o", folder + "/out.dts"},
                  server.display(), folder);
        ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
        ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
        usleep(300000);
        int w = 0, h = 0;
        std::vector<uint32_t> expected = loadPng(reference, w, h), display;
        ASSERT_EQ(w, 311);
        for (int y = 45; y < 59; ++y)
            for (int x = 162; x < 237; ++x)
                display.push_back(expected[size_t(y) * w + x]);
        EXPECT_EQ(screenPixels(server.display(), kX + 162, kY + 45, 75, 14), display) << "the rate display";
        clickAt(kX + 60, kY + 52);  // the coding mode menu
        chooseEntry(18, 59, 8);     // C+L+R+SL+SR: greyed, the popup stays
        chooseEntry(18, 59, 2);     // L+R (stereo)
        clickAt(kX + 60, kY + 96);  // the data rate menu
        chooseEntry(18, 103, c.dataRateEntry);
        ws::stage::disconnectX11();
        run.send("\n");
        ASSERT_TRUE(run.waitFor("realtime", 20000)) << run.output();
        EXPECT_EQ(run.wait(), 0) << run.output();
        EXPECT_NE(run.output().find(c.summary), std::string::npos) << run.output();
        const std::string streams = probe(folder + "/out.dts");
        EXPECT_NE(streams.find("channels=2\n"), std::string::npos) << streams;
    }
}

// The audio on standard input: the window does not read it for an Enter (nor does it close by
// itself), and the stream is the one the same export gives without the window. Without a terminal
// (setsid) closing the window exports; with one (script gives the command a terminal, fed from
// the test) an Enter there does.
TEST(DtsexportEditWindow, AudioOnStandardInputIsExportedWholeWhenTheWindowEnds) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("script");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string folder = std::string(QPXEDIT_SHOT_DIR) + "/piped";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    writeToneWave(folder + "/in.wav", 48000, 6, 48000);
    Child plain({DTSEXPORT_PATH, "-q", folder + "/in.wav", "-o", folder + "/plain.dts"}, "", folder);
    ASSERT_EQ(plain.wait(), 0);
    auto bytesOf = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(file), {}};
    };
    const std::string expected = bytesOf(folder + "/plain.dts");
    ASSERT_FALSE(expected.empty());
    const std::string command = "cat '" + folder + "/in.wav' | '" + DTSEXPORT_PATH + "' --edit - -o '" + folder;
    for (const bool terminal : {false, true}) {
        const std::string output = folder + (terminal ? "/terminal.dts" : "/closed.dts");
        Child run(terminal
                      ? std::vector<std::string>{"/usr/bin/script", "-qec", command + "/terminal.dts'", "/dev/null"}
                      : std::vector<std::string>{"/usr/bin/setsid", "/bin/sh", "-c", command + "/closed.dts'"},
                  server.display(), folder);
        ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
        EXPECT_FALSE(run.waitFor("realtime", 1500)) << "the window closed by itself: " << run.output();
        if (terminal) {
            run.send("\n");
        } else {
            X11Client manager;
            ASSERT_TRUE(manager.open(server.display()));
            EXPECT_TRUE(manager.askToClose(manager.topLevelAt(kX + 100, kY + 100)));
        }
        ASSERT_TRUE(run.waitFor("realtime", 20000)) << run.output();
        EXPECT_EQ(run.wait(), 0) << run.output();
        EXPECT_NE(run.output().find(terminal ? "close the window or press Enter here to export"
                                             : "close the window to export (standard input holds the audio)"),
                  std::string::npos)
            << run.output();
        EXPECT_NE(run.output().find(": 48000 frames"), std::string::npos) << run.output();
        EXPECT_TRUE(bytesOf(output) == expected) << output << ": the export through the window differs";
    }
}

// A mono input at a kept 88.2 or 96 kHz rate: the editor offers stereo only, and the export codes
// the input's one channel in both of its channels, as it does without the window.
TEST(DtsexportEditWindow, AMonoInputIsCodedInBothChannelsOfTheStereoTheEditorOffers) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("ffmpeg");
    const std::string folder = std::string(QPXEDIT_SHOT_DIR) + "/mono";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    constexpr uint32_t kFrames = 8192;
    for (const uint32_t rate : {88200u, 96000u}) {
        SCOPED_TRACE(rate);
        writeToneWave(folder + "/mono.wav", kFrames, 1, rate);
        XvfbDisplay server;
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        Child run({DTSEXPORT_PATH, "--edit", "--sample-rate", "keep", folder + "/mono.wav", "-o", folder + "/out.dts"},
                  server.display());
        ASSERT_TRUE(run.waitFor("the DTS settings are open at 40,30")) << run.output();
        run.send("\n");
        ASSERT_TRUE(run.waitFor("realtime", 20000)) << run.output();
        EXPECT_EQ(run.wait(), 0) << run.output();
        EXPECT_NE(run.output().find("layout 2/0 has no C channel: the input's one channel is coded as L and R"),
                  std::string::npos)
            << run.output();
        const e2e::Decoded d = e2e::DecodeWithFfmpeg(folder + "/out.dts", folder);
        ASSERT_EQ(d.pcm.size(), 2u) << d.log;
        // The decoders play the core at half the rate: a tone of 8000 / 32768 full scale over half the frames.
        const double amplitude = 8388608.0 * 8000 / 32768;
        const double sent = std::pow(amplitude * kFrames / 4, 2);
        for (size_t channel = 0; channel < 2; ++channel) {
            EXPECT_GT(e2e::ToneEnergy(d.pcm[channel], 500, d.sampleRate), 0.7 * sent) << "channel " << channel;
        }
    }
}
