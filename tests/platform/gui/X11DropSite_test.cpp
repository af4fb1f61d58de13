// The X11 backend's drop site under Xvfb: every host window says it takes drops (XdndAware), also
// after the process has left one display for another.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "CloseRequests.h"
#include "TestEnv.h"
#include "WindowSystem.h"
#include "XvfbDisplay.h"

namespace {

constexpr const char* kTitle = "drop site";

// The XDND version the window of the title declares, as another client reads it; 0: none.
long declaredVersion(Display* d) {
    ::Window w = closerequests::findByName(d, kTitle);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (w &&
        XGetWindowProperty(d, w, XInternAtom(d, "XdndAware", False), 0, 1, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1)
        version = long(*reinterpret_cast<const Atom*>(data));
    if (data)
        XFree(data);
    return version;
}

// Another program (a process of its own, so that this one's memory stays as it was and its next
// connection is made where the last one was): it names count atoms, and answers the version the
// window of the title declares.
int anotherProgram(const std::string& display, int count) {
    pid_t child = fork();
    if (child == 0) {
        Display* d = XOpenDisplay(display.c_str());
        for (int i = 0; d && i < count; ++i)
            XInternAtom(d, ("ANOTHER_PROGRAMS_NAME_" + std::to_string(i)).c_str(), False);
        _exit(d ? int(declaredVersion(d)) : 255);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names another program took on the first display give the drop site's atoms other numbers there
// than on the second.
TEST(X11DropSite, AWindowIsADropSiteOnEveryDisplayTheProcessConnectsTo) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    for (int takenNames : {40, 0}) {
        SCOPED_TRACE(takenNames);
        XvfbDisplay server;
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        anotherProgram(server.display(), takenNames);
        ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
        const int32_t errors = ws::stage::x11ErrorCount();
        ws::Window host = ws::createHostWindow(kTitle, {40, 30, 240, 150}, ws::Backend::X11);
        ws::stage::pumpX11(50);
        EXPECT_EQ(anotherProgram(server.display(), 0), 5);
        EXPECT_EQ(ws::stage::x11ErrorCount(), errors);
        ws::destroyWindow(host);
        ws::stage::disconnectX11();
    }
}

}  // namespace
