// A copy of one effect state chunk, of bounded size.
#pragma once

#include <cstdint>

class QpxPreset {
public:
    // Chunks come from outside (effects, stored settings): nothing larger is taken.
    static constexpr int32_t kMaxSize = 64 * 1024;

    QpxPreset() = default;
    QpxPreset(const QpxPreset&) = delete;
    QpxPreset& operator=(const QpxPreset&) = delete;
    virtual ~QpxPreset();

    // Copies size bytes (0 frees the copy). False, keeping nothing, for a size outside 0 to
    // kMaxSize, missing bytes or no memory.
    bool assign(int32_t size, const uint8_t* bytes);

    const uint8_t* data() const { return bytes; }
    uint8_t* data() { return bytes; }
    int32_t size() const { return count; }

private:
    void release();

    uint8_t* bytes = nullptr;
    int32_t count = 0;
};
