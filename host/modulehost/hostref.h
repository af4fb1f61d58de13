// An owning pointer to a counted host or plug-in object: releases its one reference when it goes.
#pragma once

#include <utility>

namespace modulehost {

template <typename T>
class HostRef {
public:
    HostRef() = default;
    // Takes over the reference the caller holds.
    explicit HostRef(T* object) : ptr(object) {}
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    HostRef(HostRef&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    HostRef& operator=(HostRef&& other) noexcept {
        reset(std::exchange(other.ptr, nullptr));
        return *this;
    }
    ~HostRef() { reset(); }

    void reset(T* object = nullptr) {
        if (ptr != nullptr) {
            ptr->release();
        }
        ptr = object;
    }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    // Gives the reference to the caller.
    T* detach() { return std::exchange(ptr, nullptr); }

private:
    T* ptr = nullptr;
};

}  // namespace modulehost
