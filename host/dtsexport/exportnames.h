// Every name an export reads or writes, each resolved once to what it reaches, and the rule that
// keeps two of them from meeting.
#pragma once

#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

// What a name reaches once its links are followed.
struct NameReach {
    enum class Kind {
        File,        // a file, or none yet: a staged file replaces `end`
        Descriptor,  // an open descriptor of this process ("-", /dev/stdout, /proc/self/fd/N)
        Device,      // a device, a FIFO, another process's link: opened by `end` and written as it is
    };
    Kind kind = Kind::File;
    std::string end;        // the name at the end of the links (a dangling link's target too)
    std::string canonical;  // File: end from the root through no link, to tell two names of one file
    int descriptor = -1;
    bool exists = false;  // info holds what is there
    struct stat info {};
    int error = 0;  // errno when the links cannot be followed or the descriptor was closed at the start
};

class ExportNames {
public:
    enum class Use {
        Read,
        Written,          // by the export, through a file it stages or a descriptor it writes
        WrittenByItsName  // by the library, which replaces whatever has the name, a link too
    };
    struct Name {
        std::string role;  // how messages name it: "the output", "the monitor file", ...
        std::string path;  // the name as given
        NameReach reach;
        Use use = Use::Read;
        std::string mayReplace;  // the role of a name read whole before anything is written
    };

    // Notes which standard descriptors are open: one the shell closed would be taken by the first
    // file the export opens, and must not be written as if it were standard output.
    ExportNames();

    // Resolves the name; fails (exit 2) naming both when it meets a name added before: a file one
    // of them writes, a descriptor both use, or one stream both read. A character device or a
    // socket may be reached by two names; mayReplace names a role this name may replace.
    const Name& add(const std::string& role, const std::string& path, Use use, const std::string& mayReplace = {});
    // The names the export writes itself, in the order they were added.
    std::vector<const Name*> written() const;

private:
    void refuseMeeting(const Name& earlier, const Name& later) const;

    std::deque<Name> names;     // stable addresses: add and written hand them out
    bool standardOpen[3] = {};  // descriptors 0, 1 and 2 at the start
};

// Notes which of descriptors 0, 1 and 2 the command was started without and opens /dev/null in
// their place, before any file is opened: a file given such a number would take every message
// written to it (a warning to standard error would land in the stream). ExportNames still takes
// them as closed.
void holdClosedStandardDescriptors();

// The descriptor "-" stands for, standard input for a name read and standard output for one written.
NameReach resolveName(const std::string& path, ExportNames::Use use);

// Why a WAVE header cannot be written to what a descriptor or device reaches (the header is written
// again over its start at the end), or empty when it can.
std::string headerRefusal(const NameReach& reach);
