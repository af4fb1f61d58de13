// The plan of an export: its sample rate, layout and data rate, from the options, the input and a bank.
#pragma once

#include <string>

#include "audiosource.h"
#include "exportoptions.h"
#include "exportreport.h"
#include "presetbank.h"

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

// The settings' "SampleRate" entry of a rate (0: the 44.1 kHz family, 1: the 48 kHz one), and the
// rate of an entry.
int menuOfRate(int rate);
int rateOfMenu(int menu);

// The rate and its menu entry: the option's, or the input's when the option keeps it.
void planRate(ExportPlan& plan, const ExportOptions& options, int inputRate);

// The layout and LFE, then the data rate: each from the options, else from the preset (null when
// none was given), else from the input and the rate.
void planLayout(ExportPlan& plan, const ExportOptions& options, const PresetBank* preset, const AudioSource& source,
                const ExportLog& log);
void planDataRate(ExportPlan& plan, const ExportOptions& options, const PresetBank* preset, const ExportLog& log);

// Notes of the coded channels the input does not feed and of input channels the layout leaves out.
void compareInputsWithLayout(const ExportPlan& plan, const AudioSource& source, const ExportLog& log);
