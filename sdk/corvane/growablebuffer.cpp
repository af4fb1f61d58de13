// GrowableBuffer: realloc-based growth, fill never above size.
#include "growablebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Corvane {

namespace {
// Keeps a byte block on the C heap with two lengths: size, the bytes allocated, and fillMark,
// where the next append goes. Allocation happens in setSize alone. The put and prepend families
// first call ensureRoom, which may enlarge the block through setSize, then write, then advance
// fillMark. When memory runs out, setSize frees the old block too, so a false answer from a
// growing call can leave the buffer empty. This default step is read once, when a buffer is
// constructed.
uint32 gDefaultDelta = 4096;
const uint8 kZeroByte = 0;
}  // namespace

// Affects buffers constructed afterwards; existing ones keep the delta they copied.
void GrowableBuffer::setDefaultDelta(uint32 newDelta) {
    gDefaultDelta = newDelta;
}

GrowableBuffer::GrowableBuffer() : delta(gDefaultDelta) {}

GrowableBuffer::GrowableBuffer(uint32 n, uint8 fillByte) : delta(gDefaultDelta) {
    setSizeFilled(n, fillByte, true);
}

GrowableBuffer::GrowableBuffer(uint32 n) : delta(gDefaultDelta) {
    setSize(n);
}

GrowableBuffer::GrowableBuffer(const void* bytes, uint32 n) : delta(gDefaultDelta) {
    // On a null source or failed allocation the buffer stays empty. After success fillMark is
    // still 0, so a following put overwrites these bytes unless setFill is called first.
    if (bytes != nullptr && setSize(n) && size == n) {
        std::memcpy(data, bytes, n);
    }
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other) : delta(other.delta) {
    if (setSize(other.size) && size == other.size && size > 0) {
        std::memcpy(data, other.data, size);
        fillMark = other.fillMark;
    }
}

GrowableBuffer::GrowableBuffer(GrowableBuffer&& other) noexcept
    : data(other.data), size(other.size), fillMark(other.fillMark), delta(other.delta) {
    // The source must give up the block, or both destructors would free it.
    other.data = nullptr;
    other.size = other.fillMark = 0;
}

GrowableBuffer& GrowableBuffer::operator=(GrowableBuffer&& other) noexcept {
    if (this != &other) {
        std::free(data);
        data = other.data;
        size = other.size;
        fillMark = other.fillMark;
        delta = other.delta;
        other.data = nullptr;
        other.size = other.fillMark = 0;
    }
    return *this;
}

GrowableBuffer::~GrowableBuffer() {
    std::free(data);
}

bool GrowableBuffer::setSize(uint32 n) {
    if (n == size) {
        return true;
    }
    if (n == 0) {
        std::free(data);
        data = nullptr;
        size = fillMark = 0;
        return true;
    }
    uint8* grown = static_cast<uint8*>(std::realloc(data, n));
    if (grown == nullptr) {
        // A failed realloc leaves the old block valid, so a fresh malloc is tried and the
        // surviving bytes are copied by hand. The old block is then freed whether or not that
        // worked.
        grown = static_cast<uint8*>(std::malloc(n));
        if (grown != nullptr && data != nullptr) {
            std::memcpy(grown, data, std::min(size, n));
        }
        std::free(data);
    }
    data = grown;
    size = grown != nullptr ? n : 0;
    // Shrinking from 100 to 40 bytes with fillMark at 70 pulls it back to 40; a failed allocation
    // makes it 0.
    fillMark = std::min(fillMark, size);
    return grown != nullptr;
}

bool GrowableBuffer::growTo(uint32 n) {
    return n <= size || setSize(n);
}

bool GrowableBuffer::setSizeFilled(uint32 n, uint8 byte, bool whole) {
    const uint32 old = size;
    if (!setSize(n)) {
        return false;
    }
    if (whole) {
        // With whole set, old contents are overwritten as well; otherwise just the bytes gained by
        // growing are set. Neither path moves fillMark.
        fill(byte);
    } else if (size > old) {
        std::memset(data + old, byte, size - old);
    }
    return true;
}

