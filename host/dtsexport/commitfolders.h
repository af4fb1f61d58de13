// The folders an export's commit renames into: checked, locked against other exports' commits, synced after.
#pragma once

#include <string>
#include <vector>

// Each folder by the descriptor its staged files were made through. Opens each once to read and locks
// it (flock on the folder itself, which leaves nothing behind), in one order for every export, so that
// two commits into one folder never interleave their renames. The locks go with the object. A folder
// that cannot be opened to read (one the user may write but not read) or locked (a file system without
// locks) is committed into as it is.
class CommitFolders {
public:
    struct Named {
        std::string name;  // how messages name it, and the name it must still have
        int fd;            // the descriptor its staged files were made through, kept by their notes
    };

    explicit CommitFolders(const std::vector<Named>& folders);
    ~CommitFolders();
    CommitFolders(const CommitFolders&) = delete;
    CommitFolders& operator=(const CommitFolders&) = delete;

    // False with error naming the first folder whose name no longer leads to it (moved, removed,
    // replaced by another folder or by a link elsewhere): its files are not put in place there.
    bool inPlace(std::string& error) const;
    // Forces the renames in each folder to the disk; false with error naming the folder that failed.
    // A folder its file system cannot sync is no failure.
    bool sync(std::string& error) const;

private:
    struct Folder {
        std::string name;
        int fd;  // open to read, or -1
        unsigned long long device;
        unsigned long long inode;
    };

    void open(const Named& folder);

    std::vector<Folder> opened;
};
