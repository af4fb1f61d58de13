// stagedcleanup: a fixed table of staged names that a signal handler can unlink without allocating.
#include "stagedcleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace stagedcleanup {
namespace {

constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kSlots = 16;  // an export stages the output, six monitor files and a preset at most

char names[kSlots][PATH_MAX];
volatile sig_atomic_t used[kSlots];

// The signals that end an export.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kSignals) {
        sigaddset(&set, number);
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

// A signal the user had ignored (nohup, a background job) stays ignored.
void installHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction action {};
    action.sa_handler = removeStagedAndDie;
    action.sa_mask = endingSignals();
    for (const int number : kSignals) {
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(number, &action, nullptr);
        }
    }
}

// The signals wait while the table and the file system change together.
class Held {
public:
    Held() {
        const sigset_t set = endingSignals();
        pthread_sigmask(SIG_BLOCK, &set, &before);
    }
    ~Held() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t before;
};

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
    const Held held;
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
    const Held held;
    ::unlink(name.c_str());
    forget(name);
}

bool rename(const std::string& name, const std::string& target) {
    const Held held;
    if (std::rename(name.c_str(), target.c_str()) != 0) {
        return false;
    }
    forget(name);
    return true;
}

}  // namespace stagedcleanup
