// ExportLog and the failures of an export.
#include "exportreport.h"

#include <ostream>

#include "exportpaths.h"

// Ends the export by throwing, so callers can stop at any depth without passing a status back up.
void failExport(const std::string& message, int status) {
    throw ExportFailure{status, message};
}

// Fails with the default status, kExportFailed; a bare handler name is reported as folder ".".
void failEffectNotLoaded(const std::string& handlerPath) {
    failExport("the DTS effect TaveloDTSEncoder.so could not be loaded from " + folderOf(handlerPath));
}

// Only notes obey quiet; warn and error write regardless.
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
