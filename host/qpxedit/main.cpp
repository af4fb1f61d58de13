// qpxedit: a stand-in effect host with a window. Loads an effect, opens its editor in an X11 window
// (or draws it once into a PNG file) and prints every parameter change the editor makes.

#include <cstdio>
#include <string>
#include <vector>

#include "editorpng.h"
#include "editorwindow.h"
#include "numberoption.h"
#include "QpxEffectHost.h"
#include "WindowSystem.h"

namespace {

// Drives one effect and its editor from the command line. After parsing, main loads the library,
// creates the effect, applies the sample rate and then the parameter settings, and asks for the
// editor's rectangle. That size goes either to a single drawing into a PNG or to an interactive
// X11 loop. The loop finds changes by comparing parameter values between passes. The exit status
// is 0 on success, 1 when a step fails and 2 for a bad command line.
struct Options {
    std::string effect = QPXEDIT_DEFAULT_EFFECT;
    std::string png, shot;
    float rate = 0.0f;
    std::vector<std::pair<int, float>> settings;
};

constexpr ws::Point kWindowOrigin{40, 30};
// Up to the highest sample rate a host may tell (the fastest converters run at 768 kHz).
constexpr hostconsole::NumberOption kRateOption{"qpxedit", "--rate", "a sample rate in Hz above 0 and up to 768000",
                                                768000.0};

int usage() {
    std::fprintf(stderr,
                 "usage: qpxedit [--png FILE] [--rate HZ] [--set INDEX=VALUE]... [--shot FILE] [EFFECT.so]\n"
                 "  Opens the effect's editor in a window on $DISPLAY and prints each parameter change;\n"
                 "  close the window or press Enter here to quit.\n"
                 "  --png FILE   draw the editor once, without a display, into FILE and quit\n"
                 "  --rate HZ    tell the effect this sample rate first, up to 768000 (default: the effect's own)\n"
                 "  --set I=V    set parameter I to V first (as a host sets it)\n"
                 "  --shot FILE  at the end, write what the window shows into FILE\n"
                 "  EFFECT.so    the effect (default: %s)\n",
                 QPXEDIT_DEFAULT_EFFECT);
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--png" && hasValue) {
            o.png = argv[++i];
        } else if (a == "--shot" && hasValue) {
            o.shot = argv[++i];
        } else if (a == "--rate" && hasValue) {
            if (!hostconsole::readNumber(kRateOption, argv[++i], o.rate))
                return false;
        } else if (a == "--set" && hasValue) {
            int index = -1;
            float value = 0;
            char extra = 0;
            if (std::sscanf(argv[++i], "%d=%f%c", &index, &value, &extra) != 2 || index < 0)
                return false;
            o.settings.emplace_back(index, value);
        } else if (!a.empty() && a[0] != '-') {
            // The loader searches its own paths for a bare name: a file named here is meant.
            char* full = realpath(a.c_str(), nullptr);
            o.effect = full ? full : a;
            std::free(full);
        } else {
            return false;
        }
    }
    return true;
}

// The parameters as the host reads them, to see what the editor changed.
std::vector<float> parameterValues(effecthost::HostedEffect& effect) {
    std::vector<float> values;
    // Reads three indices past the count the effect reports, so that values only the editor sets
    // are watched too: an effect reporting 4 is read at 0 to 6. The total stops at 64.
    for (int32_t i = 0; i < effect.record()->parameterCount + 3 && i < 64; ++i)
        values.push_back(effect.getParameter(i));
    return values;
}

// The older list must come from parameterValues on the same effect, because it is indexed by the
// size of the new one.
void printChanges(effecthost::HostedEffect& effect, std::vector<float>& last) {
    std::vector<float> now = parameterValues(effect);
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != last[i])
            std::printf("qpxedit: %s = %g\n", effect.getParameterName(int32_t(i)).c_str(), double(now[i]));
    // Output into a pipe or file is buffered in blocks; the flush lets a reader see each change as
    // it happens.
    std::fflush(stdout);
    last = now;
}

int drawPng(effecthost::HostedEffect& effect, const EditorRect& r, const std::string& path) {
    return hostconsole::writeEditorPng({"qpxedit", "cannot draw the editor into", r.right - r.left, r.bottom - r.top,
                                        [&](ws::Window host) { return effect.editorOpen(host) == 1 ? host : nullptr; },
                                        nullptr, [&] { effect.editorClose(); }},
                                       path.c_str());
}

int showWindow(effecthost::HostedEffect& effect, const EditorRect& r, const std::string& shot) {
    hostconsole::EditorWindow window("qpxedit", shot);
    if (!window.connect("; try --png FILE"))
        return 1;
    if (effect.editorOpen(
            window.create("TaveloDTSEncoder - qpxedit", kWindowOrigin, r.right - r.left, r.bottom - r.top)) != 1) {
        std::fprintf(stderr, "qpxedit: the effect opened no editor\n");
        return 1;
    }
    window.announce("editor open");
    std::vector<float> last = parameterValues(effect);
    window.run([&] {
        effect.editorIdle();
        printChanges(effect, last);
    });
    return window.close([&] { effect.editorClose(); });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    std::string error;
    auto library = effecthost::EffectLibrary::load(options.effect, &error);
    if (!library) {
        std::fprintf(stderr, "qpxedit: %s\n", error.c_str());
        return 1;
    }
    auto effect = effecthost::HostedEffect::create(library);
    if (!effect) {
        std::fprintf(stderr, "qpxedit: %s made no effect\n", options.effect.c_str());
        return 1;
    }
    // The default of 0 means no rate was given, since parse refuses a 0 from the user.
    if (options.rate > 0)
        effect->setSampleRate(options.rate);
    for (auto [index, value] : options.settings)
        effect->setParameter(index, value);
    EditorRect rect{};
    // An empty or inverted rectangle counts as having no editor, so both display paths can rely on
    // a positive width and height.
    if (effect->editorGetRect(&rect) != 1 || rect.right <= rect.left || rect.bottom <= rect.top) {
        std::fprintf(stderr, "qpxedit: %s has no editor\n", options.effect.c_str());
        effect->close();
        return 1;
    }
    // With --png a --shot file is ignored, as only the window path receives it.
    int status = options.png.empty() ? showWindow(*effect, rect, options.shot) : drawPng(*effect, rect, options.png);
    effect->close();
    return status;
}
