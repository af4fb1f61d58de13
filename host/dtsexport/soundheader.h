// What a WAVE or AIFF file's own header says of its audio: where it starts and how long it is, to
// read a stream without seeking and to tell a file cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes a header is looked for in: the format and data chunks begin within them.
inline constexpr std::size_t kSoundHeaderBytes = 64 * 1024;

struct SoundHeader {
    // "WAVE" (RIFF, RIFX, RF64), "AIFF" (AIFF, AIFF-C), "FLAC", "CAF", or empty for another kind.
    std::string form;
    long long dataOffset = -1;  // the first byte of the audio, -1 when not among the bytes
    long long dataBytes = -1;   // the audio's length, -1 when the header does not say
    long long frames = -1;      // the frames the header gives, -1 when it does not say
    double rate = -1;           // the sample rate the header gives in Hz, -1 when it is not among the bytes
};

// The header in the first bytes of a file or stream, every size checked against the bytes. A size
// a streaming writer leaves before it knows the length (0, 0xFFFFFFFF, or one near the 2 GiB a
// 32-bit size allows, as sox writes) says nothing.
SoundHeader readSoundHeader(const std::vector<uint8_t>& bytes);

// The header of the file at path; empty (no form) for a file that cannot be read.
SoundHeader soundHeaderOfFile(const std::string& path);
