// The text of an effect instance's last fault, kept for the host to read from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

class FaultNote {
public:
    static constexpr size_t TextBytes = 256;

    // Notes a fault; null is a fault without a text of its own.
    void note(const char* text) noexcept;
    void clear() noexcept { current_.store(nullptr, std::memory_order_release); }
    // The last fault's text; null when there is none.
    const char* text() const noexcept { return current_.load(std::memory_order_acquire); }

private:
    using Text = std::array<char, TextBytes>;
    // A host reads an answered text after the call, without a lock: a text once published is not
    // written again until Slots other texts have been noted, and a text noted again reuses its slot.
    static constexpr size_t Slots = 8;

    Text* slotFor(const Text& text);

    std::mutex writing_;
    std::array<Text, Slots> texts_{};
    size_t used_ = 0;
    size_t oldest_ = 0;
    std::atomic<const char*> current_{nullptr};
};
