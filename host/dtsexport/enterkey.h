// Where the window of dtsexport --edit takes an Enter from: standard input, or the terminal when
// standard input carries the audio.
#pragma once

#include <string>

class EnterKey {
public:
    // input: the export's input, "-" for standard input.
    explicit EnterKey(const std::string& input);
    ~EnterKey();
    EnterKey(const EnterKey&) = delete;
    EnterKey& operator=(const EnterKey&) = delete;

    // False when the audio is on standard input and no terminal is there: only closing the window
    // ends it.
    bool available() const { return fd >= 0; }
    // True once a line came.
    bool pressed();

private:
    int fd = -1;
    bool ownsFd = false;
    bool open = true;
};
