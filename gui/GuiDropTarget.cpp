// Drops on a frame: text with its length, or the names of existing regular files (shortcuts resolved).
#include "GuiDropTarget.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "GuiFrame.h"

namespace {

// The dropped name as a file the frame may open: shortcut resolved, real path of a regular file,
// fitting the name buffer; empty when the name is refused.
std::string acceptedName(const std::string& dropped) {
    std::string name = dropped, target;
    if (ws::resolveShortcut(name, &target))
        name = target;
    char real[PATH_MAX];
    struct stat info {};
    if (name.size() >= GuiDropTarget::kNameCapacity || !realpath(name.c_str(), real))
        return {};
    if (stat(real, &info) != 0 || !S_ISREG(info.st_mode) || std::string(real).size() >= GuiDropTarget::kNameCapacity)
        return {};
    return real;
}

}  // namespace

uint32_t GuiDropTarget::dragEnter(const ws::DropData& data, uint32_t keyState, ws::Point screen) {
    accepting_ = data.hasText || data.hasFiles;
    return accepting_ ? dragOver(keyState, screen) : ws::kDropEffectNone;
}

// Always a copy: a move would let the drag source delete the user's file.
uint32_t GuiDropTarget::dragOver(uint32_t, ws::Point) {
    return accepting_ ? ws::kDropEffectCopy : ws::kDropEffectNone;
}

uint32_t GuiDropTarget::drop(const ws::DropData& data, uint32_t, ws::Point) {
    if (!frame_ || !(data.hasText || data.hasFiles))
        return ws::kDropEffectNone;
    GuiPoint where;
    frame_->mouseLocation(where);
    if (data.hasText)
        frame_->drop(data.text.data(), static_cast<int32_t>(data.text.size()), kDropText, where);
    else
        dropFiles(data.files);
    dragLeave();
    return ws::kDropEffectCopy;
}

void GuiDropTarget::dropFiles(const std::vector<std::string>& names) {
    std::vector<std::string> accepted;
    for (const std::string& name : names)
        if (std::string real = acceptedName(name); !real.empty())
            accepted.push_back(real);
    if (accepted.empty())
        return;
    std::vector<const char*> pointers;
    for (const std::string& name : accepted)
        pointers.push_back(name.c_str());
    GuiPoint where;
    frame_->mouseLocation(where);
    frame_->drop(pointers.data(), static_cast<int32_t>(pointers.size()), kDropFiles, where);
}
