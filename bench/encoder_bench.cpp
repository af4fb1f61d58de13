// Encoder speed: 32 s of 5.1 at 48 kHz (1509750 bit/s) and of stereo at 44.1 kHz, as realtime factors.
// `dts_encoder_bench --write-input=DIR` writes the same inputs as WAVE files for bench/compare_ffmpeg.sh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DTSEncLib.h"
#include "StreamConfig.h"  // the mode-2 record as the tests fill it

namespace {

constexpr double kSeconds = 32.0;

struct Case {
    const char* file;  // input WAVE name for the comparison script
    int32_t rate, amode, lfe, bitRate, rows, monitor;
};
const Case kFiveOne{"surround51_48k", 48000, 9, 2, 1509750, 6, 0};
const Case kFiveOneMonitor{"surround51_48k", 48000, 9, 2, 1509750, 6, 1};
const Case kStereo{"stereo_44k", 44100, 2, 0, 1234800, 2, 0};

// Music-like input on the 24-bit scale: a few tones per channel over noise; the LFE row low tones.
std::vector<std::vector<float>> MakeInput(const Case& c) {
    const size_t n = static_cast<size_t>(kSeconds * c.rate);
    std::vector<std::vector<float>> rows(c.rows, std::vector<float>(n));
    for (int r = 0; r < c.rows; ++r) {
        std::mt19937 rng(77 + r);
        std::normal_distribution<double> noise(0.0, 0.03);
        const bool lfe = c.lfe && r == c.rows - 1;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / c.rate;
            double v = 0.0;
            if (lfe) {
                v = 0.3 * std::sin(2.0 * std::numbers::pi * 50.0 * t);
            } else {
                for (int k = 1; k <= 4; ++k)
                    v += 0.08 * std::sin(2.0 * std::numbers::pi * (110.0 * (r + 1) * k + 13.0 * k) * t) *
                         (0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 0.7 * k * t));
                v += noise(rng);
            }
            rows[r][i] = static_cast<float>(v * 8388608.0);
        }
    }
    return rows;
}

void EncodeAll(const Case& c, const std::vector<std::vector<float>>& input, std::ostream& msg) {
    DTSEncConfig cfg{};
    enctest::FillMode2Record(cfg, &msg, c.rate, c.bitRate, c.amode, c.lfe);
    cfg.nMonitor = c.monitor;
    cfg.nInputCh = c.rows;
    DTSEncInit(&cfg);
    const size_t n = input[0].size();
    for (size_t at = 0; at < n; at += cfg.nBlockSamples) {
        const size_t len = std::min<size_t>(cfg.nBlockSamples, n - at);
        for (int r = 0; r < c.rows; ++r) {
            float* dst = cfg.pInBuf + r * cfg.nInStride;
            std::memcpy(dst, input[r].data() + at, len * sizeof(float));
            std::memset(dst + len, 0, (cfg.nBlockSamples - len) * sizeof(float));
        }
        DTSEncEncodeBlock(&cfg);
        benchmark::DoNotOptimize(cfg.pBitStream[0]);
    }
    DTSEncClose(&cfg);
}

// Made once per case: the benchmark function runs several times while the library settles its timing.
const std::vector<std::vector<float>>& InputOf(const Case& c) {
    static std::map<const Case*, std::vector<std::vector<float>>> inputs;
    auto it = inputs.find(&c);
    if (it == inputs.end())
        it = inputs.emplace(&c, MakeInput(c)).first;
    return it->second;
}

void BM_Encode(benchmark::State& state, const Case& c) {
    const auto& input = InputOf(c);
    std::ostringstream msg;
    for (auto _ : state) {
        EncodeAll(c, input, msg);
        msg.str("");
    }
    // Seconds of audio per second of wall-clock time.
    state.counters["realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Encode, Surround51_48k_1509750, kFiveOne)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Encode, Surround51_48k_1509750_Monitor, kFiveOneMonitor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Encode, Stereo_44k_1234800, kStereo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void Put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 24-bit WAVE (extensible, speaker mask FL FR FC LFE SL SR for 5.1); our rows are C L R SL SR LFE.
void WriteWave(const std::string& path, const Case& c) {
    const auto rows = MakeInput(c);
    std::vector<int> order(c.rows);
    for (int r = 0; r < c.rows; ++r)
        order[r] = r;
    if (c.rows == 6)
        order = {1, 2, 0, 5, 3, 4};
    const uint32_t frames = static_cast<uint32_t>(rows[0].size()), align = 3 * c.rows;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    Put(out, 4 + 8 + 40 + 8 + frames * align, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 40, 4);
    Put(out, 0xFFFE, 2);
    Put(out, c.rows, 2);
    Put(out, c.rate, 4);
    Put(out, c.rate * align, 4);
    Put(out, align, 2);
    Put(out, 24, 2);
    Put(out, 22, 2);
    Put(out, 24, 2);
    Put(out, c.rows == 6 ? 0x60F : 0x3, 4);
    static const uint8_t kPcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    out.write(reinterpret_cast<const char*>(kPcmGuid), 16);
    out.write("data", 4);
    Put(out, frames * align, 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < c.rows; ++ch) {
            const long v = std::clamp(std::lround(rows[order[ch]][i]), -8388608L, 8388607L);
            Put(out, static_cast<uint32_t>(static_cast<int32_t>(v)), 3);
        }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write-input=", 14) == 0) {
            const std::string dir = argv[i] + 14;
            WriteWave(dir + "/" + kFiveOne.file + ".wav", kFiveOne);
            WriteWave(dir + "/" + kStereo.file + ".wav", kStereo);
            return 0;
        }
    // The library writes its report "DTSEncLib.log" into the current directory: keep it out of the caller's.
    const auto previous = std::filesystem::current_path();
    std::string scratch = (std::filesystem::temp_directory_path() / "dts_bench_XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr)
        return 1;
    std::filesystem::current_path(scratch);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
    return 0;
}
