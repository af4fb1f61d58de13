// The checks of an export before it writes: the names it reads and writes, what a header needs,
// monitor names, length.
#include "exportchecks.h"

#include <vector>

#include "exportpaths.h"
#include "exportfailure.h"
#include "ihostservices.h"

namespace {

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

// The export handler takes monitor names of at most kHostPathTextSize - 1 characters, counted
// from the root: it is given the output's absolute path, whatever name the user gave.
void checkMonitorName(const std::string& monitor) {
    if (monitor.size() >= static_cast<std::size_t>(Corvane::kHostPathTextSize)) {
        failExport("the monitor file '" + monitor + "' has an absolute path of " + std::to_string(monitor.size()) +
                       " characters; the export handler takes " + std::to_string(Corvane::kHostPathTextSize - 1) +
                       " at most: choose a shorter output path",
                   kExportUsage);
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

// Read before anything else is: two that are one stream would each take part of it.
void nameExportInputs(const ExportOptions& options, ExportNames& names) {
    if (!options.input.empty()) {
        names.add("the input", options.input, ExportNames::Use::Read);
    }
    if (!options.presetFile.empty()) {
        names.add("the preset", options.presetFile, ExportNames::Use::Read);
    }
}

void checkExport(const ExportOptions& options, const std::string& output, const ExportPlan& plan,
                 const AudioSource& source, ExportNames& names) {
    using Use = ExportNames::Use;
    names.add("the export handler", options.handler, Use::Read);
    names.add("the DTS effect", folderOf(options.handler) + "/TaveloDTSEncoder.so", Use::Read);
    const NameReach& reach = names.add("the output", output, Use::Written).reach;
    if (output == "-" && plan.header) {
        failExport("-o - writes a bare stream only (--no-wave-header or --cpt): a WAVE header needs a file to seek in",
                   kExportUsage);
    }
    if (const std::string refusal = plan.header ? headerRefusal(reach) : ""; !refusal.empty()) {
        failExport("the output '" + output + "' " + refusal +
                       ": a WAVE header needs a file to seek in; write a bare stream (--no-wave-header or --cpt)",
                   kExportUsage);
    }
    if (options.monitor && reach.kind != NameReach::Kind::File) {
        failExport("--monitor names its files after the output: it needs an output file, not '" + output + "'",
                   kExportUsage);
    }
    for (const std::string& monitor : monitorFiles(options, output, plan)) {
        checkMonitorName(monitor);
        names.add("the monitor file", monitor, Use::Written);
    }
    if (!options.savePresetFile.empty()) {
        names.add("the preset to save", options.savePresetFile, Use::Written, "the preset");
    }
    names.add("the encoder's report", "DTSEncLib.log", Use::WrittenByItsName);
    checkLength(options, plan, source);
}
