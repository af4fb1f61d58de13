// The text of an effect instance's last fault, kept for the host to read from any thread.
#include "FaultNote.h"

#include <cstring>
#include <utility>

#include "HostInput.h"

// A fault without a text of its own is reported as the export handler has always named it.
void FaultNote::note(const char* text) noexcept {
    Text copy{};
    HostInput::copyText(copy.data(), copy.size(), text ? text : "unknown fault");
    std::lock_guard<std::mutex> lock(writing_);
    current_.store(slotFor(copy)->data(), std::memory_order_release);
}

// The slot that holds the text already, else a free one, else the one written longest ago.
FaultNote::Text* FaultNote::slotFor(const Text& text) {
    for (size_t i = 0; i < used_; ++i)
        if (std::strcmp(texts_[i].data(), text.data()) == 0)
            return &texts_[i];
    size_t slot = used_ < Slots ? used_++ : std::exchange(oldest_, (oldest_ + 1) % Slots);
    texts_[slot] = text;
    return &texts_[slot];
}
