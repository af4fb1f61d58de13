// runExport: the input, the settings object, the checks, the encoder, the writes, and the summary.
#include "exportsession.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "audiosource.h"
#include "editview.h"
#include "exportpaths.h"
#include "interfaceids.h"
#include "modulehost.h"
#include "outputfiles.h"
#include "presetbank.h"
#include "progress.h"

using namespace Corvane;
using namespace modulehost;
namespace Parameter = DTSEffectContract::Parameter;

namespace {

constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;
constexpr long kReadFrames = 4096;
constexpr long long kMaxPresetBytes = 64 * 1024;
// DTS on CD has one data rate of the effect's three; DVD-video the other two, the higher by default.
constexpr int kCdBitRate = DTSEffectContract::DataRates[1];
constexpr int kDvdBitRates[] = {DTSEffectContract::DataRates[0], DTSEffectContract::DataRates[2]};

struct Failure {
    int status;
    std::string message;
};

[[noreturn]] void fail(const std::string& message, int status = kStatusFailed) {
    throw Failure{status, message};
}

int menuOfRate(int rate) {
    return rate % 11025 == 0 ? 0 : 1;
}

int rateOfMenu(int menu) {
    return menu == 1 ? 48000 : 44100;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string withoutExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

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

IHostStream* queryHostStreamOf(FUnknown* object) {
    void* out = nullptr;
    if (object == nullptr || object->queryInterface(kHostStreamIID.data(), &out) != kResultOk) {
        return nullptr;
    }
    return static_cast<IHostStream*>(out);
}

IHostStream* memoryStreamOf(const std::vector<uint8>& bytes) {
    auto* stream = new MemoryStream();
    int32 done = 0;
    stream->write(bytes.data(), static_cast<int32>(bytes.size()), &done);
    return stream;
}

std::vector<uint8> readFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fail("cannot read the preset '" + path + "'", kStatusUsage);
    }
    // One byte more than a bank may hold tells a larger file (or an endless one) without reading it all.
    std::vector<uint8> bytes(static_cast<std::size_t>(kMaxPresetBytes) + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.empty() || static_cast<long long>(bytes.size()) > kMaxPresetBytes) {
        fail("the preset '" + path + "' is empty or too large to be an effect bank", kStatusUsage);
    }
    return bytes;
}

// What the export will be, once the options, the input and the settings have had their say.
struct Plan {
    int menu = 0;           // the settings' "SampleRate" entry
    int rate = 44100;       // the export's rate
    bool keepRate = false;  // pass the input's rate through
    std::string layout;
    bool lfe = false;
    int bitRate = 0;
    bool header = true;  // the stream goes inside a WAVE header
};

class Export {
public:
    Export(const ExportOptions& exportOptions, std::ostream& messages) : options(exportOptions), err(messages) {}
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;
    // As a host ends: the handler is disconnected before it, its context and its module go.
    ~Export() {
        if (handler) {
            handler->disconnectHost();
        }
    }
    int run();

private:
    void note(const std::string& text) {
        if (!options.quiet) {
            err << "dtsexport: " << text << '\n';
        }
    }
    void warn(const std::string& text) { err << "dtsexport: warning: " << text << '\n'; }
    void openInput();
    void loadHandler();
    void planRate();
    void planLayout(const PresetBank& bank, bool fromPreset);
    void planDataRate(const PresetBank& bank, bool fromPreset);
    void compareInputsWithLayout();
    void configureEffect(IAudioCodecSettings* settings);
    void edit(IAudioCodecSettings* settings);
    void setParameter(IPlugController* controller, const char* key, int32 value);
    int32 parameterValue(IPlugController* controller, const char* key);
    void configureHandler(IPlugController* controller);
    void settle(IPlugController* controller);
    HostRef<HostAttributes> makeSettings();
    void checkExport();
    void checkNames(const std::vector<std::string>& monitors);
    void checkLength();
    void stageOutputs(const std::vector<std::string>& monitors);
    void encode(HostAttributes* attributes);
    void pump(IAudioEncoder* encoder);
    std::string failureOf(const std::string& cause) const;
    void finish();
    void summary(double seconds) const;

