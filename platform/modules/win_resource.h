// Resources compiled into a module, found by type and name as Windows finds them.
#pragma once

#include <cstddef>

#include "win_module.h"

namespace win {

struct ResourceData {
    const void* data;
    std::size_t size;
};

// One resource of this module; a static instance adds it to the module's resources at load. A
// resource is named by a text or, as on Windows, by a number (0 to 65535).
class ResourceRegistration {
public:
    ResourceRegistration(const char* type, const char* name, const void* data, std::size_t size);
    ResourceRegistration(const char* type, int id, const void* data, std::size_t size);
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

    const char* type;
    const char* name;  // null for a numbered resource
    int id;            // -1 for a named resource
    ResourceData resource;
    const ResourceRegistration* next;
};

// The resource of the given type and name (both compared without regard to case, as resource
// names are on Windows); data null and size 0 when the module has none.
ResourceData FindModuleResource(HMODULE module, const char* type, const char* name);
// The numbered resource of the given type; only the low 16 bits of id count.
ResourceData FindModuleResource(HMODULE module, const char* type, int id);

}  // namespace win
