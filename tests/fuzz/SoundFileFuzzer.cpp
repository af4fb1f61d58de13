// Fuzz target: the export command's input path. The input is a sound file (WAV, AIFF, FLAC or any
// other form libsndfile reads) opened through libsndfile's virtual I/O, read as the command reads
// it, through the rate conversion when the command would convert; and the header walk that finds
// a piped input's audio.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "audiosource.h"
#include "soundheader.h"

namespace {

constexpr long ReadFrames = 4096;
constexpr long long MaxFrames = 1 << 20;  // a bound on the time one input may take
constexpr int MinConvertedRate = 4000;
constexpr int MaxConvertedRate = 384000;

// The input as a read-only file.
struct Memory {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t at = 0;
};

sf_count_t length(void* user) {
    return static_cast<Memory*>(user)->size;
}

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
    const sf_count_t to = base + offset;
    if (to < 0)
        return -1;
    m->at = to;
    return to;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(m->size - m->at, 0, count);
    if (n > 0)
        std::memcpy(out, m->data + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
}

sf_count_t write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tell(void* user) {
    return static_cast<Memory*>(user)->at;
}

// Reads like the command: blocks of 4096 frames of six inputs until the end or an error.
void drain(AudioSource& source) {
    std::vector<float> samples(static_cast<size_t>(ReadFrames) * 6);
    for (long long frames = 0; frames < MaxFrames;) {
        const long got = source.read(samples.data(), ReadFrames);
        require(got >= -1 && got <= ReadFrames, "read answered more frames than asked for");
        if (got <= 0)
            return;
        frames += got;
    }
}

// The header walk a piped input is read by: no size below -1 ("not said"), and the audio after the
// file header.
void walkHeader(const uint8_t* data, size_t size) {
    const SoundHeader header = readSoundHeader(std::vector<uint8_t>(data, data + size));
    require(header.dataOffset >= -1 && header.dataBytes >= -1 && header.frames >= -1, "a header gave a negative size");
    require(header.dataOffset < 0 || header.dataOffset >= 12, "a header put the audio inside the file header");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    walkHeader(data, size);
    Memory memory{data, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{length, seek, read, write, tell};
    std::string error;
    std::vector<std::string> notes;
    std::unique_ptr<AudioSource> source = openSoundStream(io, &memory, "input", error, notes);
    if (!source) {
        require(!error.empty(), "a refused input gave no reason");
        return 0;
    }
    require(source->inputChannels() >= 1 && source->rate() >= 1, "an opened input has no channels or no rate");
    const int rate = source->rate();
    if (rate != 44100 && rate != 48000 && rate >= MinConvertedRate && rate <= MaxConvertedRate) {
        source = resample(std::move(source), 48000, error);
        require(source != nullptr, "the rate conversion could not be set up");
    }
    drain(*source);
    return 0;
}
