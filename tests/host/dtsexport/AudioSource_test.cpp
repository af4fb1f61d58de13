// dtsexport's input: every file form libsndfile reads lands on the effect inputs C, L, R, SL, SR,
// LFE by its channel map or in WAV order, from a file or a stream; the rate conversion keeps the
// length; the demo signal.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "audiosource.h"
#include "soundheader.h"

namespace {

// Checks how dtsexport's input code turns sound files, streams and the demo signal into frames of
// the six effect inputs. The fixture writes short files into a scratch folder, each channel at its
// own constant level, so that the level found on an input tells which file channel landed there.
// Most tests open such a file, read it through AudioSource and compare rate, length, levels and
// notes. The header test feeds hand-built bytes to soundHeaderOfFile instead, the stream test
// compares openSoundStream with openSoundFile on the same bytes, and the demo test needs no file.
class AudioSourceTest : public ::testing::Test {
protected:
    // Ends the test before its body when there is no scratch folder; with an empty path the files
    // would be written into the current folder.
    void SetUp() override { ASSERT_FALSE(scratch.path.empty()); }

    // A file whose channel c holds (c + 1) / 10 in every frame.
    std::string write(const std::string& name, int format, int channels, int rate = 48000, int frames = 1000) {
        const std::string path = (folder / name).string();
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        // A function that returns a value cannot use ASSERT, and EXPECT goes on after a failure,
        // so this check keeps the null handle from the calls below. The path is still returned,
        // and the caller's own open then fails.
        if (file == nullptr) {
            return path;
        }
        std::vector<float> samples(static_cast<size_t>(frames * channels));
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[static_cast<size_t>(i * channels + c)] = static_cast<float>(c + 1) / 10.0f;
        sf_writef_float(file, samples.data(), frames);
        // Closing completes the header and flushes the data, so it must come before a test opens
        // the path.
        sf_close(file);
        return path;
    }

