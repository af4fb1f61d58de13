// The encoder library's three entry functions as the stream encoder calls them.
#pragma once

#include "DTSEncLib.h"

// The effect reaches the library only through this table, so that its buffering and byte delivery
// can be exercised against a stand-in library as well.
struct DTSEncoderLibrary {
    void (*init)(DTSEncConfig* config);
    void (*encodeBlock)(DTSEncConfig* config);
    void (*close)(DTSEncConfig* config);
};

// The encoder library linked into TaveloDTSEncoder.
const DTSEncoderLibrary& linkedEncoderLibrary();
