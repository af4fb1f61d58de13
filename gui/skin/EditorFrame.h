// The frame of a skin-driven editor: drops go to its drop listener, never to the children.
#pragma once

#include "FileDropListener.h"
#include "GuiFrame.h"

class EditorFrame : public GuiFrame {
public:
    EditorFrame(const GuiRect& bounds, void* parentWindow, GuiEditor* editor)
        : GuiFrame(bounds, parentWindow, editor) {}

    // True for files, taken or not; false for text.
    bool drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) override;
    void setDropListener(FileDropListener* listener) { dropListener_ = listener; }

private:
    FileDropListener* dropListener_ = nullptr;
};
