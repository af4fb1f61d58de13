// gui_demo: opens the demo editor, or an editor built from a skin file, in a host window, drawn
// headless into a PNG file or shown in an X11 window.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "consoleinput.h"
#include "DemoEditor.h"
#include "GuiFrame.h"
#include "SkinDemo.h"
#include "WindowSystem.h"
#include "windowshot.h"

namespace {

constexpr ws::Point kOrigin{60, 60};
// The longest run the millisecond clock times (a little under 50 days).
constexpr double kLongestSeconds = 4294967.0;

struct Options {
    std::string png, skin, shot;
    bool x11 = false;
    double seconds = 0;  // 0: until the window is closed or Enter is pressed
};

int usage() {
    std::fprintf(stderr,
                 "usage: gui_demo --png FILE [--skin SKIN]     draw the editor and write it as a PNG file\n"
                 "       gui_demo --x11 [--seconds N] [--skin SKIN] [--shot FILE]\n"
                 "                show it in a window on $DISPLAY until it is closed, Enter is pressed here\n"
                 "                or N seconds have passed; --shot: the window's picture at the end\n"
                 "  --skin SKIN   an editor built from the enciphered skin file instead of the demo editor;\n"
                 "                a skin file dropped on its window replaces it\n");
    return 2;
}

// A number of seconds above 0; a longer run than the clock times is cut to the longest.
bool parseSeconds(const char* text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    if (end == text || *end || !std::isfinite(seconds) || !(seconds > 0)) {
        std::fprintf(stderr, "gui_demo: --seconds takes a number of seconds above 0, not \"%s\"\n", text);
        return false;
    }
    if (seconds > kLongestSeconds) {
        std::fprintf(stderr, "gui_demo: %s seconds is longer than the clock times; running %.0f seconds\n", text,
                     kLongestSeconds);
        seconds = kLongestSeconds;
    }
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--png" && hasValue)
            o.png = argv[++i];
        else if (a == "--x11")
            o.x11 = true;
        else if (a == "--skin" && hasValue)
            o.skin = argv[++i];
        else if (a == "--shot" && hasValue)
            o.shot = argv[++i];
        else if (a == "--seconds" && hasValue) {
            if (!parseSeconds(argv[++i], o.seconds))
                return false;
        } else
            return false;
    }
    // One of --png and --x11; the window's own options only with the window.
    return o.x11 != !o.png.empty() && (o.x11 || (o.shot.empty() && o.seconds == 0));
}

// The editor shown: the demo editor or the one a skin file builds.
struct Shown {
    std::unique_ptr<DemoEffect> demo;
    std::unique_ptr<SkinDemoEffect> skinned;
    GuiEditor* editor = nullptr;
    int32_t width = 0, height = 0;
};

bool makeEditor(const Options& o, Shown& shown) {
    if (o.skin.empty()) {
        shown.demo = std::make_unique<DemoEffect>();
        shown.editor = shown.demo->editor;
        shown.width = DemoEditor::kWidth, shown.height = DemoEditor::kHeight;
        return true;
    }
    shown.skinned = std::make_unique<SkinDemoEffect>();
    if (std::string why = shown.skinned->loadSkin(o.skin); !why.empty()) {
        std::fprintf(stderr, "gui_demo: cannot show the skin %s: %s\n", o.skin.c_str(), why.c_str());
        return false;
    }
    shown.editor = shown.skinned->editor();
    shown.width = shown.editor->rect().right, shown.height = shown.editor->rect().bottom;
    return true;
}

int writePng(const Options& o, Shown& shown) {
    ws::Window host = ws::createHostWindow("gui_demo", {0, 0, shown.width, shown.height});
    shown.editor->open(host);
    ws::processMessages();
    bool written = ws::stage::snapshotPng(shown.editor->frame()->window(), o.png.c_str());
    shown.editor->close();
    ws::destroyWindow(host);
    if (!written) {
        std::fprintf(stderr, "gui_demo: cannot write %s\n", o.png.c_str());
        return 1;
    }
    std::printf("gui_demo: wrote %s (%d x %d)\n", o.png.c_str(), shown.width, shown.height);
    return 0;
}

// Runs until the window is closed, Enter is pressed or the time is up.
void runWindow(ws::Window host, GuiEditor& editor, double seconds) {
    const uint32_t limit = uint32_t(std::ceil(seconds * 1000));
    const uint32_t start = ws::tickCount();
    bool stdinOpen = true;
    while (ws::isWindow(host) && (seconds == 0 || ws::tickCount() - start < limit) &&
           !hostconsole::enterPressed(stdinOpen)) {
        ws::stage::pumpX11(20);
        ws::processMessages();
        editor.idle();
    }
}

int showWindow(const Options& o, Shown& shown) {
    hostconsole::WindowShot picture("gui_demo", o.shot);
    if (!ws::stage::connectX11(nullptr)) {
        std::fprintf(stderr, "gui_demo: %s\n", ws::stage::x11ConnectError().c_str());
        return 1;
    }
    ws::Window host = ws::createHostWindow(
        "Tavelo GUI demo", {kOrigin.x, kOrigin.y, kOrigin.x + shown.width, kOrigin.y + shown.height}, ws::Backend::X11);
    shown.editor->open(host);
    picture.watch(host);
    std::printf("gui_demo: open at %d,%d (%d x %d); close the window or press Enter here to quit\n", kOrigin.x,
                kOrigin.y, shown.width, shown.height);
    std::fflush(stdout);
    runWindow(host, *shown.editor, o.seconds);
    int status = picture.finish() ? 0 : 1;
    shown.editor->close();
    if (ws::isWindow(host))
        ws::destroyWindow(host);
    ws::stage::disconnectX11();
    if (shown.demo)
        std::printf("gui_demo: %d click(s) on the light\n", shown.demo->editor->toggleClicks());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    Shown shown;
    if (!makeEditor(options, shown))
        return 1;
    return options.x11 ? showWindow(options, shown) : writePng(options, shown);
}
