// The skin-driven editor of gui_demo in a real X11 window under its own Xvfb: a skin file named on
// the command line is shown, a skin file dropped on the window by another client (XDND) replaces it
// and a refused one leaves it as it was; the window's picture still comes when the window is closed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HostProcess.h"
#include "SkinKeys.h"
#include "SkinTestEncryptor.h"
#include "TestEnv.h"
#include "X11Client.h"
#include "XvfbDisplay.h"

namespace {

constexpr int kDemoX = 60, kDemoY = 60;  // where gui_demo puts its window

// Both skins drive the same two parameters: a dropped skin's parameters keep their values, and the
// names the editor read first stay first, so the dropped skin shows as it shows alone.
const std::string kParameters = R"(<parameters><p name="Drive" default="0.25" style="automatable"/>
    <p name="Light" max="1" step="1" default="1" style="automatable"/></parameters>)";
// On the demo's panel (320 x 200): a knob and a switch.
const std::string kFirstSkin = kParameters + R"(
    <resources><bitmap name="panel" id="201"/><bitmap name="face" id="302"/><bitmap name="switch" id="308"/></resources>
    <template background="panel">
      <knob name="drive" parameter="Drive" background="face" size="30,60,48,48"/>
      <button_old name="light" parameter="Light" background="switch" size="240,64,-1,-1"/>
    </template>)";
// On the gallery's larger panel (520 x 330): a slider and a switch.
const std::string kSecondSkin = kParameters + R"(
    <resources><bitmap name="wide panel" id="301"/><bitmap name="track" id="304"/>
      <bitmap name="handle" id="305"/><bitmap name="switch" id="308"/></resources>
    <template background="wide panel">
      <HSlider name="drive" parameter="Drive" background="track" handle="handle" size="40,40,160,20"/>
      <button_old name="light" parameter="Light" background="switch" size="40,100,-1,-1"/>
    </template>)";

// Breaks off after a control on a parameter no skin defines.
const std::string kBrokenSkin = R"(<resources><bitmap name="panel" id="201"/></resources>
    <template background="panel"><knob name="lost" parameter="Lost" background="panel" size="0,0,8,8"/><)";

struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

Picture readPicture(const std::string& path) {
    Picture p;
    p.pixels = loadPng(path, p.width, p.height);
    return p;
}

class SkinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ENCTEST_REQUIRE_TOOL("Xvfb");
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        first = write("first.skin", skintest::encipher(kFirstSkin, kSkinKey));
        second = write("zweite Haut (grün) 100%.skin", skintest::encipher(kSecondSkin, kSkinKey));
        refused = write("other key.skin", skintest::encipher(kSecondSkin, kSkinDefaultKey));
        broken = write("broken.skin", skintest::encipher(kBrokenSkin, kSkinKey));
        // In the test's own folder: the cases of this fixture run side by side.
        firstDrawn = headless(first, dir.File("first-headless.png"));
        secondDrawn = headless(second, dir.File("second-headless.png"));
        ASSERT_EQ(firstDrawn.width, 320);
        ASSERT_EQ(secondDrawn.width, 520);
        ASSERT_TRUE(client.open(server.display()));
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string shot(const std::string& name) { return std::string(GUI_SHOT_DIR) + "/" + name; }
    // The skin as gui_demo draws it without a display, written to path.
    static Picture headless(const std::string& skin, const std::string& path) {
        Child png({GUI_DEMO_PATH, "--png", path, "--skin", skin}, "");
        EXPECT_EQ(png.wait(), 0) << png.output();
        return readPicture(path);
    }
    static size_t differing(const Picture& a, const Picture& b) {
        if (a.width != b.width || a.height != b.height)
            return size_t(-1);
        size_t n = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            n += a.pixels[i] != b.pixels[i];
        return n;
    }

    XvfbDisplay server;
    enctest::ScratchDir dir;
    std::string first, second, refused, broken;
    Picture firstDrawn, secondDrawn;
    X11Client client;
};

