// Test support: the rule for tests that need a tool (fail under CI=true, else skip) and scratch
// directories removed with their files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace enctest {

inline bool InCI() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// True when the tool is on the search path.
inline bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh directory for one test's files, removed with them; path is empty when none could be made.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dtsenc-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// A scratch directory that is also the current directory while it lives (the library writes its
// report "DTSEncLib.log" there). Throws when no directory can be made.
class WorkDir {
public:
    WorkDir() : previous(std::filesystem::current_path()) {
        if (scratch.path.empty())
            throw std::runtime_error("mkdtemp failed");
        std::filesystem::current_path(scratch.path);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    std::string File(const std::string& name) const { return scratch.File(name); }

private:
    ScratchDir scratch;  // removed after the current directory is restored
    std::filesystem::path previous;
};

}  // namespace enctest

#define ENCTEST_REQUIRE_TOOL(tool)                           \
    do {                                                     \
        if (!::enctest::HaveTool(tool)) {                    \
            if (::enctest::InCI())                           \
                FAIL() << (tool) << " is missing (CI=true)"; \
            GTEST_SKIP() << (tool) << " is not installed";   \
        }                                                    \
    } while (0)
