// The effect's programs, kept back to back in their state-chunk form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ProgramStore {
public:
    ProgramStore(int32_t storedParameterCount, int32_t programCount)
        : storedParameterCount_(storedParameterCount), programCount_(programCount) {}

    // Lays out programCount programs of the given value sizes plus a name each, zero-filled.
    void build(const std::vector<int32_t>& valueSizes);
    bool built() const { return !bytes_.empty(); }

    int32_t storedParameterCount() const { return storedParameterCount_; }
    int32_t programCount() const { return programCount_; }
    int32_t programSize() const { return programSize_; }
    int32_t bankSize() const { return programSize_ * programCount_; }
    bool validProgram(int32_t program) const { return built() && program >= 0 && program < programCount_; }

    uint8_t* bank() { return bytes_.data(); }
    uint8_t* program(int32_t program) {
        return bank() + static_cast<size_t>(program) * static_cast<size_t>(programSize_);
    }
    uint8_t* value(int32_t program, int32_t parameter);
    int32_t valueSize(int32_t parameter) const { return valueSizes_[static_cast<size_t>(parameter)]; }
    char* name(int32_t program);
    // Ends every name inside its bytes, whatever a chunk brought.
    void terminateNames();

private:
    int32_t storedParameterCount_;
    int32_t programCount_;
    int32_t programSize_ = 0;
    std::vector<int32_t> valueSizes_;
    std::vector<int32_t> valueOffsets_;
    std::vector<uint8_t> bytes_;
};
