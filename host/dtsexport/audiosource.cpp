// Input sources: sound files through libsndfile, the demo signal, and rate conversion.
#include "audiosource.h"

#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "soundheader.h"

namespace {

// Gives audio from files, streams or a generated signal as interleaved float frames with
// kEffectInputs values each, whatever the channel layout of the input. The open functions have
// libsndfile read the header, work out which effect input each file channel feeds, and wrap the
// handle in a source. resample() wraps a source in another that pulls from it in chunks and
// converts the rate. Callers repeat read() until it gives 0 for the end or -1 for a failure;
// shortfall() is meaningful only after that end.
constexpr int kUnmapped = -1;

// Several positions share one input, such as rear left and side left. channelMap() settles the
// clash when a file has both.
int inputOfMapEntry(int entry) {
    switch (entry) {
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER: return kInputC;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: return kInputL;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: return kInputR;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_REAR_CENTER: return kInputSL;  // a single surround is coded from SL
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT: return kInputSR;
    case SF_CHANNEL_MAP_LFE: return kInputLfe;
    default: return kUnmapped;
    }
}

// WAV channel order for files without a map.
std::vector<int> waveOrder(int channels) {
    switch (channels) {
    case 1: return {kInputC};
    case 2: return {kInputL, kInputR};
    case 3: return {kInputL, kInputR, kInputC};
    case 4: return {kInputL, kInputR, kInputSL, kInputSR};
    case 5: return {kInputL, kInputR, kInputC, kInputSL, kInputSR};
    default: {
        std::vector<int> order = {kInputL, kInputR, kInputC, kInputLfe, kInputSL, kInputSR};
        // Keeps one entry per file channel, which read() relies on when it indexes the map. With 8
        // channels, the first six get inputs and the last two stay unmapped.
        order.resize(static_cast<std::size_t>(channels), kUnmapped);
        return order;
    }
    }
}

// Owns the libsndfile handle from construction on and closes it when destroyed.
class SoundFileSource : public AudioSource {
public:
    // promise: the frames the input must give, below 0 when its length is not known.
    SoundFileSource(SNDFILE* file, const SF_INFO& info, std::vector<int> map, const std::string& path,
                    long long promise)
        : sound(file), fileInfo(info), inputOf(std::move(map)), name(path), promised(promise) {}
    ~SoundFileSource() override { sf_close(sound); }

    int rate() const override { return fileInfo.samplerate; }
    // The promise only decides whether a length is known; the figure itself is what libsndfile
    // found, which can differ from the header's.
    long long totalFrames() const override { return promised < 0 ? -1 : fileInfo.frames; }
    int inputChannels() const override { return fileInfo.channels; }
    bool feeds(int input) const override { return std::find(inputOf.begin(), inputOf.end(), input) != inputOf.end(); }
    std::string error() const override { return sf_strerror(sound); }
    std::string shortfall() const override {
        // With 48000 frames promised and 30000 read, the message appears; before the end of
        // reading it would appear for an intact file too.
        if (promised < 0 || framesRead >= promised) {
            return {};
        }
        return "'" + name + "' is cut short: its header says " + std::to_string(promised) + " frames, " +
               std::to_string(framesRead) + " were read";
    }