    const ExportOptions& options;
    std::ostream& err;
    OutputFiles files;  // outlives the host context whose file opener hands out its streams
    std::vector<uint8> savedBank;
    std::unique_ptr<AudioSource> source;
    std::unique_ptr<ModuleHost> host;
    HostRef<IAudioFileHandler> handler;
    HostRef<HostContext> context;
    std::string output;
    Plan plan;
    long long framesIn = 0;
    long long bytesOut = 0;
    double editSeconds = 0;  // the editor's window was open
};

void Export::openInput() {
    std::string error;
    std::vector<std::string> notes;
    source = options.input.empty() ? makeDemoSource() : openSoundFile(options.input, error, notes);
    if (!source) {
        fail(error);
    }
    for (const std::string& text : notes) {
        note(text);
    }
    output = options.output.empty() ? (options.input.empty() ? "demo.dts" : withoutExtension(options.input) + ".dts")
                                    : options.output;
}

void Export::loadHandler() {
    std::string error;
    host = ModuleHost::load(options.handler, error);
    if (!host) {
        fail("cannot load the export handler '" + options.handler + "': " + error);
    }
    const auto handlerClass = host->findClass("AudioFileHandler");
    if (handlerClass) {
        handler = host->create<IAudioFileHandler>(handlerClass->info.classId, kAudioFileHandlerIID);
    }
    if (!handler) {
        fail("'" + options.handler + "' offers no audio file handler");
    }
    context.reset(new ExportContext(files));
    if (handler->connectHost(static_cast<IHostContext*>(context.get())) != kResultOk) {
        fail("the export handler refused the host connection");
    }
}

// The settings' menu holds 44.1 and 48 kHz; "keep" passes 88.2 and 96 kHz through.
void Export::planRate() {
    const int input = source->rate();
    if (options.sampleRate && *options.sampleRate == 0) {
        if (input != 44100 && input != 48000 && input != 88200 && input != 96000) {
            fail(
                "the input's rate of " + std::to_string(input) +
                    " Hz cannot be kept: DTS takes 44100, 48000, 88200 or 96000 Hz; choose --sample-rate 44100 or 48000",
                kStatusUsage);
        }
        plan.keepRate = true;
        plan.menu = menuOfRate(input);
        plan.rate = input;
        return;
    }
    plan.menu = options.sampleRate ? menuOfRate(*options.sampleRate) : menuOfRate(input);
    plan.rate = rateOfMenu(plan.menu);
}

void Export::planLayout(const PresetBank& bank, bool fromPreset) {
    static const char* const kDefaultLayouts[] = {"1/0", "2/0", "3/0", "2/2", "3/2", "3/2"};
    if (options.layout) {
        plan.layout = *options.layout;
    } else if (fromPreset) {
        plan.layout = layoutOfCodingIndex(bank.index(Parameter::CodingMode));
    } else {
        plan.layout = kDefaultLayouts[std::min(source->inputChannels(), 6) - 1];
    }
    if (codingIndexOfLayout(plan.layout.c_str()) < 0) {
        fail("the preset's coding mode names no layout this command knows", kStatusUsage);
    }
    plan.lfe = options.lfe ? *options.lfe : fromPreset ? bank.value(Parameter::Lfe) > 0.5f : source->hasLfe();
    if (plan.rate == 88200 && plan.layout != "2/0") {
        fail("DTS at 88.2 kHz codes the 2/0 layout only (asked for " + plan.layout + "); use --layout 2/0",
             kStatusUsage);
    }
    if (options.monitor && plan.rate > 48000) {
        note("the encoder decodes no preview above 48000 Hz: the monitor files will be silent");
    }
}

