// Resources compiled into a module, found by type and name as Windows finds them.
#pragma once

#include <cstddef>

#include "win_module.h"

namespace win {

struct ResourceData {
  const void* data;
  std::size_t size;
};

// One resource of this module; a static instance adds it to the module's resources at load.
class ResourceRegistration {
public:
  ResourceRegistration(const char* type, const char* name, const void* data, std::size_t size);
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

  const char* type;
  const char* name;
  ResourceData resource;
  const ResourceRegistration* next;
};

// The resource of the given type and name (both compared without regard to case, as resource
// names are on Windows); data null and size 0 when the module has none.
ResourceData FindModuleResource(HMODULE module, const char* type, const char* name);

} // namespace win
