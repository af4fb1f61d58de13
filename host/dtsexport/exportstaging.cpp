// ExportStaging: every file made before the encoding, and committed together after it.
#include "exportstaging.h"

#include "exportreport.h"

// Every file is made now, before the encoding: one that cannot be is refused by name.
void ExportStaging::stage(const std::vector<std::string>& monitors) {
    std::string error;
    bool ok = files.add("the output", output, error);
    for (std::size_t i = 0; ok && i < monitors.size(); ++i) {
        ok = files.add("the monitor file", monitors[i], error);
    }
    if (ok && !savePreset.empty()) {
        ok = files.add("the preset to save", savePreset, error);
    }
    if (!ok) {
        failExport(error);
    }
}

modulehost::FileStream* ExportStaging::handOutOutput() {
    OutputFiles::File* stream = files.find(output);
    stream->handedOut = true;
    return stream->stream.get();
}

std::string ExportStaging::failureOf(const std::string& cause) const {
    if (files.staged(output)) {
        return cause + ": no file was changed";
    }
    return cause +
           (output == "-" ? ": the stream on standard output is incomplete" : ": '" + output + "' is incomplete");
}

// Each monitor file the export handler was to write must have been written; then every file takes
// its name.
long long ExportStaging::commit(const std::vector<Corvane::uint8>& savedBank) {
    if (!savePreset.empty()) {
        OutputFiles::File* preset = files.find(savePreset);
        preset->handedOut = true;
        Corvane::int32 done = 0;
        if (!savedBank.empty() && preset->stream->write(savedBank.data(), static_cast<Corvane::int32>(savedBank.size()),
                                                        &done) != Corvane::kResultOk) {
            failExport(failureOf(files.failure()));
        }
    }
    const long long streamed = files.find(output)->stream->extent();
    std::string error;
    if (!files.allHandedOut(error)) {
        failExport(failureOf(error));
    }
    if (!files.commit(error)) {
        failExport(error);  // it names the files that were put in place and those that were not
    }
    return streamed;  // this export's bytes, whatever another export puts under the name later
}
