// The count of the gui's counted objects: 1 at creation (the creator's reference), deleted by the
// release that takes it to 0.
#pragma once

#include <cstdint>

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    int32_t addRef() { return ++refCount_; }
    // Answers the new count; the object is gone when it reaches 0. A count below 1 stays as it is.
    int32_t release() {
        if (refCount_ < 1)
            return refCount_;
        int32_t count = --refCount_;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t refCount() const { return refCount_; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    int32_t refCount_ = 1;
};
