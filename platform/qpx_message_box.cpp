// Stand-in for the system-modal message box of the platform: the text goes to the error stream.
#include "qpx_message_box.h"

#include <cstdio>

void qpxShowSystemModalMessage(const char* text, const char* caption) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}
