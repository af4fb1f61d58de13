// ProgressBar: redrawn when the whole percentage changes.
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

// Requiring a total above 0 also keeps the division in update from dividing by zero.
ProgressBar::ProgressBar(bool wanted, long long totalFrames)
    : enabled(wanted && isatty(STDERR_FILENO) == 1 && totalFrames > 0), total(totalFrames) {}

void ProgressBar::update(long long frames) {
    if (!enabled) {
        return;
    }
    // Frames beyond the total stay at 100, so the fill never exceeds the bar's width.
    const int percent = static_cast<int>(frames >= total ? 100 : frames * 100 / total);
    if (percent == lastPercent) {
        return;
    }
    lastPercent = percent;
    constexpr int kWidth = 40;
    // 50 percent fills 20 of the 40 cells.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), percent);
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (enabled && lastPercent >= 0) {
        // Sixty blanks cover the 47 columns update draws; a bar never drawn leaves nothing to
        // clear.
        std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
    }
}
