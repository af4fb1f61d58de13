// The failure that ends an export, with the exit status it answers.
#pragma once

#include <string>

#include "corvanetypes.h"

inline constexpr int kExportFailed = 1;  // the export failed
inline constexpr int kExportUsage = 2;   // the options, the input and the settings do not go together

// Thrown by failExport and caught by the session, which writes the message and answers the status.
struct ExportFailure {
    int status;
    std::string message;
};

[[noreturn]] void failExport(const std::string& message, int status = kExportFailed);

// Why the handler's encoder did not open, by its answer: the settings refused unless the answer
// names another cause.
std::string refusalOf(Corvane::tresult answer);
// The cause of an export that ran out of memory, wherever it did.
inline constexpr const char* kNoMemory = "not enough memory";

// The failure of a handler whose effect, beside it, could not be loaded.
[[noreturn]] void failEffectNotLoaded(const std::string& handlerPath);
