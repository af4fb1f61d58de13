// Test signals of the end-to-end checks: one programme of segments per stream, made per channel row.
#include "E2eSignals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace e2e {

namespace {

// Signals are computed as fractions of full scale and multiplied by this 2^23 only when stored.
constexpr double kFullScale = 8388608.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Share of the programme taken by each segment, in order.
struct SegmentShare {
    Segment kind;
    double share;
};
// The shares add up to 1. MakeProgramme lays the segments out in this order, so a changed share
// moves every later one.
constexpr SegmentShare kShares[] = {{Segment::Silence, 0.06}, {Segment::MultiTone, 0.22},
                                    {Segment::Noise, 0.22},   {Segment::Sweep, 0.18},
                                    {Segment::Bursts, 0.18},  {Segment::NearFullScale, 0.14}};

// Five tones of 0.08 stay within 0.4 of full scale together. Each row raises all of them by
// another 3 %, so that rows can be told apart: 1000 Hz becomes 1060 Hz in row 2.
double MultiTone(int row, double t) {
    static constexpr double kTones[] = {220.0, 1000.0, 3150.0, 7000.0, 12500.0};
    double v = 0.0;
    for (int k = 0; k < 5; ++k)
        v += 0.08 * std::sin(kTwoPi * kTones[k] * (1.0 + 0.03 * row) * t + 0.7 * k + row);
    return v;
}

// The two amplitudes add up to at most 0.45 of full scale.
double LowTones(double t) {
    return 0.25 * std::sin(kTwoPi * 35.0 * t) + 0.2 * std::sin(kTwoPi * 60.0 * t + 1.0);
}

// Logarithmic sweep from 30 Hz to `top` over `length` seconds.
double Sweep(double t, double length, double top) {
    // The frequency at time t is 30 * exp(k * t), which reaches top at t = length. The sine takes
    // the integral of that as its phase; using frequency times t would sweep too far. With top at
    // 20000, the middle of the sweep is at about 775 Hz.
    const double f0 = 30.0, k = std::log(top / f0) / length;
    return 0.5 * std::sin(kTwoPi * f0 * (std::exp(k * t) - 1.0) / k);
}

// Voiced bursts: 60 ms of a 20-harmonic tone that starts at full level within one sample and decays,
// then 90 ms of silence.
double Burst(int row, double t) {
    const double period = 0.150, on = 0.060;
    // Each row is shifted by another 21 ms, so the attacks do not fall together: at t = 0 row 0
    // starts a burst while row 1 is 21 ms into its own.
    const double phase = std::fmod(t + 0.021 * row, period);
    if (phase >= on)
        return 0.0;
    const double f0 = 140.0 + 15.0 * row;
    double v = 0.0;
    for (int h = 1; h <= 20 && h * f0 < 16000.0; ++h)
        v += std::sin(kTwoPi * h * f0 * t) / h;
    // The envelope follows the time since the burst began and has fallen to exp(-2.4), about 0.09,
    // when the burst is cut off at 60 ms.
    return 0.25 * v * std::exp(-phase / 0.025);
}

// In-place radix-2 FFT (inverse when `inverse`), unscaled; size a power of two.
void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting up from the top bit: for n = 8, i =
    // 1, 2, 3 give j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of length len, doubling until the whole array
    // is covered.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, (inverse ? kTwoPi : -kTwoPi) / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> z = 1.0;
            for (size_t k = 0; k < len / 2; ++k, z *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * z;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Pink noise (equal power per octave) from 20 Hz to `top`, nothing above: made in the frequency domain
// with random phases, scaled to the RMS value `rms` (fraction of full scale).
std::vector<double> PinkNoise(size_t length, int sampleRate, double top, double rms, unsigned seed) {
    size_t n = 1;
    while (n < length)
        n <<= 1;
    std::vector<std::complex<double>> spectrum(n, 0.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0.0, kTwoPi);
    // The constant term and the bin at half the sample rate stay zero.
    for (size_t k = 1; k < n / 2; ++k) {
        const double f = double(k) * sampleRate / double(n);
        if (f < 20.0 || f > top)
            continue;
        // An amplitude of 1 / sqrt(f) means power of 1 / f, which sums to the same amount over
        // each octave.
        spectrum[k] = std::polar(1.0 / std::sqrt(f), phase(rng));
        // The mirrored conjugate makes the inverse transform real, so taking only the real part
        // below loses nothing.
        spectrum[n - k] = std::conj(spectrum[k]);
    }
    Fft(spectrum, true);
    std::vector<double> v(length);
    double energy = 0.0;
    for (size_t i = 0; i < length; ++i)
        energy += spectrum[i].real() * spectrum[i].real();
    // Measured over the samples that are kept, this sets the RMS value whatever the FFT's gain or
    // the cut from n to length. At least one bin must lie in the band, or energy is 0.
    const double scale = rms / std::sqrt(energy / double(length));
    for (size_t i = 0; i < length; ++i)
        v[i] = spectrum[i].real() * scale;
    return v;
}

}  // namespace

std::string Name(Segment s) {
    switch (s) {
    case Segment::Silence: return "silence";
    case Segment::MultiTone: return "multi-tone";
    case Segment::Noise: return "noise";
    case Segment::Sweep: return "sweep";
    case Segment::Bursts: return "bursts";
    case Segment::NearFullScale: return "near-full-scale";
    }
    return "?";
}

Programme MakeProgramme(int sampleRate, int rows, int lfeRow, double seconds) {
    Programme p;
    const size_t total = static_cast<size_t>(seconds * sampleRate);
    size_t at = 0;
    for (const SegmentShare& part : kShares) {
        const size_t len = static_cast<size_t>(part.share * total);
        p.spans.push_back({part.kind, at, at + len});
        at += len;
    }
    // Each segment length is rounded down, so the rows are sized by the sum of the spans, which
    // can be slightly below total.
    p.rows.assign(rows, std::vector<float>(at, 0.0f));
    // Keeps the sweep below half the sample rate: 14400 Hz at 32000, 20000 Hz at 48000.
    const double top = std::min(20000.0, 0.45 * sampleRate);
    for (int r = 0; r < rows; ++r) {
        const SegmentSpan& noiseSpan = *std::find_if(p.spans.begin(), p.spans.end(),
                                                     [](const SegmentSpan& x) { return x.kind == Segment::Noise; });
        // The seed differs per row but is fixed, so rows get different noise and runs repeat.
        const std::vector<double> noise =
            PinkNoise(noiseSpan.end - noiseSpan.begin, sampleRate, std::min(19000.0, 0.4 * sampleRate), 0.1, 1234 + r);
        for (const SegmentSpan& s : p.spans)
            for (size_t n = s.begin; n < s.end; ++n) {
                const double t = double(n) / sampleRate, local = double(n - s.begin) / sampleRate;
                double v = 0.0;
                // Silence is tested before the LFE row and so applies to it too; in all other
                // segments that row gets the low tones.
                if (s.kind == Segment::Silence)
                    v = 0.0;
                else if (r == lfeRow)
                    v = LowTones(t);
                else if (s.kind == Segment::MultiTone)
                    v = MultiTone(r, t);
                else if (s.kind == Segment::Noise)
                    v = noise[n - s.begin];
                else if (s.kind == Segment::Sweep)
                    v = Sweep(local, double(s.end - s.begin) / sampleRate, top);
                else if (s.kind == Segment::Bursts)
                    v = Burst(r, local);
                else
                    v = 0.98 * std::sin(kTwoPi * (997.0 + 50.0 * r) * t);
                p.rows[r][n] = static_cast<float>(v * kFullScale);
            }
    }
    return p;
}

}  // namespace e2e
