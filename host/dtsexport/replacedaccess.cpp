// takeOverAccess: the owner, mode, access list and user attributes of a replaced file, on its successor.
#include "replacedaccess.h"

#include <linux/posix_acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";
constexpr std::size_t kListHeader = 4;  // the version; then entries of tag, permissions (16 bits each) and id
constexpr std::size_t kListEntry = 8;

// What a call that fills a buffer of a size asked for first (getxattr, listxattr) answers; empty
// with error set when it fails (ENODATA: no such attribute). A value that grows between the two
// calls is asked for again.
std::vector<char> readSized(const std::function<ssize_t(char*, std::size_t)>& call, int& error) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) {
            error = errno;
            return {};
        }
        std::vector<char> bytes(static_cast<std::size_t>(size));
        const ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            error = 0;
            return bytes;
        }
        if (errno != ERANGE) {
            error = errno;
            return {};
        }
    }
    error = ERANGE;
    return {};
}

std::vector<char> attributeOf(const std::string& path, const char* name, int& error) {
    return readSized([&](char* buffer, std::size_t size) { return ::lgetxattr(path.c_str(), name, buffer, size); },
                     error);
}

// Root gives a file it replaces back to its owner and group; another user keeps the group where it
// is one of theirs. What the process may not do leaves the new file its own.
void keepOwner(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
}

// The group bits of a mode with an access list are the list's mask: without the list, the owning
// group keeps only what its entry within the mask gave it (none, when the list could not be read).
mode_t withoutTheList(mode_t mode, const std::vector<char>& list) {
    unsigned group = 0;
    unsigned mask = 7;
    for (std::size_t at = kListHeader; at + kListEntry <= list.size(); at += kListEntry) {
        const auto tag = static_cast<unsigned char>(list[at]) | static_cast<unsigned char>(list[at + 1]) << 8;
        const unsigned permissions = static_cast<unsigned char>(list[at + 2]) & 7u;
        group = tag == ACL_GROUP_OBJ ? permissions : group;
        mask = tag == ACL_MASK ? permissions : mask;
    }
    return (mode & ~static_cast<mode_t>(070)) | static_cast<mode_t>((group & mask) << 3);
}

std::string lossOf(const std::string& what, int cause) {
    return "loses " + what + " of the file it replaces (" + std::strerror(cause) + ")";
}

// Each "user." attribute of the file at path, set on fd; what was not kept.
std::vector<std::string> takeOverUserAttributes(int fd, const std::string& path) {
    int error = 0;
    const std::vector<char> names =
        readSized([&](char* buffer, std::size_t size) { return ::llistxattr(path.c_str(), buffer, size); }, error);
    if (error != 0) {
        return error == ENOTSUP ? std::vector<std::string>{}
                                : std::vector<std::string>{lossOf("the attributes", error)};
    }
    std::string lost;
    int count = 0;
    int cause = 0;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (std::strncmp(name, "user.", 5) != 0) {
            continue;
        }
        const std::vector<char> value = attributeOf(path, name, error);
        if (error != 0 || ::fsetxattr(fd, name, value.data(), value.size(), 0) != 0) {
            cause = error != 0 ? error : errno;
            lost += (count++ == 0 ? "'" : ", '") + std::string(name) + "'";
        }
    }
    if (count == 0) {
        return {};
    }
    return {lossOf((count == 1 ? "the attribute " : "the attributes ") + lost, cause)};
}

}  // namespace

// The attributes go on while the new file is still its creator's to write; the mode without the list
// before the list, so that a list the file system refuses leaves the file no more open than the old one.
std::vector<std::string> takeOverAccess(int fd, const std::string& path, const struct stat& existing) {
    keepOwner(fd, existing);
    std::vector<std::string> losses = takeOverUserAttributes(fd, path);
    int error = 0;
    const std::vector<char> list = attributeOf(path, kAccessList, error);
    const bool none = error == ENODATA || error == ENOTSUP;
    const mode_t mode = existing.st_mode & 0777;  // set-id bits do not survive a write either
    ::fchmod(fd, none ? mode : withoutTheList(mode, list));
    // The list a new file takes from its folder's default goes: the old file's list, or none, is the new one's.
    if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) {
        losses.push_back("keeps the access list (ACL) its folder gives new files (" +
                         std::string(std::strerror(errno)) + ")");
    }
    if (!none && (error != 0 || ::fsetxattr(fd, kAccessList, list.data(), list.size(), 0) != 0)) {
        losses.push_back(lossOf("the access list (ACL)", error != 0 ? error : errno) +
                         ": the users and groups it named have no access to the new file");
    }
    return losses;
}
