// Typed reads of the host's attribute lists, each through one value cleared after use.
#pragma once

#include <optional>

#include "corvanetypes.h"

namespace Corvane {
class FUnknown;
class IHostAttributes;
class IHostStream;
}  // namespace Corvane

// The value when the key holds one of that type.
std::optional<Corvane::int64> readIntegerAttribute(Corvane::IHostAttributes* attributes, const char* key);
std::optional<double> readFloatAttribute(Corvane::IHostAttributes* attributes, const char* key);
// Non-zero integer: true; absent or anything else: false.
bool readFlagAttribute(Corvane::IHostAttributes* attributes, const char* key);
// The interface of the object the key holds, with one reference for the caller, or null.
void* queryAttributeObject(Corvane::IHostAttributes* attributes, const char* key, const Corvane::TUID& iid);

// The object's IHostStream with one reference, or null for a null object or a refused query.
Corvane::IHostStream* queryHostStream(Corvane::FUnknown* object);
