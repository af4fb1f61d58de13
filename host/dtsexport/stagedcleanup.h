// Staged files removed when a signal whose default action ends the process (Ctrl-C, Ctrl-\, SIGTERM,
// SIGHUP, SIGPIPE, SIGXFSZ, ...) ends the export.
#pragma once

#include <csignal>
#include <string>

namespace stagedcleanup {

// A staged file is made, renamed and removed relative to its folder's descriptor, opened when the
// file is made and kept with its note: it is removed wherever the folder went meanwhile, and never
// from a folder or link that took the folder's name.

// Creates the file name in folder ("" for the current one) as openat(2) with O_CREAT | O_EXCL, and
// notes it for removal should one of the signals end the process; the handlers are set at the first
// file. The fd, or -1 with errno.
int create(const std::string& folder, const std::string& name, int flags, int mode);
// The descriptor of the folder the file was made in (O_PATH), or -1 when the file is not noted.
int folderOf(const std::string& name);
// Where the file is now (the folder's present path, from the kernel, and the name).
std::string whereIs(const std::string& name);
// Removes the file and forgets it (after a failed or abandoned export): 0, or the errno of the removal.
int remove(const std::string& name);
// Renames the file to target, a name in the same folder, and forgets it; false with errno when the
// rename fails.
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
