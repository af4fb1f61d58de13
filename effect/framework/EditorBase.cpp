// Base behaviour of the editor interface.
#include "EditorBase.h"

intptr_t EditorBase::editorRect(EditorRect** out) {
    if (out)
        *out = nullptr;
    return 0;
}

intptr_t EditorBase::open(void* parentWindow) {
    parentWindow_ = parentWindow;
    return 0;
}

void EditorBase::idle() {
    if (!refreshRequested_)
        return;
    // Cleared before refresh(), so a request made while refreshing stays set and the next idle()
    // serves it.
    refreshRequested_ = 0;
    refresh();
}
