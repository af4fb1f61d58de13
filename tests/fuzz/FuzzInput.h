// Typed reads off a fuzzer's input (past its end every read gives zeros, so any input is a case),
// and the check that stops a run as a finding.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

// A property the target checks: when it fails the run aborts, which libFuzzer reports as a crash.
inline void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - at_; }
    bool empty() const { return at_ == size_; }

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { return static_cast<uint64_t>(u32()) | static_cast<uint64_t>(u32()) << 32; }
    // Raw bits: NaN, infinities and denormals included.
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }

    // Mostly one of the values that matter, now and then any value at all.
    template <typename T, size_t N>
    T choose(const T (&table)[N]) {
        uint8_t selector = byte();
        if (selector >= 0xF0)
            return raw<T>();
        return table[selector % N];
    }

    // Up to n bytes, fewer at the end of the input.
    std::vector<uint8_t> bytes(size_t n) {
        n = std::min(n, remaining());
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }

    // Up to max characters, ended by a zero byte or the end of the input.
    std::string text(size_t max) {
        std::string out;
        while (out.size() < max && !empty()) {
            char c = static_cast<char>(byte());
            if (c == '\0')
                break;
            out.push_back(c);
        }
        return out;
    }

private:
    template <typename T>
    T raw() {
        if constexpr (std::is_same_v<T, float>)
            return f32();
        else if constexpr (std::is_same_v<T, double>)
            return f64();
        else if constexpr (sizeof(T) == 1)
            return static_cast<T>(byte());
        else
            return static_cast<T>(i32());
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
