// The export's settings: the handler's controls, then the DTS effect's bank through the settings'
// "DTSEncoderPreset" stream, then the editor.
#include "effectconfig.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "editview.h"
#include "handlercontrols.h"
#include "hoststreams.h"
#include "interfaceids.h"
#include "presetbank.h"

using namespace Corvane;
using namespace modulehost;
namespace Parameter = DTSEffectContract::Parameter;

namespace {

// Only bounds how much of a file is read; PresetBank::assign decides whether the bytes are a bank.
constexpr long long kMaxPresetBytes = 64 * 1024;

// Takes the length from a seek to the end, then rewinds before reading. A negative length or count
// becomes 0, and a short read trims the result, so an empty vector stands for a stream that gave
// nothing.
std::vector<uint8> readStream(IHostStream* stream) {
    int64 end = 0;
    int64 start = 0;
    stream->seek(0, kSeekEnd, &end);
    stream->seek(0, kSeekSet, &start);
    std::vector<uint8> bytes(static_cast<std::size_t>(std::max<int64>(end, 0)));
    int32 got = 0;
    stream->read(bytes.data(), static_cast<int32>(bytes.size()), &got);
    bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    return bytes;
}

// Null for a null object or one that is no stream, so an attribute that is not there needs no test
// by the caller. Otherwise the caller owns the reference that queryInterface added.
IHostStream* queryHostStreamOf(FUnknown* object) {
    void* out = nullptr;
    if (object == nullptr || object->queryInterface(kHostStreamIID.data(), &out) != kResultOk) {
        return nullptr;
    }
    return static_cast<IHostStream*>(out);
}

// The bank the attributes hold; empty when they hold none.
std::vector<uint8> bankOf(HostAttributes* attributes) {
    auto stream = HostRef<IHostStream>::adopt(queryHostStreamOf(attributes->object("DTSEncoderPreset")));
    return stream ? readStream(stream.get()) : std::vector<uint8>{};
}

// The bank the settings hold now; false when they give none.
bool storedBank(IAudioCodecSettings* settings, PresetBank& bank) {
    auto stored = HostRef<HostAttributes>::adopt(new HostAttributes());
    settings->store(stored.get());
    return bank.assign(bankOf(stored.get()));
}

// Answers a new stream whose one reference passes to the caller, who must hold it in a HostRef.
IHostStream* memoryStreamOf(const std::vector<uint8>& bytes) {
    auto* stream = new MemoryStream();
    int32 done = 0;
    stream->write(bytes.data(), static_cast<int32>(bytes.size()), &done);
    return stream;
}

void loadBank(IAudioCodecSettings* settings, const std::vector<uint8>& bytes) {
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    auto stream = HostRef<IHostStream>::adopt(memoryStreamOf(bytes));
    attributes->setObject("DTSEncoderPreset", stream.get());
    settings->load(attributes.get());
}

// "-" reads standard input.
std::vector<uint8> readFileBytes(const std::string& path) {
    std::error_code error;
    if (path != "-" && std::filesystem::is_directory(path, error)) {
        failExport("the preset '" + path + "' is a folder, not an effect bank", kExportUsage);
    }
    std::ifstream file;
    if (path != "-") {
        file.open(path, std::ios::binary);
    }
    std::istream& in = path == "-" ? std::cin : file;
    if (!in) {
        failExport("cannot read the preset '" + path + "'", kExportUsage);
    }
    // One byte more than a bank may hold tells a larger file (or an endless one) without reading it all.
    std::vector<uint8> bytes(static_cast<std::size_t>(kMaxPresetBytes) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.empty() || static_cast<long long>(bytes.size()) > kMaxPresetBytes) {
        failExport("the preset '" + path + "' is empty or too large to be an effect bank", kExportUsage);
    }
    return bytes;
}

// A preset file that is a whole bank whose first program names a setting in every value.
PresetBank readPreset(const std::string& path) {
    PresetBank preset;
    if (!preset.assign(readFileBytes(path))) {
        failExport("the preset '" + path + "' is not a bank of the DTS effect (" +
                       std::to_string(DTSEffectContract::Bank::Bytes) + " bytes)",
                   kExportUsage);
    }
    // An empty text means no fault. This is tested before the bank reaches the settings, while the
    // message can still name the file and the value.
    if (const std::string fault = preset.fault(); !fault.empty()) {
        failExport("the preset '" + path + "' is no usable bank of the DTS effect: its first program holds " + fault,
                   kExportUsage);
    }
    return preset;
}

// The settings' menu holds 44.1 and 48 kHz only: a kept 88.2 or 96 kHz rate is given to the
// settings' effect as well, so that its editor shows the rate the export runs at and applies its rules.
void showExportRate(IAudioCodecSettings* settings, const ExportPlan& plan) {
    if (plan.rate == rateOfMenu(plan.menu)) {
        return;
    }
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    attributes->setFloat("AudioSampleRate", plan.rate);
    settings->load(attributes.get());
}

// Holds references only, so all it is given must outlive it. The plan is the one it changes: the
// caller sees the layout, LFE and data rate settled here.
class EffectConfig {
public:
    EffectConfig(const ExportOptions& exportOptions, ExportPlan& exportPlan, const AudioSource& input,
                 const ExportLog& exportLog)
        : options(exportOptions), plan(exportPlan), source(input), log(exportLog) {}

