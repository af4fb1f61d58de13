// OutputFiles: staged files beside their names, renamed into place at commit; the export's opener.
#include "outputfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "interfaceids.h"

using namespace Corvane;
using modulehost::FileStream;

namespace {

// A new file beside path that nothing else names: created here, never an existing file or link.
int createBeside(const std::string& path, std::string& staged) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        staged = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                 std::to_string(clock % 1000000) + ".part";
        const int fd = ::open(staged.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
            ::unlink(file.staged.c_str());
        }
    }
}

bool OutputFiles::add(const std::string& what, const std::string& path, std::string& error) {
    File file{what, path, {}, {}, false};
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    errno = 0;
    if (path == "-") {
        file.stream.reset(FileStream::adopt(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)));
    } else if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
    } else if (exists && !S_ISREG(info.st_mode)) {
        file.stream.reset(FileStream::open(path, kOpenWrite));  // a device takes the bytes as they come
    } else if (exists && ::access(path.c_str(), W_OK) != 0) {
        // a file its owner keeps from being written is not replaced either
    } else {
        file.stream.reset(FileStream::adopt(createBeside(path, file.staged)));
        if (!file.stream) {
            file.staged.clear();
        }
    }
    if (!file.stream) {
        const int cause = errno != 0 ? errno : EIO;
        error = "cannot write " + role(file) + ": " + causeOf(cause);
        return false;
    }
    files.push_back(std::move(file));
    return true;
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
    for (File& file : files) {
        file.stream.reset();
        if (file.staged.empty()) {
            continue;
        }
        if (std::rename(file.staged.c_str(), file.path.c_str()) != 0) {
            const int cause = errno;
            error = "cannot put " + role(file) + " in place: " + causeOf(cause);
            return false;
        }
        file.staged.clear();
    }
    return true;
}

tresult ExportContext::createHostObject(const uint8 id[16], void** out) {
    if (out != nullptr && id != nullptr && isSameTUID(id, kHostFileOpenerIID)) {
        *out = static_cast<IHostFileOpener*>(new (std::nothrow) StagedFileOpener(files));
        return *out != nullptr ? kResultOk : kNoInterface;
    }
    return HostContext::createHostObject(id, out);
}
