// Staged files removed when a signal whose default action ends the process (Ctrl-C, Ctrl-\, SIGTERM,
// SIGHUP, SIGPIPE, SIGXFSZ, ...) ends the export.
#pragma once

#include <csignal>
#include <string>

namespace stagedcleanup {

// Creates the file name (as open(2) with O_CREAT | O_EXCL) and notes it for removal should one of
// the signals end the process; the handlers are set at the first file. The fd, or -1 with errno.
int create(const std::string& name, int flags, int mode);
// Removes the file and its note (after a failed or abandoned export).
void remove(const std::string& name);
// Renames the file to target and forgets it; false with errno when the rename fails.
bool rename(const std::string& name, const std::string& target);

// While one lives the signals wait (all but those a fault raises), and act when it goes: what it
// guards happens whole or not at all.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before;
};

}  // namespace stagedcleanup
