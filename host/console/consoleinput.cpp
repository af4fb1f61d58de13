// Standard input of the hosts that show a window, polled without blocking.
#include "consoleinput.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace hostconsole {

bool enterPressed(bool& inputOpen) {
    return enterPressed(STDIN_FILENO, inputOpen);
}

bool enterPressed(int fd, bool& inputOpen) {
    if (!inputOpen || fd < 0) {
        return false;
    }
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) {
        return false;
    }
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
        inputOpen = false;
        return false;
    }
    return std::memchr(buffer, '\n', static_cast<size_t>(got)) != nullptr;
}

}  // namespace hostconsole
