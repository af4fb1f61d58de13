// Tests of the view container: coordinates of clicks, keys, drops and the wheel, drawing of its
// background and children, the redraw modes, nesting, and the references its children hold.
#include <gtest/gtest.h>

#include "GuiBitmap.h"
#include "ControlFixture.h"
#include "GuiFrame.h"
#include "ProbeViews.h"
#include "ViewContainer.h"

namespace {

constexpr int32_t kPattern = 1001;  // 6 x 4: pixel (x, y) is (40x, 60y, 100)
// Packs the channels as 0xRRGGBB, the form pixelAt is compared in: patternAt(1, 2) is 40, 120,
// 100, so 0x287864. Within 6 x 4 the largest values are 200 and 180, so no channel spills into the
// next.
uint32_t patternAt(int x, int y) {
    return uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 100u;
}

class Containers : public ControlFixture {
protected:
    // A container added to the frame (the frame holds the creator's reference).
    ViewContainer* addContainer(const GuiRect& bounds) {
        // The returned pointer stays usable while the container is in the frame. After
        // removeChild(container, true) both references are gone and it must not be touched.
        auto* container = new ViewContainer(bounds, frame, nullptr);
        frame->addChild(container);
        return container;
    }
    // A probe inside a container, which holds the creator's reference too (both go at its end).
    static ProbeView* addProbe(ViewContainer* container, const GuiRect& bounds, GuiColor color = kGreenColor) {
        auto* probe = new ProbeView(bounds, color);
        container->addChild(probe);
        return probe;
    }
    // Runs a test's drawing with a context on the frame's own window, for calls such as drawArea
    // that take a PaintContext from the caller.
    void withFrameContext(const std::function<void(PaintContext&)>& run) {
        ws::DC dc = ws::getDC(frame->window());
        {
            // The inner block ends the context's life before the DC goes back, since the context
            // must not outlive the DC it draws on.
            PaintContext context(frame, dc, frame->window());
            run(context);
        }
        ws::releaseDC(frame->window(), dc);
    }
};

TEST_F(Containers, ClicksReachChildrenInContainerCoordinatesEvenWhenNested) {
    ViewContainer* outer = addContainer({100, 50, 118, 78});
    ProbeView* child = addProbe(outer, {0, 0, 10, 10});
    GuiPoint seenByDrag{};
    // The probe asks the context for the mouse while its mouse-down is being handled, so the
    // answer passes through the offset the container has set up at that moment.
    child->onMouseDown = [&](PaintContext& context) { context.mouseLocation(seenByDrag); };
    // Stage input is in screen coordinates and the host lies at 200,100. Frame point 105,55 less
    // the container's corner 100,50 gives the 5,5 expected below.
    ws::stage::click({200 + 105, 100 + 55}, ws::stage::kLeft, true);
    EXPECT_EQ(child->clicks, 1);
    EXPECT_EQ(child->lastPoint, (GuiPoint{5, 5}));
    EXPECT_EQ(seenByDrag, (GuiPoint{5, 5})) << "a drag loop reads the mouse in the child's coordinates";

    ViewContainer* left = addContainer({10, 10, 60, 60});
    // The inner container sits at 10,10 of the left one, which sits at 10,10 of the frame, so
    // points for its children are shifted by 20,20 in all.
    auto* inner = new ViewContainer({10, 10, 40, 40}, frame, nullptr);
    left->addChild(inner);
    ProbeView* deep = addProbe(inner, {5, 5, 15, 15});
    deep->onMouseDown = [&](PaintContext& context) { context.mouseLocation(seenByDrag); };
    ws::stage::click({200 + 27, 100 + 28}, ws::stage::kLeft, true);
    // A view gets points relative to the container that holds it, not to its own corner: 27 - 10 -
    // 10 = 7 and 28 - 10 - 10 = 8. From the probe's own corner at 5,5 it would be 2,3.
    EXPECT_EQ(deep->lastPoint, (GuiPoint{7, 8}));
    EXPECT_EQ(seenByDrag, (GuiPoint{7, 8})) << "offsets of nested containers add up";
    // Places the mouse with no button down. The wheel call below passes 0,0, which lies outside
    // these containers, so the probe can only be found from the mouse position set here.
    ws::stage::setInput({200 + 27, 100 + 28}, 0);
    EXPECT_TRUE(frame->wheel(nullptr, {0, 0}, 2.0f));
    EXPECT_EQ(deep->wheelDistance, 2.0f);
    EXPECT_EQ(deep->lastPoint, (GuiPoint{7, 8})) << "the wheel finds the view under the mouse through both";
    deep->setAcceptsMouse(false);
    ws::stage::click({200 + 27, 100 + 28}, ws::stage::kLeft, true);
    EXPECT_EQ(deep->clicks, 1) << "a child that takes no mouse gets no click";
}

TEST_F(Containers, KeysStopAtTheFirstChildThatHandlesThemAndDropsUseTheMouseRect) {
    // Covers the same ground as the container but is added first, so it lies lower and is asked
    // for keys after it.
    auto* below = new ProbeView({0, 0, 120, 80});
    frame->addChild(below);
    ViewContainer* container = addContainer({20, 20, 100, 70});
    ProbeView* quiet = addProbe(container, {0, 0, 10, 10});
    ProbeView* handler = addProbe(container, {20, 0, 30, 10});
    // An answer of 0 counts as handled and ends the search, while -1 further down passes the key
    // on.
    handler->keyAnswer = 0;
    EXPECT_EQ(frame->keyDown({'k', 0, 0}), 0);
    EXPECT_TRUE(below->keys.empty()) << "the container's answer ends the frame's search";
    EXPECT_TRUE(quiet->keys.empty()) << "children are asked from the top";
    handler->keyAnswer = -1;
    // With the handler passing, the search goes through the container's other child too, and the
    // frame answers -1 because no view took the key. The quiet probe then holds one key, this
    // key-up, as the key-down never got to it.
    EXPECT_EQ(frame->keyUp({'u', 0, 0}), -1);
    EXPECT_EQ(quiet->keys.size(), 1u);

    // Narrows the area that takes the mouse to x 24 to 30, while the bounds still begin at 20. The
    // two drops fall on either side of that edge.
    handler->setMouseRect({24, 0, 30, 10});
    const char text[] = "dropped";
    // The point is given in the frame's coordinates, and the container takes off its corner 20,20.
    // Here 41,25 becomes 21,5, left of the mouse rect; the next drop becomes 25,5 and hits it. The
    // length 7 leaves out the terminator.
    EXPECT_FALSE(container->drop(text, 7, kDropText, {20 + 21, 20 + 5})) << "inside the bounds, outside the mouse rect";
    EXPECT_TRUE(container->drop(text, 7, kDropText, {20 + 25, 20 + 5}));
    EXPECT_EQ(handler->dropped, "dropped");
    EXPECT_EQ(handler->lastPoint, (GuiPoint{25, 5}));
    ViewContainer loose({0, 0, 50, 50}, nullptr, nullptr);
    EXPECT_FALSE(loose.drop(text, 7, kDropText, {1, 1})) << "no frame, no drop";
}

// Host painted red; the container at 10,10 to 40,30 with a green child at 5,5 to 10,10.
TEST_F(Containers, TheBackgroundIsABitmapPartAColourOrNothingForATransparentContainer) {
    // Blue is set as the background colour in each case, so the rows also show which setting wins:
    // a bitmap hides the colour, and a transparent container without a bitmap ignores it and lets
    // the red host show. With the offset 1,2 the container's corner shows bitmap pixel (1, 2).
    struct Case {
        const char* name;
        bool bitmap, transparent, offscreen;
        uint32_t atCorner;  // the container's top-left pixel
    } cases[] = {
        {"bitmap from offset", true, false, true, patternAt(1, 2)},
        {"bitmap, drawn directly", true, false, false, patternAt(1, 2)},
        {"colour", false, false, true, 0x0000FF},
        {"colour, drawn directly", false, false, false, 0x0000FF},
        {"transparent, no bitmap", false, true, false, 0xFF0000},
        {"transparent, no bitmap, through the offscreen", false, true, true, 0xFF0000},
    };
    for (const Case& c : cases) {
        GuiBitmap* bitmap = c.bitmap ? new GuiBitmap(kPattern) : nullptr;
        auto* container = new ViewContainer({10, 10, 40, 30}, frame, bitmap);
        // The container took its own reference in the constructor, so the test can give back the
        // creator's at once and the bitmap lives as long as the container needs it.
        if (bitmap)
            bitmap->release();
        // Chosen before the container joins the frame, because attaching is what makes the
        // offscreen. The check at the end of the case confirms that one exists exactly when it was
        // asked for.
        container->setUseOffscreen(c.offscreen);
        container->setTransparent(c.transparent);
        container->setBackgroundColor(kBlueColor);
        container->setBackgroundOffset({1, 2});
        addProbe(container, {5, 5, 10, 10});
        frame->addChild(container);
        for (bool area : {false, true}) {
            SCOPED_TRACE(area ? "an area over it" : "the whole container");
            // Both passes start from a red host. Without this the second would find the pixels of
            // the first and could pass without drawing.
            fillHost(kRedColor);
            // The area reaches 5 pixels past the container on each side, so pixel 9,9 lies inside
            // the requested area but outside the container and must stay red.
            if (area)
                withFrameContext([&](PaintContext& context) { container->drawArea(context, {5, 5, 45, 35}); });
            else
                frame->drawViewNow(container);
            EXPECT_EQ(pixelAt(host, 10, 10), c.atCorner) << c.name;
            EXPECT_EQ(pixelAt(host, 16, 16), 0x00FF00u) << c.name << ": the child at container point 6,6";
            EXPECT_EQ(pixelAt(host, 9, 9), 0xFF0000u) << c.name << ": nothing outside the container";
        }
        EXPECT_EQ(container->hasOffscreen(), c.offscreen) << c.name;
        // Gives back both references, which also ends the child, so the next case starts with none
        // of this one's views in the frame.
        frame->removeChild(container, true);
    }
}

TEST_F(Containers, DrawingAnAreaRedrawsOnlyTheChildrenUnderIt) {
    ViewContainer* container = addContainer({10, 10, 110, 70});
    container->setBackgroundColor(kBlueColor);
    ProbeView* a = addProbe(container, {0, 0, 10, 10});
    ProbeView* b = addProbe(container, {50, 30, 60, 40});
    fillHost(kRedColor);
    // In container coordinates the area is 50,30 to 70,45. It covers the second probe at 50,30 to
    // 60,40 and misses the first at 0,0 to 10,10. Point 85,52 is still inside the container but
    // right of the area, so it keeps the host's red.
    withFrameContext([&](PaintContext& context) { container->drawArea(context, {60, 40, 80, 55}); });
    EXPECT_EQ(a->draws, 0);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(pixelAt(host, 60, 40), 0x00FF00u) << "the child at container 50,30";
    EXPECT_EQ(pixelAt(host, 75, 52), 0x0000FFu) << "background inside the area";
    EXPECT_EQ(pixelAt(host, 85, 52), 0xFF0000u) << "outside the area nothing changes";
}

// Two probes, the second changed; counted draws after one idle update.
TEST_F(Containers, IdleUpdatesFollowTheRedrawMode) {
    // Mode 0 draws both probes when one has changed, mode 1 only the changed one, and the modes 2
    // and 5 neither. The offscreen makes no difference to these counts.
    struct Case {
        int32_t mode;
        bool offscreen;
        int drawsOfUnchanged, drawsOfChanged;
    } cases[] = {{0, true, 1, 1},  {0, false, 1, 1}, {1, true, 0, 1},
                 {1, false, 0, 1}, {2, true, 0, 0},  {5, false, 0, 0}};
    for (const Case& c : cases) {
        ViewContainer* container = addContainer({10, 10, 60, 60});
        container->setUseOffscreen(c.offscreen);
        container->setRedrawMode(c.mode);
        ProbeView* same = addProbe(container, {0, 0, 10, 10});
        ProbeView* changed = addProbe(container, {20, 0, 30, 10});
        // A full draw settles the probes first, and the counters are zeroed after it, so the
        // counts below come from the idle update alone.
        frame->drawViewNow(nullptr);
        same->draws = changed->draws = 0;
        changed->setNeedsRedraw(true);
        frame->updateNow();
        EXPECT_EQ(same->draws, c.drawsOfUnchanged) << "mode " << c.mode << (c.offscreen ? " offscreen" : "");
        EXPECT_EQ(changed->draws, c.drawsOfChanged) << "mode " << c.mode << (c.offscreen ? " offscreen" : "");
        frame->drawViewNow(container);
        // This area is container 0,0 to 10,10, exactly the unchanged probe. That probe therefore
        // gets two more draws, one from drawViewNow and one from here, which is why the check
        // below looks at it and not at the changed one.
        withFrameContext([&](PaintContext& context) { container->drawArea(context, {10, 10, 20, 20}); });
        EXPECT_EQ(same->draws, c.drawsOfUnchanged + 2) << "draw and drawArea draw in every mode";
        // A container left in the frame would take part in the full draws and idle updates of the
        // next case.
        frame->removeChild(container, true);
    }
}

TEST_F(Containers, ANestedContainerIsRedrawnWholeByItsParentAndKeepsItsMode) {
    // The outer container redraws only changed children, and its one child is the inner container.
    // The change sits one level further down, so the inner container has to count as changed
    // because of its own child.
    ViewContainer* outer = addContainer({0, 0, 100, 70});
    outer->setUseOffscreen(false);
    outer->setRedrawMode(kRedrawChanged);
    auto* inner = new ViewContainer({10, 10, 60, 60}, frame, nullptr);
    inner->setRedrawMode(kRedrawChanged);
    outer->addChild(inner);
    ProbeView* same = addProbe(inner, {0, 0, 10, 10});
    ProbeView* changed = addProbe(inner, {20, 20, 30, 30});
    frame->drawViewNow(nullptr);
    same->draws = changed->draws = 0;
    changed->setNeedsRedraw(true);
    frame->updateNow();
    EXPECT_EQ(same->draws, 1) << "whole, though the inner container alone would redraw one child";
    EXPECT_EQ(changed->draws, 1);
    // Drawing the inner container whole must leave its own mode as it was, and the change must be
    // used up on the way, so that the outer container no longer asks for a redraw.
    EXPECT_EQ(inner->redrawMode(), kRedrawChanged);
    EXPECT_FALSE(outer->needsRedraw());
}

TEST_F(Containers, ChildrenHoldAReferenceUntilTheyAreRemoved) {
    ViewContainer* container = addContainer({0, 0, 50, 50});
    EXPECT_EQ(container->notify(nullptr, kMsgCheckIfViewContainer), 1);
    // Copying the text into an array gives it an address of its own. A second string literal would
    // not do here, since a compiler may merge equal literals into one address.
    char copy[] = "kMsgCheckIfViewContainer";
    EXPECT_EQ(container->notify(nullptr, copy), 0) << "the message is compared by identity";
    // A null child is ignored: the count of 2 below includes just the two probes added after it.
    container->addChild(nullptr);
    auto* kept = new ProbeView({0, 0, 5, 5});
    auto* dropped = new ProbeView({5, 5, 9, 9});
    container->addChildWithMouseRect(kept, {1, 1, 2, 2}, false);
    container->addChild(dropped);
    EXPECT_EQ(kept->refCount(), 2);
    EXPECT_FALSE(kept->acceptsMouse());
    EXPECT_EQ(kept->parent(), container);
    EXPECT_EQ(kept->frame(), frame);
    EXPECT_EQ(kept->attachments, 1);
    EXPECT_EQ(container->childCount(), 2);
    EXPECT_EQ(container->childAt(1), dropped);
    EXPECT_EQ(container->childAt(2), nullptr) << "an index equal to the count";
    EXPECT_EQ(container->childAt(-1), nullptr);
    // Sets up the removal below, which must take the focus away and tell the view so once through
    // its focus-out.
    frame->setFocusView(kept);
    // With false only the container's reference is given back, from 2 to 1. The probe lives on,
    // and the test has to release it itself further down.
    container->removeChild(kept, false);
    EXPECT_EQ(frame->focusView(), nullptr) << "a removed child keeps no focus";
    EXPECT_EQ(kept->focusOuts, 1);
    EXPECT_EQ(kept->refCount(), 1) << "the creator's reference stays";
    EXPECT_EQ(kept->removals, 1);
    EXPECT_FALSE(container->hasChild(kept));
    // The count is static and shared by the tests of this program, so the check compares it with
    // its value just before the removal.
    int destroyedBefore = ProbeView::destroyed;
    container->removeChild(dropped, true);
    EXPECT_EQ(ProbeView::destroyed, destroyedBefore + 1) << "both references given back";
    EXPECT_EQ(container->childCount(), 0);
    kept->release();

    GuiBitmap* bitmap = new GuiBitmap(kPattern);
    // Setting a background takes a reference and replacing it gives that back, so the count goes
    // from 1 to 2 and to 1 again while the creator's reference stays with the test.
    container->setBackground(bitmap);
    EXPECT_EQ(bitmap->refCount(), 2);
    container->setBackground(nullptr);
    EXPECT_EQ(bitmap->refCount(), 1);
    bitmap->release();
    EXPECT_TRUE(container->hasOffscreen()) << "made when the container was attached";
    container->setBounds({0, 0, 30, 20});
    EXPECT_TRUE(container->hasOffscreen()) << "remade at the new size";
    frame->setFocusView(container);
    // Keeping the creator's reference lets the container still be asked about its offscreen after
    // it has left the frame. The release at the end balances it.
    frame->removeChild(container, false);
    EXPECT_EQ(frame->focusView(), nullptr) << "the frame keeps no focus on a removed child either";
    EXPECT_FALSE(container->hasOffscreen()) << "gone with the removal";
    container->release();
}

}  // namespace
