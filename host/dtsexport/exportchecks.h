// The refusals that come before anything is written: outputs that cannot be, names that clash,
// inputs a WAVE file cannot hold.
#pragma once

#include <string>
#include <vector>

#include "audiosource.h"
#include "exportoptions.h"
#include "exportplan.h"

// Fails with the first refusal the options, the output's name, the plan and the input call for;
// else answers the names of the monitor files the export writes.
std::vector<std::string> checkExport(const ExportOptions& options, const std::string& output, const ExportPlan& plan,
                                     const AudioSource& source);
