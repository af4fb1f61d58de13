// stagedcleanup: a fixed table of staged names and their folders that a signal handler can unlink
// without allocating.
#include "stagedcleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace stagedcleanup {
namespace {

// The signals whose default action ends the process; the real-time ones are added to them.
constexpr std::array<int, 22> kSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                          SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                          SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
// Of them, those the running code raises by a fault: never held, as the kernel would end the process
// at once on a held one and a sanitizer would lose its report.
constexpr std::array<int, 7> kFaults = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
// The staged files not yet renamed or removed, each by its folder's descriptor and its name there.
// An export stages eight at most (the output, six monitor files and a preset): the rest is room to
// spare. A staged name is short, whatever the name it replaces.
constexpr int kSlots = 16;
constexpr std::size_t kNameSize = 64;

char names[kSlots][kNameSize];
int folders[kSlots];
volatile sig_atomic_t used[kSlots];

template <typename Action>
void forEachEndingSignal(Action action) {
    for (const int number : kSignals) {
        action(number);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        action(number);
    }
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    forEachEndingSignal([&set](int number) { sigaddset(&set, number); });
    return set;
}

sigset_t heldSignals() {
    sigset_t set = endingSignals();
    for (const int number : kFaults) {
        sigdelset(&set, number);
    }
    return set;
}

extern "C" void removeStagedAndDie(int number) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (used[slot] != 0) {
            ::unlinkat(folders[slot], names[slot], 0);
        }
    }
    // The default action, once this handler returns, ends the process with the signal's status.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// Only a signal left to its default action is taken: one the user ignores (nohup, a background
// job) stays ignored, and one a tool catches (a sanitizer's SIGSEGV) stays the tool's.
void installHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction action {};
    action.sa_handler = removeStagedAndDie;
    action.sa_mask = endingSignals();
    forEachEndingSignal([&action](int number) {
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL) {
            ::sigaction(number, &action, nullptr);
        }
    });
}

}  // namespace

SignalsHeld::SignalsHeld() {
    const sigset_t set = heldSignals();
    pthread_sigmask(SIG_BLOCK, &set, &before);
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

namespace {

int slotOf(const std::string& name) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (used[slot] != 0 && name == names[slot]) {
            return slot;
        }
    }
    return -1;
}

int freeSlot() {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (used[slot] == 0) {
            return slot;
        }
    }
    return -1;
}

// The slot is free before its folder is closed: the handler never meets a descriptor that went.
void forget(int slot) {
    used[slot] = 0;
    ::close(folders[slot]);
}

}  // namespace

int create(const std::string& folder, const std::string& name, int flags, int mode) {
    const SignalsHeld held;
    const int slot = freeSlot();
    if (slot < 0 || name.size() >= kNameSize) {
        errno = slot < 0 ? EMFILE : ENAMETOOLONG;
        return -1;
    }
    installHandlers();
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = folderFd < 0 ? -1 : ::openat(folderFd, name.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd < 0) {
        const int cause = errno;
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        errno = cause;
        return -1;
    }
    std::memcpy(names[slot], name.c_str(), name.size() + 1);
    folders[slot] = folderFd;
    used[slot] = 1;
    return fd;
}

int folderOf(const std::string& name) {
    const int slot = slotOf(name);
    return slot < 0 ? -1 : folders[slot];
}

std::string whereIs(const std::string& name) {
    const int slot = slotOf(name);
    char folder[PATH_MAX];
    const ssize_t length =
        slot < 0 ? -1 : ::readlink(("/proc/self/fd/" + std::to_string(folders[slot])).c_str(), folder, sizeof folder);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof folder)) {
        return name;
    }
    const std::string path(folder, static_cast<std::size_t>(length));
    return path + (path.back() == '/' ? "" : "/") + name;
}

int remove(const std::string& name) {
    const SignalsHeld held;
    const int slot = slotOf(name);
    if (slot < 0) {
        return 0;
    }
    const int cause = ::unlinkat(folders[slot], name.c_str(), 0) != 0 && errno != ENOENT ? errno : 0;
    forget(slot);
    return cause;
}

bool rename(const std::string& name, const std::string& target) {
    const SignalsHeld held;
    const int slot = slotOf(name);
    if (slot < 0) {
        errno = ENOENT;
        return false;
    }
    if (::renameat(folders[slot], name.c_str(), folders[slot], target.c_str()) != 0) {
        return false;
    }
    forget(slot);
    return true;
}

}  // namespace stagedcleanup
