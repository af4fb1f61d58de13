// A holder of one reference of an object that counts its own (addRef, release), given back when the
// holder ends or is replaced.
#pragma once

#include <utility>

// A pointer enters only through adopt or retain, so that a call site says whose reference the holder
// keeps; to set another object, assign a holder made so.
template <class T>
class Counted {
public:
    Counted() = default;
    // Takes over the reference the caller holds (a counted object is born with one).
    static Counted adopt(T* object) { return Counted(object); }
    // Takes a reference of its own; the caller keeps the one it has.
    static Counted retain(T* object) {
        if (object)
            object->addRef();
        return Counted(object);
    }
    ~Counted() { reset(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    Counted(Counted&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    // The new reference was taken before the old one goes, so assigning the object held keeps it alive.
    Counted& operator=(Counted&& other) noexcept {
        if (T* old = std::exchange(object_, std::exchange(other.object_, nullptr)))
            old->release();
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(object_, nullptr))
            old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit Counted(T* object) : object_(object) {}

    T* object_ = nullptr;
};
