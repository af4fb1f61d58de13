// HandlerSettings: the handler's controls, the DTS effect's bank through the settings'
// "DTSEncoderPreset" stream, the editor, each set or read as the plan asks.
#include "handlersettings.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bankstream.h"
#include "editview.h"
#include "exportfailure.h"
#include "exportplan.h"
#include "interfaceids.h"

using namespace Corvane;
using namespace modulehost;
namespace Parameter = DTSEffectContract::Parameter;

namespace {

// The limit is inclusive: 65536 bytes pass the check in readFileBytes and 65537 are refused. It
// only bounds the read; the exact size of a bank is checked later, in readPreset.
constexpr long long kMaxPresetBytes = 64 * 1024;

// The bytes travel as a stream object under the attribute name the settings look for. The result
// of load is not looked at here; effectBank reads the settings back afterwards through storedBank.
void loadBank(IAudioCodecSettings* settings, const std::vector<uint8>& bytes) {
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    HostRef<IHostStream> stream = memoryStreamOf(bytes);
    attributes->setObject("DTSEncoderPreset", stream.get());
    settings->load(attributes.get());
}

// "-" reads standard input.
std::vector<uint8> readFileBytes(const std::string& path) {
    std::error_code error;
    // On Linux a folder can be opened for reading and fails only at the read, which would be
    // reported below as an empty preset. With the error code the test does not throw: a missing
    // path answers false and goes on to the open, whose errno names the cause.
    if (path != "-" && std::filesystem::is_directory(path, error)) {
        failExport("the preset '" + path + "' is a folder, not an effect bank", kExportUsage);
    }
    std::ifstream file;
    if (path != "-") {
        file.open(path, std::ios::binary);
    }
    // Both branches are lvalues, so this binds to the stream itself and copies nothing; file stays
    // unopened when the preset comes from standard input.
    std::istream& in = path == "-" ? std::cin : file;
    if (!in) {
        failExport("cannot read the preset '" + path + "': " + std::strerror(errno), kExportUsage);
    }
    // One byte more than a bank may hold tells a larger file (or an endless one) without reading it all.
    std::vector<uint8> bytes(static_cast<std::size_t>(kMaxPresetBytes) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer leaves the stream in a failed state at its end, which is the
    // normal case here, so the count of bytes read decides and not the stream's state.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.empty() || static_cast<long long>(bytes.size()) > kMaxPresetBytes) {
        failExport("the preset '" + path + "' is empty or too large to be an effect bank", kExportUsage);
    }
    return bytes;
}

// A preset file that is a whole bank whose first program names a setting in every value.
PresetBank readPreset(const std::string& path) {
    PresetBank preset;
    std::vector<uint8> bytes = readFileBytes(path);
    // Taken before the move below, since the message still needs the size once bytes has been
    // given away.
    const std::size_t size = bytes.size();
    if (!preset.assign(std::move(bytes))) {
        failExport("the preset '" + path + "' is " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                       "; a bank of the DTS effect is " + std::to_string(DTSEffectContract::Bank::Bytes),
                   kExportUsage);
    }
    if (const std::string fault = preset.fault(); !fault.empty()) {
        failExport("the preset '" + path + "' is no usable bank of the DTS effect: its first program holds " + fault,
                   kExportUsage);
    }
    return preset;
}

}  // namespace

// The options are kept by reference and read again by later calls, so they must outlive this
// object.
HandlerSettings::HandlerSettings(IAudioFileHandler* handler, const ExportOptions& exportOptions)
    : options(exportOptions), settings(HostRef<IAudioCodecSettings>::adopt(handler->createSettings())) {
    if (!settings) {
        failEffectNotLoaded(options.handler);
    }
    void* controller = nullptr;
    if (settings->queryInterface(kPlugControllerIID.data(), &controller) != kResultOk) {
        failExport("the export handler's settings have no controls");
    }
    // The query hands over a reference of its own, so it is adopted without counting another.
    controls = HostRef<IPlugController>::adopt(static_cast<IPlugController*>(controller));
}

ControlReading HandlerSettings::setControls(int menu) {
    return configureControls(controls.get(), options, menu);
}

// The effect's own settings travel in its bank: the one the settings hold is the starting point.
PresetBank HandlerSettings::effectBank() {
    // A preset is loaded into the settings and then read back, so the plan starts from what the
    // settings hold and not from the file's raw bytes.
    const bool fromPreset = !options.presetFile.empty();
    if (fromPreset) {
        loadBank(settings.get(), readPreset(options.presetFile).bytes());
    }
    return storedBank(fromPreset ? "the preset '" + options.presetFile + "' is not a bank of the DTS effect"
                                 : "the DTS effect gave no settings bank");
}

// The bank is a copy of the caller's, and values not set here keep what it held. Layout and bit
// rate are written as indexes, not as the layout's name or the rate itself.
void HandlerSettings::setEffect(const ExportPlan& plan, PresetBank bank) {
    bank.setValue(Parameter::CodingMode, static_cast<float>(codingIndexOfLayout(plan.layout.c_str())));
    bank.setValue(Parameter::Lfe, plan.lfe ? 1.0f : 0.0f);
    bank.setValue(Parameter::DataRate, static_cast<float>(DTSEffectContract::indexOfBitRate(plan.bitRate)));
    // Three states: unset keeps the bank's byte mode, true writes 1 and false writes 0.
    if (options.motorola) {
        bank.setValue(Parameter::ByteMode, *options.motorola ? 1.0f : 0.0f);
    }
    // Asked for, it writes 1; not asked for and without a preset, 0; not asked for but with a
    // preset, the preset's own value stays.
    if (options.surroundAttenuation || options.presetFile.empty()) {
        bank.setValue(Parameter::SurroundAttenuation, options.surroundAttenuation ? 1.0f : 0.0f);
    }
    loadBank(settings.get(), bank.bytes());
}

void HandlerSettings::showRate(int rate) {
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    attributes->setFloat("AudioSampleRate", rate);
    settings->load(attributes.get());
}

// The time the window was open is no part of the export's.
PresetBank HandlerSettings::edit(const ExportLog& log) {
    const auto opened = std::chrono::steady_clock::now();
    EnterKey enter(options.input);
    const bool shown = editEncoderView(settings.get(), log.stream(), enter);
    // Kept in the object until store copies it into the result, so edit has to run before store;
    // without an edit it stays 0.
    editSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    if (!shown) {
        failExport("the DTS settings could not be shown", kExportUsage);
    }
    return storedBank("the DTS effect gave no settings bank");
}

ExportSettings HandlerSettings::store() {
    ExportSettings result;
    result.editSeconds = editSeconds;
    result.attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    if (settings->store(result.attributes.get()) != kResultOk) {
        failExport("the export handler could not store its settings");
    }
    // Without a name to save to, savedBank stays empty.
    if (!options.savePresetFile.empty()) {
        result.savedBank = bankOf(result.attributes.get());
    }
    return result;
}

// The bank the settings hold now; fails with the failure when they give none.
PresetBank HandlerSettings::storedBank(const std::string& failure) {
    // Fresh attributes on each call, so no bank from an earlier store can be mistaken for the
    // current one.
    auto stored = HostRef<HostAttributes>::adopt(new HostAttributes());
    settings->store(stored.get());
    PresetBank bank;
    // The result of store is not consulted; whether the stored bytes make up a bank decides.
    if (!bank.assign(bankOf(stored.get()))) {
        failExport(failure);
    }
    return bank;
}