// A refused skin is said with why, and warns of nothing it named.
TEST_F(SkinWindow, ADroppedSkinReplacesTheWindowAndARefusedOneLeavesItAsItWas) {
    const struct {
        const char* what;
        std::string dropped;
        const Picture& expected;
        const char* why;  // null: taken
    } cases[] = {
        {"a skin file", second, secondDrawn, nullptr},
        {"a skin under another key", refused, firstDrawn, "not well-formed (invalid token) at line 1"},
        {"a skin that breaks off", broken, firstDrawn, "not well-formed (invalid token) at line 2"},
    };
    // Left beside the screenshots, for a person to open and drop by hand.
    std::ofstream(shot("demo-first.skin"), std::ios::binary) << skintest::encipher(kFirstSkin, kSkinKey);
    std::ofstream(shot("demo-second.skin"), std::ios::binary) << skintest::encipher(kSecondSkin, kSkinKey);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = shot(std::string("skin-dropped-") + (c.why ? "refused" : "taken") + ".png");
        std::remove(picture.c_str());
        Child demo({GUI_DEMO_PATH, "--x11", "--skin", first, "--shot", picture}, server.display());
        ASSERT_TRUE(demo.waitFor("gui_demo: open at 60,60 (320 x 200)")) << demo.output();
        std::string why;
        EXPECT_TRUE(client.dropUris(kDemoX + 150, kDemoY + 150, fileUri(c.dropped) + "\r\n", &why)) << why;
        const std::string said = c.why ? "[TaveloDTSEncoder] Error 21\ngui_demo: cannot show the dropped skin " +
                                             c.dropped + ": it is no skin: " + c.why + "; the window stays as it was\n"
                                       : "Error 21";
        EXPECT_EQ(demo.waitFor(said, 300), c.why != nullptr) << demo.output();
        demo.send("\n");
        ASSERT_EQ(demo.wait(), 0) << demo.output();
        demo.waitFor("(the rest of the output)", 200);
        EXPECT_EQ(demo.output().find("not found"), std::string::npos) << demo.output();
        EXPECT_EQ(differing(readPicture(picture), c.expected), 0u) << "the window shows what --png draws";
    }
}

TEST_F(SkinWindow, DropsOfNoLocalFileChangeNothing) {
    const std::string picture = shot("skin-dropped-nothing.png");
    Child demo({GUI_DEMO_PATH, "--x11", "--skin", first, "--shot", picture}, server.display());
    ASSERT_TRUE(demo.waitFor("gui_demo: open at 60,60 (320 x 200)")) << demo.output();
    for (const std::string& list :
         {std::string("https://example.org/first.skin\r\n"), "file://elsewhere" + second + "\r\n",
          fileUri(second) + "%2\r\n", fileUri(second) + "%00\r\n", "# " + fileUri(second) + "\r\n"}) {
        SCOPED_TRACE(list);
        std::string why;
        EXPECT_FALSE(client.dropUris(kDemoX + 150, kDemoY + 150, list, &why));
    }
    demo.send("\n");
    ASSERT_EQ(demo.wait(), 0) << demo.output();
    EXPECT_EQ(differing(readPicture(picture), firstDrawn), 0u);
}

TEST_F(SkinWindow, AWindowClosedByItsManagerStillGivesItsPicture) {
    const std::string picture = shot("skin-closed.png");
    std::remove(picture.c_str());
    Child demo({GUI_DEMO_PATH, "--x11", "--skin", first, "--shot", picture}, server.display());
    ASSERT_TRUE(demo.waitFor("gui_demo: open at 60,60 (320 x 200)")) << demo.output();
    usleep(300000);  // a person closes a window that was drawn
    ASSERT_TRUE(client.askToClose(client.topLevelAt(kDemoX + 10, kDemoY + 10)));
    ASSERT_EQ(demo.wait(), 0) << demo.output();
    EXPECT_EQ(differing(readPicture(picture), firstDrawn), 0u) << demo.output();
}

}  // namespace
