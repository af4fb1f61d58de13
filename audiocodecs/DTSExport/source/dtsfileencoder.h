// The encoder of one export: the export's attributes, the coded stream on the host's output
// stream (optionally as a DTS wave file) and the monitor files of the effect's preview.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "DTSEffectContract.h"
#include "audioencoder.h"

class DTSEncoderProcess;
class WaveFile;

namespace Corvane {
class IHostFileOpener;
class IHostPath;
}  // namespace Corvane

class DTSFileEncoder : public AudioEncoder {
public:
    static constexpr Corvane::int32 kRunFrames = 1024;
    static constexpr Corvane::int32 kMonitorSlots = DTSEffectContract::Input::Count;  // the most a mode codes

    // Takes over the caller's reference to the process.
    explicit DTSFileEncoder(DTSEncoderProcess* process);

    // kResultOk; kResultFalse when monitoring was asked for a coding mode that has no monitor
    // channels (the export goes on without them); kInvalidArgument for unusable attributes (a
    // sample rate that is no number of Hz among them, and "AudioChannels" outside 1 to 6: the
    // channels go to the effect's inputs in DTSEffectContract::ChannelOrders), and for a coding
    // mode that codes none of the inputs they go to;
    // kOutOfMemory when memory ran out for the set-up; kResultFailed when the header cannot be
    // written, the effect refuses the set-up or the monitor files cannot be opened (no opener, or
    // a path text that may have been cut).
    Corvane::tresult open(Corvane::IHostStream* output, Corvane::IHostAttributes* settings) override;
    // frames (> 0: encoded in runs of 1024; 0: flush); -1 when the effect or a stream fails, and
    // for every write after a failure.
    Corvane::int32 write(const float* interleaved, Corvane::int32 frames) override;
    // Flushes frames that no 0-frame write has taken, stops the effect; after a complete export it
    // rewrites the headers with the sizes written.
    // kResultFailed when a write failed (the headers are left saying the file is incomplete) or a
    // header cannot be rewritten.
    Corvane::tresult close() override;

    Corvane::int64 inputFrames() const { return frames; }
    WaveFile* monitorFile(Corvane::int32 i) const { return monitors[static_cast<std::size_t>(i)].get(); }

protected:
    ~DTSFileEncoder() override;

private:
    Corvane::tresult readAttributes(Corvane::IHostAttributes* settings, float& rate, Corvane::IHostPath** path);
    bool writeProvisionalHeader(Corvane::IHostStream* output, Corvane::IHostAttributes* settings, float rate);
    void configureEffect(Corvane::IHostAttributes* settings);
    bool codesAHostChannel();
    void reportFault(Corvane::IHostAttributes* settings);  // the effect's fault of a refused set-up
    Corvane::tresult openMonitorFiles(Corvane::IHostPath* path, float rate);
    void openMonitorFile(Corvane::IHostFileOpener* opener, Corvane::int32 slot, Corvane::IHostPath* path,
                         const std::string& name, float rate);
    bool closeMonitorFiles(bool complete);
    bool flushEffect();
    bool monitorsEndEarly() const;
    bool padMonitors();
    bool writeRun(const float* interleaved, Corvane::int32 count);
    bool writeOutput(Corvane::int32 n);
    bool finishWaveHeader();

    DTSEncoderProcess* process;
    float headerRate = 44100.0f;
    Corvane::int64 headerPosition = 0;  // where the output stream stood when the header went in
    Corvane::int32 channels = 0;
    Corvane::int64 frames = 0;         // frames handed to the effect: the length of every monitor file
    Corvane::int64 previewFrames = 0;  // preview frames the effect delivered, the flush's padding too
    Corvane::int64 bytesWritten = 0;
    std::array<std::unique_ptr<WaveFile>, kMonitorSlots> monitors;
    bool addWaveHeader = true;
    bool opened = false;
    bool failed = false;
    bool unflushed = false;  // frames went to the effect since the last flush
};
