// Tests of the counted-reference holder on bitmaps: what each setting does to the counts, and that
// the last reference given back frees the bitmap.
#include <gtest/gtest.h>

#include "Counted.h"
#include "GuiBitmap.h"
#include "GuiFixture.h"

namespace {

constexpr int32_t kPattern = 1001, kStripes = 1003;

class CountedHolder : public GuiFixture {
protected:
    // Counts all live bitmap objects, not just those of one holder, so the tests can expect exact
    // numbers only while they keep no other bitmap.
    static int32_t liveBitmaps() { return ws::stage::objectCounts().bitmaps; }
};

// The count goes 1, 2, 1, 0. The inner block ends the holder before the last check, and after it
// the raw pointer must not be used.
TEST_F(CountedHolder, HoldsAReferenceOfItsOwnUntilItEnds) {
    auto* bitmap = new GuiBitmap(kPattern);
    {
        Counted<GuiBitmap> held(bitmap);
        EXPECT_EQ(bitmap->refCount(), 2);
        EXPECT_EQ(held.get(), bitmap);
        EXPECT_EQ(held->width(), 6);
        EXPECT_EQ(&*held, bitmap);
        bitmap->release();  // the creator's reference goes; the holder keeps the bitmap
        EXPECT_EQ(held->refCount(), 1);
        EXPECT_EQ(liveBitmaps(), 1);
    }
    EXPECT_EQ(liveBitmaps(), 0) << "the holder gave back the last reference";
}

// The holder has the only reference here. If reset gave the old one back before taking the new
// one, the bitmap would be freed while being set.
TEST_F(CountedHolder, SettingTheObjectItHoldsKeepsItAlive) {
    auto* bitmap = new GuiBitmap(kPattern);
    Counted<GuiBitmap> held(bitmap);
    bitmap->release();
    held.reset(held.get());
    EXPECT_EQ(held.get(), bitmap);
    EXPECT_EQ(liveBitmaps(), 1);
    EXPECT_EQ(held->refCount(), 1);
}

// After the swap, first is back to its creator's reference and second has two. The last reset
// works on an already empty holder, which must release nothing.
TEST_F(CountedHolder, SettingAnotherGivesBackTheOldReferenceAndResetEmptiesIt) {
    auto* first = new GuiBitmap(kPattern);
    auto* second = new GuiBitmap(kStripes);
    Counted<GuiBitmap> held(first);
    held.reset(second);
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(second->refCount(), 2);
    first->release();
    EXPECT_EQ(liveBitmaps(), 1);
    second->release();
    EXPECT_EQ(liveBitmaps(), 1) << "the holder's reference keeps the second";
    held.reset();
    EXPECT_FALSE(held);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(liveBitmaps(), 0);
    held.reset(nullptr);
    EXPECT_FALSE(held);
}

}  // namespace
