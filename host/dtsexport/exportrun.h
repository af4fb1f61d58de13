// The encoding of an export: the handler's encoder opened on the staged output, the input pumped
// through it, and the line that sums up a finished export.
#pragma once

#include <string>

#include "audiosource.h"
#include "exportoptions.h"
#include "exportplan.h"
#include "exportlog.h"
#include "exportstaging.h"
#include "hostattributes.h"
#include "ipluginterfaces.h"

// Encodes the whole input with the stored settings; fails saying what the failure leaves. Answers
// the frames read.
long long runEncoder(Corvane::IAudioFileHandler* handler, modulehost::HostAttributes* attributes,
                     const ExportOptions& options, const ExportPlan& plan, AudioSource& source, ExportStaging& staging,
                     const ExportLog& log);

// "dtsexport: OUTPUT: ... frames, ... s at ... Hz, layout ..., ... bit/s, ... bytes, ...x realtime".
void writeSummary(const ExportLog& log, const std::string& output, const ExportPlan& plan, long long frames,
                  long long bytes, double seconds);
