// Test support: running tools and filtering their logs.
#include "Decoders.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace enctest {

// Runs shell commands with their output captured in files, reads files back whole, and filters log
// text line by line. The filters take text, not a path, so a log goes through ReadText first.
// RunTool's parentheses make the redirections cover a compound command as a whole; its file names
// stand in single quotes and must contain none.
int RunTool(const std::string& command, const std::string& outFile, const std::string& errFile) {
    return std::system(("( " + command + " ) >'" + outFile + "' 2>'" + errFile + "'").c_str());
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WithoutProgressReports(const std::string& log) {
    std::istringstream in(log);
    std::string line, kept;
    while (std::getline(in, line))
        kept += line.substr(line.find_last_of('\r') + 1) + "\n";  // npos + 1 is 0: the whole line
    return kept;
}

// A last line without a newline gains one, while an empty log stays empty.
std::string WithoutX96Notes(const std::string& log) {
    std::istringstream in(log);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("X96 sync word not found") == std::string::npos &&
            line.find("Last message repeated") == std::string::npos)
            kept += line + "\n";
    return kept;
}

}  // namespace enctest
