// The export handler's own settings controls (rate, header, monitor files), set as a user sets them.
#pragma once

#include "exportoptions.h"
#include "exportplan.h"
#include "exportreport.h"
#include "ipluginterfaces.h"

// Sets the controls from the options and the plan, then takes into the plan what the settings'
// interlocks made of them, with a note for each option they overrode.
void configureControls(Corvane::IPlugController* controller, const ExportOptions& options, ExportPlan& plan,
                       const ExportLog& log);
