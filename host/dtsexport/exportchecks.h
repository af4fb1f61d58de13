// The refusals that come before anything is written: outputs that cannot be, names that clash,
// inputs a WAVE file cannot hold.
#pragma once

#include <string>

#include "audiosource.h"
#include "exportnames.h"
#include "exportoptions.h"
#include "exportplan.h"

// The input and the preset, before either is read: fails when they are one stream.
void nameExportInputs(const ExportOptions& options, ExportNames& names);

// Adds every other name the export reads or writes, the monitor files' too, failing with the
// first two that meet, then with the first refusal the output, the plan and the input call for.
void checkExport(const ExportOptions& options, const std::string& output, const ExportPlan& plan,
                 const AudioSource& source, ExportNames& names);
