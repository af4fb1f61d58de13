// One export through DTSExportHandler.so, driven as a host's audio export drives it.
#pragma once

#include <iosfwd>

#include "exportoptions.h"

// Runs the export the options describe; messages go to err. Answers the exit status: 0 only
// when the output is complete, 1 when the export failed, 2 for unusable options.
int runExport(const ExportOptions& options, std::ostream& err);
