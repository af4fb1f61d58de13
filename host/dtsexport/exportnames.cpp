// ExportNames: names followed through their links to a file, a descriptor or a device, and
// compared by what they reach.
#include "exportnames.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "exportpaths.h"
#include "exportfailure.h"

namespace {

using Kind = NameReach::Kind;
using Use = ExportNames::Use;

constexpr int kMaxLinks = 40;  // as the kernel follows

bool closedAtStart[3] = {};  // by holdClosedStandardDescriptors

// The name at the end of path's links; proc is set when a link on the way is one of the kernel's
// process links (/proc/self/fd/1, which /dev/stdout names), which lead to no name of their own.
// Empty with errno set when the links cannot be followed.
std::string linkEnd(const std::string& path, bool& proc) {
    proc = false;
    std::string name = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return name;  // a file, or none yet: written under this name
        }
        const std::string folder = folderPrefix(name);
        struct statfs system {};
        if (::statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
            proc = true;
            return name;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
        if (length < 0 || length == static_cast<ssize_t>(sizeof target)) {
            errno = length < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        const std::string next(target, static_cast<std::size_t>(length));
        name = !next.empty() && next.front() == '/' ? next : folder + next;
    }
    errno = ELOOP;
    return {};
}

// The folder's path through no link, or the folder as given when it cannot be followed.
std::string realFolder(const std::string& folder) {
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    const std::string path = real != nullptr ? real : absolute(folder);
    std::free(real);
    return path;
}

// Two spellings of one name compare equal, whether the file exists yet or not.
std::string canonicalName(const std::string& name) {
    const std::string folder = folderPrefix(name);
    return (std::filesystem::path(realFolder(folder)) / name.substr(folder.size())).lexically_normal().string();
}

// The descriptor a process link names when it is one of this process's own (/proc/self/fd/N,
// /dev/fd/N), else -1.
int ownDescriptor(const std::string& link) {
    const std::string folder = folderPrefix(link);
    const std::string number = link.substr(folder.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const std::string self = "/proc/" + std::to_string(::getpid());
    const std::string real = realFolder(folder);
    return real == self + "/fd" || real == self + "/task/" + std::to_string(::getpid()) + "/fd" ? std::stoi(number)
                                                                                                : -1;
}

NameReach descriptorReach(int descriptor) {
    NameReach reach;
    reach.kind = Kind::Descriptor;
    reach.descriptor = descriptor;
    reach.exists = ::fstat(descriptor, &reach.info) == 0;
    return reach;
}

// What a name that leads on through the kernel's process links reaches.
NameReach procReach(const std::string& link) {
    const int descriptor = ownDescriptor(link);
    if (descriptor >= 0) {
        return descriptorReach(descriptor);
    }
    NameReach reach;
    reach.kind = Kind::Device;
    reach.end = link;
    reach.exists = ::stat(link.c_str(), &reach.info) == 0;
    return reach;
}

// A name and what it is there: a folder or a file is a file (a folder is refused when it is
// written); anything else is opened as it is.
NameReach fileReach(const std::string& end, bool followsLast) {
    NameReach reach;
    reach.end = end;
    reach.canonical = canonicalName(end);
    reach.exists = (followsLast ? ::stat(end.c_str(), &reach.info) : ::lstat(end.c_str(), &reach.info)) == 0;
    if (reach.exists && followsLast && !S_ISREG(reach.info.st_mode) && !S_ISDIR(reach.info.st_mode)) {
        reach.kind = Kind::Device;
    }
    return reach;
}

bool sameObject(const NameReach& a, const NameReach& b) {
    return a.exists && b.exists && a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino;
}

// Both names reach one place. One descriptor is one place whatever it is open on; a character
// device (/dev/null, a terminal) takes what comes by any name, and a socket is read and written
// (a remote command's standard input and output may be one).
bool meet(const NameReach& a, const NameReach& b) {
    if (a.error != 0 || b.error != 0) {
        return false;  // refused by its own error when it is used
    }
    if (a.kind == Kind::Descriptor && b.kind == Kind::Descriptor && a.descriptor == b.descriptor) {
        return true;
    }
    if (sameObject(a, b)) {
        return !S_ISCHR(a.info.st_mode) && !S_ISSOCK(a.info.st_mode);
    }
    return a.kind == Kind::File && b.kind == Kind::File && a.canonical == b.canonical;
}

// "standard output" for descriptor 1, and so on.
std::string streamOf(const NameReach& reach, const char* other) {
    switch (reach.kind == Kind::Descriptor ? reach.descriptor : -1) {
    case STDIN_FILENO: return "standard input";
    case STDOUT_FILENO: return "standard output";
    case STDERR_FILENO: return "standard error";
    default: return other;
    }
}

std::string described(const ExportNames::Name& name) {
    return name.role + " '" + name.path + "'";
}

}  // namespace

NameReach resolveName(const std::string& path, Use use) {
    if (path == "-") {
        return descriptorReach(use == Use::Read ? STDIN_FILENO : STDOUT_FILENO);
    }
    if (use == Use::WrittenByItsName) {
        return fileReach(path, false);
    }
    bool proc = false;
    const std::string end = linkEnd(path, proc);
    if (end.empty()) {
        NameReach reach;
        reach.error = errno != 0 ? errno : ELOOP;
        return reach;
    }
    return proc ? procReach(end) : fileReach(end, true);
}

std::string headerRefusal(const NameReach& reach) {
    if (reach.kind == Kind::File || !reach.exists) {
        return {};
    }
    const mode_t mode = reach.info.st_mode;
    const bool descriptor = reach.kind == Kind::Descriptor;
    if (descriptor && (::fcntl(reach.descriptor, F_GETFL) & O_APPEND) != 0) {
        return "is open for appending (>>)";
    }
    if (S_ISFIFO(mode)) {
        return "is a pipe";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket";
    }
    if (descriptor && ::lseek(reach.descriptor, 0, SEEK_CUR) < 0) {
        return ::isatty(reach.descriptor) != 0 ? "is a terminal" : "cannot seek";
    }
    return {};
}

void holdClosedStandardDescriptors() {
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) >= 0) {
            continue;
        }
        closedAtStart[descriptor] = true;
        // The lowest free number is this one, as the lower ones are open.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != descriptor) {
            ::dup2(null, descriptor);
            ::close(null);
        }
    }
}

