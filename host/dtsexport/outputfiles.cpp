// OutputFiles: files staged beside what their names lead to, renamed over it at commit; the export's opener.
#include "outputfiles.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "interfaceids.h"
#include "stagedcleanup.h"

using namespace Corvane;
using modulehost::FileStream;
using modulehost::HostRef;

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows

// The folder part of a name, with its slash; empty for a name in the current folder.
std::string folderPrefix(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name at the end of path's links; descriptor is set when a link on the way is one of the
// kernel's process links (/proc/self/fd/1, which /dev/stdout names), as a descriptor has no folder
// of its own to stage in. Empty with errno set when the links cannot be followed.
std::string linkEnd(const std::string& path, bool& descriptor) {
    descriptor = false;
    std::string name = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return name;  // a file, or none yet: written under this name
        }
        const std::string folder = folderPrefix(name);
        struct statfs system {};
        if (::statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
            descriptor = true;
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

// Whether the file system takes path as a name: a longer one would be found only by the rename after
// the encoding, as the staged name beside it is short.
bool nameFits(const std::string& path) {
    const std::string folder = folderPrefix(path);
    const long most = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t length = path.size() - folder.size();
    return path.size() < PATH_MAX && (most < 0 || length <= static_cast<std::size_t>(most));
}

// A new file in path's folder that nothing else names, hidden, of a fixed length whatever path's:
// created here, never an existing file or link. An existing file's permissions carry over.
int createBeside(const std::string& path, const struct stat* existing, std::string& staged) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The clock tells this process from an earlier one of the same id that left a file.
        const auto clock = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        char name[48];
        std::snprintf(name, sizeof name, ".dtsexport-%08x-%04x%04x.part", static_cast<unsigned>(::getpid()),
                      ++counter & 0xFFFFu, clock & 0xFFFFu);
        staged = folderPrefix(path) + name;
        const int fd = stagedcleanup::create(staged, O_RDWR | O_CLOEXEC, existing != nullptr ? 0600 : 0666);
        if (fd >= 0 && existing != nullptr) {
            ::fchmod(fd, existing->st_mode & 0777);  // set-id bits do not survive a write either
        }
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The export handler's monitor files are opened through this; each name of the set once.
class StagedFileOpener : public FObject, public IHostFileOpener {
public:
    explicit StagedFileOpener(OutputFiles& outputFiles) : files(outputFiles) {}

    tresult queryInterface(const uint8 iid[16], void** out) override {
        if (out != nullptr && isSameTUID(iid, kHostFileOpenerIID)) {
            return answerInterface(static_cast<IHostFileOpener*>(this), out);
        }
        return FObject::queryInterface(iid, out);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult openFile(IHostPath* path, int32 mode, IHostStream** out) override {
        if (out == nullptr) {
            return kInvalidArgument;
        }
        *out = nullptr;
        char text[kHostPathTextSize];
        if (path == nullptr || path->getText(text) != kResultOk || mode != kOpenWrite) {
            return kInvalidArgument;
        }
        OutputFiles::File* file = files.find(text);
        if (file == nullptr || file->handedOut) {
            files.noteUnexpected(text);
            return kResultFailed;
        }
        file->handedOut = true;
        file->stream->addRef();
        *out = file->stream.get();
        return kResultOk;
    }

private:
    ~StagedFileOpener() override = default;

    OutputFiles& files;
};

}  // namespace

std::string OutputFiles::role(const File& file) {
    return file.role + " '" + file.path + "'";
}

std::string causeOf(int error) {
    return error == ENOSPC ? "the disk is full" : std::strerror(error);
}

OutputFiles::~OutputFiles() {
    for (File& file : files) {
        file.stream.reset();
        if (!file.staged.empty()) {
            stagedcleanup::remove(file.staged);
        }
    }
}

bool writtenInPlace(const std::string& path) {
    if (path == "-") {
        return true;
    }
    bool descriptor = false;
    const std::string end = linkEnd(path, descriptor);
    struct stat info {};
    return descriptor ||
           (!end.empty() && ::stat(end.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode));
}

bool OutputFiles::add(const std::string& what, const std::string& path, std::string& error) {
    File file{what, path, {}, {}, {}, false};
    errno = 0;
    if (path == "-") {
        file.stream = HostRef<FileStream>::adopt(FileStream::adopt(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)));
    } else if (writtenInPlace(path)) {
        file.stream =
            HostRef<FileStream>::adopt(FileStream::open(path, kOpenWrite));  // a device takes the bytes as they come
    } else {
        stage(file);
    }
    if (!file.stream) {
        const int cause = errno != 0 ? errno : EIO;
        error = "cannot write " + role(file) + ": " + causeOf(cause);
        return false;
    }
    files.push_back(std::move(file));
    return true;
}

// A file, or a link to one, is written to a new file beside the file and renamed over it at commit.
void OutputFiles::stage(File& file) {
    bool descriptor = false;
    file.target = linkEnd(file.path, descriptor);
    if (file.target.empty()) {
        return;
    }
    if (!nameFits(file.target)) {
        errno = ENAMETOOLONG;
        return;
    }
    struct stat info {};
    const bool exists = ::stat(file.target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
    } else if (exists && ::access(file.target.c_str(), W_OK) != 0) {
        // a file its owner keeps from being written is not replaced either
    } else {
        file.stream = HostRef<FileStream>::adopt(
            FileStream::adopt(createBeside(file.target, exists ? &info : nullptr, file.staged)));
        if (!file.stream) {
            file.staged.clear();
        }
    }
}

OutputFiles::File* OutputFiles::find(const std::string& path) {
    for (File& file : files) {
        if (file.path == path) {
            return &file;
        }
    }
    return nullptr;
}

bool OutputFiles::staged(const std::string& path) const {
    for (const File& file : files) {
        if (file.path == path) {
            return !file.staged.empty();
        }
    }
    return false;
}

std::string OutputFiles::failure() const {
    for (const File& file : files) {
        if (file.stream && file.stream->firstError() != 0) {
            return "writing " + role(file) + " failed: " + causeOf(file.stream->firstError());
        }
    }
    return {};
}

bool OutputFiles::allHandedOut(std::string& error) const {
    for (const File& file : files) {
        if (!file.handedOut) {
            error = role(file) + " was not written";
            return false;
        }
    }
    return true;
}

bool OutputFiles::commit(std::string& error) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        File& file = files[i];
        file.stream.reset();
        if (file.staged.empty()) {
            continue;
        }
        if (!stagedcleanup::rename(file.staged, file.target)) {
            const int cause = errno;
            error = "cannot put " + role(file) + " in place: " + causeOf(cause) + commitAccount(i);
            return false;
        }
        file.staged.clear();
        file.placed = true;
    }
    return true;
}

// After the rename of files[failed] failed: the files that took their names, and those left as they were.
std::string OutputFiles::commitAccount(std::size_t failed) const {
    std::string placed;
    std::string left;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string& list = i < failed ? placed : left;
        if (files[i].placed || (i >= failed && !files[i].staged.empty())) {
            list += (list.empty() ? "" : ", ") + role(files[i]);
        }
    }
    return (placed.empty() ? "" : "; in place: " + placed) + "; left as they were: " + left;
}

tresult ExportContext::createHostObject(const uint8 id[16], void** out) {
    if (out != nullptr && id != nullptr && isSameTUID(id, kHostFileOpenerIID)) {
        *out = static_cast<IHostFileOpener*>(new (std::nothrow) StagedFileOpener(files));
        return *out != nullptr ? kResultOk : kNoInterface;
    }
    return HostContext::createHostObject(id, out);
}
