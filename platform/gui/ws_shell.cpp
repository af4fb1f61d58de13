// Shell services of the window system: message boxes, OLE counting, drag and drop, shortcuts.
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ws_internal.h"

namespace ws {

// Stands in for desktop shell services without showing any interface: a message box is recorded,
// printed to stderr and answered with 1 at once. Drop targets are reference-counted objects held
// by their window's record, and injectDrop drives one through the same enter, over and drop calls
// a real drag makes. A shortcut is a symbolic link whose name ends in .lnk.
int32_t messageBox(Window, const char* text, const char* caption, uint32_t flags) {
    std::string t = text ? text : "", c = caption ? caption : "";
    state().boxes.push_back({t, c, flags});
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    return 1;
}

// Every editor counts itself in and out here, on the thread its effect is made and deleted on.
int32_t oleInitialize() {
    // fetch_add returns the count before this call, so the first caller gets 0 and later ones 1
    // while the count is positive.
    return state().oleCount.fetch_add(1) > 0 ? 1 : 0;
}

// Never below 0: a failed exchange reads the count again.
void oleUninitialize() {
    for (int32_t count = state().oleCount.load(); count > 0;)
        if (state().oleCount.compare_exchange_weak(count, count - 1))
            return;
}

bool registerDragDrop(Window window, DropTarget* target) {
    WindowRec* w = findWindow(window);
    if (!w || !target || w->dropTarget)
        return false;
    // The window holds this reference until revokeDragDrop or destroyWindow releases it.
    target->addRef();
    w->dropTarget = target;
    return true;
}

bool revokeDragDrop(Window window) {
    WindowRec* w = findWindow(window);
    if (!w || !w->dropTarget)
        return false;
    DropTarget* target = w->dropTarget;
    // Cleared before the release, so code run by the release finds no target registered.
    w->dropTarget = nullptr;
    target->release();
    return true;
}

bool resolveShortcut(const std::string& name, std::string* target) {
    size_t dot = name.rfind('.');
    if (!target || dot == std::string::npos || strcasecmp(name.c_str() + dot, ".lnk") != 0)
        return false;
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and never report a link.
    if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    char resolved[PATH_MAX];
    if (!realpath(name.c_str(), resolved))
        return false;
    *target = resolved;
    return true;
}

namespace stage {

uint32_t injectDrop(Window window, const DropData& data, Point screen, uint32_t keyState) {
    WindowRec* w = findWindow(window);
    if (!w || !w->dropTarget)
        return kDropEffectNone;
    DropTarget* target = w->dropTarget;
    // Keeps the target alive if one of its callbacks revokes the registration.
    target->addRef();
    uint32_t effect = target->dragEnter(data, keyState, screen);
    if (effect != kDropEffectNone)
        effect = target->dragOver(keyState, screen);
    // A drag that was entered ends in exactly one of dragLeave or drop, and a refusal from either
    // earlier call leads to dragLeave.
    if (effect == kDropEffectNone)
        target->dragLeave();
    else
        effect = target->drop(data, keyState, screen);
    target->release();
    return effect;
}

std::vector<MessageBoxRecord> messageBoxes() {
    return state().boxes;
}
int32_t oleInitCount() {
    return state().oleCount;
}

}  // namespace stage

}  // namespace ws