ExportNames::ExportNames() {
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        standardOpen[descriptor] = !closedAtStart[descriptor] && ::fcntl(descriptor, F_GETFD) >= 0;
    }
}

const ExportNames::Name& ExportNames::add(const std::string& role, const std::string& path, Use use,
                                          const std::string& mayReplace) {
    Name name{role, path, resolveName(path, use), use, mayReplace};
    NameReach& reach = name.reach;
    if (reach.kind == Kind::Descriptor && reach.descriptor < 3 && !standardOpen[reach.descriptor]) {
        reach.exists = false;
        reach.error = EBADF;
    }
    for (const Name& earlier : names) {
        refuseMeeting(earlier, name);
    }
    names.push_back(std::move(name));
    return names.back();
}

std::vector<const ExportNames::Name*> ExportNames::written() const {
    std::vector<const Name*> files;
    for (const Name& name : names) {
        if (name.use == Use::Written) {
            files.push_back(&name);
        }
    }
    return files;
}

// Two reads meet only on a stream (a file may be read twice), and a staged name may replace the
// one it was given leave to, as that was read whole before.
void ExportNames::refuseMeeting(const Name& earlier, const Name& later) const {
    const bool earlierWrites = earlier.use != Use::Read;
    const bool laterWrites = later.use != Use::Read;
    const bool streams = earlier.reach.kind != Kind::File && later.reach.kind != Kind::File;
    if ((!earlierWrites && !laterWrites && !streams) ||
        (!earlierWrites && later.mayReplace == earlier.role && later.reach.kind == Kind::File) ||
        !meet(earlier.reach, later.reach)) {
        return;
    }
    if (!earlierWrites && !laterWrites) {
        failExport(described(earlier) + " and " + described(later) + " would both read " +
                       streamOf(earlier.reach, "one stream") + ", which gives its bytes once",
                   kExportUsage);
    }
    if (earlierWrites != laterWrites) {
        const Name& writer = earlierWrites ? earlier : later;
        const Name& reader = earlierWrites ? later : earlier;
        failExport(described(writer) + " would overwrite " + described(reader), kExportUsage);
    }
    failExport(described(earlier) + " and " + described(later) +
                   (streams ? " would both write to " + streamOf(earlier.reach, "one stream") : " are one file"),
               kExportUsage);
}
