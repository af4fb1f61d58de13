// DTSFileEncoder: open, write in runs, flush, close; monitor files of the preview.
#include "dtsfileencoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "DTSEffectContract.h"
#include "attributereader.h"
#include "attributevalue.h"
#include "dtsencoderprocess.h"
#include "ihostservices.h"
#include "interfaceids.h"
#include "modulestate.h"
#include "wavefile.h"

using namespace Corvane;

namespace {

constexpr int32 kSampleSize = 32;
constexpr int32 kWaveBlockAlign = 4;      // the stream travels as 16-bit stereo frames
constexpr double kMaxSampleRate = 1.0e7;  // far above any rate, well inside the header's field

void setUpWave(WaveFile& file, int16 channelCount, float rate) {
    file.format().channels = channelCount;
    file.format().bitsPerSample = 16;
    file.format().sampleRate = static_cast<int32>(rate);
    updateWaveFormat(file.format());
}

// The path's text, when the host gives it whole. A host that follows IHostPath cuts a longer text
// to the buffer and still answers kResultOk, so a text that fills the buffer may be a cut one, and
// names built on it would land somewhere else (the parent folder of a cut folder name): none is
// used, as none the host refuses is.
bool readWholeText(IHostPath* path, std::string& text) {
    char buffer[kHostPathTextSize] = {};
    if (path->getText(buffer) != kResultOk) {
        return false;
    }
    const std::size_t length = strnlen(buffer, sizeof buffer);
    if (length >= sizeof buffer - 1) {
        return false;
    }
    text.assign(buffer, length);
    return true;
}

// The host's context with a reference for the caller, or null while none is connected.
IHostContext* takeHostContext() {
    IHostContext* context = gHostContext;
    if (context != nullptr) {
        context->addRef();
    }
    return context;
}

}  // namespace

DTSFileEncoder::DTSFileEncoder(DTSEncoderProcess* encoderProcess) : process(encoderProcess) {}

DTSFileEncoder::~DTSFileEncoder() {
    closeMonitorFiles(false);
    if (process != nullptr) {
        process->release();
    }
}

tresult DTSFileEncoder::open(IHostStream* output, IHostAttributes* settings) {
    float rate = 0.0f;
    IHostPath* path = nullptr;
    if (opened || process == nullptr || output == nullptr) {
        return opened ? kResultFailed : kInvalidArgument;
    }
    const tresult checked = readAttributes(settings, rate, &path);
    if (checked != kResultOk) {
        return checked;
    }
    addWaveHeader = readFlagAttribute(settings, "AddWaveHeader");
    tresult answer = kResultOk;
    if (addWaveHeader && !writeProvisionalHeader(output, settings, rate)) {
        answer = kResultFailed;
    }
    if (answer == kResultOk) {
        configureEffect(settings);
        if (!codesAHostChannel()) {
            answer = kInvalidArgument;
        } else {
            answer = process->setup(kRunFrames, rate, channels) ? kResultOk : process->setupFailure();
            if (answer != kResultOk) {
                reportFault(settings);
            }
        }
    }
    if (answer == kResultOk && process->isMonitor()) {
        answer = openMonitorFiles(path, rate);
    }
    path->release();
    if (answer == kResultOk || answer == kResultFalse) {
        outputStream = output;
        opened = true;
        failed = false;
        unflushed = false;
    } else {
        closeMonitorFiles(false);
        process->stop();
    }
    return answer;
}

// A refused open leaves the effect's fault text in the export's settings, under "EncoderFault",
// for the host to tell its user why ("EncoderStreamBusy": another export holds the one stream).
void DTSFileEncoder::reportFault(IHostAttributes* settings) {
    const std::string text = process->faultText();
    if (!text.empty()) {
        const AttributeValue value = AttributeValue::fromText(text.c_str());
        settings->setValue("EncoderFault", &value, 0);
    }
}

// A coding mode that codes none of the inputs the host's channels go to (the default 1/0 under a
// stereo host) would stream silence while every write succeeds.
bool DTSFileEncoder::codesAHostChannel() {
    const DTSEffectContract::ChannelOrder* order = DTSEffectContract::channelOrderOf(channels);
    const DTSEffectContract::CodedChannels* primaries = DTSEffectContract::channelsOfAmode(process->getCodingMode());
    if (order == nullptr || primaries == nullptr) {
        return true;
    }
    for (const DTSEffectContract::CodedChannel& coded : DTSEffectContract::withLfe(*primaries, process->hasLfe())) {
        const auto* first = order->inputs.data();
        if (std::find(first, first + order->count, coded.input) != first + order->count) {
            return true;
        }
    }
    return false;
}

