// QpxPreset: one heap copy, replaced when the size changes.
#include "qpxpreset.h"

#include <cstring>
#include <new>

QpxPreset::~QpxPreset() {
    release();
}

void QpxPreset::release() {
    delete[] bytes;
    bytes = nullptr;
    count = 0;
}

bool QpxPreset::assign(int32_t size, const uint8_t* source) {
    if (size < 0 || size > kMaxSize || (size > 0 && source == nullptr)) {
        release();
        return false;
    }
    // An equal size reuses the present buffer and just overwrites its bytes.
    if (size != count) {
        release();
        if (size > 0) {
            bytes = new (std::nothrow) uint8_t[static_cast<std::size_t>(size)];
            if (bytes == nullptr) {
                return false;
            }
        }
        // Set only once the buffer exists, so a failed allocation leaves the count at 0.
        count = size;
    }
    if (size > 0) {
        // With an unchanged size, source may point into this same buffer, which memmove allows.
        std::memmove(bytes, source, static_cast<std::size_t>(size));
    }
    return true;
}
