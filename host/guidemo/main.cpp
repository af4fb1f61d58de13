// gui_demo: opens the demo editor, or an editor built from a skin file, in a host window, drawn
// headless into a PNG file or shown in an X11 window.
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "DemoEditor.h"
#include "editorpng.h"
#include "editorwindow.h"
#include "GuiFrame.h"
#include "numberoption.h"
#include "SkinDemo.h"
#include "WindowSystem.h"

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
    constexpr hostconsole::NumberOption kSecondsOption{"gui_demo", "--seconds", "a number of seconds above 0",
                                                       std::numeric_limits<double>::infinity()};
    if (!hostconsole::readNumber(kSecondsOption, text, seconds))
        return false;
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
    shown.skinned->dropNotTaken = [](const std::string& file, const std::string& why) {
        std::fprintf(stderr, "gui_demo: cannot show the dropped skin %s: %s; the window stays as it was\n",
                     file.c_str(), why.c_str());
    };
    shown.editor = shown.skinned->editor();
    shown.width = shown.editor->rect().right, shown.height = shown.editor->rect().bottom;
    return true;
}

int writePng(const Options& o, Shown& shown) {
    GuiEditor& editor = *shown.editor;
    return hostconsole::writeEditorPng({"gui_demo", "cannot write", shown.width, shown.height,
                                        [&](ws::Window host) {
                                            editor.open(host);
                                            return editor.frame()->window();
                                        },
                                        nullptr, [&] { editor.close(); }},
                                       o.png.c_str());
}

int showWindow(const Options& o, Shown& shown) {
    hostconsole::EditorWindow window("gui_demo", o.shot);
    if (!window.connect(""))
        return 1;
    GuiEditor& editor = *shown.editor;
    editor.open(window.create("Tavelo GUI demo", kOrigin, shown.width, shown.height));
    window.announce("open");
    window.run([&] { editor.idle(); }, o.seconds);
    int status = window.close([&] { editor.close(); });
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
