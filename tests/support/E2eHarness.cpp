// End-to-end test harness: drives the encoder library like a caller and runs the independent decoders.
#include "E2eHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "DTSEncLib.h"
#include "Decoders.h"
#include "StreamConfig.h"
#include "decimator_taps.h"

namespace e2e {

using enctest::ReadBytes;
using enctest::ReadText;
using enctest::RunTool;

namespace {

// Drops the lines that only say something about the container, not about the stream; a repeated line
// is kept once with its count.
std::string FilterLog(const std::string& log, const std::vector<std::string>& harmless) {
    // Repeats are counted against the last kept line, so blank or filtered lines between two equal
    // lines do not break the run.
    std::istringstream in(log);
    std::string line, kept, previous;
    int repeats = 0;
    // Closes the current run: three equal lines come out as the line once, followed by "  (3
    // times)", while a single line gets no count.
    auto flush = [&] {
        if (repeats > 1)
            kept += "  (" + std::to_string(repeats) + " times)\n";
        repeats = 0;
    };
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        // A harmless entry matches anywhere in the line, so short entries drop every line that
        // contains them.
        const bool skip = std::any_of(harmless.begin(), harmless.end(),
                                      [&](const std::string& h) { return line.find(h) != std::string::npos; });
        if (skip)
            continue;
        if (line == previous) {
            ++repeats;
            continue;
        }
        flush();
        kept += line + "\n";
        previous = line;
        repeats = 1;
    }
    // The last run has no following line to close it, so its count is written here.
    flush();
    return kept;
}

// Each bitstream word sits in its own int32_t and carries nOutWordBits / 8 stream bytes. Frames
// start nFrameWords words apart, but only nFrameBytes bytes of each are appended.
void AppendFrameBytes(const DTSEncConfig& cfg, int32_t frame, std::vector<uint8_t>& out) {
    const int32_t* words = cfg.pBitStream + frame * cfg.nFrameWords;
    const int32_t bytesPerWord = cfg.nOutWordBits / 8;
    for (int32_t i = 0; i < cfg.nFrameBytes; ++i) {
        const uint32_t word = static_cast<uint32_t>(words[i / bytesPerWord]);
        const int32_t pos = i % bytesPerWord;
        // With two bytes per word, 0x7FFE is appended as FE 7F for 'i' (shifts 0, 8) and as 7F FE
        // otherwise (shifts 8, 0).
        const int32_t shift = cfg.cByteOrder == 'i' ? 8 * pos : 8 * (bytesPerWord - 1 - pos);
        out.push_back(static_cast<uint8_t>(word >> shift));
    }
}

}  // namespace

