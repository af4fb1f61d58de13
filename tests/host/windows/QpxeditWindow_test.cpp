// qpxedit under its own Xvfb: the DTS editor in a real X11 window, a click on the LFE switch and
// choices from the option menus' popups made through XTest, the changes printed, and a screenshot
// that equals the headless drawing of the same settings; quick clicks that each count; a popup pushed
// up under the pointer; the window drawn under an open popup and Enter taken while one is open;
// displays of other depths.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "HostProcess.h"
#include "ScreenPixels.h"
#include "TestEnv.h"
#include "TwmManager.h"
#include "X11Client.h"
#include "XvfbDisplay.h"

namespace {

// Counts the lines that contain text.
size_t linesWith(const std::string& output, const std::string& text) {
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++count;
    return count;
}

// qpxedit at 48 kHz (and the options) on an Xvfb of its own, its window open, the test connected to
// the same display.
class ShownEditor {
public:
    ~ShownEditor() { ws::stage::disconnectX11(); }
    // False, with why, when the server, the window or the connection is missing.
    bool open(const std::vector<std::string>& options = {}, XvfbScreen screen = {}) {
        if (!server_.start(&why_, screen))
            return false;
        std::vector<std::string> args = {QPXEDIT_PATH, "--rate", "48000"};
        args.insert(args.end(), options.begin(), options.end());
        editor_ = std::make_unique<Child>(args, server_.display());
        if (!editor_->waitFor("editor open at 40,30 (311 x 274)") ||
            !ws::stage::connectX11(server_.display().c_str())) {
            why_ = "no window: " + editor_->output();
            return false;
        }
        return true;
    }
    Child& editor() { return *editor_; }
    const std::string& display() const { return server_.display(); }
    const std::string& why() const { return why_; }

private:
    XvfbDisplay server_;
    std::string why_;
    std::unique_ptr<Child> editor_;
};

TEST(QpxeditWindow, ClicksAndPopupChoicesChangeTheParametersAndTheWindowShowsTheHeadlessPicture) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string reference = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-headless.png";
    const std::string shot = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-x11.png";
    {
        Child png({QPXEDIT_PATH, "--png", reference, "--rate", "48000", "--set", "4=8", "--set", "1=1", "--set", "5=2"},
                  "");
        ASSERT_EQ(png.wait(), 0);
    }
    Child editor({QPXEDIT_PATH, "--rate", "48000", "--shot", shot}, server.display());
    ASSERT_TRUE(editor.waitFor("editor open at 40,30 (311 x 274)")) << editor.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));

    clickAt(kX + 29, kY + 200);
    usleep(200000);
    EXPECT_FALSE(editor.waitFor("LFE", 300)) << "mono: the LFE switch is locked";
    clickAt(kX + 60, kY + 52);  // the coding mode menu
    chooseEntry(18, 59, 8);     // C+L+R+SL+SR
    EXPECT_TRUE(editor.waitFor("qpxedit: Audio Coding Mode = 8")) << editor.output();
    clickAt(kX + 29, kY + 200);  // LFE
    EXPECT_TRUE(editor.waitFor("qpxedit: LFE = 1")) << editor.output();
    clickAt(kX + 60, kY + 96);  // the data rate menu
    chooseEntry(18, 103, 1);    // greyed at 48 kHz: the popup stays
    chooseEntry(18, 103, 2);    // 1509750 bit/s
    EXPECT_TRUE(editor.waitFor("qpxedit: Data Rate = 2")) << editor.output();
    EXPECT_EQ(editor.output().find("Data Rate = 1"), std::string::npos) << "a greyed entry was chosen";
    editor.send("\n");
    EXPECT_EQ(editor.wait(), 0) << editor.output();
    ws::stage::disconnectX11();

    int rw = 0, rh = 0, sw = 0, sh = 0;
    std::vector<uint32_t> expected = loadPng(reference, rw, rh), shown = loadPng(shot, sw, sh);
    ASSERT_EQ(rw, 311);
    ASSERT_EQ(sw, rw);
    ASSERT_EQ(sh, rh);
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        differing += shown[i] != expected[i];
    EXPECT_EQ(differing, 0u) << "the X11 window shows what the headless backend draws for the same settings";
}

