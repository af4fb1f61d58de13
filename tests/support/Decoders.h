// Test support: the one way the tests run a tool such as the independent decoders (ffmpeg, ffprobe,
// dcadec), and what they make of its log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enctest {

// Runs a shell command with its standard output and error written to files; its exit status.
int RunTool(const std::string& command, const std::string& outFile, const std::string& errFile);

// A file's whole content; empty when it cannot be read.
std::string ReadText(const std::string& file);
std::vector<uint8_t> ReadBytes(const std::string& file);

// The log as a terminal shows it: of each line only what follows its last carriage return. dcadec
// reports its progress every half second in lines that end in a carriage return, so that a slow run
// (a loaded machine) has its next line, a "skip" or the frame count, behind such a report.
std::string WithoutProgressReports(const std::string& log);

// The log less ffmpeg's notes that the frequency-extension region (empty by design) holds no X96
// stream, and their "Last message repeated" lines.
std::string WithoutX96Notes(const std::string& log);

}  // namespace enctest
