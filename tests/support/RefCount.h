// Test support: an object's reference count, read without changing it.
#pragma once

namespace enctest {

template <typename T>
auto countOf(T* object) {
    object->addRef();
    return object->release();
}

}  // namespace enctest