void GrowableBuffer::fill(uint8 byte) {
    if (data != nullptr) {
        std::memset(data, byte, size);
    }
}

bool GrowableBuffer::setFill(uint32 n) {
    if (n > size) {
        return false;
    }
    fillMark = n;
    return true;
}

bool GrowableBuffer::ensureRoom(uint64 needed, uint64 growth) {
    if (needed <= size) {
        return true;
    }
    // The sum is taken in 64 bits so it cannot wrap before the UINT32_MAX test. With size 4096 and
    // growth 4096, needing 4097 bytes gives 8192; with growth 0 the block grows to exactly what is
    // needed.
    const uint64 target = std::max<uint64>(uint64{size} + growth, needed);
    return target <= UINT32_MAX && setSize(static_cast<uint32>(target));
}

bool GrowableBuffer::put(uint8 byte) {
    if (!ensureRoom(uint64{fillMark} + 1, delta)) {
        return false;
    }
    data[fillMark++] = byte;
    return true;
}

bool GrowableBuffer::put(const void* bytes, uint32 n) {
    // Adding n to the growth leaves about one delta spare after a large append: 10000 bytes into
    // an empty buffer with delta 4096 allocate 14096.
    if (bytes == nullptr || !ensureRoom(uint64{fillMark} + n, uint64{delta} + n)) {
        return false;
    }
    if (n > 0) {
        std::memcpy(data + fillMark, bytes, n);
    }
    fillMark += n;
    return true;
}

bool GrowableBuffer::putText(const String& text) {
    return put(text.text(), static_cast<uint32>(text.length()) + 1);
}

bool GrowableBuffer::putText(const char* text) {
    return text != nullptr && put(text, static_cast<uint32>(std::strlen(text)));
}

bool GrowableBuffer::insertAtStart(const void* bytes, uint32 n) {
    if (!ensureRoom(uint64{fillMark} + n, uint64{delta} + n)) {
        return false;
    }
    // Existing bytes must move up before the new ones are written. The ranges can overlap, hence
    // memmove: with 3 bytes filled and n = 2, bytes 0 to 2 go to 2 to 4 and fillMark becomes 5. A
    // null source leaves the gap unwritten.
    std::memmove(data + n, data, fillMark);
    if (bytes != nullptr) {
        std::memcpy(data, bytes, n);
    }
    fillMark += n;
    return true;
}

bool GrowableBuffer::prepend(uint8 byte) {
    return insertAtStart(&byte, 1);
}

bool GrowableBuffer::prepend(const char* text) {
    return text != nullptr && insertAtStart(text, static_cast<uint32>(std::strlen(text)));
}

bool GrowableBuffer::prependSpace(uint32 n, bool zero) {
    if (!insertAtStart(nullptr, n)) {
        return false;
    }
    if (zero && n > 0) {
        std::memset(data, 0, n);
    }
    return true;
}

bool GrowableBuffer::copyWithin(uint32 from, uint32 to, uint32 n) {
    // The source range is checked against size, not fillMark, while the target may lie past the
    // end and makes the block grow. A zero length answers false, and fillMark is left alone.
    if (n == 0 || uint64{from} + n > size || !ensureRoom(uint64{to} + n, 0)) {
        return false;
    }
    std::memmove(data + to, data + from, n);  // memmove copies overlapping ranges safely
    return true;
}

bool GrowableBuffer::equals(const GrowableBuffer& other) const {
    return size == other.size && (size == 0 || std::memcmp(data, other.data, size) == 0);
}

const uint8* GrowableBuffer::byteAt(uint32 i) const {
    return i < size ? data + i : &kZeroByte;
}

// Ownership passes to the caller, who must release the block with std::free because it came from
// malloc or realloc.
uint8* GrowableBuffer::takeData() {
    uint8* taken = data;
    data = nullptr;
    size = fillMark = 0;
    return taken;
}

}  // namespace Corvane
