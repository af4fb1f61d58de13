// Drops on a skin-driven editor's frame.
#include "EditorFrame.h"

bool EditorFrame::drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) {
    if (dropListener_)
        dropListener_->filesDropped(data, count, kind, point);
    return kind == kDropFiles;
}
