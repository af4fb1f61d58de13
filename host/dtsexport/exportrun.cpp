// The encoding run of an export and its summary.
#include "exportrun.h"

#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

#include "DTSEffectContract.h"
#include "exportfailure.h"
#include "exportpaths.h"
#include "hostpath.h"
#include "hostref.h"
#include "progress.h"
#include "stagedcleanup.h"

using namespace Corvane;
using namespace modulehost;

namespace {

constexpr long kReadFrames = 4096;

// One object serves one encoding: encode describes the stream in the attributes, open starts the
// encoder, and pump feeds it and closes it. The references are borrowed, so whatever they name
// must outlive the run. framesIn starts at zero and only grows, so a second encode on the same
// object would add to the first count.
class EncoderRun {
public:
    EncoderRun(const ExportOptions& exportOptions, const ExportPlan& exportPlan, AudioSource& input,
               ExportStaging& exportStaging, const ExportLog& exportLog)
        : options(exportOptions), plan(exportPlan), source(input), staging(exportStaging), log(exportLog) {}

    long long encode(IAudioFileHandler* handler, HostAttributes* attributes);

private:
    void open(IAudioEncoder* encoder, HostAttributes* attributes);
    std::string refusal(tresult opened, const HostAttributes* attributes) const;
    void pump(IAudioEncoder* encoder);
    static tresult close(IAudioEncoder* encoder);

