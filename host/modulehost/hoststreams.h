// Host byte streams: a POSIX file and a stream in memory, and the counted base they share.
#pragma once

#include <string>
#include <vector>

#include "fobject.h"
#include "ihostservices.h"

namespace modulehost {

using Corvane::int32;
using Corvane::int64;
using Corvane::tresult;
using Corvane::uint8;

// What the host's streams share as counted objects: they answer the stream interface besides FObject's.
class HostStream : public Corvane::FObject, public Corvane::IHostStream {
public:
    tresult queryInterface(const uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }

protected:
    ~HostStream() override = default;
};

// A short write answers kResultFailed with done set to the bytes that were taken.
class FileStream : public HostStream {
public:
    // mode kOpenRead, kOpenReadWrite or kOpenWrite (created or truncated); null when the file cannot
    // be opened (errno tells why).
    static FileStream* open(const std::string& path, int32 mode);
    // A stream on a descriptor that is already open; it closes it when released.
    static FileStream* adopt(int fd);

    tresult read(void* buffer, int32 size, int32* done) override;
    tresult write(const void* buffer, int32 size, int32* done) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

    // The errno of the first write or move (seek) that failed, 0 while none did.
    int firstError() const { return error; }
    // The length of what was written: the furthest position a write reached, so a header written
    // again over the start counts once (a device that answers every move with 0, as /dev/null
    // does, is followed from there).
    int64 extent() const { return furthest; }
    // Forces what was written to the disk and closes the file: 0, or the errno of the fsync or of
    // the close that failed. The stream takes nothing after.
    int syncAndClose();

private:
    explicit FileStream(int fd);
    ~FileStream() override;
    void noteError(int code);

    int fd;
    int error = 0;
    int64 writeAt = 0;
    int64 furthest = 0;
};

// An empty stream in memory. With a capacity set it takes no bytes beyond it, as a full disk.
class MemoryStream : public HostStream {
public:
    static constexpr int64 kUnlimited = -1;

    explicit MemoryStream(int64 capacity = kUnlimited);

    tresult read(void* buffer, int32 size, int32* done) override;
    tresult write(const void* buffer, int32 size, int32* done) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

    const std::vector<uint8>& bytes() const { return data; }
    void setCapacity(int64 bytes) { capacity = bytes; }
    // The size asked for by each write call, in order.
    const std::vector<int32>& writeSizes() const { return writes; }

private:
    ~MemoryStream() override = default;

    std::vector<uint8> data;
    std::vector<int32> writes;
    int64 position = 0;
    int64 capacity;
};

}  // namespace modulehost
