// An owning pointer to a counted host or plug-in object: releases its one reference when it goes.
#pragma once

#include <utility>

namespace modulehost {

// A pointer enters only through adopt, so that a call site says whose reference the holder keeps.
template <typename T>
class HostRef {
public:
    HostRef() = default;
    // Takes over the reference the caller holds (one a create call or new handed out).
    static HostRef adopt(T* object) { return HostRef(object); }
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    HostRef(HostRef&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    HostRef& operator=(HostRef&& other) noexcept {
        replace(std::exchange(other.ptr, nullptr));
        return *this;
    }
    ~HostRef() { reset(); }

    void reset() { replace(nullptr); }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    // Gives the reference to the caller.
    T* detach() { return std::exchange(ptr, nullptr); }

private:
    explicit HostRef(T* object) : ptr(object) {}
    void replace(T* object) {
        if (ptr != nullptr) {
            ptr->release();
        }
        ptr = object;
    }

    T* ptr = nullptr;
};

}  // namespace modulehost
