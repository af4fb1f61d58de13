// The folders an export's commit renames into: locked against other exports' commits, synced after.
#pragma once

#include <string>
#include <vector>

// Opens each folder once and locks it (flock on the folder itself, which leaves nothing behind), in
// one order for every export, so that two commits into one folder never interleave their renames.
// The locks go with the object. A folder that cannot be opened (one the user may write but not read)
// or locked (a file system without locks) is committed into as it is.
class CommitFolders {
public:
    explicit CommitFolders(const std::vector<std::string>& folders);
    ~CommitFolders();
    CommitFolders(const CommitFolders&) = delete;
    CommitFolders& operator=(const CommitFolders&) = delete;

    // Forces the renames in each folder to the disk; false with error naming the folder that failed.
    // A folder its file system cannot sync is no failure.
    bool sync(std::string& error) const;

private:
    struct Folder {
        std::string name;
        int fd;
        unsigned long long device;
        unsigned long long inode;
    };

    void open(const std::string& name);

    std::vector<Folder> opened;
};
