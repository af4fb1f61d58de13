// HostPath keeps its text; HostFileOpener opens that text as a POSIX file.
#include "hostpath.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "interfaceids.h"
#include "hoststreams.h"

namespace modulehost {

using namespace Corvane;

// Holds a path as text and opens files from it. HostFileOpener reads the path through the
// IHostPath interface into a fixed buffer and passes it to FileStream::open(), so it works with
// any implementation of that interface. The size of that buffer limits the paths that can be
// opened.
HostPath::HostPath(std::string text) : pathText(std::move(text)) {}

tresult HostPath::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr && isSameTUID(iid, kHostPathIID)) {
        return answerInterface(static_cast<IHostPath*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

tresult HostPath::setText(const char* text) {
    if (text == nullptr) {
        return kInvalidArgument;
    }
    pathText = text;
    return kResultOk;
}

tresult HostPath::clone(IHostPath** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = new (std::nothrow) HostPath(pathText);
    return *out != nullptr ? kResultOk : kResultFailed;
}

tresult HostPath::getText(char buffer[kHostPathTextSize]) {
    if (buffer == nullptr) {
        return kInvalidArgument;
    }
    // One byte is kept for the terminator. Longer text is cut to fit, and kResultFalse tells the
    // caller so.
    const size_t n = std::min<size_t>(pathText.size(), kHostPathTextSize - 1);
    std::memcpy(buffer, pathText.data(), n);
    buffer[n] = '\0';
    return n == pathText.size() ? kResultOk : kResultFalse;
}

tresult HostFileOpener::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr && isSameTUID(iid, kHostFileOpenerIID)) {
        return answerInterface(static_cast<IHostFileOpener*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

tresult HostFileOpener::openFile(IHostPath* path, int32 mode, IHostStream** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = nullptr;
    char text[kHostPathTextSize];
    // Only kResultOk is accepted, so a path that getText() had to cut is refused instead of
    // opening a file under the shortened name.
    if (path == nullptr || path->getText(text) != kResultOk || text[0] == '\0') {
        return kInvalidArgument;
    }
    *out = FileStream::open(text, mode);
    return *out != nullptr ? kResultOk : kResultFailed;
}

}  // namespace modulehost
