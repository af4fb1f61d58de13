// stagedcleanup: a fixed table of staged names that a signal handler can unlink without allocating.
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
// The names of the staged files not yet renamed or removed. An export stages eight at most (the
// output, six monitor files and a preset): the rest is room to spare.
constexpr int kSlots = 16;

char names[kSlots][PATH_MAX];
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
            ::unlink(names[slot]);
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

void forget(const std::string& name) {
    if (const int slot = slotOf(name); slot >= 0) {
        used[slot] = 0;
    }
}

}  // namespace

int create(const std::string& name, int flags, int mode) {
    const SignalsHeld held;
    const int slot = freeSlot();
    if (slot < 0 || name.size() >= sizeof names[0]) {
        errno = slot < 0 ? EMFILE : ENAMETOOLONG;
        return -1;
    }
    installHandlers();
    const int fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
        std::memcpy(names[slot], name.c_str(), name.size() + 1);
        used[slot] = 1;
    }
    return fd;
}

void remove(const std::string& name) {
    const SignalsHeld held;
    ::unlink(name.c_str());
    forget(name);
}

bool rename(const std::string& name, const std::string& target) {
    const SignalsHeld held;
    if (std::rename(name.c_str(), target.c_str()) != 0) {
        return false;
    }
    forget(name);
    return true;
}

}  // namespace stagedcleanup
