// Standard input of the hosts that show a window, polled without blocking.
#include "consoleinput.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace hostconsole {

bool enterPressed(bool& inputOpen) {
    if (!inputOpen) {
        return false;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) {
        return false;
    }
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        inputOpen = false;
        return false;
    }
    return std::memchr(buffer, '\n', static_cast<size_t>(got)) != nullptr;
}

}  // namespace hostconsole