    // The same as a WAVE_FORMAT_EXTENSIBLE file of 16-bit samples with the given speaker mask.
    std::string writeExtensible(const std::string& name, int channels, uint32_t mask, int frames = 1000) {
        std::vector<uint8_t> bytes;
        // Appends the low n bytes of v, lowest first, as RIFF stores numbers: put(0x60F, 4) gives
        // 0F 06 00 00.
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(t[i]));
        };
        // Two bytes for each sample: 1000 frames of 6 channels make 12000.
        const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
        tag("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 8 + 40 for the format
        // chunk and 8 for the data chunk's head make 60, and the samples follow.
        put(60 + data, 4);
        tag("WAVE");
        tag("fmt ");
        // The format chunk holds the 16 basic bytes, 2 for the extension's size and the 22 of the
        // extension.
        put(40, 4);
        put(0xFFFE, 2);
        put(static_cast<uint32_t>(channels), 2);
        put(48000, 4);
        put(48000u * 2 * channels, 4);
        put(static_cast<uint32_t>(2 * channels), 2);
        put(16, 2);
        // Size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16 of
        // format identifier.
        put(22, 2);
        put(16, 2);
        put(mask, 4);
        const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        bytes.insert(bytes.end(), pcm, pcm + 16);
        tag("data");
        put(data, 4);
        // Channel 0 becomes 3277, which reads back as 3277 / 32768 = 0.10001, well inside the
        // tests' tolerance of 0.001. Nine channels are the most that fit: a tenth would need
        // 32768, one more than int16_t holds.
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                put(static_cast<uint32_t>(static_cast<int16_t>(std::lround((c + 1) * 3276.8))), 2);
        const std::string path = (folder / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    // The six input values of the first frame, as the source delivers them.
    static std::vector<float> firstFrame(AudioSource& source) {
        // Frames are interleaved, so after a read of 16 the first kEffectInputs values are frame
        // 0. The read moves the source on, so this gives the file's first frame only for a source
        // that has not been read yet.
        std::vector<float> frame(kEffectInputs * 16);
        EXPECT_EQ(source.read(frame.data(), 16), 16);
        frame.resize(kEffectInputs);
        // Rounding to three decimals removes the 16-bit quantisation, 0.10001 becoming 0.1, so
        // that frames can also be compared with each other exactly.
        for (float& v : frame)
            v = std::round(v * 1000.0f) / 1000.0f;
        return frame;
    }

    // Must stay declared before folder, whose initialiser reads scratch.path: members are
    // initialised in the order of their declaration.
    enctest::ScratchDir scratch;
    std::filesystem::path folder{scratch.path};
};

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int kWavEx = -1;  // written by writeExtensible
constexpr int kAiff = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

}  // namespace

TEST_F(AudioSourceTest, ChannelsLandOnTheEffectInputsByMapOrWaveOrder) {
    struct Case {
        const char* name;
        int format;
        int channels;
        uint32_t mask;              // WAVE_FORMAT_EXTENSIBLE written by hand with this speaker mask
        // An entry of 0.3 means that the file's third channel lands on this input, and 0 that the
        // input stays silent.
        std::vector<float> inputs;  // C, L, R, SL, SR, LFE
        // Only the number of notes is compared here; the next test checks the wording.
        size_t notes;
        bool lfe;
    };
    // In a masked file the channels follow the mask's bits from the lowest up. 0x63F is L, R, C,
    // LFE, the back pair, then the side pair, so the surrounds are channels 7 and 8 (0.7 and 0.8)
    // and the back pair costs two notes. Eight channels without a mask take channels 5 and 6 as
    // surrounds instead, and the last two are left out.
    const Case cases[] = {
        {"mono.wav", kWav16, 1, 0, {0.1f, 0, 0, 0, 0, 0}, 0, false},
        {"stereo.flac", kFlac, 2, 0, {0, 0.1f, 0.2f, 0, 0, 0}, 0, false},
        {"three.aiff", kAiff, 3, 0, {0.3f, 0.1f, 0.2f, 0, 0, 0}, 0, false},
        {"quad.wav", kWav24, 4, 0, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0}, 0, false},
        {"five.wav", kWavFloat, 5, 0, {0.3f, 0.1f, 0.2f, 0.4f, 0.5f, 0}, 0, false},
        {"six.wav", kWav24, 6, 0, {0.3f, 0.1f, 0.2f, 0.5f, 0.6f, 0.4f}, 0, true},
        {"six-back.wav", kWavEx, 6, 0x3F, {0.3f, 0.1f, 0.2f, 0.5f, 0.6f, 0.4f}, 0, true},
        {"six-side.wav", kWavEx, 6, 0x60F, {0.3f, 0.1f, 0.2f, 0.5f, 0.6f, 0.4f}, 0, true},
        {"three-one.wav", kWavEx, 4, 0x107, {0.3f, 0.1f, 0.2f, 0.4f, 0, 0}, 0, false},  // L R C and back centre
        {"two-two.wav", kWavEx, 4, 0x603, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0}, 0, false},    // L R and the sides
        {"front-lfe.wav", kWavEx, 4, 0x00F, {0.3f, 0.1f, 0.2f, 0, 0, 0.4f}, 0, true},   // 3/0 with LFE
        {"seven-one.wav", kWav16, 8, 0, {0.3f, 0.1f, 0.2f, 0.5f, 0.6f, 0.4f}, 2, true},
        {"top.wav", kWavEx, 3, 0x803, {0, 0.1f, 0.2f, 0, 0, 0}, 1, false},  // a top speaker has no place
        // One channel is mono and two are the pair whatever their mask says, with a note when it
        // says otherwise.
        {"mono-left.wav", kWavEx, 1, 0x001, {0.1f, 0, 0, 0, 0, 0}, 1, false},
        {"mono-centre.wav", kWavEx, 1, 0x004, {0.1f, 0, 0, 0, 0, 0}, 0, false},
        {"pair-back.wav", kWavEx, 2, 0x030, {0, 0.1f, 0.2f, 0, 0, 0}, 1, false},
        {"pair-front.wav", kWavEx, 2, 0x003, {0, 0.1f, 0.2f, 0, 0, 0}, 0, false},
        // 6.1 and 7.1: the side pair are the surrounds, the back channels are left out.
        {"six-one.wav", kWavEx, 7, 0x70F, {0.3f, 0.1f, 0.2f, 0.6f, 0.7f, 0.4f}, 1, true},
        {"seven-one-mask.wav", kWavEx, 8, 0x63F, {0.3f, 0.1f, 0.2f, 0.7f, 0.8f, 0.4f}, 2, true},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that the notes counted below belong to one file.
        std::string error;
        std::vector<std::string> notes;
        const std::string path =
            c.format == kWavEx ? writeExtensible(c.name, c.channels, c.mask) : write(c.name, c.format, c.channels);
        auto source = openSoundFile(path, error, notes);
        // ASSERT rather than EXPECT, because the lines below dereference the source.
        ASSERT_TRUE(source) << c.name << ": " << error;
        EXPECT_EQ(source->inputChannels(), c.channels) << c.name;
        EXPECT_EQ(source->hasLfe(), c.lfe) << c.name;
        EXPECT_EQ(source->rate(), 48000) << c.name;
        EXPECT_EQ(source->totalFrames(), 1000) << c.name;
        const std::vector<float> frame = firstFrame(*source);
        for (int i = 0; i < kEffectInputs; ++i)
            EXPECT_NEAR(frame[i], c.inputs[i], 1e-3) << c.name << " input " << i;
        EXPECT_EQ(notes.size(), c.notes) << c.name;
    }
}

