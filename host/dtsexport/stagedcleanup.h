// Staged files removed when a signal (Ctrl-C, SIGTERM, SIGHUP, SIGPIPE) ends the export.
#pragma once

#include <string>

namespace stagedcleanup {

// Creates the file name (as open(2) with O_CREAT | O_EXCL) and notes it for removal should one of
// the signals end the process; the handlers are set at the first file. The fd, or -1 with errno.
int create(const std::string& name, int flags, int mode);
// Removes the file and its note (after a failed or abandoned export).
void remove(const std::string& name);
// Renames the file to target and forgets it; false with errno when the rename fails.
bool rename(const std::string& name, const std::string& target);

}  // namespace stagedcleanup
