// File names of an export: absolute paths, folders and extensions, monitor channel names.
#include "exportpaths.h"

#include <unistd.h>

#include <cstdlib>

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    char* cwd = getcwd(nullptr, 0);
    std::string base = cwd != nullptr ? cwd : ".";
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
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

std::string folderPrefix(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> monitorChannelNames(const std::string& layout, bool lfe) {
    std::vector<std::string> names;
    if (layout == "1/0") {
        names = {"A"};
    } else if (layout == "A+B") {
        names = {"A", "B"};
    } else if (layout == "LT+RT") {
        names = {"LT", "RT"};
    } else {
        if (layout.front() == '3') {
            names.push_back("C");
        }
        names.insert(names.end(), {"L", "R"});
        if (layout.back() == '1') {
            names.push_back("S");
        } else if (layout.back() == '2') {
            names.insert(names.end(), {"SL", "SR"});
        }
    }
    if (lfe) {
        names.push_back("LFE");
    }
    return names;
}