// Closed by its window manager instead of Enter, the window still gives its picture.
TEST(QpxeditWindow, AWindowClosedByItsManagerStillWritesItsShot) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string reference = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-closed-headless.png";
    const std::string shot = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-closed-x11.png";
    std::remove(shot.c_str());
    {
        Child png({QPXEDIT_PATH, "--png", reference, "--rate", "96000"}, "");
        ASSERT_EQ(png.wait(), 0);
    }
    Child editor({QPXEDIT_PATH, "--rate", "96000", "--shot", shot}, server.display());
    ASSERT_TRUE(editor.waitFor("editor open at 40,30 (311 x 274)")) << editor.output();
    X11Client manager;
    ASSERT_TRUE(manager.open(server.display()));
    usleep(300000);  // a person closes a window that was drawn
    ASSERT_TRUE(manager.askToClose(manager.topLevelAt(kX + 10, kY + 10)));
    EXPECT_EQ(editor.wait(), 0) << editor.output();
    int rw = 0, rh = 0, sw = 0, sh = 0;
    std::vector<uint32_t> expected = loadPng(reference, rw, rh), shown = loadPng(shot, sw, sh);
    ASSERT_EQ(sw, 311) << editor.output();
    ASSERT_EQ(sh, rh);
    EXPECT_EQ(shown, expected);
}

// Press and release without a pause between them, as a touchpad tap or a quick click arrives.
TEST(QpxeditWindow, QuickClicksOnTheLfeSwitchAllCount) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownEditor shown;
    ASSERT_TRUE(shown.open({"--set", "4=8"})) << shown.why();
    Child& editor = shown.editor();
    ws::stage::x11FakeMotion({kX + 29, kY + 200});
    usleep(50000);
    constexpr int kClicks = 20;
    for (int i = 0; i < kClicks; ++i) {
        ws::stage::x11FakeButton(1, true);
        ws::stage::x11FakeButton(1, false);
        usleep(150000);  // the host prints each change before the next click
    }
    editor.waitFor("never printed", 500);
    editor.send("\n");
    EXPECT_EQ(editor.wait(), 0) << editor.output();
    ws::stage::disconnectX11();
    EXPECT_EQ(linesWith(editor.output(), "qpxedit: LFE = 1"), size_t(kClicks / 2)) << editor.output();
    EXPECT_EQ(linesWith(editor.output(), "qpxedit: LFE = 0"), size_t(kClicks / 2)) << editor.output();
}

// A popup opened with the left button takes choices from the left button only; one opened with the
// right button from either.
TEST(QpxeditWindow, ThePopupTakesTheRightButtonWhenTheRightButtonOpenedIt) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownEditor shown;
    ASSERT_TRUE(shown.open()) << shown.why();
    Child& editor = shown.editor();
    clickAt(kX + 60, kY + 52);  // the coding mode menu
    chooseEntry(18, 59, 8, 3);
    EXPECT_FALSE(editor.waitFor("Audio Coding Mode", 300)) << "the right button chose in a popup the left one opened";
    chooseEntry(18, 59, 8);
    EXPECT_TRUE(editor.waitFor("qpxedit: Audio Coding Mode = 8")) << editor.output();
    clickAt(kX + 60, kY + 96, 3);  // the data rate menu, opened with the right button
    chooseEntry(18, 103, 2, 3);
    EXPECT_TRUE(editor.waitFor("qpxedit: Data Rate = 2")) << editor.output();
    editor.send("\n");
    EXPECT_EQ(editor.wait(), 0) << editor.output();
    ws::stage::disconnectX11();
}

