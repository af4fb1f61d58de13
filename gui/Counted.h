// A holder of one reference of an object that counts its own (addRef, release): taken when an object
// is set, given back when it is replaced or the holder ends.
#pragma once

#include <utility>

template <class T>
class Counted {
public:
    Counted() = default;
    // The holder takes a reference of its own; the caller keeps the one it has.
    explicit Counted(T* object) { reset(object); }
    ~Counted() { reset(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    // The new reference is taken before the old one goes, so setting the object held keeps it alive.
    void reset(T* object = nullptr) {
        if (object)
            object->addRef();
        if (T* old = std::exchange(object_, object))
            old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};