// A coded channel the input does not feed is coded as silence, and an input channel the layout
// does not code is left out: the user had better know either.
void Export::compareInputsWithLayout() {
    static const char* const kNames[kEffectInputs] = {"C", "L", "R", "SL", "SR", "LFE"};
    // Dual mono and LT+RT code L and R, as 2/0 does.
    const std::string form = plan.layout.find('+') != std::string::npos ? "2/0" : plan.layout;
    const bool centre = form.front() == '3' || form == "1/0";
    const char surrounds = form.back();
    std::vector<int> coded;
    if (centre) {
        coded.push_back(kInputC);
    }
    if (form != "1/0") {
        coded.insert(coded.end(), {kInputL, kInputR});
    }
    if (surrounds >= '1') {
        coded.push_back(kInputSL);
    }
    if (surrounds == '2') {
        coded.push_back(kInputSR);
    }
    if (plan.lfe) {
        coded.push_back(kInputLfe);
    }
    std::string left;
    for (int input = 0; input < kEffectInputs; ++input) {
        const bool isCoded = std::find(coded.begin(), coded.end(), input) != coded.end();
        if (isCoded && !source->feeds(input)) {
            note(std::string("the input has no ") + kNames[input] + " channel: layout " + plan.layout +
                 " codes it as silence");
        }
        if (!isCoded && source->feeds(input)) {
            left += (left.empty() ? "" : ", ") + std::string(kNames[input]);
        }
    }
    if (!left.empty()) {
        note("layout " + plan.layout + (plan.lfe ? "+LFE" : "") + " leaves out the input's " + left +
             (left.find(',') != std::string::npos ? " channels" : " channel"));
    }
}

// DTS on CD (44.1 and 88.2 kHz) has one rate; DVD-video (48 and 96 kHz) has the other two.
void Export::planDataRate(const PresetBank& bank, bool fromPreset) {
    const bool cd = plan.rate % 11025 == 0;
    const int preset = fromPreset ? DTSEffectContract::bitRateOfIndex(bank.index(Parameter::DataRate, true)) : 0;
    int rate = options.dataRate ? *options.dataRate : preset != 0 ? preset : (cd ? kCdBitRate : kDvdBitRates[1]);
    if (cd && rate != kCdBitRate) {
        if (options.dataRate) {
            note("DTS at " + std::to_string(plan.rate) + " Hz codes " + std::to_string(kCdBitRate) +
                 " bit/s only: --rate " + std::to_string(rate) + " overridden");
        }
        rate = kCdBitRate;
    }
    if (!cd && rate == kCdBitRate) {
        if (options.dataRate) {
            fail(std::to_string(kCdBitRate) + " bit/s is the DTS CD rate (44.1/88.2 kHz); at " +
                     std::to_string(plan.rate) + " Hz use --rate " + std::to_string(kDvdBitRates[0]) + " or " +
                     std::to_string(kDvdBitRates[1]),
                 kStatusUsage);
        }
        rate = kDvdBitRates[1];
    }
    plan.bitRate = rate;
}

