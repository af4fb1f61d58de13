// The plan of an export, decided here alone: its sample rate, header, layout and data rate, from the
// options, the input, the handler's settings and a bank.
#pragma once

#include <memory>
#include <string>

#include "audiosource.h"
#include "exportlog.h"
#include "exportoptions.h"
#include "handlersettings.h"

// What the export will be, once the options, the input and the settings have had their say.
struct ExportPlan {
    int menu = 0;           // the settings' "SampleRate" entry
    int rate = 44100;       // the export's rate
    bool keepRate = false;  // pass the input's rate through
    std::string layout;
    bool lfe = false;
    int bitRate = 0;
    bool header = true;  // the stream goes inside a WAVE header
};

// How messages name the plan's layout: "3/2+LFE".
std::string layoutName(const ExportPlan& plan);

// The rate and its menu entry: the option's, or the input's when the option keeps it. Decided
// before the handler is loaded, so that a rate that cannot be kept is refused first.
void planRate(ExportPlan& plan, const ExportOptions& options, int inputRate);

// The rest of the plan, decided with the handler's settings and set in them as it is decided: the
// rate and header their interlocks leave, the layout, LFE and data rate from the options, a preset
// or the input, then the editor's choices when it is shown. Notes each option overridden. Answers
// the settings stored for the encoder.
ExportSettings planWithSettings(ExportPlan& plan, Corvane::IAudioFileHandler* handler, const ExportOptions& options,
                                const AudioSource& source, const ExportLog& log);

// What the planned layout makes of the input: a mono input under a layout without a centre is
// coded in the front pair, as players play a mono file on two speakers (source becomes its pair);
// an export that would code none of the input's channels is refused, naming a layout that codes
// them. Notes each input channel the layout does not match.
void planInput(const ExportPlan& plan, std::unique_ptr<AudioSource>& source, const ExportLog& log);
