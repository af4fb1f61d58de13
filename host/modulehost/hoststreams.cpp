// FileStream on a POSIX descriptor and MemoryStream on a byte vector; positions are bytes.
#include "hoststreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "interfaceids.h"

namespace modulehost {

using namespace Corvane;

namespace {

// Implements two counted byte streams behind one interface, one over a POSIX descriptor and one
// over a growing byte vector. In both, read and write first set the caller's count to 0, then
// refuse a null buffer or negative size, then report the bytes really moved. A short read still
// answers kResultOk, while a short write answers kResultFailed. The file stream leaves its
// position to the kernel and tracks a write position only to work out the extent; the memory
// stream keeps its position itself.
int openFlags(int32 mode) {
    switch (mode) {
    case kOpenRead: return O_RDONLY;
    case kOpenReadWrite: return O_RDWR;
    case kOpenWrite: return O_WRONLY | O_CREAT | O_TRUNC;
    default: return -1;
    }
}

int whence(int32 mode) {
    switch (mode) {
    case kSeekSet: return SEEK_SET;
    case kSeekCurrent: return SEEK_CUR;
    case kSeekEnd: return SEEK_END;
    default: return -1;
    }
}

// The count may be null. Narrowing loses nothing, since the callers never move more than their
// int32 size.
void report(int32* done, int64 count) {
    if (done != nullptr) {
        *done = static_cast<int32>(count);
    }
}

}  // namespace

tresult HostStream::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr && isSameTUID(iid, kHostStreamIID)) {
        return answerInterface(static_cast<IHostStream*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

FileStream* FileStream::open(const std::string& path, int32 mode) {
    const int flags = openFlags(mode);
    // The system call is not reached for an unknown mode, so errno is set by hand for callers that
    // read it after a null answer.
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // O_CLOEXEC keeps the descriptor out of programs the process executes. The permission bits
    // matter only with O_CREAT, and the umask narrows them.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : new FileStream(fd);
}

FileStream* FileStream::adopt(int descriptor) {
    return descriptor < 0 ? nullptr : new FileStream(descriptor);
}

FileStream::FileStream(int descriptor) : fd(descriptor) {}

// Keeps only the first failure. A code of 0 becomes EIO, because 0 in the field means that nothing
// has failed.
void FileStream::noteError(int code) {
    if (error == 0) {
        error = code != 0 ? code : EIO;
    }
}

FileStream::~FileStream() {
    if (fd >= 0) {
        ::close(fd);
    }
}

int FileStream::syncAndClose() {
    int cause = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && cause == 0) {
        cause = errno;
    }
    fd = -1;
    return cause;
}

tresult FileStream::read(void* buffer, int32 size, int32* done) {
    report(done, 0);
    if (buffer == nullptr || size < 0) {
        return kInvalidArgument;
    }
    int64 total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, static_cast<char*>(buffer) + total, static_cast<size_t>(size - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file (0) and a read error both stop the loop; the caller sees either one only as
        // a count below size.
        if (got <= 0) {
            break;
        }
        total += got;
    }
    report(done, total);
    return kResultOk;
}

tresult FileStream::write(const void* buffer, int32 size, int32* done) {
    report(done, 0);
    if (buffer == nullptr || size < 0) {
        return kInvalidArgument;
    }
    int64 total = 0;
    while (total < size) {
        const ssize_t put = ::write(fd, static_cast<const char*>(buffer) + total, static_cast<size_t>(size - total));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A write that returns 0 sets no errno, so ENOSPC is recorded in its place.
            noteError(put < 0 ? errno : ENOSPC);
            break;
        }
        total += put;
    }
    // Bytes taken before a failure count too. After 100 bytes, a seek to 0 and 44 more, writeAt is
    // 44 and furthest stays 100.
    writeAt += total;
    furthest = std::max(furthest, writeAt);
    report(done, total);
    return total == size ? kResultOk : kResultFailed;
}

tresult FileStream::seek(int64 position, int32 mode, int64* result) {
    const int from = whence(mode);
    const off_t at = from < 0 ? -1 : ::lseek(fd, static_cast<off_t>(position), from);
    if (at < 0) {
        // For an unknown mode lseek was never called and errno would be stale, hence EINVAL.
        noteError(from < 0 ? EINVAL : errno);
        return kInvalidArgument;
    }
    // Only writeAt moves here; seeking past the end does not lengthen the extent until something
    // is written there.
    writeAt = at;
    if (result != nullptr) {
        *result = at;
    }
    return kResultOk;
}

// Asking for the position is no failure of the stream, even where it has none (a pipe).
tresult FileStream::tell(int64* position) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) {
        return kInvalidArgument;
    }
    if (position != nullptr) {
        *position = at;
    }
    return kResultOk;
}

MemoryStream::MemoryStream(int64 limit) : capacity(limit) {}

tresult MemoryStream::read(void* buffer, int32 size, int32* done) {
    report(done, 0);
    if (buffer == nullptr || size < 0) {
        return kInvalidArgument;
    }
    // A seek may have left the position past the end. With 10 bytes held and position 12 the
    // difference is -2, which the clamp turns into an empty read.
    const int64 available = std::max<int64>(0, static_cast<int64>(data.size()) - position);
    const int64 n = std::min<int64>(size, available);
    if (n > 0) {
        std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
    }
    position += n;
    report(done, n);
    return kResultOk;
}

tresult MemoryStream::write(const void* buffer, int32 size, int32* done) {
    report(done, 0);
    if (buffer == nullptr || size < 0) {
        return kInvalidArgument;
    }
    // Logged before the capacity is applied, so a write that is cut short still shows the size
    // asked for.
    writes.push_back(size);
    // With capacity 100 and position 90, a write of 20 has room for 10: those are stored, done is
    // 10 and the answer is kResultFailed.
    const int64 room = capacity == kUnlimited ? size : std::max<int64>(0, capacity - position);
    const int64 n = std::min<int64>(size, room);
    if (n > 0 && position + n > static_cast<int64>(data.size())) {
        data.resize(static_cast<size_t>(position + n));  // a gap left by a seek reads as zeros
    }
    if (n > 0) {
        std::memcpy(data.data() + position, buffer, static_cast<size_t>(n));
    }
    position += n;
    report(done, n);
    return n == size ? kResultOk : kResultFailed;
}

tresult MemoryStream::seek(int64 offset, int32 mode, int64* result) {
    const int64 base = mode == kSeekSet ? 0 : mode == kSeekCurrent ? position : static_cast<int64>(data.size());
    const int64 target = base + offset;
    // An unknown mode was given the end as its base above, but is refused here before the position
    // changes. Targets past the end are allowed, negative ones are not.
    if ((mode != kSeekSet && mode != kSeekCurrent && mode != kSeekEnd) || target < 0) {
        return kInvalidArgument;
    }
    position = target;
    if (result != nullptr) {
        *result = position;
    }
    return kResultOk;
}

tresult MemoryStream::tell(int64* out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = position;
    return kResultOk;
}

}  // namespace modulehost