// On a screen 220 px high the coding mode popup (9 entries) is pushed up to row 54, under the pointer
// that opened it: the release of a hand's click there chooses nothing and the popup stays for a
// choice, while a press dragged to an entry and released there chooses it.
TEST(QpxeditWindow, APopupPushedUnderThePointerTakesNoChoiceFromTheClickThatOpenedIt) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownEditor shown;
    ASSERT_TRUE(shown.open({}, {640, 220, 24})) << shown.why();
    Child& editor = shown.editor();
    constexpr int kPopupTop = 220 - 9 * kItemHeight - 2 * kBorder;
    auto entryY = [](int i) { return kPopupTop + kBorder + i * kItemHeight + kItemHeight / 2; };
    clickAt(kX + 60, kY + 52);  // held 150 ms over entry 1 of the popup it opens
    EXPECT_FALSE(editor.waitFor("Audio Coding Mode", 300)) << "the opening click chose: " << editor.output();
    clickAt(kX + 60, entryY(8));
    EXPECT_TRUE(editor.waitFor("qpxedit: Audio Coding Mode = 8")) << editor.output();

    ws::stage::x11FakeMotion({kX + 60, kY + 52});
    usleep(50000);
    ws::stage::x11FakeButton(1, true);
    usleep(150000);
    ws::stage::x11FakeMotion({kX + 60, entryY(3)});
    usleep(100000);
    ws::stage::x11FakeButton(1, false);
    EXPECT_TRUE(editor.waitFor("qpxedit: Audio Coding Mode = 3")) << editor.output();
    editor.send("\n");
    EXPECT_EQ(editor.wait(), 0) << editor.output();
    ws::stage::disconnectX11();
}

constexpr const char* kEditorTitle = "TaveloDTSEncoder - qpxedit";
constexpr int kEditorWidth = 311, kEditorHeight = 274;

// Another program's window over the rectangle a moment, then gone (override-redirect, so that no
// window manager moves it).
void coverAMoment(const std::string& display, const ws::Rect& r) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = BlackPixel(d, DefaultScreen(d));
    ::Window cover = XCreateWindow(d, DefaultRootWindow(d), r.left, r.top, unsigned(r.width()), unsigned(r.height()), 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, cover);
    XSync(d, False);
    usleep(300000);
    XDestroyWindow(d, cover);
    XSync(d, False);
    XCloseDisplay(d);
}

// While a popup menu is open a window that covered the editor goes away: the editor shows at once
// what it showed before (the menu over it included), with and without a window manager.
TEST(QpxeditWindow, AWindowThatCoveredTheEditorUnderAnOpenMenuLeavesItAsItWas) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("twm");
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under twm" : "no window manager");
        XvfbDisplay server;
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        enctest::ScratchDir scratch;
        std::unique_ptr<TwmManager> manager;
        if (managed)
            manager = std::make_unique<TwmManager>(server.display(), scratch.path);
        Child editor({QPXEDIT_PATH, "--rate", "48000"}, server.display());
        ASSERT_TRUE(editor.waitFor("editor open at 40,30 (311 x 274)")) << editor.output();
        ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
        ws::Rect at{kX, kY, kX + kEditorWidth, kY + kEditorHeight};
        if (managed) {
            ASSERT_TRUE(waitForWindowMove(kEditorTitle, {kX, kY}, &at))
                << "twm framed no window: " << manager->output();
        }
        usleep(300000);
        clickAt(at.left + 60, at.top + 52);  // the coding mode menu
        const std::vector<uint32_t> before = screenPixels(server.display(), at.left, at.top, at.width(), at.height());
        coverAMoment(server.display(), at);
        usleep(300000);
        const std::vector<uint32_t> after = screenPixels(server.display(), at.left, at.top, at.width(), at.height());
        ASSERT_EQ(before.size(), size_t(kEditorWidth * kEditorHeight));
        EXPECT_LT(std::count(before.begin(), before.end(), 0xFFFFFFu), kEditorWidth * kEditorHeight / 10)
            << "the editor was drawn";
        EXPECT_EQ(after, before) << "the editor is drawn again under the open menu";
        ws::stage::x11FakeKey(XK_Escape, true);
        ws::stage::x11FakeKey(XK_Escape, false);
        ws::stage::disconnectX11();
        editor.send("\n");
        EXPECT_EQ(editor.wait(), 0) << editor.output();
    }
}

