// Tests of the counted-reference holder: what retaining, adopting and each setting do to the counts,
// and that the last reference given back frees the object.
#include <gtest/gtest.h>

#include "Counted.h"
#include "GuiBitmap.h"
#include "GuiDropTarget.h"
#include "GuiFixture.h"
#include "ProbeViews.h"

namespace {

constexpr int32_t kPattern = 1001, kStripes = 1003;

class CountedHolder : public GuiFixture {
protected:
    // Counts all live bitmap objects, not just those of one holder, so the tests can expect exact
    // numbers only while they keep no other bitmap.
    static int32_t liveBitmaps() { return ws::stage::objectCounts().bitmaps; }
};

TEST_F(CountedHolder, HoldsAReferenceOfItsOwnUntilItEnds) {
    auto* bitmap = new GuiBitmap(kPattern);
    {
        auto held = Counted<GuiBitmap>::retain(bitmap);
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

TEST_F(CountedHolder, SettingTheObjectItHoldsKeepsItAlive) {
    auto* bitmap = new GuiBitmap(kPattern);
    auto held = Counted<GuiBitmap>::retain(bitmap);
    bitmap->release();
    held = Counted<GuiBitmap>::retain(held.get());
    EXPECT_EQ(held.get(), bitmap);
    EXPECT_EQ(liveBitmaps(), 1);
    EXPECT_EQ(held->refCount(), 1);
}

TEST_F(CountedHolder, SettingAnotherGivesBackTheOldReferenceAndResetEmptiesIt) {
    auto* first = new GuiBitmap(kPattern);
    auto* second = new GuiBitmap(kStripes);
    auto held = Counted<GuiBitmap>::retain(first);
    held = Counted<GuiBitmap>::retain(second);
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
    held = Counted<GuiBitmap>::retain(nullptr);
    EXPECT_FALSE(held);
}

// Every counted kind is born with its creator's reference, which adopt takes over: the holder's end
// frees it, where a holder that took one more would leak it.
TEST_F(CountedHolder, AdoptTakesOverTheCreatorsReferenceOfEveryCountedKind) {
    {
        auto held = Counted<GuiBitmap>::adopt(new GuiBitmap(kPattern));
        EXPECT_EQ(held->refCount(), 1);
    }
    EXPECT_EQ(liveBitmaps(), 0);
    int destroyedBefore = ProbeView::destroyed;
    {
        auto held = Counted<ProbeView>::adopt(new ProbeView({0, 0, 10, 10}));
        EXPECT_EQ(held->refCount(), 1);
    }
    EXPECT_EQ(ProbeView::destroyed - destroyedBefore, 1);
    auto target = Counted<GuiDropTarget>::adopt(new GuiDropTarget(nullptr));
    EXPECT_EQ(target->refCount(), 1);
    target->addRef();
    EXPECT_EQ(target->release(), 1) << "the holder's reference is left";
}

}  // namespace