// Sample size, channels and path must be usable; the rate is the export's (0 when absent).
tresult DTSFileEncoder::readAttributes(IHostAttributes* settings, float& rate, IHostPath** path) {
    const auto sampleSize = readIntegerAttribute(settings, "AudioSampleSize");
    const auto channelCount = readIntegerAttribute(settings, "AudioChannels");
    // Only counts the effect's inputs place every channel of: 7 or 8 would lose channels.
    if (!sampleSize || static_cast<int32>(*sampleSize) != kSampleSize || !channelCount || *channelCount < 1 ||
        *channelCount > DTSEffectContract::Input::Count) {
        return kInvalidArgument;
    }
    const double hz = readFloatAttribute(settings, "AudioSampleRate").value_or(0.0);
    if (!(hz >= 0.0 && hz <= kMaxSampleRate)) {
        return kInvalidArgument;
    }
    *path = static_cast<IHostPath*>(queryAttributeObject(settings, "FilePath", kHostPathIID));
    if (*path == nullptr) {
        return kInvalidArgument;
    }
    rate = static_cast<float>(hz);
    channels = static_cast<int32>(*channelCount);
    return kResultOk;
}

bool DTSFileEncoder::writeProvisionalHeader(IHostStream* output, IHostAttributes* settings, float rate) {
    headerRate = readFlagAttribute(settings, "Use441SampleRate") ? 44100.0f : rate;
    WaveFile header(output);
    setUpWave(header, 2, headerRate);
    const bool written = header.writeHeader();
    headerPosition = header.headerPosition();
    return written;
}

// The stored bank first, then the two parameters the export sets over it.
void DTSFileEncoder::configureEffect(IHostAttributes* settings) {
    if (auto* preset = static_cast<IHostStream*>(queryAttributeObject(settings, "DTSEncoderPreset", kHostStreamIID))) {
        process->readState(preset);
        preset->release();
    }
    process->setMonitor(readFlagAttribute(settings, "Monitor"));
    process->setPadWithZero(!readFlagAttribute(settings, "AddCptExtension"));
}

int32 DTSFileEncoder::write(const float* interleaved, int32 count) {
    if (!opened || failed || count < 0 || (count > 0 && interleaved == nullptr)) {
        failed = failed || opened;
        return -1;
    }
    bool ok = true;
    if (count == 0) {
        // While it previews, the effect flushes one block a request: one more when the preview
        // does not run past the input's end, which is when the stream is owed a block (the
        // effect's flush counts one sample more than the filter banks' delay).
        ok = flushEffect() && (!monitorsEndEarly() || flushEffect()) && padMonitors();
    } else {
        ok = writeRun(interleaved, count);
    }
    if (!ok) {
        failed = true;
        return -1;
    }
    unflushed = count > 0;
    return count;
}

bool DTSFileEncoder::flushEffect() {
    const int32 n = process->flush();
    return n >= 0 && (n == 0 || writeOutput(n));
}

// Above 48 kHz the preview is silent and runs at half the rate: it is never extended.
bool DTSFileEncoder::monitorsEndEarly() const {
    for (const auto& file : monitors) {
        if (file != nullptr) {
            return file->format().sampleRate <= 48000 && previewFrames <= frames;
        }
    }
    return false;
}

// Each monitor file ends with the input: a preview that fell short (above 48 kHz) ends in silence.
bool DTSFileEncoder::padMonitors() {
    static const float kSilence[kRunFrames] = {};
    for (const auto& file : monitors) {
        while (file != nullptr && file->framesWritten() < frames) {
            const auto n = static_cast<int32>(std::min<int64>(kRunFrames, frames - file->framesWritten()));
            if (file->writeSamples16(kSilence, n) != n) {
                return false;
            }
        }
    }
    return true;
}

bool DTSFileEncoder::writeRun(const float* interleaved, int32 count) {
    for (int32 done = 0; done < count;) {
        const int32 run = std::min(kRunFrames, count - done);
        frames += run;
        const int32 n = process->process(interleaved + static_cast<std::ptrdiff_t>(done) * channels, run);
        if (n < 0 || (n > 0 && !writeOutput(n))) {
            return false;
        }
        done += run;
    }
    return true;
}

