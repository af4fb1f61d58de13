// The settings an export runs with: the handler's controls, the DTS effect's bank, the editor's choices.
#pragma once

#include <string>
#include <vector>

#include "exportlog.h"
#include "exportoptions.h"
#include "handlercontrols.h"
#include "hostattributes.h"
#include "hostref.h"
#include "ipluginterfaces.h"
#include "presetbank.h"

struct ExportPlan;

struct ExportSettings {
    modulehost::HostRef<modulehost::HostAttributes> attributes;  // what the encoder is opened with
    std::vector<Corvane::uint8> savedBank;                       // the bank --save-preset stores
    double editSeconds = 0;                                      // the editor's window was open
};

// The handler's settings of one export, set from the plan as it is decided and read back for it;
// the plan decides, these only apply and answer.
class HandlerSettings {
public:
    // Makes the handler's settings; fails when it gives none or they have no controls.
    HandlerSettings(Corvane::IAudioFileHandler* handler, const ExportOptions& options);

    // Sets the controls at the rate's menu entry and reads them back.
    ControlReading setControls(int menu);
    // The effect's bank: the preset file's, once the settings have loaded it, else their own.
    PresetBank effectBank();
    // Sets the plan in the bank and gives the settings the bank.
    void setEffect(const ExportPlan& plan, PresetBank bank);
    // Gives the settings' effect a rate their menu does not hold.
    void showRate(int rate);
    // Shows the editor and answers the bank the user left in it.
    PresetBank edit(const ExportLog& log);
    // Stores the settings for the encoder (and the bank for --save-preset).
    ExportSettings store();

private:
    PresetBank storedBank(const std::string& failure);

    const ExportOptions& options;
    modulehost::HostRef<Corvane::IAudioCodecSettings> settings;
    modulehost::HostRef<Corvane::IPlugController> controls;
    double editSeconds = 0;
};
