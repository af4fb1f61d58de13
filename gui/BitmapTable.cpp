// The editor's bitmap table: built from a list of ids or a range, looked up by id.
#include "BitmapTable.h"

#include <algorithm>

#include "GuiBitmap.h"

namespace {

constexpr int64_t kMaxSpan = 0x10000;

}  // namespace

BitmapTable::~BitmapTable() {
    releaseAll();
}

int32_t BitmapTable::buildFromIds(const int32_t* ids, int32_t count, int32_t defaultId) {
    // The old table goes before the list is checked, so a null, empty or too widely spread list
    // leaves an empty table.
    clear();
    if (!ids || count <= 0)
        return 0;
    std::vector<int32_t> sorted(ids, ids + count);
    std::sort(sorted.begin(), sorted.end());
    // Widened to 64 bits because the difference of two int32 ids can overflow; 0 and 65535 pass, 0
    // and 65536 are refused.
    if (int64_t(sorted.back()) - sorted.front() >= kMaxSpan)
        return 0;  // resource numbers are 16-bit
    firstId_ = sorted.front();
    defaultId_ = defaultId == -1 ? firstId_ : defaultId;
    count_ = sorted.back() - sorted.front() + 1;
    ids_.assign(size_t(count_), -1);
    bitmaps_.assign(size_t(count_), nullptr);
    // Walks slots and sorted ids together: {5, 3, 3} gives slots 3, -1, 5 with two bitmaps, and
    // next skips the second 3.
    size_t next = 0;
    for (int32_t slot = 0; slot < count_ && next < sorted.size(); ++slot) {
        if (sorted[next] != firstId_ + slot)
            continue;
        ids_[size_t(slot)] = sorted[next];
        bitmaps_[size_t(slot)] = new GuiBitmap(sorted[next]);
        while (next < sorted.size() && sorted[next] == firstId_ + slot)
            ++next;  // a repeated id fills its slot once
    }
    return 0;
}

void BitmapTable::buildFromRange(int32_t firstId, int32_t count, int32_t defaultId) {
    clear();
    firstId_ = firstId;
    defaultId_ = defaultId == -1 ? firstId : defaultId;
    count_ = std::max(count, 0);
    for (int32_t slot = 0; slot < count_; ++slot) {
        ids_.push_back(firstId + slot);
        bitmaps_.push_back(new GuiBitmap(firstId + slot));
    }
}

void BitmapTable::releaseAll() {
    // Gives back the table's own reference to each bitmap, so one that a caller also holds a
    // reference to lives on. Resetting count_ is left to clear.
    for (GuiBitmap* bitmap : bitmaps_)
        if (bitmap)
            bitmap->release();
    ids_.clear();
    bitmaps_.clear();
}

void BitmapTable::clear() {
    if (count_ == 0)
        return;
    releaseAll();
    count_ = 0;
}

GuiBitmap* BitmapTable::bitmapById(int32_t id) const {
    // In 64 bits, so an id far from firstId_ cannot wrap into a valid slot. The pointer returned
    // is borrowed: no reference is added.
    int64_t slot = int64_t(id) - firstId_;
    if (slot < 0 || slot >= count_ || ids_[size_t(slot)] == -1)
        return nullptr;
    return bitmaps_[size_t(slot)];
}

int32_t BitmapTable::widthById(int32_t id) const {
    GuiBitmap* bitmap = bitmapById(id);
    return bitmap ? bitmap->width() : 0;
}

int32_t BitmapTable::heightById(int32_t id) const {
    GuiBitmap* bitmap = bitmapById(id);
    return bitmap ? bitmap->height() : 0;
}