bool DTSFileEncoder::writeOutput(int32 n) {
    int32 written = 0;
    if (outputStream->write(process->getOutput(), n, &written) != kResultOk || written != n) {
        return false;
    }
    bytesWritten += n;
    if (!process->isMonitor()) {
        return true;
    }
    // The preview lines up with the input: what runs past the input's end is the flush's padding.
    const int32 length = process->getMonitorLength();
    previewFrames += length;
    for (int32 i = 0; i < kMonitorSlots; ++i) {
        float* buffer = process->getMonitorBuffer(i);
        WaveFile* file = monitors[static_cast<std::size_t>(i)].get();
        if (buffer == nullptr || file == nullptr) {
            continue;
        }
        const auto count = static_cast<int32>(std::clamp<int64>(frames - file->framesWritten(), 0, length));
        if (file->writeSamples16(buffer, count) != count) {
            return false;
        }
    }
    return true;
}

tresult DTSFileEncoder::close() {
    if (!opened) {
        return kResultOk;
    }
    // A host that closes without the last 0-frame write would lose the effect's held frames.
    if (unflushed && !failed) {
        write(nullptr, 0);
    }
    process->stop();
    const bool complete = !failed;
    bool ok = complete;
    if (complete && addWaveHeader) {
        ok = finishWaveHeader();
    }
    ok = closeMonitorFiles(complete) && ok;
    outputStream = nullptr;
    opened = false;
    return ok ? kResultOk : kResultFailed;
}

// The header counts the stream bytes written (the flushed last block included); an odd tail is
// padded to whole 16-bit stereo frames with zeros, which decoders skip.
bool DTSFileEncoder::finishWaveHeader() {
    const int64 tail = bytesWritten % kWaveBlockAlign;
    if (tail != 0) {
        const uint8 zeros[kWaveBlockAlign] = {};
        const auto pad = static_cast<int32>(kWaveBlockAlign - tail);
        int32 written = 0;
        if (outputStream->write(zeros, pad, &written) != kResultOk || written != pad) {
            return false;
        }
        bytesWritten += pad;
    }
    WaveFile header(outputStream);
    setUpWave(header, 2, headerRate);
    header.setFramesWritten(bytesWritten / kWaveBlockAlign);
    header.setHeaderPosition(headerPosition);
    return header.rewriteHeader();
}

// Without an opener, or without the path's whole text, no monitor file is opened.
tresult DTSFileEncoder::openMonitorFiles(IHostPath* path, float rate) {
    IHostContext* context = takeHostContext();
    void* opener = nullptr;
    if (context == nullptr || context->createHostObject(kHostFileOpenerIID.data(), &opener) != kResultOk ||
        opener == nullptr) {
        if (context != nullptr) {
            context->release();
        }
        return kResultFailed;
    }
    context->release();
    auto* fileOpener = static_cast<IHostFileOpener*>(opener);
    const DTSEffectContract::CodedChannels* primaries = DTSEffectContract::channelsOfAmode(process->getCodingMode());
    std::string text;
    const bool named = readWholeText(path, text);
    if (primaries != nullptr && named) {
        int32 slot = 0;
        for (const DTSEffectContract::CodedChannel& channel :
             DTSEffectContract::withLfe(*primaries, process->hasLfe())) {
            openMonitorFile(fileOpener, slot++, path, text + "Mon" + channel.monitor + ".wav", rate);
        }
    }
    fileOpener->release();
    if (!named) {
        return kResultFailed;
    }
    return primaries != nullptr ? kResultOk : kResultFalse;
}

// A file that cannot be opened leaves its slot empty; the export goes on without it.
void DTSFileEncoder::openMonitorFile(IHostFileOpener* opener, int32 slot, IHostPath* path, const std::string& name,
                                     float rate) {
    IHostPath* clone = nullptr;
    if (path->clone(&clone) != kResultOk || clone == nullptr) {
        return;
    }
    IHostStream* stream = nullptr;
    if (clone->setText(name.c_str()) == kResultOk && opener->openFile(clone, kOpenWrite, &stream) == kResultOk &&
        stream != nullptr) {
        auto file = std::unique_ptr<WaveFile>(new (std::nothrow) WaveFile(stream));
        if (file != nullptr) {
            setUpWave(*file, 1, rate);
            file->writeHeader();
            monitors[static_cast<std::size_t>(slot)] = std::move(file);
        }
        stream->release();  // the WaveFile holds its own reference
    }
    clone->release();
}

// Headers get their final sizes only when the export is complete.
bool DTSFileEncoder::closeMonitorFiles(bool complete) {
    bool ok = true;
    for (auto& file : monitors) {
        if (file != nullptr && complete && file->framesWritten() > 0) {
            ok = file->rewriteHeader() && ok;
        }
        file.reset();
    }
    return ok;
}
