// The module's resource list: each registration links itself in at load.
#include "win_resource.h"

#include <strings.h>

namespace win {

namespace {

// Keeps the registered resources in a singly linked list threaded through the registrations
// themselves. Each constructor stores the old head in next and then becomes the head, so a lookup
// meets the latest registration first, and that one wins among duplicates. The list holds
// pointers, not copies, so a registration and its data must live as long as lookups may run. The
// head starts as null without running code, so constructors in any source file can use it during
// static initialization.
const ResourceRegistration*& resourceListHead() {
    static const ResourceRegistration* head = nullptr;
    return head;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* resourceType, const char* resourceName, const void* data,
                                           std::size_t size)
    : type(resourceType), name(resourceName), id(-1), resource{data, size}, next(resourceListHead()) {
    resourceListHead() = this;
}

// The null name marks the entry as numbered, and the mask keeps 16 bits: 65537 is stored as 1.
ResourceRegistration::ResourceRegistration(const char* resourceType, int resourceId, const void* data, std::size_t size)
    : type(resourceType), name(nullptr), id(resourceId & 0xFFFF), resource{data, size}, next(resourceListHead()) {
    resourceListHead() = this;
}

ResourceData FindModuleResource(HMODULE /*module*/, const char* type, const char* name) {
    if (type == nullptr || name == nullptr) {
        return {nullptr, 0};
    }
    for (const ResourceRegistration* entry = resourceListHead(); entry != nullptr; entry = entry->next) {
        if (entry->name != nullptr && strcasecmp(entry->type, type) == 0 && strcasecmp(entry->name, name) == 0) {
            return entry->resource;
        }
    }
    return {nullptr, 0};
}

ResourceData FindModuleResource(HMODULE /*module*/, const char* type, int id) {
    if (type == nullptr) {
        return {nullptr, 0};
    }
    for (const ResourceRegistration* entry = resourceListHead(); entry != nullptr; entry = entry->next) {
        if (entry->name == nullptr && entry->id == (id & 0xFFFF) && strcasecmp(entry->type, type) == 0) {
            return entry->resource;
        }
    }
    return {nullptr, 0};
}

}  // namespace win
