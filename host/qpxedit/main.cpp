// qpxedit: a stand-in effect host with a window. Loads an effect, opens its editor in an X11 window
// (or draws it once into a PNG file) and prints every parameter change the editor makes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "consoleinput.h"
#include "QpxEffectHost.h"
#include "WindowSystem.h"
#include "windowshot.h"

namespace {

struct Options {
    std::string effect = QPXEDIT_DEFAULT_EFFECT;
    std::string png, shot;
    float rate = 0.0f;
    std::vector<std::pair<int, float>> settings;
};

constexpr ws::Point kWindowOrigin{40, 30};
// The highest sample rate a host may tell (the fastest converters run at 768 kHz).
constexpr float kHighestRate = 768000.0f;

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
            char* end = nullptr;
            const char* text = argv[++i];
            o.rate = std::strtof(text, &end);
            if (end == text || *end || !(o.rate > 0 && o.rate <= kHighestRate)) {
                std::fprintf(stderr, "qpxedit: --rate takes a sample rate in Hz above 0 and up to 768000, not \"%s\"\n",
                             text);
                return false;
            }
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
    for (int32_t i = 0; i < effect.record()->parameterCount + 3 && i < 64; ++i)
        values.push_back(effect.getParameter(i));
    return values;
}

void printChanges(effecthost::HostedEffect& effect, std::vector<float>& last) {
    std::vector<float> now = parameterValues(effect);
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != last[i])
            std::printf("qpxedit: %s = %g\n", effect.getParameterName(int32_t(i)).c_str(), double(now[i]));
    std::fflush(stdout);
    last = now;
}

int drawPng(effecthost::HostedEffect& effect, const EditorRect& r, const std::string& path) {
    ws::Window host = ws::createHostWindow("qpxedit", {0, 0, r.right - r.left, r.bottom - r.top});
    bool ok = effect.editorOpen(host) == 1;
    ws::processMessages();
    ok = ok && ws::stage::snapshotPng(host, path.c_str());
    effect.editorClose();
    ws::destroyWindow(host);
    if (!ok) {
        std::fprintf(stderr, "qpxedit: cannot draw the editor into %s\n", path.c_str());
        return 1;
    }
    std::printf("qpxedit: wrote %s (%d x %d)\n", path.c_str(), r.right - r.left, r.bottom - r.top);
    return 0;
}

int showWindow(effecthost::HostedEffect& effect, const EditorRect& r, const std::string& shot) {
    hostconsole::WindowShot picture("qpxedit", shot);
    if (!ws::stage::connectX11(nullptr)) {
        std::fprintf(stderr, "qpxedit: %s; try --png FILE\n", ws::stage::x11ConnectError().c_str());
        return 1;
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    ws::Window host = ws::createHostWindow("TaveloDTSEncoder - qpxedit",
                                           {kWindowOrigin.x, kWindowOrigin.y, kWindowOrigin.x + w, kWindowOrigin.y + h},
                                           ws::Backend::X11);
    if (effect.editorOpen(host) != 1) {
        std::fprintf(stderr, "qpxedit: the effect opened no editor\n");
        ws::destroyWindow(host);
        ws::stage::disconnectX11();
        return 1;
    }
    std::printf("qpxedit: editor open at %d,%d (%d x %d); close the window or press Enter here to quit\n",
                kWindowOrigin.x, kWindowOrigin.y, w, h);
    std::fflush(stdout);
    picture.watch(host);
    std::vector<float> last = parameterValues(effect);
    bool stdinOpen = true;
    while (ws::isWindow(host) && !hostconsole::enterPressed(stdinOpen)) {
        ws::stage::pumpX11(20);
        ws::processMessages();
        effect.editorIdle();
        printChanges(effect, last);
    }
    int status = picture.finish() ? 0 : 1;
    effect.editorClose();
    if (ws::isWindow(host))
        ws::destroyWindow(host);
    ws::stage::disconnectX11();
    return status;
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
    if (options.rate > 0)
        effect->setSampleRate(options.rate);
    for (auto [index, value] : options.settings)
        effect->setParameter(index, value);
    EditorRect rect{};
    if (effect->editorGetRect(&rect) != 1 || rect.right <= rect.left || rect.bottom <= rect.top) {
        std::fprintf(stderr, "qpxedit: %s has no editor\n", options.effect.c_str());
        effect->close();
        return 1;
    }
    int status = options.png.empty() ? showWindow(*effect, rect, options.shot) : drawPng(*effect, rect, options.png);
    effect->close();
    return status;
}
