// The checks of an export before it writes: standard output, monitor names, clashing files, length.
#include "exportchecks.h"

#include "exportpaths.h"
#include "exportreport.h"
#include "ihostservices.h"
#include "outputfiles.h"

namespace {

struct Named {
    std::string role;
    std::string path;
    bool written;
};

std::vector<std::string> monitorFiles(const ExportOptions& options, const std::string& output, const ExportPlan& plan) {
    std::vector<std::string> monitors;
    if (options.monitor) {
        const std::string base = withoutExtension(absolute(output)) + "Mon";
        for (const std::string& channel : monitorChannelNames(plan.layout, plan.lfe)) {
            monitors.push_back(base + channel + ".wav");
        }
    }
    return monitors;
}

// The export handler takes monitor names of at most kHostPathTextSize - 1 characters.
void checkMonitorName(const std::string& monitor) {
    if (monitor.size() >= static_cast<std::size_t>(Corvane::kHostPathTextSize)) {
        failExport("the monitor file name '" + monitor + "' is longer than the " +
                       std::to_string(Corvane::kHostPathTextSize - 1) +
                       " characters the export handler takes: choose a shorter output path",
                   kExportUsage);
    }
}

// Every file the export reads or writes, by the role messages give it, in the order they name them.
std::vector<Named> namedFiles(const ExportOptions& options, const std::string& output,
                              const std::vector<std::string>& monitors) {
    std::vector<Named> names;
    if (!options.input.empty()) {
        names.push_back({"the input", options.input, false});
    }
    if (!options.presetFile.empty()) {
        names.push_back({"the preset", options.presetFile, false});
    }
    names.push_back({"the export handler", options.handler, false});
    names.push_back({"the DTS effect", folderOf(options.handler) + "/TaveloDTSEncoder.so", false});
    if (output != "-") {
        names.push_back({"the output", output, true});
    }
    for (const std::string& monitor : monitors) {
        checkMonitorName(monitor);
        names.push_back({"the monitor file", monitor, true});
    }
    if (!options.savePresetFile.empty()) {
        names.push_back({"the preset to save", options.savePresetFile, true});
    }
    names.push_back({"the encoder's report", "DTSEncLib.log", true});
    return names;
}

// No file the export writes may be another file it names, or another it writes.
void checkNames(const std::vector<Named>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (i == j || !names[i].written || (names[j].written && j < i) || !sameFile(names[i].path, names[j].path)) {
                continue;
            }
            const std::string first = names[i].role + " '" + names[i].path + "'";
            const std::string second = names[j].role + " '" + names[j].path + "'";
            failExport(
                names[j].written ? first + " and " + second + " are one file" : first + " would overwrite " + second,
                kExportUsage);
        }
    }
}

// A known length must fit the 32-bit sizes of a WAVE file: about 4 stream bytes per frame, and up
// to two blocks more for the end of the stream.
void checkLength(const ExportOptions& options, const ExportPlan& plan, const AudioSource& source) {
    const long long frames = source.totalFrames();
    if (frames == 0) {
        failExport("no audio in '" + (options.input.empty() ? std::string("the demo") : options.input) + "'");
    }
    constexpr long long kHeaderBytes = 36;
    constexpr long long kEndBlocks = 2 * 8192;
    if (plan.header && frames > 0 && 4 * (frames + kEndBlocks) + kHeaderBytes > 0xFFFFFFFFLL) {
        failExport("the input's " + std::to_string(frames) + " frames at " + std::to_string(plan.rate) +
                       " Hz do not fit in a WAVE file (4 GiB at most): export without the header (--sample-rate "
                       "48000 --no-wave-header, or --cpt)",
                   kExportUsage);
    }
}

}  // namespace

std::vector<std::string> checkExport(const ExportOptions& options, const std::string& output, const ExportPlan& plan,
                                     const AudioSource& source) {
    if (output == "-" && plan.header) {
        failExport("-o - writes a bare stream only (--no-wave-header or --cpt): a WAVE header needs a file to seek in",
                   kExportUsage);
    }
    if (output == "-" && options.savePresetFile == "-") {
        failExport("-o - and --save-preset - would both write to standard output", kExportUsage);
    }
    if (options.monitor && writtenInPlace(output)) {
        failExport("--monitor names its files after the output: it needs an output file, not '" + output + "'",
                   kExportUsage);
    }
    const std::vector<std::string> monitors = monitorFiles(options, output, plan);
    checkNames(namedFiles(options, output, monitors));
    checkLength(options, plan, source);
    return monitors;
}
