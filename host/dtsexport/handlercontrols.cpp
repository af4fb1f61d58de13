// The export handler's settings controls: set as clicked, then read back after their interlocks.
#include "handlercontrols.h"

#include <string>

#include "exportfailure.h"
#include "ihostservices.h"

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

// As the user would click it: the value is stored and the settings are told under the control's
// tag, so that their interlocks run.
void click(IPlugController* controller, const char* key, int32 value) {
    IHostParameter* control = controlOf(controller, key);
    control->setValue(value);
    controller->parameterChanged(control, control->getTag());
}

}  // namespace

// Options the user left out keep the settings' own values, but for the header, which a DTS
// export writes unless asked for a bare stream.
ControlReading configureControls(IPlugController* controller, const ExportOptions& options, int menu) {
    click(controller, "SampleRate", menu);
    click(controller, "AddWaveHeader", options.waveHeader.value_or(!options.cpt) ? 1 : 0);
    if (options.use441) {
        click(controller, "Use441SampleRate", 1);
    }
    if (options.cpt) {
        click(controller, "AddCptExtension", 1);
    }
    click(controller, "Monitor", options.monitor ? 1 : 0);
    ControlReading reading;
    reading.menu = valueOf(controller, "SampleRate");
    reading.header = valueOf(controller, "AddWaveHeader") != 0;
    reading.use441 = options.use441 && valueOf(controller, "Use441SampleRate") != 0;
    reading.cpt = options.cpt && valueOf(controller, "AddCptExtension") != 0;
    return reading;
}