TEST_F(AudioSourceTest, TheNotesSayWhereTheInputsChannelsWent) {
    // The files are written while this table is being built. Channel numbers in the notes count
    // from 1 in file order: under 0x63F the back left speaker is the fifth bit set, hence channel
    // 5.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {writeExtensible("mono-left.wav", 1, 0x001),
         {"the input's one channel (front left by its channel map) is coded as C"}},
        {writeExtensible("pair-back.wav", 2, 0x030),
         {"the input's two channels (back left and back right by its channel map) are coded as L and R"}},
        {writeExtensible("seven-one.wav", 8, 0x63F),
         {"input channel 5 (back left) is left out: the side channels are the surrounds",
          "input channel 6 (back right) is left out: the side channels are the surrounds"}},
    };
    for (const auto& [path, expected] : cases) {
        std::string error;
        std::vector<std::string> notes;
        ASSERT_TRUE(openSoundFile(path, error, notes)) << path << ": " << error;
        // Compares the whole list, so a missing, extra or reordered note fails as well.
        EXPECT_EQ(notes, expected) << path;
    }
}

TEST_F(AudioSourceTest, TheWholeFileIsReadAndThenTheEnd) {
    std::string error;
    std::vector<std::string> notes;
    auto source = openSoundFile(write("s.wav", kWav16, 2), error, notes);
    ASSERT_TRUE(source);
    std::vector<float> frames(kEffectInputs * 4096);
    long total = 0;
    // 1000 frames in requests of 300 arrive in several blocks and the last cannot be full, so the
    // sum counts what read returned, not what was asked for.
    for (long got; (got = source->read(frames.data(), 300)) > 0;)
        total += got;
    EXPECT_EQ(total, 1000);
    // Reading again after the end must keep answering 0.
    EXPECT_EQ(source->read(frames.data(), 300), 0);
    EXPECT_EQ(source->shortfall(), "");
}

