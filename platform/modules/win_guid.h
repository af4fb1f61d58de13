// New globally unique identifiers.
#pragma once

#include <cstdint>

namespace win {

// Fills the 16 bytes (Windows GUID byte order) with a random version-4 identifier drawn from the
// system's random source; false, bytes unchanged, when the source gives nothing.
bool CoCreateGuid(uint8_t guid[16]);

}  // namespace win
