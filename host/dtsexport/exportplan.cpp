// The plan of an export: rate, header, layout and data rate, and what the layout makes of the input.
#include "exportplan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "exportfailure.h"
#include "presetbank.h"

namespace Parameter = DTSEffectContract::Parameter;

namespace {

// DTS on CD has one data rate of the effect's three; DVD-video the other two, the higher by default.
constexpr int kCdBitRate = DTSEffectContract::DataRates[1];
constexpr int kDvdBitRates[] = {DTSEffectContract::DataRates[0], DTSEffectContract::DataRates[2]};

// The inputs a layout codes, in the stream's order.
std::vector<int> codedInputs(const std::string& layout, bool lfe) {
    std::vector<int> inputs;
    for (const DTSEffectContract::CodedChannel& channel : codedChannelsOfLayout(layout, lfe)) {
        inputs.push_back(channel.input);
    }
    return inputs;
}

bool codes(const std::vector<int>& coded, int input) {
    return std::find(coded.begin(), coded.end(), input) != coded.end();
}

int menuOfRate(int rate) {
    return rate % 11025 == 0 ? 0 : 1;
}

int rateOfMenu(int menu) {
    return menu == 1 ? 48000 : 44100;
}

// The layout and LFE: each from the options, else from the preset (null when none was given), else
// from the input and the rate.
void planLayout(ExportPlan& plan, const ExportOptions& options, const PresetBank* preset, const AudioSource& source,
                const ExportLog& log) {
    static const char* const kDefaultLayouts[] = {"1/0", "2/0", "3/0", "2/2", "3/2", "3/2"};
    if (options.layout) {
        plan.layout = *options.layout;
    } else if (preset != nullptr) {
        plan.layout = layoutOfCodingIndex(preset->index(Parameter::CodingMode));
    } else if (plan.rate == 88200 && source.inputChannels() == 1) {
        plan.layout = "2/0";  // the one layout at 88.2 kHz, whose front pair carries a mono input
    } else {
        plan.layout = kDefaultLayouts[std::min(source.inputChannels(), 6) - 1];
    }
    if (codingIndexOfLayout(plan.layout.c_str()) < 0) {
        failExport("the preset's coding mode names no layout this command knows", kExportUsage);
    }
    plan.lfe = options.lfe ? *options.lfe : preset != nullptr ? preset->value(Parameter::Lfe) > 0.5f : source.hasLfe();
    if (plan.rate == 88200 && plan.layout != "2/0") {
        failExport("DTS at 88.2 kHz codes the 2/0 layout only (asked for " + plan.layout + "); use --layout 2/0",
                   kExportUsage);
    }
    if (options.monitor && plan.rate > 48000) {
        log.note("the encoder decodes no preview above 48000 Hz: the monitor files will be silent");
    }
}

// DTS on CD (44.1 and 88.2 kHz) has one rate; DVD-video (48 and 96 kHz) has the other two.
void planDataRate(ExportPlan& plan, const ExportOptions& options, const PresetBank* preset, const ExportLog& log) {
    const bool cd = plan.rate % 11025 == 0;
    const int stored =
        preset != nullptr ? DTSEffectContract::bitRateOfIndex(preset->index(Parameter::DataRate, true)) : 0;
    int rate = options.dataRate ? *options.dataRate : stored != 0 ? stored : (cd ? kCdBitRate : kDvdBitRates[1]);
    if (cd && rate != kCdBitRate) {
        if (options.dataRate) {
            log.note("DTS at " + std::to_string(plan.rate) + " Hz codes " + std::to_string(kCdBitRate) +
                     " bit/s only: --rate " + std::to_string(rate) + " overridden");
        }
        rate = kCdBitRate;
    }
    if (!cd && rate == kCdBitRate) {
        if (options.dataRate) {
            failExport(std::to_string(kCdBitRate) + " bit/s is the DTS CD rate (44.1/88.2 kHz); at " +
                           std::to_string(plan.rate) + " Hz use --rate " + std::to_string(kDvdBitRates[0]) + " or " +
                           std::to_string(kDvdBitRates[1]),
                       kExportUsage);
        }
        rate = kDvdBitRates[1];
    }
    // The encoder codes 96 kHz at the lowest rate for two channels at most (the LFE aside).
    if (plan.rate > 48000 && !cd && rate == kDvdBitRates[0] && codedInputs(plan.layout, false).size() > 2) {
        failExport("DTS at " + std::to_string(plan.rate) + " Hz and " + std::to_string(rate) +
                       " bit/s codes two channels at most (asked for " + plan.layout + "); use --rate " +
                       std::to_string(kDvdBitRates[1]) + " or --layout 2/0",
                   kExportUsage);
    }
    plan.bitRate = rate;
}

// The input's channels by name ("L, R"), or those of them the layout codes.
std::string namesOfFed(const AudioSource& source, const std::vector<int>* coded = nullptr) {
    std::string names;
    for (int input = 0; input < kEffectInputs; ++input) {
        if (source.feeds(input) && (coded == nullptr || codes(*coded, input))) {
            names += (names.empty() ? "" : ", ") + std::string(DTSEffectContract::InputNames[input]);
        }
    }
    return names;
}

// The first layout of --layout that codes every channel of the input, with the LFE when it has one.
std::string layoutCoding(const AudioSource& source) {
    const std::string all = namesOfFed(source);
    const std::string lfe = source.hasLfe() ? " --lfe" : "";
    for (const DTSEffectContract::CodingMode& mode : DTSEffectContract::CodingModes) {
        const std::vector<int> coded = codedInputs(mode.layout, source.hasLfe());
        if (std::strchr(mode.layout, '/') != nullptr && namesOfFed(source, &coded) == all) {
            return mode.layout + lfe;
        }
    }
    return lfe;
}

// A layout that codes none of the input's channels would export silence: refused before anything
// is written.
void refuseSilence(const ExportPlan& plan, const AudioSource& source) {
    const std::vector<int> coded = codedInputs(plan.layout, plan.lfe);
    if (!namesOfFed(source, &coded).empty()) {
        return;
    }
    if (namesOfFed(source).empty()) {
        failExport("none of the input's channels has a place among C, L, R, SL, SR, LFE: the export would be silent",
                   kExportUsage);
    }
    failExport("layout " + layoutName(plan) + " codes none of the input's channels (" + namesOfFed(source) +
                   "): the export would be silent; use --layout " + layoutCoding(source),
               kExportUsage);
}

// A coded channel the input does not feed is coded as silence, and an input channel the layout
// does not code is left out: the user had better know either.
void compareInputsWithLayout(const ExportPlan& plan, const AudioSource& source, const ExportLog& log) {
    const auto& kNames = DTSEffectContract::InputNames;
    const std::vector<int> coded = codedInputs(plan.layout, plan.lfe);
    const std::string layout = layoutName(plan);
    std::string left;
    for (int input = 0; input < kEffectInputs; ++input) {
        const bool isCoded = codes(coded, input);
        if (isCoded && !source.feeds(input)) {
            log.note(std::string("the input has no ") + kNames[input] + " channel: layout " + layout +
                     " codes it as silence");
        }
        if (!isCoded && source.feeds(input)) {
            left += (left.empty() ? "" : ", ") + std::string(kNames[input]);
        }
    }
    if (!left.empty()) {
        log.note("layout " + layout + " leaves out the input's " + left +
                 (left.find(',') != std::string::npos ? " channels" : " channel"));
    }
}

// Says, in one line each, which options the settings' interlocks overrode, and follows a rate
// they changed.
void settleControls(ExportPlan& plan, const ExportOptions& options, const ControlReading& controls,
                    const ExportLog& log) {
    const int menu = controls.menu;
    const bool header = controls.header;
    if (menu != plan.menu) {
        // A kept 88.2 kHz rate moves to the other family's rate of its own range.
        const int rate = plan.keepRate && plan.rate > 48000 ? 2 * rateOfMenu(menu) : rateOfMenu(menu);
        // With --use-441 the header stays and the rate follows it, whatever moved the rate first.
        log.note(header && options.use441 ? "with --use-441 the export runs at " + std::to_string(rate) +
                                                " Hz (its WAVE header says 44100 Hz)"
                                          : "without a WAVE header the export runs at " + std::to_string(rate) +
                                                " Hz (" + std::to_string(plan.rate) + " Hz exports always carry one)");
        plan.rate = rate;
    }
    plan.menu = menu;
    plan.header = header;
    if (options.waveHeader && *options.waveHeader != header) {
        log.note(header
                     ? "--no-wave-header overridden: a WAVE header is written (44100 Hz exports and --use-441 need one)"
                     : "--wave-header overridden: --cpt writes a bare stream");
    }
    if (options.use441 && !controls.use441) {
        log.note("--use-441 overridden: it needs a 48000 Hz export with a WAVE header");
    }
    if (options.cpt && !controls.cpt) {
        log.note("--cpt overridden: it needs a 48000 Hz export without a WAVE header");
    }
}

// What the user chose in the editor is the plan from here on.
void takeEditedBank(ExportPlan& plan, const PresetBank& bank) {
    plan.layout = layoutOfCodingIndex(bank.index(Parameter::CodingMode));
    plan.lfe = bank.value(Parameter::Lfe) > 0.5f;
    plan.bitRate = DTSEffectContract::bitRateOfIndex(bank.index(Parameter::DataRate, true));
}

}  // namespace

