// Tests of bitmaps and the bitmap table: loading by id, the three draws, the mask, reference counts.
#include <gtest/gtest.h>

#include "BitmapTable.h"
#include "GuiBitmap.h"
#include "GuiFixture.h"

namespace {

// Resources of this test program (see CMakeLists.txt): 1001 the 6 x 4 pattern, 1003 stripes 10 x 8,
// 1005 red 3 x 2. The pattern's pixel (x, y) is (40x, 60y, 100), except white at (1,1) and (4,2) and
// magenta at (2,2).
constexpr int32_t kPattern = 1001, kStripes = 1003, kRed = 1005;

// The expected colour as 0xRRGGBB. Pixel (3, 2) is 120, 120, 100, so 0x787864. The largest values,
// 200 and 180, fit in a byte, so the channels never run into each other.
uint32_t patternAt(int x, int y) {
    if ((x == 1 && y == 1) || (x == 4 && y == 2))
        return 0xFFFFFFu;
    if (x == 2 && y == 2)
        return 0xFF00FFu;
    return uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 100u;
}

class Bitmaps : public GuiFixture {
protected:
    // Blue is the ground because no pixel of the pattern, nor the red bitmap, has that colour. A
    // pixel that reads 0x0000FF was therefore not drawn.
    template <class F>
    void paint(F&& draw) {
        paintHost(kBlueColor, draw);
    }
};

// Id 1002 has no resource and must give a bitmap of size 0 by 0, not a failure. kPattern + 0x10000
// has the same low 16 bits as kPattern and must load the same picture, so only those bits count.
TEST_F(Bitmaps, LoadByNumberAndMissingOnesAreEmpty) {
    const struct {
        int32_t id, width, height;
    } cases[] = {{kPattern, 6, 4}, {kStripes, 10, 8}, {kRed, 3, 2}, {1002, 0, 0}, {kPattern + 0x10000, 6, 4}};
    for (const auto& c : cases) {
        GuiBitmap* bitmap = new GuiBitmap(c.id);
        EXPECT_EQ(bitmap->width(), c.width) << c.id;
        EXPECT_EQ(bitmap->height(), c.height) << c.id;
        EXPECT_EQ(bitmap->release(), 0);
    }
    GuiBitmap* missing = new GuiBitmap(1002);
    paint([&](PaintContext& context) { missing->draw(context, {0, 0, 5, 5}, {0, 0}); });
    EXPECT_EQ(pixelAt(host, 0, 0), 0x0000FFu) << "a bitmap that did not load draws nothing";
    missing->release();
}

// The second draw asks for 20 by 10 pixels from source point (3, 2), where only 3 by 2 are left.
// With the offset it starts at (30, 20), so x 30 to 32 and y 20 to 21 are drawn, and (33, 21) and
// (30, 22) stay blue.
TEST_F(Bitmaps, PlainDrawCopiesTheSourceAreaAtTheOffset) {
    GuiBitmap* bitmap = new GuiBitmap(kPattern);
    paint([&](PaintContext& context) {
        context.setOffset(10, 20);
        bitmap->draw(context, {0, 0, 6, 4}, {0, 0});
        bitmap->draw(context, {20, 0, 40, 10}, {3, 2});  // larger than what is left: the rest only
    });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(pixelAt(host, 10 + x, 20 + y), patternAt(x, y)) << x << "," << y;
    EXPECT_EQ(pixelAt(host, 30, 20), patternAt(3, 2));
    EXPECT_EQ(pixelAt(host, 32, 21), patternAt(5, 3));
    EXPECT_EQ(pixelAt(host, 33, 21), 0x0000FFu) << "nothing read past the bitmap";
    EXPECT_EQ(pixelAt(host, 30, 22), 0x0000FFu);
    bitmap->release();
}

TEST_F(Bitmaps, TransparentDrawMakesItsMaskOnceWithTheColourOfThatMoment) {
    GuiBitmap* bitmap = new GuiBitmap(kPattern);
    EXPECT_EQ(bitmap->transparentColor(), kDefaultTransparentColor);
    EXPECT_FALSE(bitmap->hasMask());
    // Counted before the first transparent draw, since the mask is made in that draw and not at
    // loading. It adds exactly one bitmap object.
    int32_t bitmapsBefore = ws::stage::objectCounts().bitmaps;
    paint([&](PaintContext& context) { bitmap->drawTransparent(context, {0, 0, 6, 4}, {0, 0}); });
    EXPECT_TRUE(bitmap->hasMask());
    EXPECT_EQ(ws::stage::objectCounts().bitmaps, bitmapsBefore + 1);
    EXPECT_EQ(pixelAt(host, 1, 1), 0x0000FFu) << "white is transparent";
    EXPECT_EQ(pixelAt(host, 4, 2), 0x0000FFu);
    EXPECT_EQ(pixelAt(host, 2, 2), 0xFF00FFu);
    EXPECT_EQ(pixelAt(host, 0, 0), patternAt(0, 0));

    // The new colour comes too late: the mask made with white stays in use. White at (1, 1) is
    // still left out and magenta at (2, 2) is still drawn.
    bitmap->setTransparentColor(kMagentaColor);
    paint([&](PaintContext& context) { bitmap->drawTransparent(context, {0, 0, 6, 4}, {0, 0}); });
    EXPECT_EQ(ws::stage::objectCounts().bitmaps, bitmapsBefore + 1) << "no second mask";
    EXPECT_EQ(pixelAt(host, 1, 1), 0x0000FFu) << "the first mask still holds";
    EXPECT_EQ(pixelAt(host, 2, 2), 0xFF00FFu);
    bitmap->release();
}

// An alpha of 51 out of 255 is one fifth: red gives 255 / 5 = 51 (0x33) and the blue ground keeps
// 204 (0xCC). With no blend function set, the alpha is ignored and the red is drawn in full. The
// function is set for the class, not for one bitmap.
TEST_F(Bitmaps, BlendedDrawMixesOrDrawsPlainlyWithoutBlending) {
    GuiBitmap* bitmap = new GuiBitmap(kRed);
    GuiBitmap::setAlphaBlend(ws::loadAlphaBlend());
    paint([&](PaintContext& context) { bitmap->drawBlended(context, {0, 0, 3, 2}, {0, 0}, 51); });
    EXPECT_EQ(pixelAt(host, 0, 0), 0x3300CCu);
    GuiBitmap::setAlphaBlend(nullptr);
    paint([&](PaintContext& context) { bitmap->drawBlended(context, {0, 0, 3, 2}, {0, 0}, 51); });
    EXPECT_EQ(pixelAt(host, 0, 0), 0xFF0000u);
    bitmap->release();
}

TEST_F(Bitmaps, ReferenceCountsStartAtOneAndStopAtZero) {
    GuiBitmap* bitmap = new GuiBitmap(kRed);
    EXPECT_EQ(bitmap->refCount(), 1);
    EXPECT_EQ(bitmap->addRef(), 2);
    EXPECT_EQ(bitmap->release(), 1);
    EXPECT_EQ(bitmap->release(), 0);  // gone; its objects are freed (checked at the end of the test)
}

// The ids come unsorted and span 1001 to 1005, so the table has five slots, with an id's slot at
// id - 1001. The unlisted ids 1002 and 1004 give a null bitmap, width 0 and a slot id of -1. A
// default of -1 picks the lowest id, not the first one listed.
TEST_F(Bitmaps, TableFromIdsLeavesGapsEmpty) {
    BitmapTable table;
    const int32_t ids[] = {1005, 1001, 1003};
    EXPECT_EQ(table.buildFromIds(ids, 3, -1), 0);
    EXPECT_EQ(table.firstId(), 1001);
    EXPECT_EQ(table.count(), 5);
    EXPECT_EQ(table.defaultId(), 1001);
    const struct {
        int32_t id;
        bool present;
        int32_t width;
    } cases[] = {{1001, true, 6}, {1002, false, 0}, {1003, true, 10}, {1004, false, 0},
                 {1005, true, 3}, {1000, false, 0}, {1006, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(table.bitmapById(c.id) != nullptr, c.present) << c.id;
        EXPECT_EQ(table.widthById(c.id), c.width) << c.id;
    }
    EXPECT_EQ(table.slotId(1), -1);
    EXPECT_EQ(table.defaultBitmap(), table.bitmapById(1001));
    EXPECT_EQ(table.heightById(1003), 8);
}

// The count is the span and not the number of ids: 1003, 1001, 1001 gives three slots. The ids 1
// and 2000000000 would need two billion slots, so the build is refused and the previous contents
// are gone as well. Clearing an empty table must do no harm.
TEST_F(Bitmaps, TableEdgeCases) {
    BitmapTable table;
    EXPECT_EQ(table.buildFromIds(nullptr, 0, -1), 0);
    EXPECT_EQ(table.count(), 0);
    const int32_t repeated[] = {1003, 1001, 1001};
    table.buildFromIds(repeated, 3, 1003);
    EXPECT_EQ(table.count(), 3);
    EXPECT_NE(table.bitmapById(1003), nullptr) << "a repeated id does not hide the ids after it";
    EXPECT_EQ(table.defaultId(), 1003);
    const int32_t far[] = {1, 2000000000};
    table.buildFromIds(far, 2, -1);
    EXPECT_EQ(table.count(), 0) << "a span beyond the resource numbers is refused";
    table.clear();
    table.clear();
    EXPECT_EQ(table.count(), 0);
}

// Unlike a build from ids, a range leaves no null slots: 1002 has no resource, yet gets a bitmap
// object of width 0. The arguments are first id, count and default id. A second build replaces the
// first, so the count goes from 9 to 2.
TEST_F(Bitmaps, TableFromRangeLoadsEveryId) {
    BitmapTable table;
    table.buildFromRange(1001, 9, -1);
    EXPECT_EQ(table.count(), 9);
    EXPECT_EQ(table.defaultId(), 1001);
    for (int32_t id = 1001; id <= 1009; ++id) {
        ASSERT_NE(table.bitmapById(id), nullptr) << id;
        EXPECT_EQ(table.slotId(id - 1001), id);
    }
    EXPECT_EQ(table.widthById(1001), 6);
    EXPECT_EQ(table.widthById(1002), 0) << "an id without a resource has an empty bitmap";
    EXPECT_EQ(table.bitmapById(1010), nullptr);
    table.buildFromRange(1003, 2, 1004);
    EXPECT_EQ(table.defaultId(), 1004);
    EXPECT_EQ(table.count(), 2);
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.bitmapById(1003), nullptr);
}

}  // namespace
