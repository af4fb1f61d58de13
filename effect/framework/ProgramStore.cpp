// The effect's programs, kept back to back in their state-chunk form.
#include "ProgramStore.h"

#include "EffectChunk.h"

// Lays the programs out in one buffer, each with its values first and a name field of fixed length
// last; build sets the offsets that the accessors use.
void ProgramStore::build(const std::vector<int32_t>& valueSizes) {
    valueSizes_ = valueSizes;
    storedParameterCount_ = static_cast<int32_t>(valueSizes.size());
    valueOffsets_.clear();
    int32_t offset = 0;
    for (int32_t size : valueSizes_) {
        // Sizes of 4, 16 and 4 give offsets 0, 4 and 20, with the name at 24.
        valueOffsets_.push_back(offset);
        offset += size;
    }
    programSize_ = offset + EffectChunk::NameLength;
    bytes_.assign(static_cast<size_t>(bankSize()), 0);
}

uint8_t* ProgramStore::value(int32_t program, int32_t parameter) {
    return this->program(program) + valueOffsets_[static_cast<size_t>(parameter)];
}

char* ProgramStore::name(int32_t program) {
    return reinterpret_cast<char*>(this->program(program) + programSize_ - EffectChunk::NameLength);
}

void ProgramStore::terminateNames() {
    for (int32_t p = 0; p < programCount_; ++p)
        name(p)[EffectChunk::NameLength - 1] = '\0';
}
