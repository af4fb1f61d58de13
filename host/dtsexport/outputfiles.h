// The files an export writes, each staged beside its name and put in place only when all succeeded.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "exportnames.h"
#include "hostcontext.h"
#include "hostref.h"
#include "hoststreams.h"
#include "stagedcleanup.h"

// A file is written to a new file in its folder and takes its name at commit, so that a failed
// export leaves what was there before; a link to a file is written through (the new file goes
// beside the file it leads to). A device is written in place, a descriptor (standard output "-",
// /dev/stdout) through a copy of it. Files still staged when the set goes, or when a signal ends
// the process, are removed, from their folders wherever those went.
class OutputFiles {
public:
    struct File {
        std::string role;    // how messages name it: "the output", "the monitor file", ...
        std::string path;    // the name asked for
        std::string target;  // the file its links lead to, which the staged file replaces
        std::string staged;  // the new file's name in the target's folder; empty when written in place or placed
        modulehost::HostRef<modulehost::FileStream> stream;
        bool handedOut = false;  // its stream went to the export handler
        bool placed = false;     // the staged file took the target's name
    };

    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles();

    // Makes the stream of what the name reaches; null with error naming the file and the cause.
    File* add(const ExportNames::Name& name, std::string& error);
    File* find(const std::string& path);
    // "writing 'NAME' failed: CAUSE" for the first file whose stream failed, else empty.
    std::string failure() const;
    // False with error naming the first file whose stream was never handed out.
    bool allHandedOut(std::string& error) const;
    // Syncs and closes every staged file, checks that each folder still has its name, then renames
    // each into place and syncs the folders; false at the first step that fails, with error naming
    // the files already in place and those left as they were. Once the renames began, a failure
    // holds the signals until the set goes.
    bool commit(std::string& error);
    // Removes every file still staged, from its folder wherever that went; "; cannot remove the
    // staged files 'PATH', ...: CAUSE" naming where those are that could not be removed, else empty.
    std::string discard();
    // What replaced files did not keep of the old ones (their access list, attributes), one line each.
    const std::vector<std::string>& accessLosses() const { return losses; }
    // Names the export handler asked for that are not in the set.
    const std::vector<std::string>& unexpected() const { return strangers; }
    void noteUnexpected(const std::string& path) { strangers.push_back(path); }

private:
    static std::string role(const File& file);  // "the monitor file 'NAME'"
    std::string stage(File& file, const NameReach& reach);
    bool syncStaged(std::string& error);
    bool renameStaged(std::string& error);
    std::string commitAccount(std::size_t failed) const;

    std::deque<File> files;  // stable addresses for find
    std::vector<std::string> strangers;
    std::vector<std::string> losses;
    // A signal during a commit that fails waits until the error has said which files are in place.
    std::optional<stagedcleanup::SignalsHeld> heldUntilReported;
};

// The host context of an export: its file opener hands out the streams of the set, by name.
class ExportContext : public modulehost::HostContext {
public:
    explicit ExportContext(OutputFiles& outputFiles) : files(outputFiles) {}
    Corvane::tresult createHostObject(const Corvane::uint8 id[16], void** out) override;

private:
    ~ExportContext() override = default;

    OutputFiles& files;
};

// "the disk is full" for ENOSPC, else the system's text.
std::string causeOf(int error);