// The effect's own settings travel in its bank: take the one the settings hold, set the
// options in it, and give it back.
void Export::configureEffect(IAudioCodecSettings* settings) {
    const bool fromPreset = !options.presetFile.empty();
    if (fromPreset) {
        PresetBank stored;
        if (!stored.assign(readFileBytes(options.presetFile))) {
            fail("the preset '" + options.presetFile + "' is not a bank of the DTS effect (" +
                     std::to_string(DTSEffectContract::Bank::Bytes) + " bytes)",
                 kStatusUsage);
        }
        if (const std::string fault = stored.fault(); !fault.empty()) {
            fail("the preset '" + options.presetFile +
                     "' is no usable bank of the DTS effect: its first program holds " + fault,
                 kStatusUsage);
        }
        HostRef<HostAttributes> presetAttributes(new HostAttributes());
        HostRef<IHostStream> stream(memoryStreamOf(stored.bytes()));
        presetAttributes->setObject("DTSEncoderPreset", stream.get());
        settings->load(presetAttributes.get());
    }
    HostRef<HostAttributes> stored(new HostAttributes());
    settings->store(stored.get());
    HostRef<IHostStream> bankStream(queryHostStreamOf(stored->object("DTSEncoderPreset")));
    PresetBank bank;
    if (!bankStream || !bank.assign(readStream(bankStream.get()))) {
        fail(fromPreset ? "the preset '" + options.presetFile + "' is not a bank of the DTS effect"
                        : "the DTS effect gave no settings bank");
    }
    planLayout(bank, fromPreset);
    planDataRate(bank, fromPreset);
    bank.setValue(Parameter::CodingMode, static_cast<float>(codingIndexOfLayout(plan.layout.c_str())));
    bank.setValue(Parameter::Lfe, plan.lfe ? 1.0f : 0.0f);
    bank.setValue(Parameter::DataRate, static_cast<float>(DTSEffectContract::indexOfBitRate(plan.bitRate)));
    if (options.motorola) {
        bank.setValue(Parameter::ByteMode, *options.motorola ? 1.0f : 0.0f);
    }
    if (options.surroundAttenuation || !fromPreset) {
        bank.setValue(Parameter::SurroundAttenuation, options.surroundAttenuation ? 1.0f : 0.0f);
    }
    HostRef<HostAttributes> edited(new HostAttributes());
    HostRef<IHostStream> editedStream(memoryStreamOf(bank.bytes()));
    edited->setObject("DTSEncoderPreset", editedStream.get());
    settings->load(edited.get());
}

// What the user chose in the editor is the plan from here on; the time the window was open is
// no part of the export's.
void Export::edit(IAudioCodecSettings* settings) {
    const auto opened = std::chrono::steady_clock::now();
    const bool shown = editEncoderView(settings, err);
    editSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    if (!shown) {
        fail("the DTS settings could not be shown", kStatusUsage);
    }
    HostRef<HostAttributes> stored(new HostAttributes());
    settings->store(stored.get());
    HostRef<IHostStream> bankStream(queryHostStreamOf(stored->object("DTSEncoderPreset")));
    PresetBank bank;
    if (!bankStream || !bank.assign(readStream(bankStream.get()))) {
        fail("the DTS effect gave no settings bank");
    }
    plan.layout = layoutOfCodingIndex(bank.index(Parameter::CodingMode));
    plan.lfe = bank.value(Parameter::Lfe) > 0.5f;
    plan.bitRate = DTSEffectContract::bitRateOfIndex(bank.index(Parameter::DataRate, true));
}

int32 Export::parameterValue(IPlugController* controller, const char* key) {
    IHostParameter* parameter = nullptr;
    if (controller->findParameter(key, &parameter) != kResultOk || parameter == nullptr) {
        fail(std::string("the settings have no \"") + key + "\" control");
    }
    return parameter->getValue();
}

// As the user would click it: the settings are told and their interlocks run.
void Export::setParameter(IPlugController* controller, const char* key, int32 value) {
    IHostParameter* parameter = nullptr;
    if (controller->findParameter(key, &parameter) != kResultOk || parameter == nullptr) {
        fail(std::string("the settings have no \"") + key + "\" control");
    }
    static_cast<HostParameter*>(parameter)->userSetValue(value);
}

// Options the user left out keep the settings' own values, but for the header, which a DTS
// export writes unless asked for a bare stream.
void Export::configureHandler(IPlugController* controller) {
    setParameter(controller, "SampleRate", plan.menu);
    setParameter(controller, "AddWaveHeader", options.waveHeader.value_or(!options.cpt) ? 1 : 0);
    if (options.use441) {
        setParameter(controller, "Use441SampleRate", 1);
    }
    if (options.cpt) {
        setParameter(controller, "AddCptExtension", 1);
    }
    setParameter(controller, "Monitor", options.monitor ? 1 : 0);
    settle(controller);
}

