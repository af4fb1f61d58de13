// OutputFiles: files staged beside what their names lead to, renamed over it at commit; the export's opener.
#include "outputfiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "commitfolders.h"
#include "exportpaths.h"
#include "interfaceids.h"
#include "replacedaccess.h"
#include "stagedcleanup.h"

using namespace Corvane;
using modulehost::FileStream;
using modulehost::HostRef;

namespace {

// Whether the file system takes path as a name: a longer one would be found only by the rename after
// the encoding, as the staged name beside it is short.
bool nameFits(const std::string& path) {
    const std::string folder = folderPrefix(path);
    const long most = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t length = path.size() - folder.size();
    return path.size() < PATH_MAX && (most < 0 || length <= static_cast<std::size_t>(most));
}

// A new file in path's folder that nothing else names, hidden, of a fixed length whatever path's:
// created here, never an existing file or link; staged is its name in the folder. One that replaces
// a file is its creator's alone until it takes the old file's access.
int createBeside(const std::string& path, bool replaces, std::string& staged) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The clock tells this process from an earlier one of the same id that left a file.
        const auto clock = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        char name[48];
        std::snprintf(name, sizeof name, ".dtsexport-%08x-%04x%04x.part", static_cast<unsigned>(::getpid()),
                      ++counter & 0xFFFFu, clock & 0xFFFFu);
        staged = name;
        const int fd = stagedcleanup::create(folderPrefix(path), staged, O_RDWR | O_CLOEXEC, replaces ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// How messages name the folder of path, and the name it is checked by at commit.
std::string folderName(const std::string& path) {
    const std::string folder = folderPrefix(path);
    return folder.empty() ? "." : folder.size() == 1 ? folder : folder.substr(0, folder.size() - 1);
}

// Only the file's owner, the folder's, or root may replace a file in a sticky folder (/tmp):
// the rename at the end would be refused after the whole encoding.
bool keptByItsOwner(const std::string& path, const struct stat& file) {
    const std::string folder = folderPrefix(path);
    struct stat info {};
    const uid_t user = ::geteuid();
    return ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && (info.st_mode & S_ISVTX) != 0 && user != 0 &&
           file.st_uid != user && info.st_uid != user;
}

// A copy of a descriptor the export writes to, which must be open for writing.
int writableCopy(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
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
    discard();
}

// Each staged file goes from its folder wherever the folder went; one that cannot is named where it is.
std::string OutputFiles::discard() {
    std::string left;
    int count = 0;
    int cause = 0;
    for (File& file : files) {
        file.stream.reset();
        const std::string where = file.staged.empty() ? std::string() : stagedcleanup::whereIs(file.staged);
        if (const int failed = file.staged.empty() ? 0 : stagedcleanup::remove(file.staged); failed != 0) {
            cause = failed;
            left += (count++ == 0 ? "'" : ", '") + where + "'";
        }
        file.staged.clear();
    }
    if (count == 0) {
        return {};
    }
    return (count == 1 ? "; cannot remove the staged file " : "; cannot remove the staged files ") + left + ": " +
           causeOf(cause);
}

OutputFiles::File* OutputFiles::add(const ExportNames::Name& name, std::string& error) {
    File file{name.role, name.path, {}, {}, {}, false};
    errno = name.reach.error;  // links that cannot be followed, a standard descriptor the shell closed
    std::string cause;
    if (name.reach.error == 0) {
        switch (name.reach.kind) {
        case NameReach::Kind::Descriptor:
            file.stream = HostRef<FileStream>::adopt(FileStream::adopt(writableCopy(name.reach.descriptor)));
            break;
        case NameReach::Kind::Device:  // a device takes the bytes as they come
            file.stream = HostRef<FileStream>::adopt(FileStream::open(name.reach.end, kOpenWrite));
            break;
        case NameReach::Kind::File: cause = stage(file, name.reach); break;
        }
    }
    if (!file.stream) {
        error = "cannot write " + role(file) + ": " + (cause.empty() ? causeOf(errno != 0 ? errno : EIO) : cause);
        return nullptr;
    }
    files.push_back(std::move(file));
    return &files.back();
}

// A file, or a link to one, is written to a new file beside the file and renamed over it at
// commit. Answers a cause errno cannot tell, else empty.
std::string OutputFiles::stage(File& file, const NameReach& reach) {
    file.target = reach.end;
    if (!nameFits(file.target)) {
        errno = ENAMETOOLONG;
        return {};
    }
    const struct stat* existing = reach.exists ? &reach.info : nullptr;
    if (existing != nullptr && S_ISDIR(existing->st_mode)) {
        errno = EISDIR;
    } else if (existing != nullptr && ::access(file.target.c_str(), W_OK) != 0) {
        // a file its owner keeps from being written is not replaced either
    } else if (existing != nullptr && keptByItsOwner(file.target, *existing)) {
        return "it belongs to another user in a sticky folder, where only its owner may replace it";
    } else {
        const int fd = createBeside(file.target, existing != nullptr, file.staged);
        if (fd < 0) {
            file.staged.clear();
            // A file that may be written is replaced by a new one: what failed is its folder's.
            return existing != nullptr ? "the new file that is to replace it cannot be made in '" +
                                             folderOf(file.target) + "': " + causeOf(errno)
                                       : std::string();
        }
        if (existing != nullptr) {
            for (const std::string& loss : takeOverAccess(fd, file.target, *existing)) {
                losses.push_back(role(file) + " " + loss);
            }
        }
        file.stream = HostRef<FileStream>::adopt(FileStream::adopt(fd));
    }
    return {};
}

OutputFiles::File* OutputFiles::find(const std::string& path) {
    for (File& file : files) {
        if (file.path == path) {
            return &file;
        }
    }
    return nullptr;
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

// Every staged file reaches the disk before any takes its name; then the renames run with the
// signals held and the folders locked, so that the set is every old file or every new one, and is
// one export's.
bool OutputFiles::commit(std::string& error) {
    if (!syncStaged(error)) {
        return false;
    }
    std::vector<CommitFolders::Named> folders;
    for (const File& file : files) {
        if (!file.staged.empty()) {
            folders.push_back({folderName(file.target), stagedcleanup::folderOf(file.staged)});
        }
    }
    const CommitFolders locked(folders);
    if (!locked.inPlace(error)) {
        return false;
    }
    heldUntilReported.emplace();
    if (!renameStaged(error) || !locked.sync(error)) {
        return false;
    }
    heldUntilReported.reset();
    return true;
}

// A staged file whose fsync or close fails is no file to put in place.
bool OutputFiles::syncStaged(std::string& error) {
    for (File& file : files) {
        const int cause = file.staged.empty() ? 0 : file.stream->syncAndClose();
        file.stream.reset();
        if (cause != 0) {
            error = "cannot write " + role(file) + " to the disk: " + causeOf(cause) + ": no file was changed";
            return false;
        }
    }
    return true;
}

bool OutputFiles::renameStaged(std::string& error) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        File& file = files[i];
        if (file.staged.empty()) {
            continue;
        }
        if (!stagedcleanup::rename(file.staged, file.target.substr(folderPrefix(file.target).size()))) {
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
