// EnterKey: standard input unless the input is read from it, then the controlling terminal.
#include "enterkey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "consoleinput.h"

namespace {

// "-", or a name of the file standard input is (/dev/stdin, /proc/self/fd/0, the FIFO it reads).
bool readsStandardInput(const std::string& input) {
    if (input == "-") {
        return true;
    }
    struct stat named {};
    struct stat standard {};
    return !input.empty() && ::stat(input.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &standard) == 0 &&
           named.st_dev == standard.st_dev && named.st_ino == standard.st_ino;
}

}  // namespace

EnterKey::EnterKey(const std::string& input) {
    if (!readsStandardInput(input)) {
        fd = STDIN_FILENO;
        return;
    }
    fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ownsFd = fd >= 0;
}

EnterKey::~EnterKey() {
    if (ownsFd) {
        ::close(fd);
    }
}

bool EnterKey::pressed() {
    return hostconsole::enterPressed(fd, open);
}
