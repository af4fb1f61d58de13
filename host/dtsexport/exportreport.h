// How an export speaks: its notes and warnings, and the failure that ends it with an exit status.
#pragma once

#include <iosfwd>
#include <string>

inline constexpr int kExportFailed = 1;  // the export failed
inline constexpr int kExportUsage = 2;   // the options, the input and the settings do not go together

// Thrown by failExport and caught by the session, which writes the message and answers the status.
struct ExportFailure {
    int status;
    std::string message;
};

[[noreturn]] void failExport(const std::string& message, int status = kExportFailed);

// The failure of a handler whose effect, beside it, could not be loaded.
[[noreturn]] void failEffectNotLoaded(const std::string& handlerPath);

// "dtsexport: " lines on the error stream; notes are left out when the export is quiet.
class ExportLog {
public:
    ExportLog(std::ostream& stream, bool quietExport) : err(stream), quiet(quietExport) {}

    void note(const std::string& text) const;
    void warn(const std::string& text) const;
    void error(const std::string& text) const;
    std::ostream& stream() const { return err; }

private:
    std::ostream& err;
    bool quiet;
};
