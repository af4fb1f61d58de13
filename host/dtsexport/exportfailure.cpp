// The failures of an export.
#include "exportfailure.h"

#include "exportpaths.h"

void failExport(const std::string& message, int status) {
    throw ExportFailure{status, message};
}

std::string refusalOf(Corvane::tresult answer) {
    struct Refusal {
        Corvane::tresult answer;
        const char* cause;
    };
    static constexpr Refusal kRefusals[] = {
        {Corvane::kOutOfMemory, "not enough memory for the export"},
    };
    for (const Refusal& refusal : kRefusals) {
        if (refusal.answer == answer) {
            return refusal.cause;
        }
    }
    return "the encoder refused the export";
}

void failEffectNotLoaded(const std::string& handlerPath) {
    failExport("the DTS effect TaveloDTSEncoder.so could not be loaded from " + folderOf(handlerPath));
}
