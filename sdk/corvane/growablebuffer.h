// A byte buffer on the C heap with a fill mark and a growth step.
#pragma once

#include "fstring.h"

namespace Corvane {

class GrowableBuffer {
public:
    static void setDefaultDelta(uint32 delta);

    GrowableBuffer();
    GrowableBuffer(uint32 size, uint8 fillByte);
    explicit GrowableBuffer(uint32 size);
    GrowableBuffer(const void* bytes, uint32 size);
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer(GrowableBuffer&& other) noexcept;
    GrowableBuffer& operator=(const GrowableBuffer& other) = delete;
    GrowableBuffer& operator=(GrowableBuffer&& other) noexcept;
    ~GrowableBuffer();

    uint8* bytes() const { return data; }
    uint32 getSize() const { return size; }
    uint32 getFill() const { return fillMark; }
    uint32 getDelta() const { return delta; }

    // Keeps min(old, n) bytes; false (and size 0) when no memory could be had.
    bool setSize(uint32 n);
    bool growTo(uint32 n);
    bool setSizeFilled(uint32 n, uint8 byte, bool whole);
    void fill(uint8 byte);
    bool setFill(uint32 n);

    bool put(uint8 byte);
    bool put(const void* bytes, uint32 n);
    bool putText(const String& text);  // with its terminator
    bool putText(const char* text);    // without
    bool prepend(uint8 byte);
    bool prepend(const char* text);
    bool prependSpace(uint32 n, bool zero);
    bool copyWithin(uint32 from, uint32 to, uint32 n);

    bool equals(const GrowableBuffer& other) const;
    // The byte's address, or that of a zero byte when i is outside the buffer.
    const uint8* byteAt(uint32 i) const;
    uint8* takeData();

private:
    // Grows to max(size + growth, needed) when needed passes the size.
    bool ensureRoom(uint64 needed, uint64 growth);
    bool insertAtStart(const void* bytes, uint32 n);

    uint8* data = nullptr;
    uint32 size = 0;
    uint32 fillMark = 0;
    uint32 delta;
};

}  // namespace Corvane
