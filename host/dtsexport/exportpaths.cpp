// File names of an export: absolute paths, folders and extensions, monitor channel names.
#include "exportpaths.h"

#include <unistd.h>

#include <cstdlib>

#include "presetbank.h"

// Takes names apart as text; absolute alone asks the system, for the current folder, and no
// function here checks that a path exists.
std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    char* cwd = getcwd(nullptr, 0);
    std::string base = cwd != nullptr ? cwd : ".";
    // getcwd allocated this buffer because it was given null; base has its own copy by now, and
    // free accepts null.
    std::free(cwd);
    return base + "/" + path;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string withoutExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/c" stays whole, "a/b.wav" becomes
    // "a/b".
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

std::string folderPrefix(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // Keeping the slash lets a caller cut the file name off at this length, as canonicalName does.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> monitorChannelNames(const std::string& layout, bool lfe) {
    std::vector<std::string> names;
    for (const DTSEffectContract::CodedChannel& channel : codedChannelsOfLayout(layout, lfe)) {
        names.emplace_back(channel.monitor);
    }
    return names;
}
