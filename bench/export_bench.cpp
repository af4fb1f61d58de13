// Export speed and memory: 1 and 10 minutes of 5.1 at 48 kHz exported by dtsexport's session (in
// process, through DTSExportHandler.so and TaveloDTSEncoder.so), beside the encoder library alone
// on the same signal. Counters: realtime factor, and the process's peak resident size, which must
// not grow with the length of the export (the audio is streamed, not buffered).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "DTSEncLib.h"
#include "exportsession.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 6;  // WAV order: L, R, C, LFE, SL, SR

// A few tones per channel over a quiet hiss, full scale 1.0.
void fill(std::vector<float>& frames, long long first) {
    const std::size_t n = frames.size() / kChannels;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(first + static_cast<long long>(i)) / kRate;
        for (int c = 0; c < kChannels; ++c) {
            double v = 0.0;
            for (int k = 1; k <= 3; ++k) {
                v += 0.08 * std::sin(2.0 * std::numbers::pi * (c == 3 ? 40.0 * k : 110.0 * (c + 1) * k) * t);
            }
            const uint32_t hash = static_cast<uint32_t>((first + static_cast<long long>(i)) * 2654435761u + c * 40503u);
            frames[i * kChannels + static_cast<std::size_t>(c)] = static_cast<float>(v + (hash % 1000) * 2e-5 - 0.01);
        }
    }
}

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / ("dtsexport-bench-" + std::to_string(::getpid()));
}

// The input file of that many minutes, written once per run.
std::string inputOf(int minutes) {
    std::filesystem::create_directories(benchFolder());
    const std::string path = (benchFolder() / (std::to_string(minutes) + "min.wav")).string();
    if (std::filesystem::exists(path)) {
        return path;
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(static_cast<std::size_t>(kRate) * kChannels);
    for (long long second = 0; second < minutes * 60LL; ++second) {
        fill(frames, second * kRate);
        sf_writef_float(file, frames.data(), kRate);
    }
    sf_close(file);
    return path;
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Export51(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    ExportOptions options;
    options.input = inputOf(minutes);
    options.output = (benchFolder() / "export.dts").string();
    options.handler = DTSEXPORT_DEFAULT_HANDLER;
    options.quiet = true;
    std::ostringstream messages;
    for (auto _ : state) {
        if (runExport(options, messages) != 0) {
            state.SkipWithError(messages.str().c_str());
            break;
        }
    }
    state.counters["realtime"] =
        benchmark::Counter(minutes * 60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

// The encoder library on the same signal, made beforehand, copied block by block into its rows.
void BM_Library51(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    const long long total = minutes * 60LL * kRate;
    std::vector<float> signal(static_cast<std::size_t>(total) * kChannels);
    fill(signal, 0);
    std::ostringstream messages;
    const int rowOfChannel[kChannels] = {1, 2, 0, 5, 3, 4};  // AMODE 9 rows C, L, R, SL, SR, then LFE
    for (auto _ : state) {
        DTSEncConfig config{};
        config.pMsgStream = &messages;
        config.nEncMode = 2;
        config.nDialNorm = 31;
        config.nSampFreq = kRate;
        config.nBitRate = 1509750;
        config.nLFE = 2;
        config.AMODE = 9;
        config.cByteOrder = 'm';
        config.nPCMR = 24;
        config.nInputCh = 6;
        DTSEncInit(&config);
        for (long long first = 0; first + 4096 <= total; first += 4096) {
            const float* frames = signal.data() + first * kChannels;
            for (int c = 0; c < kChannels; ++c) {
                float* row = config.pInBuf + rowOfChannel[c] * config.nInStride;
                for (int i = 0; i < 4096; ++i) {
                    row[i] = frames[i * kChannels + c] * 8388608.0f;
                }
            }
            DTSEncEncodeBlock(&config);
            benchmark::DoNotOptimize(config.pBitStream[0]);
        }
        DTSEncClose(&config);
    }
    state.counters["realtime"] =
        benchmark::Counter(minutes * 60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Export51)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Library51)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The inputs (several hundred megabytes) go with the run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directories(benchFolder());
    std::filesystem::current_path(benchFolder());  // the library writes its report here
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(benchFolder());
    return 0;
}
