// The settings an export runs with: the handler's controls, the DTS effect's bank, the editor's choices.
#pragma once

#include <vector>

#include "audiosource.h"
#include "exportoptions.h"
#include "exportplan.h"
#include "exportreport.h"
#include "hostattributes.h"
#include "hostref.h"
#include "ipluginterfaces.h"

struct ExportSettings {
    modulehost::HostRef<modulehost::HostAttributes> attributes;  // what the encoder is opened with
    std::vector<Corvane::uint8> savedBank;                       // the bank --save-preset stores
    double editSeconds = 0;                                      // the editor's window was open
};

// Makes the handler's settings and sets them (and the plan's layout and data rate) from the
// options, a preset and the input; shows the editor when asked, whose choices the plan takes; and
// stores them.
ExportSettings configureSettings(Corvane::IAudioFileHandler* handler, const ExportOptions& options, ExportPlan& plan,
                                 const AudioSource& source, const ExportLog& log);
