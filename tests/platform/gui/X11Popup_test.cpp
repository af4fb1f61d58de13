// The X11 backend's popup menu under its own Xvfb, driven through XTest by a child process as a
// person moves the mouse: a submenu stays open while the pointer moves over the entry that opened it
// and when it comes back to that entry, so an entry of the submenu can be reached and chosen.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <vector>

#include "HostProcess.h"
#include "TestEnv.h"
#include "WindowSystem.h"
#include "XvfbDisplay.h"

namespace {

// Entries this short leave every column at its least width.
constexpr int kColumnWidth = 60;
constexpr ws::Point kAt{100, 100};

// The middle of entry row of a menu whose window starts at left, top.
ws::Point entryAt(int left, int top, int row, int dx = 0) {
    return {left + kBorder + 10 + dx, top + kBorder + row * kItemHeight + kItemHeight / 2};
}

ws::PopupMenu menuWithSubmenu() {
    ws::PopupMenu popup;
    popup.menus.resize(2);
    for (const char* text : {"a", "m", "b"})
        popup.menus[0].push_back({text, 0});
    popup.menus[0][0].id = 1, popup.menus[0][2].id = 3;
    popup.menus[0][1].submenu = 1;
    for (int32_t id : {11, 12, 13})
        popup.menus[1].push_back({std::string(1, char('x' + id - 11)), id});
    return popup;
}

// Waits for the parent's popup, moves through the points with a pause at each, clicks at the last
// one, and ends the popup with Escape should the click not have: again every 400 ms until the
// parent is done (closes its end of done), so that a path run before a slow parent opened its popup
// fails the case instead of leaving the popup waiting for ever.
[[noreturn]] void drive(const std::string& display, int ready, int done, const std::vector<ws::Point>& path) {
    char c = 0;
    if (read(ready, &c, 1) != 1 || !ws::stage::connectX11(display.c_str()))
        _exit(1);
    usleep(400000);
    for (const ws::Point& p : path) {
        ws::stage::x11FakeMotion(p);
        usleep(60000);
    }
    ws::stage::x11FakeButton(1, true);
    ws::stage::x11FakeButton(1, false);
    pollfd parentDone{done, POLLIN, 0};
    while (poll(&parentDone, 1, 400) == 0) {
        ws::stage::x11FakeKey(XK_Escape, true);
        ws::stage::x11FakeKey(XK_Escape, false);
    }
    ws::stage::disconnectX11();
    _exit(0);
}

TEST(X11Popup, ASubmenuStaysOpenWhileThePointerMovesOverItsEntryAndItsEntriesCanBeChosen) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const int subLeft = kAt.x + kBorder + kColumnWidth, subTop = kAt.y + kBorder + kItemHeight;
    struct Case {
        const char* path;
        std::vector<ws::Point> points;
        int32_t chosen;
    } cases[] = {
        {"straight into the submenu", {entryAt(kAt.x, kAt.y, 1), entryAt(subLeft, subTop, 1)}, 12},
        {"on over its entry first",
         {entryAt(kAt.x, kAt.y, 1), entryAt(kAt.x, kAt.y, 1, 6), entryAt(kAt.x, kAt.y, 1, 12),
          entryAt(subLeft, subTop, 2)},
         13},
        {"into it, back to its entry and into it again",
         {entryAt(kAt.x, kAt.y, 1), entryAt(subLeft, subTop, 0), entryAt(kAt.x, kAt.y, 1, 20),
          entryAt(subLeft, subTop, 1)},
         12},
        {"on to another entry, which closes it", {entryAt(kAt.x, kAt.y, 1), entryAt(kAt.x, kAt.y, 2)}, 3},
    };
    const ws::PopupMenu popup = menuWithSubmenu();
    for (const Case& c : cases) {
        int ready[2], done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        pid_t driver = fork();
        ASSERT_GE(driver, 0);
        if (driver == 0) {
            close(ready[1]);  // a parent that ends before it says "go" ends the driver too
            close(done[1]);
            drive(server.display(), ready[0], done[0], c.points);
        }
        close(ready[0]);
        close(done[0]);
        ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
        ASSERT_EQ(write(ready[1], "go", 1), 1);
        close(ready[1]);
        EXPECT_EQ(ws::trackPopupMenu(nullptr, popup, kAt), c.chosen) << c.path;
        close(done[1]);
        EXPECT_EQ(ws::stage::x11ErrorCount(), 0) << c.path;
        ws::stage::disconnectX11();
        int status = -1;
        waitpid(driver, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.path;
    }
}

}  // namespace