// Says, in one line each, which options the settings' interlocks overrode, and follows a rate
// they changed.
void Export::settle(IPlugController* controller) {
    const int menu = parameterValue(controller, "SampleRate");
    if (menu != plan.menu) {
        // A kept 88.2 kHz rate moves to the other family's rate of its own range.
        const int rate = plan.keepRate && plan.rate > 48000 ? 2 * rateOfMenu(menu) : rateOfMenu(menu);
        note("without a WAVE header the export runs at " + std::to_string(rate) + " Hz (" + std::to_string(plan.rate) +
             " Hz exports always carry one)");
        plan.rate = rate;
    }
    plan.menu = menu;
    const bool header = parameterValue(controller, "AddWaveHeader") != 0;
    plan.header = header;
    if (options.waveHeader && *options.waveHeader != header) {
        note(header ? "--no-wave-header overridden: a WAVE header is written (44100 Hz exports and --use-441 need one)"
                    : "--wave-header overridden: --cpt writes a bare stream");
    }
    if (options.use441 && parameterValue(controller, "Use441SampleRate") == 0) {
        note("--use-441 overridden: it needs a 48000 Hz export with a WAVE header");
    }
    if (options.cpt && parameterValue(controller, "AddCptExtension") == 0) {
        note("--cpt overridden: it needs a 48000 Hz export without a WAVE header");
    }
}

HostRef<HostAttributes> Export::makeSettings() {
    HostRef<IAudioCodecSettings> settings(handler->createSettings());
    if (!settings) {
        fail("the DTS effect TaveloDTSEncoder.so could not be loaded from " + folderOf(options.handler));
    }
    void* controller = nullptr;
    if (settings->queryInterface(kPlugControllerIID.data(), &controller) != kResultOk) {
        fail("the export handler's settings have no controls");
    }
    HostRef<IPlugController> controls(static_cast<IPlugController*>(controller));
    configureHandler(controls.get());
    configureEffect(settings.get());
    if (options.edit) {
        edit(settings.get());
    }
    compareInputsWithLayout();
    HostRef<HostAttributes> attributes(new HostAttributes());
    if (settings->store(attributes.get()) != kResultOk) {
        fail("the export handler could not store its settings");
    }
    if (!options.savePresetFile.empty()) {
        HostRef<IHostStream> bank(queryHostStreamOf(attributes->object("DTSEncoderPreset")));
        savedBank = bank ? readStream(bank.get()) : std::vector<uint8>{};
    }
    return attributes;
}

// Every refusal that the input, the options and the settings allow comes before anything is written.
void Export::checkExport() {
    if (output == "-" && plan.header) {
        fail("-o - writes a bare stream only (--no-wave-header or --cpt): a WAVE header needs a file to seek in",
             kStatusUsage);
    }
    if (output == "-" && options.savePresetFile == "-") {
        fail("-o - and --save-preset - would both write to standard output", kStatusUsage);
    }
    if (options.monitor && writtenInPlace(output)) {
        fail("--monitor names its files after the output: it needs an output file, not '" + output + "'", kStatusUsage);
    }
    std::vector<std::string> monitors;
    if (options.monitor) {
        const std::string base = withoutExtension(absolute(output)) + "Mon";
        for (const std::string& channel : monitorChannelNames(plan.layout, plan.lfe)) {
            monitors.push_back(base + channel + ".wav");
        }
    }
    checkNames(monitors);
    checkLength();
    stageOutputs(monitors);
}

