// The hosts with a window when their X server goes away (idle, a popup menu open, a drag held, a
// field being typed into): each ends at once with status 1 and says so in its own name, not in
// Xlib's words; dtsexport --edit adds that nothing was exported, and the files that were there are.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "TestEnv.h"
#include "XvfbDisplay.h"

namespace {

// True when the top-level window at the screen point is a popup (override-redirect) window.
bool popupAt(const std::string& display, int x, int y) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    ::Window child = 0;
    int cx = 0, cy = 0;
    XWindowAttributes a{};
    const bool popup = XTranslateCoordinates(d, DefaultRootWindow(d), DefaultRootWindow(d), x, y, &cx, &cy, &child) &&
                       child && XGetWindowAttributes(d, child, &a) && a.override_redirect;
    XCloseDisplay(d);
    return popup;
}

// The states a program is in when the display goes, made through XTest (editor coordinates).
using State = std::function<void(const std::string& display)>;

void idle(const std::string&) {}

// The option menu at x, y (its popup opens below it).
State menuOpenAt(int x, int y) {
    return [x, y](const std::string& display) {
        clickAt(kX + x, kY + y);
        EXPECT_TRUE(popupAt(display, kX + x, kY + y + 20)) << "the menu is open";
    };
}

void holdADragOnTheGalleryKnob(const std::string&) {
    ws::stage::x11FakeMotion({kX + 44, kY + 50});
    usleep(60000);
    ws::stage::x11FakeButton(1, true);
    for (int y : {56, 62, 68}) {
        usleep(60000);
        ws::stage::x11FakeMotion({kX + 50, kY + y});
    }
    usleep(200000);
}

void typeIntoTheGalleryTextEdit(const std::string&) {
    clickAt(kX + 336, kY + 175);
    for (uint32_t key : {XK_a, XK_b, XK_c}) {
        ws::stage::x11FakeKey(key, true);
        ws::stage::x11FakeKey(key, false);
    }
    usleep(200000);
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), {}};
}

TEST(HostDisplayLost, EachHostEndsSayingItLostTheDisplayInItsOwnName) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    const struct Case {
        const char* name;
        std::vector<std::string> args;  // the output file is added to dtsexport's
        const char* opened;             // said once the window is open
        const char* program;
        State state;
    } cases[] = {
        {"qpxedit idle", {QPXEDIT_PATH}, "editor open at 40,30", "qpxedit", idle},
        {"qpxedit, a menu open", {QPXEDIT_PATH}, "editor open at 40,30", "qpxedit", menuOpenAt(60, 52)},
        {"gui_gallery, a drag held",
         {GUI_GALLERY_PATH, "--x11"},
         "open at 40,30",
         "gui_gallery",
         holdADragOnTheGalleryKnob},
        {"gui_gallery, text typed",
         {GUI_GALLERY_PATH, "--x11"},
         "open at 40,30",
         "gui_gallery",
         typeIntoTheGalleryTextEdit},
        {"gui_gallery, a menu open", {GUI_GALLERY_PATH, "--x11"}, "open at 40,30", "gui_gallery", menuOpenAt(470, 175)},
        {"gui_demo idle", {GUI_DEMO_PATH, "--x11"}, "open at 60,60", "gui_demo", idle},
        {"dtsexport --edit idle",
         {DTSEXPORT_PATH, "--edit", "--sample-rate", "48000"},
         "settings are open",
         "dtsexport",
         idle},
        {"dtsexport --edit, a menu open",
         {DTSEXPORT_PATH, "--edit", "--sample-rate", "48000"},
         "settings are open",
         "dtsexport",
         menuOpenAt(60, 96)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XvfbDisplay server;
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        enctest::ScratchDir scratch;
        const std::string earlier = scratch.File("out.dts");
        std::ofstream(earlier) << "an earlier export";
        const bool exports = std::string(c.program) == "dtsexport";
        std::vector<std::string> args = c.args;
        if (exports)
            args.insert(args.end(), {"-o", earlier});
        Child host(args, server.display());
        ASSERT_TRUE(host.waitFor(c.opened)) << host.output();
        ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
        usleep(300000);
        c.state(server.display());
        ws::stage::disconnectX11();
        server.stop();
        int status = -1;
        ASSERT_TRUE(host.endsWithin(3000, &status)) << "still running without its display: " << host.output();
        EXPECT_EQ(status, 1);
        std::string said = std::string(c.program) + ": lost the connection to the display " + server.display() + "\n";
        if (exports)
            said += "dtsexport: nothing was exported; the files that were there are as they were\n";
        const std::string& output = host.output();
        EXPECT_TRUE(output.size() >= said.size() && output.compare(output.size() - said.size(), said.size(), said) == 0)
            << output;
        EXPECT_EQ(output.find("X connection"), std::string::npos) << output;
        EXPECT_EQ(output.find("XIO"), std::string::npos) << output;
        EXPECT_EQ(contentsOf(earlier), "an earlier export");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path), {}), 1) << "no file was added";
    }
}

}  // namespace
