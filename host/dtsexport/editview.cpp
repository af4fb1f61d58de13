// The settings view in a window of the command: made by the settings, attached to a host window on
// the X display, and let go when the window closes.
#include "editview.h"

#include <ostream>

#include "WindowSystem.h"
#include "interfaceids.h"
#include "windowloop.h"

using namespace Corvane;

namespace {

constexpr ws::Point kOrigin{40, 30};

}  // namespace

bool editEncoderView(IAudioCodecSettings* settings, std::ostream& err, EnterKey& enter) {
    void* builder = nullptr;
    IPlugView* view = nullptr;
    if (settings->queryInterface(kViewBuilderIID.data(), &builder) == kResultOk && builder != nullptr) {
        static_cast<IViewBuilder*>(builder)->createView("EncoderView", nullptr, &view);
        static_cast<IViewBuilder*>(builder)->release();
    }
    if (view == nullptr) {
        err << "dtsexport: the export settings have no DTS editor to show\n";
        return false;
    }
    ViewRect rect{};
    view->getViewRect(&rect);
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0 || !ws::stage::connectX11(nullptr)) {
        err << (rect.right > rect.left ? "dtsexport: --edit: " + ws::stage::x11ConnectError() + "\n"
                                       : "dtsexport: the DTS effect has no editor\n");
        view->release();
        return false;
    }
    // The window is shown before any file is written and the display let go before the export: a
    // display lost meanwhile leaves every file as it was.
    ws::stage::setDisplayLostReport("dtsexport",
                                    "dtsexport: nothing was exported; the files that were there are as they were");
    ws::Window window = hostconsole::createWindowAt("DTS export settings - dtsexport", kOrigin, rect.right - rect.left,
                                                    rect.bottom - rect.top);
    view->attachToParent(window, nullptr);
    err << "dtsexport: the DTS settings are open at " << kOrigin.x << "," << kOrigin.y
        << (enter.available() ? "; close the window or press Enter here to export"
                              : "; close the window to export (standard input holds the audio)")
        << std::endl;
    hostconsole::runWindow(window, [&enter] { return enter.pressed(); });
    if (ws::isWindow(window)) {
        ws::destroyWindow(window);
    }
    view->release();
    ws::stage::disconnectX11();
    return true;
}