    ExportSettings configure(IAudioFileHandler* handler);

private:
    void configureEffect(IAudioCodecSettings* settings);
    void setPlanInBank(PresetBank& bank, bool fromPreset) const;
    void edit(IAudioCodecSettings* settings, ExportSettings& result);

    const ExportOptions& options;
    ExportPlan& plan;
    const AudioSource& source;
    const ExportLog& log;
};

ExportSettings EffectConfig::configure(IAudioFileHandler* handler) {
    auto settings = HostRef<IAudioCodecSettings>::adopt(handler->createSettings());
    if (!settings) {
        failEffectNotLoaded(options.handler);
    }
    void* controller = nullptr;
    if (settings->queryInterface(kPlugControllerIID.data(), &controller) != kResultOk) {
        failExport("the export handler's settings have no controls");
    }
    auto controls = HostRef<IPlugController>::adopt(static_cast<IPlugController*>(controller));
    configureControls(controls.get(), options, plan, log);
    configureEffect(settings.get());
    ExportSettings result;
    if (options.edit) {
        edit(settings.get(), result);
    }
    compareInputsWithLayout(plan, source, log);
    result.attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    if (settings->store(result.attributes.get()) != kResultOk) {
        failExport("the export handler could not store its settings");
    }
    if (!options.savePresetFile.empty()) {
        result.savedBank = bankOf(result.attributes.get());
    }
    return result;
}

// The effect's own settings travel in its bank: take the one the settings hold, set the
// options in it, and give it back.
void EffectConfig::configureEffect(IAudioCodecSettings* settings) {
    const bool fromPreset = !options.presetFile.empty();
    if (fromPreset) {
        loadBank(settings, readPreset(options.presetFile).bytes());
    }
    PresetBank bank;
    // With a preset this reads back what was just loaded, so the plan is made from the bank the
    // settings really hold and not from the file.
    if (!storedBank(settings, bank)) {
        failExport(fromPreset ? "the preset '" + options.presetFile + "' is not a bank of the DTS effect"
                              : "the DTS effect gave no settings bank");
    }
    // Without a preset the planners get null, which keeps the values of a new bank from being
    // taken for the user's wishes. Both must run before setPlanInBank, which writes the layout,
    // LFE and bit rate they settle.
    planLayout(plan, options, fromPreset ? &bank : nullptr, source, log);
    planDataRate(plan, options, fromPreset ? &bank : nullptr, log);
    setPlanInBank(bank, fromPreset);
    loadBank(settings, bank.bytes());
}

// Bank values are floats: a choice is stored as its index in the contract's tables, a switch as 1
// or 0. Layout, LFE and data rate are written in every case, because the plan has already weighed
// preset against options.
void EffectConfig::setPlanInBank(PresetBank& bank, bool fromPreset) const {
    bank.setValue(Parameter::CodingMode, static_cast<float>(codingIndexOfLayout(plan.layout.c_str())));
    bank.setValue(Parameter::Lfe, plan.lfe ? 1.0f : 0.0f);
    bank.setValue(Parameter::DataRate, static_cast<float>(DTSEffectContract::indexOfBitRate(plan.bitRate)));
    // Without --byte-order the bank keeps its own value, be it from a preset or a new bank.
    if (options.motorola) {
        bank.setValue(Parameter::ByteMode, *options.motorola ? 1.0f : 0.0f);
    }
    // The option can only turn attenuation on, so its absence says nothing about a preset: one
    // stored with attenuation keeps it. A new bank gets a definite 0 or 1.
    if (options.surroundAttenuation || !fromPreset) {
        bank.setValue(Parameter::SurroundAttenuation, options.surroundAttenuation ? 1.0f : 0.0f);
    }
}

// What the user chose in the editor is the plan from here on; the time the window was open is
// no part of the export's.
void EffectConfig::edit(IAudioCodecSettings* settings, ExportSettings& result) {
    showExportRate(settings, plan);
    const auto opened = std::chrono::steady_clock::now();
    EnterKey enter(options.input);
    const bool shown = editEncoderView(settings, log.stream(), enter);
    result.editSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    if (!shown) {
        failExport("the DTS settings could not be shown", kExportUsage);
    }
    PresetBank bank;
    if (!storedBank(settings, bank)) {
        failExport("the DTS effect gave no settings bank");
    }
    plan.layout = layoutOfCodingIndex(bank.index(Parameter::CodingMode));
    plan.lfe = bank.value(Parameter::Lfe) > 0.5f;
    plan.bitRate = DTSEffectContract::bitRateOfIndex(bank.index(Parameter::DataRate, true));
}

}  // namespace

ExportSettings configureSettings(IAudioFileHandler* handler, const ExportOptions& options, ExportPlan& plan,
                                 const AudioSource& source, const ExportLog& log) {
    // The object lives for this one call, which keeps its references valid.
    return EffectConfig(options, plan, source, log).configure(handler);
}
