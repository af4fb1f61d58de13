// A number given to an option on a host's command line, refused with a word when it is none.
#pragma once

namespace hostconsole {

struct NumberOption {
    const char* program;  // the name messages start with
    const char* name;     // "--rate"
    const char* takes;    // what the refusal says the option takes
    double highest;       // the largest number taken, infinity for no bound
};

// The whole text as a number above 0 and up to option.highest; anything else (no number, a number
// followed by more, infinity, not a number) is refused with
// "<program>: <name> takes <takes>, not "<text>"" on standard error.
bool readNumber(const NumberOption& option, const char* text, double& value);
bool readNumber(const NumberOption& option, const char* text, float& value);

}  // namespace hostconsole
