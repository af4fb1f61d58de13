// ExportLog: the lines an export writes.
#include "exportlog.h"

#include <ostream>

// Writes each message as one prefixed line; quiet silences notes alone, so warnings and errors
// still reach the stream.
void ExportLog::note(const std::string& text) const {
    if (!quiet) {
        err << "dtsexport: " << text << '\n';
    }
}

void ExportLog::warn(const std::string& text) const {
    err << "dtsexport: warning: " << text << '\n';
}

void ExportLog::error(const std::string& text) const {
    err << "dtsexport: error: " << text << '\n';
}