// The header's own count and rate, found by walking the chunks; sizes from the file never reach
// past the bytes read, and a count or rate a header does not give is none.
TEST_F(AudioSourceTest, TheHeadersFrameCountAndRateAreFoundWithEverySizeChecked) {
    // Four bytes of a number, lowest first for RIFF; be below gives the reverse for AIFF.
    auto le = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The explicit length 4 keeps the zero bytes, at which a plain C string would end. The format
    // is 16-bit stereo, 4 bytes a frame, so a data size of 4000 below means 1000 frames.
    const std::string fmt = "fmt " + le(16) + std::string("\x01\x00\x02\x00", 4) + le(48000) + le(192000) +
                            std::string("\x04\x00\x10\x00", 4);
    // 16-bit stereo at 44100 Hz, the rate an 80-bit extended number.
    const std::string comm = "COMM" + be(18) + std::string("\x00\x02", 2) + be(1234) + std::string("\x00\x10", 2) +
                             std::string("\x40\x0E\xAC\x44", 4) + std::string(6, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        // -1 when the header gives no usable count.
        long long frames;
        // -1 when no rate was found. The streamed AIFF case expects 0 instead: its rate field is
        // there but filled with zeros.
        double rate;
    };
    // The odd chunk has 3 bytes and a pad byte, so the walk has to step over 4 to find the format.
    // Data before the format gives no count, as the frame size is not known yet. In the RF64 case
    // the data chunk's 0xFFFFFFFF sends the reader to ds64, which holds 4000 bytes and 1000
    // frames.
    const Case cases[] = {
        {"wave", "RIFF" + le(0) + "WAVE" + fmt + "data" + le(4000), 1000, 48000},
        {"odd chunk padded", "RIFF" + le(0) + "WAVE" + "LIST" + le(3) + "abc" + '\0' + fmt + "data" + le(400), 100,
         48000},
        {"size left open", "RIFF" + le(0) + "WAVE" + fmt + "data" + le(0xFFFFFFFF), -1, 48000},
        {"data before format", "RIFF" + le(0) + "WAVE" + "data" + le(400) + fmt, -1, -1},
        {"chunk past the end", "RIFF" + le(0) + "WAVE" + "junk" + le(0xFFFFFFF0) + fmt + "data" + le(400), -1, -1},
        // Streaming writers' placeholders: sox's, and RF64 with an empty ds64 (ffmpeg into a pipe).
        {"sox's streamed size", "RIFF" + le(0x7FFFF024) + "WAVE" + fmt + "data" + le(0x7FFFF000), -1, 48000},
        {"rf64",
         "RF64" + le(0xFFFFFFFF) + "WAVE" + "ds64" + le(28) + le(0) + le(0) + le(4000) + le(0) + le(1000) + le(0) +
             le(0) + fmt + "data" + le(0xFFFFFFFF),
         1000, 48000},
        {"rf64 streamed",
         "RF64" + le(0xFFFFFFFF) + "WAVE" + "ds64" + le(28) + std::string(28, '\0') + fmt + "data" + le(0xFFFFFFFF), -1,
         48000},
        {"sox's streamed aiff",
         "FORM" + be(0x7F000050) + "AIFF" + "COMM" + be(18) + std::string("\x00\x02", 2) + be(0x1FC00000) +
             std::string("\x00\x10", 2) + std::string(10, '\0') + "SSND" + be(0x7F000008) + be(0) + be(0),
         -1, 0},
        {"aiff", "FORM" + be(0) + "AIFF" + comm, 1234, 44100},
        {"aiff-c", "FORM" + be(0) + "AIFC" + "FVER" + be(4) + be(0) + comm, 1234, 44100},
        {"short comm", "FORM" + be(0) + "AIFF" + "COMM" + be(18) + "\x00", -1, -1},
        {"other", "fLaC" + std::string(40, '\0'), -1, -1},
        {"tiny", "RIFF", -1, -1},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / "h.bin").string();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the header is read. Opening truncates, so nothing of a longer earlier case
        // remains.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const SoundHeader header = soundHeaderOfFile(path);
        EXPECT_EQ(header.frames, c.frames) << c.name;
        EXPECT_EQ(header.rate, c.rate) << c.name;
    }
    // A file that cannot be opened gives the same "no count" answer as a header without one.
    EXPECT_EQ(soundHeaderOfFile((folder / "missing.wav").string()).frames, -1);
}

TEST_F(AudioSourceTest, UnreadableInputsSayWhy) {
    std::string error;
    std::vector<std::string> notes;
    EXPECT_FALSE(openSoundFile((folder / "missing.wav").string(), error, notes));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    std::filesystem::path text = folder / "text.wav";
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("this is not audio at all, just some text to fill a header's worth of bytes", f);
    std::fclose(f);
    EXPECT_FALSE(openSoundFile(text.string(), error, notes));
    // error still held the message about missing.wav, so finding text.wav shows that the second
    // call set it anew.
    EXPECT_NE(error.find("text.wav"), std::string::npos) << error;
}

namespace {

// libsndfile's virtual I/O over a stdio file.
SF_VIRTUAL_IO stdioCalls() {
    // Lambdas without captures convert to the plain function pointers libsndfile takes; the FILE*
    // given at opening comes back as the last argument of each call.
    SF_VIRTUAL_IO io{};
    // Finds the length by going to the end, then puts the position back, since libsndfile may ask
    // in the middle of reading.
    io.get_filelen = [](void* f) -> sf_count_t {
        const long at = std::ftell(static_cast<FILE*>(f));
        std::fseek(static_cast<FILE*>(f), 0, SEEK_END);
        const long end = std::ftell(static_cast<FILE*>(f));
        std::fseek(static_cast<FILE*>(f), at, SEEK_SET);
        return end;
    };
    // libsndfile expects the new position, whereas fseek only answers 0 for success, so ftell
    // supplies it; -1 reports a failure.
    io.seek = [](sf_count_t offset, int whence, void* f) -> sf_count_t {
        return std::fseek(static_cast<FILE*>(f), static_cast<long>(offset), whence) == 0
                 ? std::ftell(static_cast<FILE*>(f))
                 : -1;
    };
    io.read = [](void* out, sf_count_t n, void* f) -> sf_count_t {
        return static_cast<sf_count_t>(std::fread(out, 1, static_cast<size_t>(n), static_cast<FILE*>(f)));
    };
    // The tests only read, so writing takes no bytes.
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* f) -> sf_count_t { return std::ftell(static_cast<FILE*>(f)); };
    return io;
}

}  // namespace

