// CommitFolders: the folders of a commit, locked in one order and synced after the renames.
#include "commitfolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "outputfiles.h"

CommitFolders::CommitFolders(const std::vector<std::string>& folders) {
    for (const std::string& name : folders) {
        open(name);
    }
    // By device and inode, whatever the spelling: two exports wait for each other, never in a circle.
    std::sort(opened.begin(), opened.end(), [](const Folder& a, const Folder& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    });
    for (const Folder& folder : opened) {
        while (::flock(folder.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

CommitFolders::~CommitFolders() {
    for (const Folder& folder : opened) {
        ::close(folder.fd);
    }
}

void CommitFolders::open(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    const bool unusable = ::fstat(fd, &info) != 0 || std::any_of(opened.begin(), opened.end(), [&](const Folder& f) {
                              return f.device == info.st_dev && f.inode == info.st_ino;
                          });
    if (unusable) {
        ::close(fd);
        return;
    }
    opened.push_back(
        {name, fd, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)});
}

bool CommitFolders::sync(std::string& error) const {
    for (const Folder& folder : opened) {
        // A file system that does not sync folders (EINVAL) leaves the export nothing more to do.
        if (::fsync(folder.fd) != 0 && errno != EINVAL) {
            const int cause = errno;
            error = "syncing the folder '" + folder.name + "' failed: " + causeOf(cause) +
                    ": the new files are in place but may not outlast a power loss";
            return false;
        }
    }
    return true;
}