// Unless the first row is empty, the input needs at least as many rows as the stream codes
// (primaries plus LFE), each no shorter than input[0], whose size sets the length for all of them.
EncodedStream Encode(const StreamSpec& spec, const Rows& input) {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    enctest::FillMode2Record(cfg, &msg, spec.sampleRate, spec.bitRate, spec.amode, spec.lfe);
    cfg.nMonitor = 1;
    cfg.cByteOrder = spec.byteOrder;
    cfg.nBitStreamMode = spec.bitStreamMode;
    cfg.nInputCh = static_cast<int32_t>(input.size());
    // The library reports a fault by throwing a char* tag, which a handler for std::exception
    // would not catch. It is turned into a runtime_error here, with the collected messages
    // attached.
    try {
        DTSEncInit(&cfg);
    } catch (char* tag) {
        throw std::runtime_error(std::string("DTSEncInit threw ") + tag + ":\n" + msg.str());
    }
    EncodedStream s;
    s.frameBytes = cfg.nFrameBytes;
    s.frameSize = cfg.nFrameSize;
    s.prmCh = cfg.nPrmCh;
    // The LFE counts as one row whatever the non-zero value of nLFE, which is 2 in the specs that
    // use it.
    s.rows = cfg.nPrmCh + (cfg.nLFE > 0 ? 1 : 0);
    s.bitRate = cfg.nBitRate;
    s.monitor.assign(s.rows, {});
    const size_t length = input.empty() ? 0 : input[0].size();
    const size_t flush = 4096;  // covers the filter bank, LFE and rate-halving delays
    // Rounds up to whole blocks: 10000 samples plus the flush in blocks of 2048 give 16143 / 2048
    // = 7 blocks, which hold 14336 samples and so cover the 14096 needed.
    const size_t blocks = (length + flush + cfg.nBlockSamples - 1) / cfg.nBlockSamples;
    try {
        for (size_t b = 0; b < blocks; ++b) {
            for (int32_t r = 0; r < s.rows; ++r) {
                // Input rows lie nInStride floats apart, whereas the monitor rows read back below
                // are packed nBlockSamples apart. The two strides must not be exchanged.
                float* dst = cfg.pInBuf + r * cfg.nInStride;
                for (int32_t i = 0; i < cfg.nBlockSamples; ++i) {
                    const size_t n = b * cfg.nBlockSamples + i;
                    // Samples past the input are written as explicit zeros, since the buffer would
                    // otherwise still hold the previous block.
                    dst[i] = n < length ? input[r][n] : 0.0f;
                }
            }
            DTSEncEncodeBlock(&cfg);
            // One call can deliver several frames; they are collected before the next block is
            // encoded, in stream order.
            for (int32_t f = 0; f < cfg.nFramesPerBlock; ++f)
                AppendFrameBytes(cfg, f, s.bytes);
            for (int32_t r = 0; r < s.rows; ++r)
                s.monitor[r].insert(s.monitor[r].end(), cfg.pMonBuf + r * cfg.nBlockSamples,
                                    cfg.pMonBuf + (r + 1) * cfg.nBlockSamples);
            s.frames += cfg.nFramesPerBlock;
        }
    } catch (char* tag) {
        DTSEncClose(&cfg);
        throw std::runtime_error(std::string("DTSEncEncodeBlock threw ") + tag + ":\n" + msg.str());
    }
    DTSEncClose(&cfg);
    // Read only after DTSEncClose, so that anything written while closing is included.
    s.messages = msg.str();
    return s;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Looks for a line that begins with "key=" and returns the rest of it. A missing key gives an
// empty string, which the callers' atoi and atoll turn into 0.
std::string ProbeValue(const std::string& probe, const std::string& key) {
    std::istringstream in(probe);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// Sample i * channels + c goes to row c at index i, multiplied by scale. An incomplete last group
// is dropped: 7 samples in 2 channels give 3 per row. A channel count of 0 or less gives no rows.
Rows Deinterleave(const std::vector<float>& samples, int32_t channels, double scale) {
    Rows rows(std::max(channels, 0));
    if (channels <= 0)
        return rows;
    const size_t n = samples.size() / channels;
    for (auto& r : rows)
        r.resize(n);
    for (size_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < channels; ++c)
            rows[c][i] = static_cast<float>(samples[i * channels + c] * scale);
    return rows;
}

// Reads a little-endian value of up to four bytes, starting from the most significant one: 44 AC
// becomes 0xAC44 = 44100.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Parses a WAVE file of 16-bit integer or 32-bit float samples (plain or extensible format).
void ParseWave(const std::vector<uint8_t>& wav, Decoded& d) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("dcadec wrote no WAVE file");
    size_t pos = 12;
    uint32_t format = 0, bits = 0;
    // Walks the chunks, each a four-byte tag and a four-byte size ahead of its body. The "fmt "
    // chunk must come before "data", because the samples are interpreted as soon as "data" is met;
    // other chunks are stepped over.
    while (pos + 8 <= wav.size()) {
        const uint32_t size = Le(&wav[pos + 4], 4);
        if (std::memcmp(&wav[pos], "fmt ", 4) == 0 && pos + 8 + 16 <= wav.size()) {
            const uint8_t* f = &wav[pos + 8];
            format = Le(f, 2);
            d.channels = static_cast<int32_t>(Le(f + 2, 2));
            d.sampleRate = static_cast<int32_t>(Le(f + 4, 4));
            bits = Le(f + 14, 2);
            if (format == 0xFFFE && size >= 40)
                format = Le(f + 24, 2);  // the sub-format's leading code
        } else if (std::memcmp(&wav[pos], "data", 4) == 0) {
            const size_t begin = pos + 8;
            const size_t avail = wav.size() - begin;
            const size_t bytes = std::min<size_t>(size, avail);  // a streamed header carries no size
            std::vector<float> samples;
            if (format == 3 && bits == 32) {
                samples.resize(bytes / 4);
                // Copies the bytes unchanged, which relies on the host being little-endian like
                // the file.
                std::memcpy(samples.data(), &wav[begin], samples.size() * 4);
                // Float full scale 1.0 becomes 2^23 = 8388608, the 24-bit scale used for all Rows.
                d.pcm = Deinterleave(samples, d.channels, 8388608.0);
            } else if (format == 1 && bits == 16) {
                samples.resize(bytes / 2);
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<int16_t>(Le(&wav[begin + 2 * i], 2));
                // Eight more bits take 16-bit samples to the 24-bit scale: 32767 becomes 8388352.
                d.pcm = Deinterleave(samples, d.channels, 256.0);
            } else {
                throw std::runtime_error("unexpected WAVE sample format from dcadec");
            }
            return;
        }
        // Chunk bodies are padded to an even length, a byte the size field does not count: a chunk
        // of size 5 advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
    throw std::runtime_error("dcadec's WAVE file has no data");
}

}  // namespace

Decoded DecodeWithFfmpeg(const std::string& file, const std::string& scratchDir) {
    Decoded d;
    const std::string probeOut = scratchDir + "/probe.txt", probeErr = scratchDir + "/probe.err";
    // With -count_frames ffprobe decodes the whole stream, so nb_read_frames is a real count and
    // not an estimate from the header.
    RunTool(
        "ffprobe -v warning -count_frames -show_entries "
        "stream=sample_rate,channels,channel_layout,bit_rate,nb_read_frames -of default=nw=1 '" +
            file + "'",
        probeOut, probeErr);
    const std::string probe = ReadText(probeOut);
    d.sampleRate = std::atoi(ProbeValue(probe, "sample_rate").c_str());
    d.channels = std::atoi(ProbeValue(probe, "channels").c_str());
    d.layout = ProbeValue(probe, "channel_layout");
    d.bitRate = std::atoll(ProbeValue(probe, "bit_rate").c_str());
    d.frames = std::atoi(ProbeValue(probe, "nb_read_frames").c_str());
    const std::string raw = scratchDir + "/ffmpeg.f32", err = scratchDir + "/ffmpeg.err";
    // The f32le output is bare samples without a header, so splitting it into rows depends on the
    // channel count ffprobe gave. If that is 0, pcm stays empty.
    const int rc =
        RunTool("ffmpeg -nostdin -hide_banner -v warning -i '" + file + "' -f f32le -c:a pcm_f32le -y '" + raw + "'",
                scratchDir + "/ffmpeg.out", err);
    const std::vector<uint8_t> bytes = ReadBytes(raw);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    d.pcm = Deinterleave(samples, d.channels, 8388608.0);
    d.log = FilterLog(ReadText(probeErr) + ReadText(err), {"Estimating duration from bitrate"});
    // A failed run also leaves a line in the log, so a caller that expects an empty log notices
    // it.
    if (rc != 0)
        d.log += "ffmpeg exit status " + std::to_string(rc) + "\n";
    return d;
}

Decoded DecodeWithDcadec(const std::string& file, const std::string& scratchDir, int channels) {
    Decoded d;
    const std::string wav = scratchDir + "/dcadec.wav", err = scratchDir + "/dcadec.err";
    // Through a pipe: on a seekable output dcadec rewrites its header wrongly at the end. Its six-channel
    // mode writes offset samples for two channels, so up to two channels take the plain mode.
    const std::string mode = channels > 2 ? "wav6" : "wav";
    const int rc = RunTool("(dcadec -r -o " + mode + " '" + file + "' | cat)", wav, err);
    const std::string log = enctest::WithoutProgressReports(ReadText(err));
    // The count stands at the start of the line holding " frames decoded"; atoi reads its digits
    // and stops at the space. Without such a line, frames stays 0.
    const size_t at = log.find(" frames decoded");
    if (at != std::string::npos) {
        size_t start = log.rfind('\n', at);
        d.frames = std::atoi(log.substr(start == std::string::npos ? 0 : start + 1, at).c_str());
    }
    std::istringstream lines(log);
    std::string line;
    // Only lines that are exactly "skip" count. This has to use the unfiltered log, as the filter
    // below removes them.
    while (std::getline(lines, line))
        d.skips += line == "skip";
    d.log = FilterLog(log, {"libdca-", "based on the a52dec code", "frames decoded in", "skip",
                            "Stream with high frequencies VQ coding"});
    if (rc != 0)
        d.log += "dcadec exit status " + std::to_string(rc) + "\n";
    // Fills channels, sampleRate and pcm. It throws when the output is no usable WAVE file, and
    // then no Decoded reaches the caller.
    ParseWave(ReadBytes(wav), d);
    return d;
}

int64_t PaddingBytes(const EncodedStream& s, const StreamSpec& spec) {
    // These rates take the 14-bit form, in which the header bits do not sit at the byte positions
    // used below.
    if (spec.sampleRate == 44100 || spec.sampleRate == 88200)
        return 0;
    int64_t padding = 0;
    for (int32_t f = 0; f < s.frames; ++f) {
        const uint8_t* h = s.bytes.data() + size_t(f) * s.frameBytes;
        // Header bits 46 to 59 (FSIZE) lie in bytes 5 to 7 of the big-endian form.
        auto byte = [&](int i) { return spec.byteOrder == 'i' ? h[i ^ 1] : h[i]; };
        const uint32_t bits = (uint32_t(byte(5)) << 16) | (uint32_t(byte(6)) << 8) | byte(7);
        // The three bytes hold header bits 40 to 63, so dropping the last four leaves FSIZE in the
        // low 14 bits. The field stores the size minus one: 0x007FF0 gives 0x7FF + 1 = 2048, and a
        // slot of 2050 bytes then adds 2 to the padding.
        const int32_t fsize = int32_t((bits >> 4) & 0x3FFF) + 1;
        padding += s.frameBytes - fsize;
    }
    return padding;
}

int BestLag(const std::vector<float>& ref, const std::vector<float>& test, int minLag, int maxLag) {
    // A window from the middle of the signal, where both have content.
    const size_t n = std::min(ref.size(), test.size());
    // The window starts at n / 4 and is at most n / 2 long, so it ends by 3n / 4 and ref[i] stays
    // in range. For n = 40000 it runs from 10000 to 26384.
    const size_t len = std::min<size_t>(16384, n / 2);
    const size_t begin = n / 4;
    int best = 0;
    double bestScore = -1.0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double xy = 0.0, yy = 0.0;
        for (size_t i = begin; i < begin + len; ++i) {
            // Signed arithmetic, because a negative lag can point before the start of test; such
            // samples are left out of both sums.
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || j >= static_cast<long>(test.size()))
                continue;
            xy += double(ref[i]) * test[j];
            yy += double(test[j]) * test[j];
        }
        // Only the energy of test is divided out. That of ref is the same for every lag and cannot
        // change the order. Silence scores 0, and on a tie the smaller lag stays.
        const double score = yy > 0.0 ? xy / std::sqrt(yy) : 0.0;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

double SnrDb(const std::vector<float>& ref, const std::vector<float>& test, int lag, size_t begin, size_t end) {
    double sig = 0.0, err = 0.0;
    for (size_t i = begin; i < end && i < ref.size(); ++i) {
        const long j = static_cast<long>(i) + lag;
        // Where test has no sample it counts as silence, so the error there is the reference
        // itself. A test signal missing over the whole range gives 0 dB.
        const double t = (j >= 0 && j < static_cast<long>(test.size())) ? test[j] : 0.0;
        sig += double(ref[i]) * ref[i];
        err += (t - ref[i]) * (t - ref[i]);
    }
    // An exact match, or an empty range, gives a fixed 200 dB in place of a division by zero.
    if (err == 0.0)
        return 200.0;
    return 10.0 * std::log10(sig / err);
}

// The range is cut at the end of v; an empty one gives 0.
double Peak(const std::vector<float>& v, size_t begin, size_t end) {
    double p = 0.0;
    for (size_t i = begin; i < end && i < v.size(); ++i)
        p = std::max(p, std::fabs(double(v[i])));
    return p;
}

// The result is not normalised: a sine of amplitude A over N samples gives about (A * N / 2)^2.
// Values are therefore comparable only between signals of equal length.
double ToneEnergy(const std::vector<float>& x, double frequency, int rate) {
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double phase = 2 * std::numbers::pi * frequency * double(i) / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return re * re + im * im;
}

int LoudestChannel(const Rows& channels, double frequency, int rate) {
    int best = -1;
    double bestEnergy = 0;
    for (size_t k = 0; k < channels.size(); ++k) {
        const double e = ToneEnergy(channels[k], frequency, rate);
        // The strict comparison with a start of 0 keeps -1 when all rows are silent, and the lower
        // row on a tie.
        if (e > bestEnergy) {
            bestEnergy = e;
            best = static_cast<int>(k);
        }
    }
    return best;
}

std::vector<float> HalveRate(const std::vector<float>& in) {
    std::vector<float> out(in.size() / 2);
    for (size_t k = 0; k < out.size(); ++k) {
        double s = 0.0;
        for (int i = 0; i < kDecimatorTapCount; ++i) {
            // The last tap meets in[2k] and earlier taps meet older samples, so no output depends
            // on later input. For k = 0 only the last tap finds a sample.
            const long n = static_cast<long>(2 * k) + i - (kDecimatorTapCount - 1);
            // Each tap is rounded to float before use, while the products and the sum stay in
            // double.
            if (n >= 0 && n < static_cast<long>(in.size()))
                s += static_cast<double>(static_cast<float>(kDecimatorTaps[i])) * in[n];
        }
        out[k] = static_cast<float>(s);
    }
    return out;
}

}  // namespace e2e
