// Input sources: sound files through libsndfile, the demo signal, and rate conversion.
#include "audiosource.h"

#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <sstream>

#include "pipedstream.h"
#include "soundheader.h"

namespace {

// Gives audio from files, streams or a generated signal as interleaved float frames with
// kEffectInputs values each, whatever the channel layout of the input. The open functions have
// libsndfile read the header, work out which effect input each file channel feeds, and wrap the
// handle in a source. resample() wraps a source in another that pulls from it in chunks and
// converts the rate. Callers repeat read() until it gives 0 for the end or -1 for a failure;
// shortfall() is meaningful only after that end.
constexpr int kUnmapped = -1;

int inputOfMapEntry(int entry) {
    switch (entry) {
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER: return EffectInput::C;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: return EffectInput::L;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: return EffectInput::R;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_REAR_CENTER: return EffectInput::SL;  // a single surround is coded from SL
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT: return EffectInput::SR;
    case SF_CHANNEL_MAP_LFE: return EffectInput::Lfe;
    default: return kUnmapped;
    }
}

// WAV channel order for files without a map.
std::vector<int> waveOrder(int channels) {
    switch (channels) {
    case 1: return {EffectInput::C};
    case 2: return {EffectInput::L, EffectInput::R};
    case 3: return {EffectInput::L, EffectInput::R, EffectInput::C};
    case 4: return {EffectInput::L, EffectInput::R, EffectInput::SL, EffectInput::SR};
    case 5: return {EffectInput::L, EffectInput::R, EffectInput::C, EffectInput::SL, EffectInput::SR};
    default: {
        std::vector<int> order = {EffectInput::L,   EffectInput::R,  EffectInput::C,
                                  EffectInput::Lfe, EffectInput::SL, EffectInput::SR};
        order.resize(static_cast<std::size_t>(channels), kUnmapped);
        return order;
    }
    }
}

class SoundFileSource : public AudioSource {
public:
    // promise: the frames the input must give, below 0 when its length is not known.
    // pipe: the stream libsndfile reads through, when it is one.
    SoundFileSource(SNDFILE* file, const SF_INFO& info, std::vector<int> map, const std::string& path,
                    long long promise, std::unique_ptr<PipedStream> pipe = nullptr)
        : stream(std::move(pipe)), sound(file), fileInfo(info), inputOf(std::move(map)), name(path), promised(promise) {
    }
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
    std::unique_ptr<PipedStream> stream;  // outlives sound
    SNDFILE* sound;
    SF_INFO fileInfo;
    std::vector<int> inputOf;  // effect input of each file channel
    std::vector<float> buffer;
    std::string name;
    long long promised;  // frames the input promised, below 0 for none
    long long framesRead = 0;
};

// A back channel codes a surround only when the file has no side channel there.
bool isBack(int entry) {
    return entry == SF_CHANNEL_MAP_REAR_LEFT || entry == SF_CHANNEL_MAP_REAR_RIGHT ||
           entry == SF_CHANNEL_MAP_REAR_CENTER;
}

std::string speakerName(int entry) {
    switch (entry) {
    case SF_CHANNEL_MAP_MONO: return "mono";
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: return "front left";
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: return "front right";
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER: return "front centre";
    case SF_CHANNEL_MAP_REAR_LEFT: return "back left";
    case SF_CHANNEL_MAP_REAR_RIGHT: return "back right";
    case SF_CHANNEL_MAP_REAR_CENTER: return "back centre";
    case SF_CHANNEL_MAP_SIDE_LEFT: return "side left";
    case SF_CHANNEL_MAP_SIDE_RIGHT: return "side right";
    case SF_CHANNEL_MAP_LFE: return "LFE";
    default: return "another speaker";
    }
}

// One or two channels are the mono channel or the pair whatever their map says (a mono file marked
// front left is still mono); a note tells when the map said otherwise.
void notePlacedByCount(const std::vector<int>& entries, std::vector<std::string>& notes) {
    const bool mono = entries.size() == 1;
    const std::vector<int> expected =
        mono ? std::vector<int>{EffectInput::C} : std::vector<int>{EffectInput::L, EffectInput::R};
    bool asMapped = true;
    for (std::size_t c = 0; c < entries.size(); ++c) {
        asMapped = asMapped && inputOfMapEntry(entries[c]) == expected[c];
    }
    if (asMapped) {
        return;
    }
    notes.push_back(mono ? "the input's one channel (" + speakerName(entries[0]) + " by its channel map) is coded as C"
                         : "the input's two channels (" + speakerName(entries[0]) + " and " + speakerName(entries[1]) +
                               " by its channel map) are coded as L and R");
}

// The map's places, side channels before back ones: a file with both (6.1, 7.1) codes its side
// pair as the surrounds.
std::vector<int> placedByMap(const std::vector<int>& entries) {
    std::vector<int> map(entries.size(), kUnmapped);
    std::array<bool, kEffectInputs> taken{};
    for (const bool backPass : {false, true}) {
        for (std::size_t c = 0; c < entries.size(); ++c) {
            const int input = inputOfMapEntry(entries[c]);
            if (input != kUnmapped && isBack(entries[c]) == backPass && !taken[static_cast<std::size_t>(input)]) {
                taken[static_cast<std::size_t>(input)] = true;
                map[c] = input;
            }
        }
    }
    return map;
}

// A back channel left out lost its place to a side channel.
bool lostToSide(const std::vector<int>& map, const std::vector<int>& entries, std::size_t c) {
    if (c >= entries.size() || !isBack(entries[c])) {
        return false;
    }
    for (std::size_t holder = 0; holder < map.size(); ++holder) {
        if (map[holder] == inputOfMapEntry(entries[c]) && !isBack(entries[holder])) {
            return true;
        }
    }
    return false;
}

void noteLeftOut(const std::vector<int>& map, const std::vector<int>& entries, std::vector<std::string>& notes) {
    for (std::size_t c = 0; c < map.size(); ++c) {
        if (map[c] != kUnmapped) {
            continue;
        }
        notes.push_back("input channel " + std::to_string(c + 1) +
                        (lostToSide(map, entries, c)
                             ? " (" + speakerName(entries[c]) + ") is left out: the side channels are the surrounds"
                             : " has no place among C, L, R, SL, SR, LFE: left out"));
    }
}

// The map of the file, or WAV order; a second channel for one input is left out.
std::vector<int> channelMap(SNDFILE* file, int channels, std::vector<std::string>& notes) {
    std::vector<int> entries(static_cast<std::size_t>(channels), 0);
    const bool mapped = sf_command(file, SFC_GET_CHANNEL_MAP_INFO, entries.data(),
                                   static_cast<int>(entries.size() * sizeof(int))) == SF_TRUE;
    if (!mapped) {
        entries.clear();
    }
    if (channels <= 2) {
        if (mapped) {
            notePlacedByCount(entries, notes);
        }
        return waveOrder(channels);
    }
    std::vector<int> map = mapped ? placedByMap(entries) : waveOrder(channels);
    noteLeftOut(map, entries, notes);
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

// A source made of another: it answers as the other does unless it says otherwise.
class WrappedSource : public AudioSource {
public:
    explicit WrappedSource(std::unique_ptr<AudioSource> source) : inner(std::move(source)) {}

    int rate() const override { return inner->rate(); }
    long long totalFrames() const override { return inner->totalFrames(); }
    long read(float* out, long n) override { return inner->read(out, n); }
    int inputChannels() const override { return inner->inputChannels(); }
    bool feeds(int input) const override { return inner->feeds(input); }
    std::string error() const override { return inner->error(); }
    std::string shortfall() const override { return inner->shortfall(); }

protected:
    std::unique_ptr<AudioSource> inner;
};

// A mono source's one channel, the C input, delivered as L and R instead.
class FrontPairSource : public WrappedSource {
public:
    using WrappedSource::WrappedSource;

    bool feeds(int input) const override { return input == EffectInput::L || input == EffectInput::R; }
    long read(float* out, long n) override {
        const long got = inner->read(out, n);
        for (long i = 0; i < got; ++i) {
            float* frame = out + i * kEffectInputs;
            frame[EffectInput::L] = frame[EffectInput::C];
            frame[EffectInput::R] = frame[EffectInput::C];
            frame[EffectInput::C] = 0.0f;
        }
        return got;
    }
};

class ResampledSource : public WrappedSource {
public:
    ResampledSource(std::unique_ptr<AudioSource> source, int to, SRC_STATE* state)
        : WrappedSource(std::move(source)), target(to), converter(state),
          ratio(static_cast<double>(to) / inner->rate()) {}
    ~ResampledSource() override { src_delete(converter); }

    int rate() const override { return target; }
    long long totalFrames() const override {
        const long long frames = inner->totalFrames();
        return frames < 0 ? -1 : static_cast<long long>(std::llround(static_cast<double>(frames) * ratio));
    }
    std::string error() const override { return failure.empty() ? inner->error() : failure; }

    long read(float* out, long n) override {
        for (;;) {
            if (held == 0 && !ended) {
                input.resize(kChunk * kEffectInputs);
                const long got = inner->read(input.data(), kChunk);
                if (got < 0) {
                    return -1;
                }
                held = got;
                offset = 0;
                ended = got == 0;
                consumed += got;
            }
            SRC_DATA data{};
            data.data_in = input.data() + offset * kEffectInputs;
            data.input_frames = held;
            data.data_out = out;
            data.output_frames = wanted(n);
            data.src_ratio = ratio;
            data.end_of_input = ended ? 1 : 0;
            if (const int code = src_process(converter, &data); code != 0) {
                failure = src_strerror(code);
                return -1;
            }
            offset += data.input_frames_used;
            held -= data.input_frames_used;
            produced += data.output_frames_gen;
            if (data.output_frames_gen > 0 || (ended && held == 0) || data.output_frames == 0) {
                return static_cast<long>(data.output_frames_gen);
            }
        }
    }

private:
    static constexpr long kChunk = 4096;

    // The converter's tail may run a frame past the input's length at the new rate: cut there. The
    // length is the one read once the input has ended, so a stream of unknown length and a file cut
    // short end where the same whole file would.
    long wanted(long n) const {
        const long long total = ended ? std::llround(static_cast<double>(consumed) * ratio) : totalFrames();
        return total < 0 ? n : static_cast<long>(std::clamp<long long>(total - produced, 0, n));
    }

    int target;
    SRC_STATE* converter;
    double ratio;
    std::vector<float> input;
    long held = 0;
    long offset = 0;
    long long produced = 0;
    long long consumed = 0;  // frames read from inner
    bool ended = false;
    std::string failure;
};

// Why libsndfile could not open path: a sample rate no audio has, as its header gives it, or what
// libsndfile says.
std::string openFailure(const std::string& path, const SoundHeader& header) {
    if (header.rate >= 0 && !(header.rate >= 1 && header.rate <= INT32_MAX)) {
        std::ostringstream rate;
        rate << std::setprecision(12) << header.rate;
        return "cannot read '" + path + "': its header gives a sample rate of " + rate.str() + " Hz";
    }
    return "cannot read '" + path + "': " + sf_strerror(nullptr);
}

// The source of what libsndfile opened (null when it could not), named path in messages; promise as
// SoundFileSource takes it, header what the file's own header says.
std::unique_ptr<AudioSource> soundFileSource(SNDFILE* file, const SF_INFO& info, const std::string& path,
                                             long long promise, const SoundHeader& header, std::string& error,
                                             std::vector<std::string>& notes) {
    if (file == nullptr) {
        error = openFailure(path, header);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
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

// Samples libsndfile reads as raw data, byte for byte as a WAVE or AIFF file holds them.
bool rawReadable(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return true;
    default: return false;
    }
}

std::string subtypeName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_SUBMASK;
    return sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 ? info.name : "this";
}

// The raw form of the samples libsndfile found behind a stream's header.
SF_INFO rawForm(SNDFILE* header, const SF_INFO& info) {
    const bool swapped = sf_command(header, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    const bool little = (std::endian::native == std::endian::little) != swapped;
    SF_INFO raw{};
    raw.samplerate = info.samplerate;
    raw.channels = info.channels;
    raw.format = SF_FORMAT_RAW | (info.format & SF_FORMAT_SUBMASK) | (little ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
    return raw;
}

// Why a stream's header, read by libsndfile as header, cannot be read here; empty when it can.
std::string streamRefusal(const SoundHeader& form, SNDFILE* header, const SF_INFO& info, const std::string& path) {
    if (form.form == "FLAC" || form.form == "CAF") {
        return "'" + path + "' is a " + form.form + " stream, which is read from a file only: save it to a file first";
    }
    if (form.form.empty()) {
        return "cannot read '" + path +
               "': it is empty or no WAV or AIFF stream (a pipe or device is read as WAV or AIFF only)";
    }
    if (form.dataOffset < 0) {
        return "cannot read '" + path + "': no audio data follows its header (within its first 64 KiB)";
    }
    if (header == nullptr) {
        return openFailure(path, form);
    }
    if (info.channels < 1 || info.samplerate < 1) {
        return "'" + path + "' holds no audio channels";
    }
    if (!rawReadable(info.format)) {
        return "'" + path + "' holds " + subtypeName(info.format) +
               " audio, which is read from a file only: save it to a file first";
    }
    return {};
}

// A stream is read to the end of the data its header gives, or to its own end when the header does
// not say (a streaming writer's placeholder): libsndfile parses the header alone, the samples
// follow as raw data of the form it found.
std::unique_ptr<AudioSource> openPipedSound(const std::string& path, std::string& error,
                                            std::vector<std::string>& notes) {
    std::unique_ptr<PipedStream> stream = PipedStream::open(path, error);
    if (!stream) {
        return nullptr;
    }
    const SoundHeader form = stream->header();
    SF_INFO info{};
    SNDFILE* header = form.dataOffset >= 0 ? stream->openHeader(info) : nullptr;
    error = streamRefusal(form, header, info, path);
    if (!error.empty()) {
        if (header != nullptr) {
            sf_close(header);
        }
        return nullptr;
    }
    std::vector<int> map = channelMap(header, info.channels, notes);
    SF_INFO raw = rawForm(header, info);
    sf_close(header);
    SNDFILE* audio = stream->openAudio(raw);
    if (audio == nullptr) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    raw.frames = form.frames;
    return std::make_unique<SoundFileSource>(audio, raw, std::move(map), path, form.frames, std::move(stream));
}

}  // namespace

std::unique_ptr<AudioSource> openSoundFile(const std::string& path, std::string& error,
                                           std::vector<std::string>& notes) {
    if (!regularFile(path)) {
        return openPipedSound(path, error, notes);
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    const SoundHeader header = soundHeaderOfFile(path);
    // libsndfile takes a data size of 0, a streaming writer's placeholder, for no audio: such a file
    // is read to its end as a stream is.
    if (file != nullptr && info.frames == 0 && header.dataOffset >= 0 && header.dataBytes < 0 &&
        rawReadable(info.format)) {
        sf_close(file);
        return openPipedSound(path, error, notes);
    }
    // A file promises what its header says, else what libsndfile found.
    const long long promise = header.frames >= 0 ? header.frames : info.frames;
    return soundFileSource(file, info, path, promise, header, error, notes);
}

std::unique_ptr<AudioSource> openSoundStream(SF_VIRTUAL_IO& io, void* stream, const std::string& name,
                                             std::string& error, std::vector<std::string>& notes) {
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, stream);
    return soundFileSource(file, info, name, info.frames, SoundHeader{}, error, notes);
}

std::unique_ptr<AudioSource> makeDemoSource() {
    return std::make_unique<DemoSource>();
}

std::unique_ptr<AudioSource> inFrontPair(std::unique_ptr<AudioSource> mono) {
    return std::make_unique<FrontPairSource>(std::move(mono));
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
