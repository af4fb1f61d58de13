// The export handler's own settings controls (rate, header, monitor files), set as a user sets them.
#pragma once

#include "exportoptions.h"
#include "ipluginterfaces.h"

// What the controls hold once their interlocks have run; a switch the options did not ask for
// reads as off.
struct ControlReading {
    int menu = 0;         // "SampleRate"
    bool header = false;  // "AddWaveHeader"
    bool use441 = false;  // "Use441SampleRate", read when --use-441 asked for it
    bool cpt = false;     // "AddCptExtension", read when --cpt asked for it
};

// Sets the controls from the options and the rate's menu entry, then reads back what the settings'
// interlocks made of them.
ControlReading configureControls(Corvane::IPlugController* controller, const ExportOptions& options, int menu);
