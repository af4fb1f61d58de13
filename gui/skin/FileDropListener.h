// The interface through which an editor frame hands dropped files to its editor.
#pragma once

#include "GuiView.h"

class FileDropListener {
public:
    // data and count as for GuiView::drop; the answer tells whether the drop was taken.
    virtual bool filesDropped(const void* data, int32_t count, DropKind kind, const GuiPoint& point) = 0;

protected:
    ~FileDropListener() = default;
};
