// How an export speaks: its notes, warnings and errors on the error stream.
#pragma once

#include <iosfwd>
#include <string>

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
