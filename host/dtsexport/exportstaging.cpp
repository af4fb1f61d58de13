// ExportStaging: every file made before the encoding, and committed together after it.
#include "exportstaging.h"

#include "exportfailure.h"

// Every file is made now, before the encoding: one that cannot be is refused by name.
void ExportStaging::stage(const ExportNames& names, const ExportLog& log) {
    const std::vector<const ExportNames::Name*> written = names.written();
    std::vector<OutputFiles::File*> made;
    std::string error;
    for (const ExportNames::Name* name : written) {
        made.push_back(files.add(*name, error));
        if (made.back() == nullptr) {
            failExport(error);
        }
    }
    outputFile = made.front();
    presetFile = savePreset.empty() ? nullptr : made.back();
    for (const std::string& loss : files.accessLosses()) {
        log.warn(loss);
    }
}

modulehost::FileStream* ExportStaging::handOutOutput() {
    outputFile->handedOut = true;
    return outputFile->stream.get();
}

std::string ExportStaging::failureOf(const std::string& cause) const {
    if (!outputFile->staged.empty()) {
        return cause + ": no file was changed";
    }
    return cause +
           (output == "-" ? ": the stream on standard output is incomplete" : ": '" + output + "' is incomplete");
}

// Each monitor file the export handler was to write must have been written; then every file takes
// its name.
long long ExportStaging::commit(const std::vector<Corvane::uint8>& savedBank) {
    if (presetFile != nullptr) {
        OutputFiles::File* preset = presetFile;
        preset->handedOut = true;
        Corvane::int32 done = 0;
        if (!savedBank.empty() && preset->stream->write(savedBank.data(), static_cast<Corvane::int32>(savedBank.size()),
                                                        &done) != Corvane::kResultOk) {
            failExport(failureOf(files.failure()));
        }
    }
    const long long streamed = outputFile->stream->extent();
    std::string error;
    if (!files.allHandedOut(error)) {
        failExport(failureOf(error));
    }
    if (!files.commit(error)) {
        failExport(error);  // it names the files that were put in place and those that were not
    }
    return streamed;  // this export's bytes, whatever another export puts under the name later
}
