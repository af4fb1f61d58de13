// dtsexport: encodes an audio file (or a demo signal) to DTS through the export handler.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "exportnames.h"
#include "exportoptions.h"
#include "exportsession.h"

// The handler of an installed command lies at a fixed place beside it; else the build tree's.
static std::string defaultHandler() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path installed = (self.parent_path() / DTSEXPORT_INSTALLED_HANDLER).lexically_normal();
    if (!error && std::filesystem::is_regular_file(installed, error)) {
        return installed.string();
    }
    return DTSEXPORT_DEFAULT_HANDLER;
}

// --help and --version answer on standard output; a write that fails there (a full disk) fails.
static int answer(const std::string& text) {
    std::cout << text << std::flush;
    if (std::cout) {
        return 0;
    }
    std::cerr << "dtsexport: cannot write to standard output: " << std::strerror(errno) << "\n";
    return 1;
}

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    ExportOptions options;
    options.handler = defaultHandler();
    std::string error;
    switch (parseExportOptions(argc, argv, options, error)) {
    case ParseResult::Help: return answer(exportUsage());
    case ParseResult::Version: return answer("dtsexport " DTSEXPORT_VERSION "\n");
    case ParseResult::Error: std::cerr << "dtsexport: " << error << "\nTry 'dtsexport --help'.\n"; return 2;
    case ParseResult::Run: break;
    }
    return runExport(options, std::cerr);
}