    long read(float* out, long n) override {
        const auto channels = static_cast<std::size_t>(fileInfo.channels);
        buffer.resize(static_cast<std::size_t>(n) * channels);
        const sf_count_t got = sf_readf_float(sound, buffer.data(), n);
        // Zero frames is the normal end of the file unless libsndfile also reports an error, so a
        // failure is not taken for the end.
        if (got < 0 || (got == 0 && sf_error(sound) != SF_ERR_NO_ERROR)) {
            return -1;
        }
        // Inputs that no file channel feeds are not written below and must be silent. Only the
        // frames actually read are cleared.
        std::fill(out, out + got * kEffectInputs, 0.0f);
        for (sf_count_t i = 0; i < got; ++i) {
            for (std::size_t c = 0; c < channels; ++c) {
                if (inputOf[c] != kUnmapped) {
                    // In a stereo file, frame 2 of the right channel sits at buffer[2 * 2 + 1],
                    // that is buffer[5], and goes to slot kInputR of output frame 2.
                    out[i * kEffectInputs + inputOf[c]] = buffer[static_cast<std::size_t>(i) * channels + c];
                }
            }
        }
        framesRead += got;
        return static_cast<long>(got);
    }

private:
    SNDFILE* sound;
    SF_INFO fileInfo;
    std::vector<int> inputOf;  // effect input of each file channel
    std::vector<float> buffer;
    std::string name;
    long long promised;  // frames the input promised, below 0 for none
    long long framesRead = 0;
};

// The map of the file, or WAV order; a second channel for one input is left out.
std::vector<int> channelMap(SNDFILE* file, int channels, std::vector<std::string>& notes) {
    std::vector<int> entries(static_cast<std::size_t>(channels), 0);
    std::vector<int> map;
    // The size is passed in bytes. Any answer but SF_TRUE means the file carries no usable map,
    // and the channel count alone decides.
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, entries.data(), static_cast<int>(entries.size() * sizeof(int))) ==
        SF_TRUE) {
        for (int entry : entries) {
            map.push_back(inputOfMapEntry(entry));
        }
    } else {
        map = waveOrder(channels);
    }
    std::array<bool, kEffectInputs> taken{};
    for (std::size_t c = 0; c < map.size(); ++c) {
        // The first channel to claim an input keeps it. If rear left comes before side left, side
        // left is unmapped here and then falls into the next test, so it gets a note as well.
        if (map[c] != kUnmapped && taken[static_cast<std::size_t>(map[c])]) {
            map[c] = kUnmapped;
        }
        if (map[c] == kUnmapped) {
            notes.push_back("input channel " + std::to_string(c + 1) +
                            " has no place among C, L, R, SL, SR, LFE: left out");
        } else {
            taken[static_cast<std::size_t>(map[c])] = true;
        }
    }
    return map;
}

// Five seconds of steady sine tones, a different pitch on each input, so the channels can be told
// apart by ear.
class DemoSource : public AudioSource {
public:
    static constexpr int kRate = 48000;
    static constexpr long long kFrames = 5LL * kRate;

    int rate() const override { return kRate; }
    long long totalFrames() const override { return kFrames; }
    int inputChannels() const override { return kEffectInputs; }
    bool feeds(int /*input*/) const override { return true; }

    long read(float* out, long n) override {
        static constexpr std::array<double, kEffectInputs> kHz = {440.0, 523.25, 659.25, 329.63, 392.0, 55.0};
        // Once position reaches kFrames the count is 0, which readers take as the end.
        const long count = static_cast<long>(std::min<long long>(n, kFrames - position));
        for (long i = 0; i < count; ++i, ++position) {
            const double t = static_cast<double>(position) / kRate;
            // Ramps over the first and last tenth of a second so the tones do not start or stop
            // abruptly: at t = 0.05 the factor is 0.5, at t = 1 it is 1, and at t = 4.95 it is 0.5
            // again.
            const double fade = std::min({1.0, t * 10.0, (static_cast<double>(kFrames) / kRate - t) * 10.0});
            for (int c = 0; c < kEffectInputs; ++c) {
                out[i * kEffectInputs + c] =
                    static_cast<float>(0.25 * fade * std::sin(2.0 * std::numbers::pi * kHz[c] * t));
            }
        }
        return count;
    }

private:
    long long position = 0;
};

// Converts the rate of another source, owning both that source and the converter state. Input the
// converter has not yet used stays in the buffer between calls.
class ResampledSource : public AudioSource {
public:
    // The ratio must come from inner, as source is already moved from by then; this works because
    // inner is declared before ratio. Going from 44100 to 48000 gives about 1.088.
    ResampledSource(std::unique_ptr<AudioSource> source, int to, SRC_STATE* state)
        : inner(std::move(source)), target(to), converter(state), ratio(static_cast<double>(to) / inner->rate()) {}
    ~ResampledSource() override { src_delete(converter); }

    int rate() const override { return target; }
    long long totalFrames() const override {
        const long long frames = inner->totalFrames();
        // For example, 220500 frames at 44100 become 240000 at 48000.
        return frames < 0 ? -1 : static_cast<long long>(std::llround(static_cast<double>(frames) * ratio));
    }
    int inputChannels() const override { return inner->inputChannels(); }
    bool feeds(int which) const override { return inner->feeds(which); }
    std::string error() const override { return failure.empty() ? inner->error() : failure; }
    std::string shortfall() const override { return inner->shortfall(); }

