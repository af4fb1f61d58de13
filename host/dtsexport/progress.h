// A progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

class ProgressBar {
public:
    ProgressBar(bool wanted, long long totalFrames);
    void update(long long frames);
    // Clears the bar's line.
    void finish();

private:
    bool enabled;
    long long total;
    int lastPercent = -1;
};
