// Identifiers of this host's own for the interfaces a plug-in only receives, never asks for.
#pragma once

#include "corvanetypes.h"

namespace modulehost {

inline constexpr Corvane::TUID kHostAttributesIID = Corvane::makeTUID(0x3D4F2A61, 0x9C1B4E07, 0xB5A8E213, 0x6F0C9D48);
inline constexpr Corvane::TUID kHostParameterIID = Corvane::makeTUID(0x8B27E5D3, 0x41F64A9C, 0x9E0D7B35, 0xC2A1F864);

}  // namespace modulehost
