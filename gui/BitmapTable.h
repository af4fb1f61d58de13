// The id-indexed table of bitmaps an editor keeps: slot i stands for resource id first + i.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GuiBitmap;

class BitmapTable {
public:
    BitmapTable() = default;
    ~BitmapTable();
    BitmapTable(const BitmapTable&) = delete;
    BitmapTable& operator=(const BitmapTable&) = delete;

    // The listed ids, with empty slots for the ids between them; defaultId -1: the smallest.
    int32_t buildFromIds(const int32_t* ids, int32_t count, int32_t defaultId);
    // Ids firstId to firstId + count - 1; defaultId -1: firstId.
    void buildFromRange(int32_t firstId, int32_t count, int32_t defaultId);
    void clear();

    GuiBitmap* bitmapById(int32_t id) const;
    GuiBitmap* defaultBitmap() const { return bitmapById(defaultId_); }
    int32_t widthById(int32_t id) const;
    int32_t heightById(int32_t id) const;

    int32_t defaultId() const { return defaultId_; }
    int32_t firstId() const { return firstId_; }
    int32_t count() const { return count_; }
    int32_t slotId(int32_t slot) const { return slot >= 0 && slot < count_ ? ids_[std::size_t(slot)] : -1; }

private:
    void releaseAll();

    int32_t defaultId_ = 0, firstId_ = 0, count_ = 0;
    std::vector<int32_t> ids_;
    std::vector<GuiBitmap*> bitmaps_;
};
