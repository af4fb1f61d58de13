// The failures of an export.
#include "exportfailure.h"

#include "exportpaths.h"

// Ends an export by throwing, so no code after the call runs, and words some of its causes.
void failExport(const std::string& message, int status) {
    throw ExportFailure{status, message};
}

// Success would read as a refusal too: pass a failed answer.
std::string refusalOf(Corvane::tresult answer) {
    return answer == Corvane::kOutOfMemory ? std::string(kNoMemory) + " for the export"
                                           : "the encoder refused the export";
}

void failEffectNotLoaded(const std::string& handlerPath) {
    failExport("the DTS effect TaveloDTSEncoder.so could not be loaded from " + folderOf(handlerPath));
}