TEST_F(AudioSourceTest, AStreamOpensAsTheFileDoes) {
    // One input has a speaker mask and the other is FLAC at another rate, so channel map, format
    // and rate are all compared.
    for (const std::string& path : {writeExtensible("side.wav", 6, 0x60F), write("two.flac", kFlac, 2, 44100)}) {
        std::string error;
        std::vector<std::string> notes;
        auto file = openSoundFile(path, error, notes);
        ASSERT_TRUE(file) << path << ": " << error;
        FILE* f = std::fopen(path.c_str(), "rb");
        SF_VIRTUAL_IO io = stdioCalls();
        auto stream = openSoundStream(io, f, "stream", error, notes);
        ASSERT_TRUE(stream) << path << ": " << error;
        EXPECT_EQ(stream->inputChannels(), file->inputChannels()) << path;
        EXPECT_EQ(stream->hasLfe(), file->hasLfe()) << path;
        EXPECT_EQ(stream->rate(), file->rate()) << path;
        EXPECT_EQ(stream->totalFrames(), file->totalFrames()) << path;
        EXPECT_EQ(firstFrame(*stream), firstFrame(*file)) << path;
        // The stream reads through f, so it has to go before f is closed.
        stream.reset();
        std::fclose(f);
    }
    std::string error;
    std::vector<std::string> notes;
    FILE* text = std::tmpfile();
    std::fputs("this is not audio at all, just some text to fill a header's worth of bytes", text);
    // Writing left the position at the end, where a reader would find nothing; C also requires a
    // reposition between writing and reading one FILE.
    std::rewind(text);
    SF_VIRTUAL_IO io = stdioCalls();
    EXPECT_FALSE(openSoundStream(io, text, "clip", error, notes));
    // A stream has no path, so the message carries the name given at opening.
    EXPECT_NE(error.find("cannot read 'clip'"), std::string::npos) << error;
    std::fclose(text);
}

TEST_F(AudioSourceTest, ResamplingKeepsTheLengthAndTheLevel) {
    std::string error;
    std::vector<std::string> notes;
    // One second of input, so the length expected at the new rate is one second too: 44100 frames
    // become 48000.
    auto file = openSoundFile(write("r.wav", kWavFloat, 2, 44100, 44100), error, notes);
    ASSERT_TRUE(file);
    // The resampler takes ownership of the file source; file is null from here on.
    auto source = resample(std::move(file), 48000, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->rate(), 48000);
    EXPECT_EQ(source->totalFrames(), 48000);
    std::vector<float> frames(kEffectInputs * 1000);
    long total = 0;
    float middle = 0.0f;
    for (long got; (got = source->read(frames.data(), 1000)) > 0;) {
        // True for the one block that contains frame 24000. If that block starts at 23500, the
        // sample is taken from its frame 500, at the place of R. The middle is used because a rate
        // conversion filter disturbs the level near both ends. Should no block match, middle stays
        // 0 and the level check fails.
        if (total <= 24000 && total + got > 24000)
            middle = frames[static_cast<size_t>((24000 - total) * kEffectInputs + EffectInput::R)];
        total += got;
    }
    EXPECT_EQ(total, 48000);
    EXPECT_NEAR(middle, 0.2f, 1e-3);
}

TEST(DemoSource, FiveSecondsOfSixTonesWithLfe) {
    auto demo = makeDemoSource();
    EXPECT_EQ(demo->rate(), 48000);
    EXPECT_EQ(demo->inputChannels(), 6);
    EXPECT_TRUE(demo->hasLfe());
    std::vector<float> frames(kEffectInputs * 4096);
    long total = 0;
    double peak = 0.0;
    // total grows in the loop's own step, after the body has looked at the samples of all inputs
    // in the block.
    for (long got; (got = demo->read(frames.data(), 4096)) > 0; total += got)
        for (long i = 0; i < got * kEffectInputs; ++i)
            peak = std::max(peak, std::fabs(static_cast<double>(frames[i])));
    EXPECT_EQ(total, demo->totalFrames());
    // Five seconds at 48000 Hz.
    EXPECT_EQ(total, 240000);
    EXPECT_GT(peak, 0.2);
    EXPECT_LE(peak, 0.25);
}