// No file the export writes may be another file it names, or another it writes; and the export
// handler takes monitor names of at most kHostPathTextSize - 1 characters.
void Export::checkNames(const std::vector<std::string>& monitors) {
    struct Named {
        std::string role;
        std::string path;
        bool written;
    };
    std::vector<Named> names;
    if (!options.input.empty()) {
        names.push_back({"the input", options.input, false});
    }
    if (!options.presetFile.empty()) {
        names.push_back({"the preset", options.presetFile, false});
    }
    names.push_back({"the export handler", options.handler, false});
    names.push_back({"the DTS effect", folderOf(options.handler) + "/TaveloDTSEncoder.so", false});
    if (output != "-") {
        names.push_back({"the output", output, true});
    }
    for (const std::string& monitor : monitors) {
        if (monitor.size() >= static_cast<std::size_t>(kHostPathTextSize)) {
            fail("the monitor file name '" + monitor + "' is longer than the " + std::to_string(kHostPathTextSize - 1) +
                     " characters the export handler takes: choose a shorter output path",
                 kStatusUsage);
        }
        names.push_back({"the monitor file", monitor, true});
    }
    if (!options.savePresetFile.empty()) {
        names.push_back({"the preset to save", options.savePresetFile, true});
    }
    names.push_back({"the encoder's report", "DTSEncLib.log", true});
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (i == j || !names[i].written || (names[j].written && j < i) || !sameFile(names[i].path, names[j].path)) {
                continue;
            }
            const std::string first = names[i].role + " '" + names[i].path + "'";
            const std::string second = names[j].role + " '" + names[j].path + "'";
            fail(names[j].written ? first + " and " + second + " are one file" : first + " would overwrite " + second,
                 kStatusUsage);
        }
    }
}

// A known length must fit the 32-bit sizes of a WAVE file: about 4 stream bytes per frame, and up
// to two blocks more for the end of the stream.
void Export::checkLength() {
    const long long frames = source->totalFrames();
    if (frames == 0) {
        fail("no audio in '" + (options.input.empty() ? std::string("the demo") : options.input) + "'");
    }
    constexpr long long kHeaderBytes = 36;
    constexpr long long kEndBlocks = 2 * 8192;
    if (plan.header && frames > 0 && 4 * (frames + kEndBlocks) + kHeaderBytes > 0xFFFFFFFFLL) {
        fail("the input's " + std::to_string(frames) + " frames at " + std::to_string(plan.rate) +
                 " Hz do not fit in a WAVE file (4 GiB at most): export without the header (--sample-rate 48000 "
                 "--no-wave-header, or --cpt)",
             kStatusUsage);
    }
}

// Every file is made now, before the encoding: one that cannot be is refused by name.
void Export::stageOutputs(const std::vector<std::string>& monitors) {
    std::string error;
    bool ok = files.add("the output", output, error);
    for (std::size_t i = 0; ok && i < monitors.size(); ++i) {
        ok = files.add("the monitor file", monitors[i], error);
    }
    if (ok && !options.savePresetFile.empty()) {
        ok = files.add("the preset to save", options.savePresetFile, error);
    }
    if (!ok) {
        fail(error);
    }
}

void Export::encode(HostAttributes* attributes) {
    attributes->setFloat("AudioSampleRate", plan.rate);
    attributes->setInteger("AudioChannels", kEffectInputs);
    HostRef<HostPath> path(new HostPath(withoutExtension(absolute(output))));
    attributes->setObject("FilePath", static_cast<IHostPath*>(path.get()));
    HostRef<IAudioEncoder> encoder(handler->createEncoder());
    if (!encoder) {
        fail("the DTS effect TaveloDTSEncoder.so could not be loaded from " + folderOf(options.handler));
    }
    OutputFiles::File* stream = files.find(output);
    stream->handedOut = true;
    const tresult opened = encoder->open(static_cast<IHostStream*>(stream->stream.get()), attributes);
    if (opened == kResultFalse) {
        note("the coding mode has no monitor channels: no monitor files");
    } else if (opened != kResultOk) {
        encoder->close();
        const std::string written = files.failure();
        fail(failureOf(!written.empty() ? written
                                        : "the encoder refused the export (" + std::to_string(plan.rate) +
                                              " Hz, layout " + plan.layout + (plan.lfe ? "+LFE" : "") + ", " +
                                              std::to_string(plan.bitRate) + " bit/s)"));
    }
    // The handler opens its monitor files at once: a name the layout lacks is refused before the encoding.
    if (!files.unexpected().empty()) {
        encoder->close();
        fail(failureOf("the export handler asked for a monitor file '" + files.unexpected().front() +
                       "' that the layout does not have"));
    }
    pump(encoder.get());
}

