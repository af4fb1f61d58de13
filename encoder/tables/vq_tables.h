// The standard's two full VQ codebooks: vector count, components, then the vectors row by row.
#pragma once

#include <cstdint>

struct VQCodebook {
    int32_t nVectors;
    int32_t nDim;
    const float* pVectors;
};

extern const float kLpcVqbVectors[4096 * 4];  // ADPCM predictor coefficients (Q13 / 8192)
extern const VQCodebook kLpcVqbBook;
extern const float kHifIb16Vectors[1024 * 32];  // high-frequency VQ vectors (values / 16)
extern const VQCodebook kHifIb16Book;
