// The command line of dtsexport.
#pragma once

#include <optional>
#include <string>

struct ExportOptions {
  std::string input;   // empty: the built-in demo signal
  std::string output;  // empty: derived from the input
  std::string handler;
  std::optional<std::string> layout;      // "1/0" ... "3/2"
  std::optional<bool> lfe;
  std::optional<int> dataRate;            // bit/s
  std::optional<bool> motorola;           // byte order
  std::optional<bool> waveHeader;
  std::optional<int> sampleRate;          // 44100 or 48000; 0 = keep the input's
  bool use441 = false;
  bool cpt = false;
  bool surroundAttenuation = false;
  bool monitor = false;
  std::string presetFile;
  std::string savePresetFile;
  bool quiet = false;
  bool edit = false;  // show the DTS settings in a window before the export
};

enum class ParseResult { Run, Help, Version, Error };

ParseResult parseExportOptions(int argc, char** argv, ExportOptions& options, std::string& error);
const char* exportUsage();