void Export::pump(IAudioEncoder* encoder) {
    ProgressBar progress(!options.quiet, source->totalFrames());
    std::vector<float> samples(static_cast<std::size_t>(kReadFrames) * kEffectInputs);
    std::string reason;
    for (;;) {
        const long got = source->read(samples.data(), kReadFrames);
        if (got < 0) {
            reason = source->error();
            reason = "reading the input failed: " + reason.substr(0, reason.find_last_not_of('.') + 1);
            break;
        }
        if (got == 0 && framesIn == 0) {
            reason = "no audio in '" + options.input + "'";
            break;
        }
        if (encoder->write(samples.data(), static_cast<int32>(got)) != got) {
            reason = files.failure();
            reason = !reason.empty() ? reason : "the encoder stopped while writing '" + output + "'";
            break;
        }
        if (got == 0) {
            break;  // that write was the flush
        }
        framesIn += got;
        progress.update(framesIn);
    }
    progress.finish();
    const bool closed = encoder->close() == kResultOk;
    if (reason.empty() && !closed) {
        reason = files.failure();
        reason = !reason.empty() ? reason : "finishing '" + output + "' failed";
    }
    if (!reason.empty()) {
        fail(failureOf(reason));
    }
    if (const std::string shortfall = source->shortfall(); !shortfall.empty()) {
        warn(shortfall);
    }
}

// What a failure leaves: staged files are never put in place; a device has what it took.
std::string Export::failureOf(const std::string& cause) const {
    if (files.staged(output)) {
        return cause + ": no file was changed";
    }
    return cause +
           (output == "-" ? ": the stream on standard output is incomplete" : ": '" + output + "' is incomplete");
}

// Each monitor file the export handler was to write must have been written; then every file takes
// its name.
void Export::finish() {
    if (!options.savePresetFile.empty()) {
        OutputFiles::File* preset = files.find(options.savePresetFile);
        preset->handedOut = true;
        int32 done = 0;
        if (!savedBank.empty() &&
            preset->stream->write(savedBank.data(), static_cast<int32>(savedBank.size()), &done) != kResultOk) {
            fail(failureOf(files.failure()));
        }
    }
    const long long streamed = files.find(output)->stream->bytesWritten();
    std::string error;
    if (!files.allHandedOut(error)) {
        fail(failureOf(error));
    }
    if (!files.commit(error)) {
        fail(error);  // it names the files that were put in place and those that were not
    }
    struct stat info {};
    bytesOut = output != "-" && ::stat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                 ? static_cast<long long>(info.st_size)
                 : streamed;
}

void Export::summary(double seconds) const {
    const double duration = static_cast<double>(framesIn) / plan.rate;
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << "dtsexport: " << output << ": " << framesIn << " frames, " << duration
         << " s at " << plan.rate << " Hz, layout " << plan.layout << (plan.lfe ? "+LFE" : "") << ", " << plan.bitRate
         << " bit/s, " << bytesOut << " bytes, " << std::setprecision(1) << (seconds > 0 ? duration / seconds : 0.0)
         << "x realtime\n";
    err << line.str();
}

int Export::run() {
    const auto start = std::chrono::steady_clock::now();
    try {
        openInput();
        planRate();
        loadHandler();
        HostRef<HostAttributes> attributes = makeSettings();
        if (source->rate() != plan.rate) {
            std::string error;
            note("resampling " + std::to_string(source->rate()) + " Hz to " + std::to_string(plan.rate) + " Hz");
            source = resample(std::move(source), plan.rate, error);
            if (!source) {
                fail(error);
            }
        }
        checkExport();
        encode(attributes.get());
        finish();
    } catch (const Failure& failure) {
        err << "dtsexport: error: " << failure.message << '\n';
        return failure.status;
    }
    summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - editSeconds);
    return 0;
}

}  // namespace

int runExport(const ExportOptions& options, std::ostream& err) {
    Export exportRun(options, err);
    const int status = exportRun.run();
    return status;
}
