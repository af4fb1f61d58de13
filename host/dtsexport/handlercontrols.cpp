// The export handler's settings controls: set as clicked, then read back after their interlocks.
#include "handlercontrols.h"

#include "hostparameter.h"

using namespace Corvane;

namespace {

IHostParameter* controlOf(IPlugController* controller, const char* key) {
    IHostParameter* parameter = nullptr;
    if (controller->findParameter(key, &parameter) != kResultOk || parameter == nullptr) {
        failExport(std::string("the settings have no \"") + key + "\" control");
    }
    return parameter;
}

int32 valueOf(IPlugController* controller, const char* key) {
    return controlOf(controller, key)->getValue();
}

// As the user would click it: the settings are told and their interlocks run.
void click(IPlugController* controller, const char* key, int32 value) {
    static_cast<modulehost::HostParameter*>(controlOf(controller, key))->userSetValue(value);
}

// Says, in one line each, which options the settings' interlocks overrode, and follows a rate
// they changed.
void settle(IPlugController* controller, const ExportOptions& options, ExportPlan& plan, const ExportLog& log) {
    const int menu = valueOf(controller, "SampleRate");
    const bool header = valueOf(controller, "AddWaveHeader") != 0;
    if (menu != plan.menu) {
        // A kept 88.2 kHz rate moves to the other family's rate of its own range.
        const int rate = plan.keepRate && plan.rate > 48000 ? 2 * rateOfMenu(menu) : rateOfMenu(menu);
        // With --use-441 the header stays and the rate follows it, whatever moved the rate first.
        log.note(header && options.use441 ? "with --use-441 the export runs at " + std::to_string(rate) +
                                                " Hz (its WAVE header says 44100 Hz)"
                                          : "without a WAVE header the export runs at " + std::to_string(rate) +
                                                " Hz (" + std::to_string(plan.rate) + " Hz exports always carry one)");
        plan.rate = rate;
    }
    plan.menu = menu;
    plan.header = header;
    if (options.waveHeader && *options.waveHeader != header) {
        log.note(header
                     ? "--no-wave-header overridden: a WAVE header is written (44100 Hz exports and --use-441 need one)"
                     : "--wave-header overridden: --cpt writes a bare stream");
    }
    if (options.use441 && valueOf(controller, "Use441SampleRate") == 0) {
        log.note("--use-441 overridden: it needs a 48000 Hz export with a WAVE header");
    }
    if (options.cpt && valueOf(controller, "AddCptExtension") == 0) {
        log.note("--cpt overridden: it needs a 48000 Hz export without a WAVE header");
    }
}

}  // namespace

// Options the user left out keep the settings' own values, but for the header, which a DTS
// export writes unless asked for a bare stream.
void configureControls(IPlugController* controller, const ExportOptions& options, ExportPlan& plan,
                       const ExportLog& log) {
    click(controller, "SampleRate", plan.menu);
    click(controller, "AddWaveHeader", options.waveHeader.value_or(!options.cpt) ? 1 : 0);
    if (options.use441) {
        click(controller, "Use441SampleRate", 1);
    }
    if (options.cpt) {
        click(controller, "AddCptExtension", 1);
    }
    click(controller, "Monitor", options.monitor ? 1 : 0);
    settle(controller, options, plan, log);
}
