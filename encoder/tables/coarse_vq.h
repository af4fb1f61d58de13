// Coarse records of the codebooks LPC_VQB and HIF_IB16 for the two-stage VQ search.
#pragma once

#include <cstdint>

// Four header words (b: 2^b rows, d: values per row, packing, e: scale 2^-e), then the rows.
extern const int32_t kLpcVqbCoarse[4 + 64 * 4];
extern const int32_t kHifIb16Coarse[4 + 32 * 32 / 2];