// The settings' menu holds 44.1 and 48 kHz; "keep" passes 88.2 and 96 kHz through.
void planRate(ExportPlan& plan, const ExportOptions& options, int inputRate) {
    if (options.sampleRate && *options.sampleRate == 0) {
        if (inputRate != 44100 && inputRate != 48000 && inputRate != 88200 && inputRate != 96000) {
            failExport(
                "the input's rate of " + std::to_string(inputRate) +
                    " Hz cannot be kept: DTS takes 44100, 48000, 88200 or 96000 Hz; choose --sample-rate 44100 or 48000",
                kExportUsage);
        }
        plan.keepRate = true;
        plan.menu = menuOfRate(inputRate);
        plan.rate = inputRate;
        return;
    }
    plan.menu = options.sampleRate ? menuOfRate(*options.sampleRate) : menuOfRate(inputRate);
    plan.rate = rateOfMenu(plan.menu);
}

ExportSettings planWithSettings(ExportPlan& plan, Corvane::IAudioFileHandler* handler, const ExportOptions& options,
                                const AudioSource& source, const ExportLog& log) {
    HandlerSettings settings(handler, options);
    settleControls(plan, options, settings.setControls(plan.menu), log);
    const PresetBank bank = settings.effectBank();
    const PresetBank* preset = options.presetFile.empty() ? nullptr : &bank;
    planLayout(plan, options, preset, source, log);
    planDataRate(plan, options, preset, log);
    settings.setEffect(plan, bank);
    if (options.edit) {
        // The settings' menu holds 44.1 and 48 kHz only: a kept 88.2 or 96 kHz rate is given to the
        // settings' effect as well, so that its editor shows the rate the export runs at and applies its rules.
        if (plan.rate != rateOfMenu(plan.menu)) {
            settings.showRate(plan.rate);
        }
        takeEditedBank(plan, settings.edit(log));
    }
    return settings.store();
}

std::string layoutName(const ExportPlan& plan) {
    return plan.layout + (plan.lfe ? "+LFE" : "");
}

void planInput(const ExportPlan& plan, std::unique_ptr<AudioSource>& source, const ExportLog& log) {
    if (source->inputChannels() == 1 && !codes(codedInputs(plan.layout, plan.lfe), EffectInput::C)) {
        source = inFrontPair(std::move(source));
        log.note("layout " + layoutName(plan) + " has no C channel: the input's one channel is coded as L and R");
    }
    refuseSilence(plan, *source);
    compareInputsWithLayout(plan, *source, log);
}
