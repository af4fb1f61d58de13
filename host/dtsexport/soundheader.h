// The frame count a WAVE or AIFF file's own header gives, to tell a file cut short.
#pragma once

#include <string>

// Frames the header's data size (WAVE) or frame field (AIFF, AIFF-C) gives; -1 for another kind
// of file, a header that does not say (a size of 0 or 0xFFFFFFFF, as streaming writers leave
// it), or one that cannot be read.
long long framesInHeader(const std::string& path);