    long read(float* out, long n) override {
        for (;;) {
            // Refills only when the last chunk is used up, since reading over it would lose
            // frames. After inner has reported its end it is not read again.
            if (held == 0 && !ended) {
                input.resize(kChunk * kEffectInputs);
                const long got = inner->read(input.data(), kChunk);
                if (got < 0) {
                    return -1;
                }
                held = got;
                offset = 0;
                ended = got == 0;
            }
            SRC_DATA data{};
            data.data_in = input.data() + offset * kEffectInputs;
            data.input_frames = held;
            data.data_out = out;
            data.output_frames = wanted(n);
            data.src_ratio = ratio;
            // Tells the converter that no more input follows, so it gives out the tail it still
            // holds back.
            data.end_of_input = ended ? 1 : 0;
            if (const int code = src_process(converter, &data); code != 0) {
                failure = src_strerror(code);
                return -1;
            }
            // The converter may take only part of what it is offered. If it uses 1000 of 4096
            // frames, the next call starts at offset 1000 with 3096 held.
            offset += data.input_frames_used;
            held -= data.input_frames_used;
            produced += data.output_frames_gen;
            // Leaves when there is output, when input and tail are both exhausted, or when no more
            // frames are wanted. Otherwise the converter has only absorbed input, and returning 0
            // then would look like the end, so the loop feeds it more.
            if (data.output_frames_gen > 0 || (ended && held == 0) || data.output_frames == 0) {
                return static_cast<long>(data.output_frames_gen);
            }
        }
    }

private:
    static constexpr long kChunk = 4096;

    // The converter's tail may run a frame past the input's length at the new rate: cut there.
    long wanted(long n) const {
        const long long total = totalFrames();
        // With a total of 240000 and 239000 already produced, a request for 4096 is cut to 1000.
        // An unknown total leaves the request as it is.
        return total < 0 ? n : static_cast<long>(std::clamp<long long>(total - produced, 0, n));
    }

    std::unique_ptr<AudioSource> inner;
    int target;
    SRC_STATE* converter;
    double ratio;
    std::vector<float> input;
    // Frames in input not yet consumed; offset is where they begin, also counted in frames.
    long held = 0;
    long offset = 0;
    long long produced = 0;
    bool ended = false;
    std::string failure;
};

// The source of what libsndfile opened (null when it could not), named path in messages; promise as
// SoundFileSource takes it.
std::unique_ptr<AudioSource> soundFileSource(SNDFILE* file, const SF_INFO& info, const std::string& path,
                                             long long promise, std::string& error, std::vector<std::string>& notes) {
    if (file == nullptr) {
        // There is no handle to ask after a failed open, so the null argument fetches libsndfile's
        // error for that open.
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        // No source owns the handle yet, so it has to be closed here.
        sf_close(file);
        error = "'" + path + "' holds no audio channels";
        return nullptr;
    }
    std::vector<int> map = channelMap(file, info.channels, notes);
    // libsndfile's largest count means the length is not known (a FLAC stream written to a pipe).
    return std::make_unique<SoundFileSource>(file, info, std::move(map), path, promise == SF_COUNT_MAX ? -1 : promise);
}

// Only a named regular file can be read twice: a pipe, a device or standard input ("-") would lose
// to a second reader what it gave.
bool regularFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::unique_ptr<AudioSource> openSoundFile(const std::string& path, std::string& error,
                                           std::vector<std::string>& notes) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // A file promises what its header says, else what libsndfile found; a stream promises nothing, as
    // a streaming writer sends its header before it knows the length.
    long long promise = -1;
    if (regularFile(path)) {
        promise = framesInHeader(path);
        // A negative answer means the header gave no count. If the open failed, the value does not
        // matter, because soundFileSource() checks the handle first.
        promise = promise >= 0 ? promise : info.frames;
    }
    return soundFileSource(file, info, path, promise, error, notes);
}

std::unique_ptr<AudioSource> openSoundStream(SF_VIRTUAL_IO& io, void* stream, const std::string& name,
                                             std::string& error, std::vector<std::string>& notes) {
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, stream);
    // The source keeps reading through stream, which must therefore outlive it. Unlike a pipe
    // opened by path, the length libsndfile found is taken as a promise here.
    return soundFileSource(file, info, name, info.frames, error, notes);
}

std::unique_ptr<AudioSource> makeDemoSource() {
    return std::make_unique<DemoSource>();
}

// Takes ownership of source even on failure, when it is destroyed along with the parameter. It
// must not be null, as its rate is needed for the ratio.
std::unique_ptr<AudioSource> resample(std::unique_ptr<AudioSource> source, int rate, std::string& error) {
    int code = 0;
    // The channel count is that of the frames read() delivers, not of the file behind the source.
    SRC_STATE* state = src_new(SRC_SINC_BEST_QUALITY, kEffectInputs, &code);
    if (state == nullptr) {
        error = std::string("cannot set up the rate conversion: ") + src_strerror(code);
        return nullptr;
    }
    return std::make_unique<ResampledSource>(std::move(source), rate, state);
}