// Enter pressed on the terminal while a popup menu is open closes the menu as Escape does, nothing
// chosen, and the editor quits as it does without the menu.
TEST(QpxeditWindow, EnterOnTheTerminalWhileAMenuIsOpenClosesItAndQuits) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownEditor shown;
    ASSERT_TRUE(shown.open()) << shown.why();
    Child& editor = shown.editor();
    X11Client desktop;
    ASSERT_TRUE(desktop.open(shown.display()));
    const ws::Point inMenu{kX + 60, kY + 59 + 3 * kItemHeight};  // where the coding mode popup opens
    const unsigned long editorWindow = desktop.topLevelAt(inMenu.x, inMenu.y);
    clickAt(kX + 60, kY + 52);
    ASSERT_NE(desktop.topLevelAt(inMenu.x, inMenu.y), editorWindow) << "the popup is open";
    ws::stage::disconnectX11();
    editor.send("\n");
    int status = -1;
    ASSERT_TRUE(editor.endsWithin(3000, &status)) << "still running 3 s after Enter: " << editor.output();
    EXPECT_EQ(status, 0) << editor.output();
    EXPECT_EQ(editor.output().find("Audio Coding Mode"), std::string::npos) << editor.output();
}

// The largest difference of a colour channel between two pictures of one size.
int largestChannelError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return largest;
}

// The window appears and takes a popup choice on a TrueColor visual of any depth; its picture is the
// headless one within the visual's colour steps (10, 5 or 6, and 3 or 2 bits a channel).
TEST(QpxeditWindow, OtherDisplayDepthsShowTheEditorAndTakeChoices) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    const std::string reference = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-headless-mode8.png";
    {
        Child png({QPXEDIT_PATH, "--png", reference, "--rate", "48000", "--set", "4=8"}, "");
        ASSERT_EQ(png.wait(), 0);
    }
    int rw = 0, rh = 0;
    const std::vector<uint32_t> expected = loadPng(reference, rw, rh);
    struct Case {
        int depth, largestError;
    } cases[] = {{30, 0}, {16, 5}, {8, 43}};
    for (const Case& c : cases) {
        XvfbDisplay server;
        std::string error;
        ASSERT_TRUE(server.start(&error, {640, 480, c.depth})) << error;
        const std::string shot = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-depth" + std::to_string(c.depth) + ".png";
        std::remove(shot.c_str());
        Child editor({QPXEDIT_PATH, "--rate", "48000", "--shot", shot}, server.display());
        ASSERT_TRUE(editor.waitFor("editor open at 40,30 (311 x 274)")) << editor.output();
        ASSERT_TRUE(ws::stage::connectX11(server.display().c_str())) << ws::stage::x11ConnectError();
        clickAt(kX + 60, kY + 52);  // the coding mode menu
        chooseEntry(18, 59, 8);     // C+L+R+SL+SR
        EXPECT_TRUE(editor.waitFor("qpxedit: Audio Coding Mode = 8")) << "depth " << c.depth << editor.output();
        editor.send("\n");
        EXPECT_EQ(editor.wait(), 0) << "depth " << c.depth << editor.output();
        ws::stage::disconnectX11();
        int sw = 0, sh = 0;
        const std::vector<uint32_t> shown = loadPng(shot, sw, sh);
        ASSERT_EQ(sw, rw) << "depth " << c.depth;
        ASSERT_EQ(sh, rh) << "depth " << c.depth;
        EXPECT_LE(largestChannelError(shown, expected), c.largestError) << "depth " << c.depth;
    }
}

}  // namespace
