// The DTS effect's bank as the settings' attributes carry it: a host stream under "DTSEncoderPreset".
#pragma once

#include <vector>

#include "hostattributes.h"
#include "hostref.h"
#include "ihostservices.h"

// The bank the attributes hold; empty when they hold none. Fails the export when its stream will
// not say its length or give all of it.
std::vector<Corvane::uint8> bankOf(modulehost::HostAttributes* attributes);

// A stream in memory holding the bytes, for the settings to load.
modulehost::HostRef<Corvane::IHostStream> memoryStreamOf(const std::vector<Corvane::uint8>& bytes);
