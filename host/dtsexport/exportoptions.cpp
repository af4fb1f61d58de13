// Long GNU-style options of dtsexport.
#include "exportoptions.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "DTSEffectContract.h"

namespace {

// Turns the command's words into ExportOptions, or into a message for the first one refused.
// parseExportOptions drives getopt_long over its table; an option comes back as an Option value,
// which parseValue checks and stores, while longOptionError and shortOptionError word what getopt
// itself refuses. An option with a short letter has that letter as its value, so both spellings
// arrive as one; the long-only values start at 1000, clear of the letters and of the '?' that
// getopt answers on a refusal. Whether the options go together is not checked here.
enum Option {
    kHelp = 'h',
    kVersion = 'V',
    kOutput = 'o',
    kQuiet = 'q',
    kLayout = 1000,
    kLfe,
    kNoLfe,
    kRate,
    kByteOrder,
    kWaveHeader,
    kNoWaveHeader,
    kSampleRate,
    kUse441,
    kCpt,
    kSurroundAtten,
    kMonitor,
    kPreset,
    kSavePreset,
    kHandler,
    kEdit,
};

// The layouts --layout takes: those of front and rear channels ("A+B" and "LT+RT" come from a bank
// or the editor).
std::vector<std::string> optionLayouts() {
    std::vector<std::string> layouts;
    for (const DTSEffectContract::CodingMode& mode : DTSEffectContract::CodingModes) {
        // The slash is the whole test: "3/2" has one, "A+B" has none. isLayout and parseValue's
        // message both draw on this list, so the layouts offered are the ones taken.
        if (std::strchr(mode.layout, '/') != nullptr) {
            layouts.emplace_back(mode.layout);
        }
    }
    return layouts;
}

bool isLayout(const std::string& text) {
    const std::vector<std::string> layouts = optionLayouts();
    return std::find(layouts.begin(), layouts.end(), text) != layouts.end();
}

// "A, B or C".
std::string choices(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first name is tested for first, so a single one stands bare. Of three, the names get
        // "", ", " and " or " before them, which gives "A, B or C".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

std::string rateChoices() {
    std::vector<std::string> rates;
    for (const int32_t rate : DTSEffectContract::DataRates) {
        rates.push_back(std::to_string(rate));
    }
    return choices(rates);
}

// The data rate a --rate text names, 0 for none.
int bitRateOfText(const std::string& text) {
    for (const int32_t rate : DTSEffectContract::DataRates) {
        // The text is compared with the rate's own decimal spelling instead of being parsed, so
        // "754500x" or "0754500" names no rate and a long number cannot overflow.
        if (text == std::to_string(rate)) {
            return rate;
        }
    }
    return 0;
}

// A name left empty names no file: it is no way to ask for a default.
bool refusedAsEmpty(int option, const std::string& text, std::string& error) {
    // An empty string in these fields of ExportOptions already means that the option was not
    // given, so an empty name has to be refused before it is stored.
    static const std::pair<int, const char*> kNamed[] = {
        {kOutput, "-o/--output"}, {kPreset, "--preset"}, {kSavePreset, "--save-preset"}};
    for (const auto& [named, spelling] : kNamed) {
        if (option == named && text.empty()) {
            error = std::string(spelling) + " needs a file name, not an empty one";
            return true;
        }
    }
    return false;
}

// Checks and stores one option; false comes with error set. An option given twice keeps its later
// value, as with --lfe --no-lfe, which ends as false. What was stored before a refusal stays in
// options, so they are complete only when parsing answers Run.
bool parseValue(int option, const char* arg, ExportOptions& options, std::string& error) {
    // getopt leaves optarg null for an option without a value, and a std::string must not be built
    // from null.
    const std::string text = arg != nullptr ? arg : "";
    if (refusedAsEmpty(option, text, error)) {
        return false;
    }
    switch (option) {
    case kOutput: options.output = text; return true;
    case kQuiet: options.quiet = true; return true;
    case kLayout:
        if (!isLayout(text)) {
            error = "unknown layout '" + text + "' (use " + choices(optionLayouts()) + ")";
            return false;
        }
        options.layout = text;
        return true;
    // The field is an optional: left unset it means neither option was given, and planLayout then
    // asks the preset or the input. Storing false for --no-lfe is therefore not the same as
    // storing nothing.
    case kLfe: options.lfe = true; return true;
    case kNoLfe: options.lfe = false; return true;
    case kRate: {
        const int rate = bitRateOfText(text);
        if (rate == 0) {
            error = "unknown data rate '" + text + "' (use " + rateChoices() + ")";
            return false;
        }
        options.dataRate = rate;
        return true;
    }
    case kByteOrder:
        if (text != "intel" && text != "motorola") {
            error = "unknown byte order '" + text + "' (use intel or motorola)";
            return false;
        }
        // Only the two accepted words get this far, so anything but "motorola" is "intel".
        options.motorola = text == "motorola";
        return true;
    case kWaveHeader: options.waveHeader = true; return true;
    case kNoWaveHeader: options.waveHeader = false; return true;
    case kSampleRate:
        if (text != "44100" && text != "48000" && text != "keep") {
            error = "unknown sample rate '" + text + "' (use 44100, 48000 or keep)";
            return false;
        }
        // 0 stands for "keep", which planRate tells from an unset rate by testing the optional
        // first. atoi sees only "44100" or "48000" here, as the check above let nothing else
        // through.
        options.sampleRate = text == "keep" ? 0 : std::atoi(arg);
        return true;
    case kUse441: options.use441 = true; return true;
    case kCpt: options.cpt = true; return true;
    case kSurroundAtten: options.surroundAttenuation = true; return true;
    case kMonitor: options.monitor = true; return true;
    case kPreset: options.presetFile = text; return true;
    case kSavePreset: options.savePresetFile = text; return true;
    case kHandler: options.handler = text; return true;
    case kEdit: options.edit = true; return true;
    default: error = "unknown option"; return false;
    }
}

constexpr const char* kShortOptions = "ho:qV";

// What getopt refused in a word "--name" or "--name=value": an unknown or ambiguous name (glibc takes
// any unique beginning of one), a value the option does not take, or one it lacks.
std::string longOptionError(const std::string& word, const option* options) {
    // The name runs from behind the dashes to the '='. In "--rate=5" the '=' is at 6, so 4
    // characters are taken, "rate". Without one, find answers npos, and npos - 2 is still far
    // longer than the word, so substr takes all the rest.
    const std::string name = word.substr(2, word.find('=') - 2);
    std::vector<const option*> matches;
    for (const option* o = options; o->name != nullptr; ++o) {
        // A full name wins over longer names that begin with it, so the beginnings gathered so far
        // are dropped.
        if (std::string_view(o->name) == name) {
            matches = {o};
            break;
        }
        if (std::string_view(o->name).starts_with(name)) {
            matches.push_back(o);
        }
    }
    if (matches.empty()) {
        return "unknown option '" + word + "'";
    }
    std::vector<std::string> names;
    for (const option* o : matches) {
        names.push_back(std::string("--") + o->name);
    }
    // "--l" begins both layout and lfe, which gives "it may be --layout or --lfe".
    if (matches.size() > 1) {
        return "option '" + word + "' is ambiguous: it may be " + choices(names);
    }
    // With one match the name was good, so the refusal concerns its value: "--quiet=1" brings one
    // that is not taken, and "--rate" as the last word lacks one.
    return matches[0]->has_arg == no_argument ? "option '" + names[0] + "' takes no argument"
                                              : "option '" + names[0] + "' needs an argument";
}

std::string shortOptionError(int letter, const char* letters) {
    // strchr given 0 would find the string's terminator, and at[1] would then read past the end. A
    // ':' behind the letter marks an option that takes a value, as in "o:".
    const char* at = letter > 0 ? std::strchr(letters, letter) : nullptr;
    const std::string name = std::string("-") + static_cast<char>(letter);
    return at != nullptr && at[1] == ':' ? "option " + name + " needs an argument" : "unknown option " + name;
}

}  // namespace

// This text is kept by hand. The error messages take their layouts and rates from the contract's
// tables, but the lists here do not follow them, so a change to those tables or to kOptions needs
// one here too.
const char* exportUsage() {
    return "Usage: dtsexport [OPTION]... [INPUT]\n"
           "Encode INPUT (WAV, AIFF or FLAC; the built-in demo signal when none is given) into a DTS\n"
           "file through the DTS export handler, as a host's audio export does.\n"
           "\n"
           "  -o, --output FILE        output file (default: INPUT's name with .dts, or demo.dts); - for\n"
           "                           a bare stream on standard output (with --no-wave-header or --cpt)\n"
           "      --layout L           1/0, 2/0, 3/0, 2/1, 3/1, 2/2 or 3/2 (default from the channels:\n"
           "                           1 1/0 (2/0 at 88.2 kHz), 2 2/0, 3 3/0, 4 2/2, 5 3/2, 6 3/2 with\n"
           "                           LFE; a mono input goes to L and R of a layout without C)\n"
           "      --lfe, --no-lfe      code the LFE channel or not\n"
           "      --rate R             754500, 1234800 or 1509750 bit/s\n"
           "      --byte-order B       intel or motorola (default: the bank's; motorola for a new one)\n"
           "      --wave-header, --no-wave-header\n"
           "                           write the stream inside a WAVE header (\"Save as DTS Wave File\")\n"
           "      --sample-rate S      44100, 48000, or keep (88200 and 96000 input pass unchanged)\n"
           "      --use-441            the WAVE header says 44100 Hz (48 kHz with a header only)\n"
           "      --cpt                bare stream without zero padding (\"Compatible .cpt\", 48 kHz)\n"
           "      --surround-atten     attenuate the surround pair by 3 dB\n"
           "      --monitor            also write one mono 16-bit WAVE file per coded channel\n"
           "      --preset FILE        start from a stored effect bank (- reads standard input)\n"
           "      --save-preset FILE   store the effect bank used\n"
           "      --handler FILE       the DTSExportHandler.so to load (absolute path)\n"
           "      --edit               show the DTS settings in a window first; the export uses them\n"
           "  -q, --quiet              no progress bar and no notes\n"
           "  -h, --help               this text\n"
           "  -V, --version            the version\n"
           "\n"
           "Every file is written beside its name and takes it only when the whole export succeeded.\n";
}

// Help and version answer as soon as they are met, so words after them go unchecked, while a bad
// option before them still ends in Error. The table's last row of nulls is what stops getopt_long
// and longOptionError.
ParseResult parseExportOptions(int argc, char** argv, ExportOptions& options, std::string& error) {
    static const option kOptions[] = {{"help", no_argument, nullptr, kHelp},
                                      {"version", no_argument, nullptr, kVersion},
                                      {"output", required_argument, nullptr, kOutput},
                                      {"quiet", no_argument, nullptr, kQuiet},
                                      {"layout", required_argument, nullptr, kLayout},
                                      {"lfe", no_argument, nullptr, kLfe},
                                      {"no-lfe", no_argument, nullptr, kNoLfe},
                                      {"rate", required_argument, nullptr, kRate},
                                      {"byte-order", required_argument, nullptr, kByteOrder},
                                      {"wave-header", no_argument, nullptr, kWaveHeader},
                                      {"no-wave-header", no_argument, nullptr, kNoWaveHeader},
                                      {"sample-rate", required_argument, nullptr, kSampleRate},
                                      {"use-441", no_argument, nullptr, kUse441},
                                      {"cpt", no_argument, nullptr, kCpt},
                                      {"surround-atten", no_argument, nullptr, kSurroundAtten},
                                      {"monitor", no_argument, nullptr, kMonitor},
                                      {"preset", required_argument, nullptr, kPreset},
                                      {"save-preset", required_argument, nullptr, kSavePreset},
                                      {"handler", required_argument, nullptr, kHandler},
                                      {"edit", no_argument, nullptr, kEdit},
                                      {nullptr, 0, nullptr, 0}};
    // getopt keeps its position in globals, so the scan is set to the first word after the
    // command's name.
    optind = 1;
    // Keeps getopt from printing its own messages, as the caller gets them in error.
    opterr = 0;
    int option = 0;
    while ((option = getopt_long(argc, argv, kShortOptions, kOptions, nullptr)) != -1) {
        if (option == kHelp) {
            return ParseResult::Help;
        }
        if (option == kVersion) {
            return ParseResult::Version;
        }
        if (option == '?') {
            const std::string word = argv[optind - 1];
            error = word.starts_with("--") ? longOptionError(word, kOptions) : shortOptionError(optopt, kShortOptions);
            return ParseResult::Error;
        }
        if (!parseValue(option, optarg, options, error)) {
            return ParseResult::Error;
        }
    }
    // optind now stands at the first word that is no option. glibc by default moves such words
    // behind the options, so in "in.wav -q" the input is still found here.
    if (argc - optind > 1) {
        error = "more than one input file given";
        return ParseResult::Error;
    }
    // Stored as it is, an empty name would select the demo signal, so a script's unset variable
    // would quietly encode the wrong thing.
    if (optind < argc && argv[optind][0] == '\0') {
        error = "the input's name is empty (give no input for the demo signal)";
        return ParseResult::Error;
    }
    if (optind < argc) {
        options.input = argv[optind];
    }
    return ParseResult::Run;
}
