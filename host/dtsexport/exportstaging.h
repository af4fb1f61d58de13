// The files of one export: made before the encoding and put in place only when all of it succeeded.
#pragma once

#include <string>
#include <vector>

#include "exportlog.h"
#include "exportnames.h"
#include "outputfiles.h"

class ExportStaging {
public:
    ExportStaging(OutputFiles& outputFiles, const std::string& outputPath, const std::string& savePresetPath)
        : files(outputFiles), output(outputPath), savePreset(savePresetPath) {}

    const std::string& outputPath() const { return output; }
    // Makes every file the names say the export writes (the output first, the preset to save
    // last), each of what its name reaches; fails naming one that cannot be. What a replaced file
    // does not keep of the old one is a warning.
    void stage(const ExportNames& names, const ExportLog& log);
    // The output's stream, handed out to the encoder.
    modulehost::FileStream* handOutOutput();
    // "writing 'NAME' failed: CAUSE" for the first file whose stream failed, else empty.
    std::string writeFailure() const { return files.failure(); }
    const std::vector<std::string>& unexpected() const { return files.unexpected(); }
    // The cause, and what a failure leaves: staged files are never put in place; a device has what
    // it took.
    std::string failureOf(const std::string& cause) const;
    // Writes the bank to save, checks that the handler took every file, and puts each in place;
    // answers the bytes written to the output.
    long long commit(const std::vector<Corvane::uint8>& savedBank);

private:
    OutputFiles& files;
    std::string output;
    std::string savePreset;
    OutputFiles::File* outputFile = nullptr;
    OutputFiles::File* presetFile = nullptr;
};