    const ExportOptions& options;
    const ExportPlan& plan;
    AudioSource& source;
    ExportStaging& staging;
    const ExportLog& log;
    long long framesIn = 0;
};

long long EncoderRun::encode(IAudioFileHandler* handler, HostAttributes* attributes) {
    attributes->setFloat("AudioSampleRate", plan.rate);
    attributes->setInteger("AudioChannels", kEffectInputs);
    // The handler gets an absolute path with its extension removed, so "movie.dts" in /tmp is
    // passed as "/tmp/movie".
    auto path = HostRef<HostPath>::adopt(new HostPath(withoutExtension(absolute(staging.outputPath()))));
    attributes->setObject("FilePath", static_cast<IHostPath*>(path.get()));
    auto encoder = HostRef<IAudioEncoder>::adopt(handler->createEncoder());
    if (!encoder) {
        failEffectNotLoaded(options.handler);
    }
    open(encoder.get(), attributes);
    pump(encoder.get());
    return framesIn;
}

// The library writes its report beside "DTSEncLib.log" and renames it over that name as a stream
// ends, in the encoder's open when it refuses and in its close: a signal waits for it, so that no
// half-written report is left under a name of the library's choosing.
tresult EncoderRun::close(IAudioEncoder* encoder) {
    const stagedcleanup::SignalsHeld held;
    return encoder->close();
}

void EncoderRun::open(IAudioEncoder* encoder, HostAttributes* attributes) {
    // The lambda ends the hold on signals as soon as open returns; a hold reaching further would
    // keep them waiting during the work that follows.
    const tresult opened = [&] {
        const stagedcleanup::SignalsHeld held;
        return encoder->open(static_cast<IHostStream*>(staging.handOutOutput()), attributes);
    }();
    // kResultFalse still means an open encoder, so the run goes on. Any other answer but kResultOk
    // ends it.
    if (opened == kResultFalse) {
        log.note("the coding mode has no monitor channels: no monitor files");
    } else if (opened != kResultOk) {
        close(encoder);
        // A failed stream is the more exact cause, so it is preferred to the general refusal text.
        const std::string written = staging.writeFailure();
        failExport(staging.failureOf(!written.empty() ? written : refusal(opened, attributes)));
    }
    // The handler opens its monitor files at once: a name the layout lacks is refused before the encoding.
    if (!staging.unexpected().empty()) {
        close(encoder);
        failExport(staging.failureOf("the export handler asked for a monitor file '" + staging.unexpected().front() +
                                     "' that the layout does not have"));
    }
}

// Why the handler refused the open: the one-stream limit by the effect's fault it leaves in the
// settings, a want of memory by its answer; otherwise the settings were refused.
std::string EncoderRun::refusal(tresult opened, const HostAttributes* attributes) const {
    if (attributes->text("EncoderFault") == DTSEffectContract::Fault::StreamBusy) {
        return "another DTS stream is already encoding in this process";
    }
    return refusalOf(opened) + " (" + std::to_string(plan.rate) + " Hz, layout " + layoutName(plan) + ", " +
           std::to_string(plan.bitRate) + " bit/s)";
}

// Failures inside the loop set reason and break instead of throwing, so that the progress bar is
// finished and the encoder closed before failExport leaves.
void EncoderRun::pump(IAudioEncoder* encoder) {
    ProgressBar progress(!options.quiet, source.totalFrames());
    std::vector<float> samples(static_cast<std::size_t>(kReadFrames) * kEffectInputs);
    std::string reason;
    for (;;) {
        const long got = source.read(samples.data(), kReadFrames);
        if (got < 0) {
            reason = source.error();
            // Trailing dots are cut because failureOf appends more text: "bad chunk." becomes "bad
            // chunk". With nothing but dots, npos + 1 wraps to 0 and the text is empty.
            reason = "reading the input failed: " + reason.substr(0, reason.find_last_not_of('.') + 1);
            break;
        }
        // This must come before the write, since a write of zero frames is the flush. Zero frames
        // after earlier ones is the normal end.
        if (got == 0 && framesIn == 0) {
            reason = "no audio in '" + options.input + "'";
            break;
        }
        // A short count is a failure too; the rest is not retried. With 5000 frames and full
        // reads, the writes are 4096, 904 and then 0.
        if (encoder->write(samples.data(), static_cast<int32>(got)) != got) {
            reason = staging.writeFailure();
            reason = !reason.empty() ? reason : "the encoder stopped while writing '" + staging.outputPath() + "'";
            break;
        }
        if (got == 0) {
            break;  // that write was the flush
        }
        framesIn += got;
        progress.update(framesIn);
    }
    progress.finish();
    // The close runs on every way out of the loop, but its failure is reported only when no
    // earlier reason exists, so the first cause is kept.
    const bool closed = close(encoder) == kResultOk;
    if (reason.empty() && !closed) {
        reason = staging.writeFailure();
        reason = !reason.empty() ? reason : "finishing '" + staging.outputPath() + "' failed";
    }
    if (!reason.empty()) {
        failExport(staging.failureOf(reason));
    }
    // Reached only when the encoding succeeded; a shortfall is a warning and leaves the result
    // standing.
    if (const std::string shortfall = source.shortfall(); !shortfall.empty()) {
        log.warn(shortfall);
    }
}

}  // namespace

long long runEncoder(IAudioFileHandler* handler, HostAttributes* attributes, const ExportOptions& options,
                     const ExportPlan& plan, AudioSource& source, ExportStaging& staging, const ExportLog& log) {
    return EncoderRun(options, plan, source, staging, log).encode(handler, attributes);
}

void writeSummary(const ExportLog& log, const std::string& output, const ExportPlan& plan, long long frames,
                  long long bytes, double seconds) {
    // Frames are counted at the plan's rate: 441000 frames at 44100 Hz last 10.00 s, and 2.5
    // seconds of work give 4.0x. The caller subtracts the editor's time, so seconds that are zero
    // or negative show 0.0x instead of a meaningless speed.
    const double duration = static_cast<double>(frames) / plan.rate;
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << "dtsexport: " << output << ": " << frames << " frames, " << duration
         << " s at " << plan.rate << " Hz, layout " << layoutName(plan) << ", " << plan.bitRate << " bit/s, " << bytes
         << " bytes, " << std::setprecision(1) << (seconds > 0 ? duration / seconds : 0.0) << "x realtime\n";
    // Written to the stream directly, not through note, so a quiet export prints it too.
    log.stream() << line.str();
}
