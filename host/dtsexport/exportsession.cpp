// runExport: the input and the handler, then the plan set in the handler's settings, the checks,
// the run and the summary, each from its own unit.
#include "exportsession.h"

#include <chrono>
#include <new>

#include "audiosource.h"
#include "exportchecks.h"
#include "exportfailure.h"
#include "exportlog.h"
#include "exportnames.h"
#include "exportpaths.h"
#include "exportplan.h"
#include "exportrun.h"
#include "exportstaging.h"
#include "interfaceids.h"
#include "modulehost.h"
#include "outputfiles.h"

using namespace Corvane;
using namespace modulehost;

namespace {

class Export {
public:
    Export(const ExportOptions& exportOptions, std::ostream& messages)
        : options(exportOptions), log(messages, exportOptions.quiet) {}
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;
    // As a host ends: the handler is disconnected before it, its context and its module go.
    ~Export() {
        // The handler is still empty when the export failed before loadHandler obtained one.
        if (handler) {
            handler->disconnectHost();
        }
    }
    int run();

private:
    void perform();
    void openInput();
    void loadHandler();
    void resampleInput();

    const ExportOptions& options;
    ExportLog log;
    ExportNames names;
    OutputFiles files;  // outlives the host context whose file opener hands out its streams
    std::unique_ptr<AudioSource> source;
    std::unique_ptr<ModuleHost> host;
    HostRef<IAudioFileHandler> handler;
    HostRef<HostContext> context;
    std::string output;
    ExportPlan plan;
    long long framesIn = 0;
    long long bytesOut = 0;
    double editSeconds = 0;  // the editor's window was open
};

// An empty input option selects the demo signal. Without an output option the name follows the
// input, so "a/song.wav" gives "a/song.dts", and the demo gives "demo.dts".
void Export::openInput() {
    std::string error;
    std::vector<std::string> notes;
    source = options.input.empty() ? makeDemoSource() : openSoundFile(options.input, error, notes);
    if (!source) {
        failExport(error);
    }
    for (const std::string& text : notes) {
        log.note(text);
    }
    output = options.output.empty() ? (options.input.empty() ? "demo.dts" : withoutExtension(options.input) + ".dts")
                                    : options.output;
}

void Export::loadHandler() {
    std::string error;
    host = ModuleHost::load(options.handler, error);
    if (!host) {
        failExport("cannot load the export handler '" + options.handler + "': " + error);
    }
    const auto handlerClass = host->findClass("AudioFileHandler");
    if (handlerClass) {
        handler = host->create<IAudioFileHandler>(handlerClass->info.classId, kAudioFileHandlerIID);
    }
    if (!handler) {
        failExport("'" + options.handler + "' offers no audio file handler");
    }
    context = HostRef<HostContext>::adopt(new ExportContext(files));
    if (handler->connectHost(static_cast<IHostContext*>(context.get())) != kResultOk) {
        failExport("the export handler refused the host connection");
    }
}

// Compares with the plan's final rate, so it has to run after the settings, whose interlocks can
// still change that rate.
void Export::resampleInput() {
    if (source->rate() == plan.rate) {
        return;
    }
    std::string error;
    log.note("resampling " + std::to_string(source->rate()) + " Hz to " + std::to_string(plan.rate) + " Hz");
    // The old source is moved into the resampler; on failure source is left null, and the throw
    // keeps perform from using it.
    source = resample(std::move(source), plan.rate, error);
    if (!source) {
        failExport(error);
    }
}

// The input and the preset are checked against each other before either is read, nothing is
// written before every check has passed, and nothing takes its name before the whole encoding has
// succeeded.
void Export::perform() {
    nameExportInputs(options, names);
    openInput();
    planRate(plan, options, source->rate());
    loadHandler();
    const ExportSettings settings = planWithSettings(plan, handler.get(), options, *source, log);
    editSeconds = settings.editSeconds;
    planInput(plan, source, log);
    resampleInput();
    ExportStaging staging(files, output, options.savePresetFile);
    checkExport(options, output, plan, *source, names);
    staging.stage(names, log);
    framesIn = runEncoder(handler.get(), settings.attributes.get(), options, plan, *source, staging, log);
    bytesOut = staging.commit(settings.savedBank);
}

int Export::run() {
    const auto start = std::chrono::steady_clock::now();
    try {
        perform();
    } catch (const ExportFailure& failure) {
        log.error(failure.message + files.discard());  // the staged files go before the error is said
        return failure.status;
    } catch (const std::bad_alloc&) {
        log.error(kNoMemory);
        return kExportFailed;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writeSummary(log, output, plan, framesIn, bytesOut, seconds - editSeconds);
    return 0;
}

}  // namespace

int runExport(const ExportOptions& options, std::ostream& err) {
    // Its destructor runs on return, after a failure as well: the handler is disconnected, and
    // files removes whatever staged files were not renamed.
    Export exportRun(options, err);
    const int status = exportRun.run();
    return status;
}
