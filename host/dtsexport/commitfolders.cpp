// CommitFolders: the folders of a commit, checked against their names, locked in one order and synced after the
// renames.
#include "commitfolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "outputfiles.h"

CommitFolders::CommitFolders(const std::vector<Named>& folders) {
    for (const Named& folder : folders) {
        open(folder);
    }
    // By device and inode, whatever the spelling: two exports wait for each other, never in a circle.
    std::sort(opened.begin(), opened.end(), [](const Folder& a, const Folder& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    });
    for (const Folder& folder : opened) {
        while (folder.fd >= 0 && ::flock(folder.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

CommitFolders::~CommitFolders() {
    for (const Folder& folder : opened) {
        if (folder.fd >= 0) {
            ::close(folder.fd);
        }
    }
}

void CommitFolders::open(const Named& folder) {
    struct stat info {};
    const bool known = folder.fd < 0 || ::fstat(folder.fd, &info) != 0 ||
                       std::any_of(opened.begin(), opened.end(),
                                   [&](const Folder& f) { return f.device == info.st_dev && f.inode == info.st_ino; });
    if (known) {
        return;
    }
    opened.push_back({folder.name, ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                      static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)});
}

bool CommitFolders::inPlace(std::string& error) const {
    for (const Folder& folder : opened) {
        struct stat info {};
        if (::stat(folder.name.c_str(), &info) != 0 || info.st_dev != folder.device || info.st_ino != folder.inode) {
            error = "the folder '" + folder.name +
                    "' was moved, removed or replaced during the export: no file was changed";
            return false;
        }
    }
    return true;
}

bool CommitFolders::sync(std::string& error) const {
    for (const Folder& folder : opened) {
        // A file system that does not sync folders (EINVAL) leaves the export nothing more to do.
        if (folder.fd >= 0 && ::fsync(folder.fd) != 0 && errno != EINVAL) {
            const int cause = errno;
            error = "syncing the folder '" + folder.name + "' failed: " + causeOf(cause) +
                    ": the new files are in place but may not outlast a power loss";
            return false;
        }
    }
    return true;
}
