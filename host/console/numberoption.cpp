// A number given to an option on a host's command line.
#include "numberoption.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hostconsole {

namespace {

// Each type read by its own conversion, so a float is rounded once, from the text.
template <typename Number, typename Convert>
bool readAs(const NumberOption& option, const char* text, Number& value, Convert convert) {
    char* end = nullptr;
    value = convert(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || !(value > 0 && value <= option.highest)) {
        std::fprintf(stderr, "%s: %s takes %s, not \"%s\"\n", option.program, option.name, option.takes, text);
        return false;
    }
    return true;
}

}  // namespace

bool readNumber(const NumberOption& option, const char* text, double& value) {
    return readAs(option, text, value, [](const char* from, char** end) { return std::strtod(from, end); });
}

bool readNumber(const NumberOption& option, const char* text, float& value) {
    return readAs(option, text, value, [](const char* from, char** end) { return std::strtof(from, end); });
}

}  // namespace hostconsole
