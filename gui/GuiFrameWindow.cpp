// The frame's window class and window procedure.
#include "GuiFrameWindow.h"

#include <cinttypes>
#include <cstdio>

#include "GuiFrame.h"
#include "win_module.h"

namespace {

int32_t gUseCount = 0;

intptr_t PluginWindowProc(ws::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto* frame = reinterpret_cast<GuiFrame*>(ws::userData(window));
    if (!frame)
        return ws::defaultWindowProc(window, message, wParam, lParam);
    return frame->handleMessage(message, wParam, lParam);
}

char gClassName[32];  // trivially destroyed: still readable while the module unloads

// The class must not outlive the module that holds its window procedure (frames still open when
// the module goes).
struct UnregisterAtUnload {
    ~UnregisterAtUnload() {
        if (gUseCount > 0)
            ws::unregisterClass(gClassName);
    }
} gUnregisterAtUnload;

}  // namespace

namespace GuiFrameWindow {

const char* className() {
    if (!gClassName[0])
        std::snprintf(gClassName, sizeof gClassName, "Plugin%0*" PRIxPTR, int(2 * sizeof(uintptr_t)),
                      reinterpret_cast<uintptr_t>(win::moduleFromAddress(&gUseCount)));
    return gClassName;
}

bool acquire() {
    if (gUseCount == 0 && !ws::isClassRegistered(className())) {
        ws::WindowClass windowClass;
        windowClass.name = className();
        windowClass.proc = PluginWindowProc;
        windowClass.style = ws::kClassGlobal;
        windowClass.module = win::moduleFromAddress(&gUseCount);
        if (!ws::registerClass(windowClass))
            return false;
        PaintContext::setSwappedButtons(ws::systemMetric(ws::kMetricSwapButton) != 0);
    }
    ++gUseCount;
    return true;
}

void releaseClass() {
    if (gUseCount > 0 && --gUseCount == 0)
        ws::unregisterClass(className());
}

}  // namespace GuiFrameWindow
