// Tests of views and the frame: window and class, hit tests, modal and focus views, keys, drops,
// wheel, drawing and idle updates, resizing over the host's windows, the host destroying the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GuiBitmap.h"
#include "GuiFixture.h"
#include "ProbeViews.h"

namespace {

// Frames are made without an editor and belong to the test that made them. A test deletes its
// frame itself, since it often has to check what the deletion leaves behind.
class Frame : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Once the host's own paint is out of the way, a later processMessages paints what the
        // test itself caused.
        ws::processMessages();  // the host window's first paint
    }
    // A frame of 100 x 60 in the host window (host at screen 200, 100).
    GuiFrame* makeFrame(void* parent = nullptr) {
        return new GuiFrame({0, 0, 100, 60}, parent ? parent : host, nullptr);
    }
    ProbeView* add(GuiFrame* frame, GuiRect bounds) {
        // The frame takes over the reference the new view starts with and gives it back when it is
        // deleted, so a test must not release a child it added here.
        auto* view = new ProbeView(bounds);
        frame->addChild(view);
        return view;
    }
    // Takes frame coordinates and turns them into screen coordinates. The last argument releases
    // the button again, so no handler finds it still held.
    static void clickAt(int x, int y) { ws::stage::click({200 + x, 100 + y}, ws::stage::kLeft, true); }
    static KeyRecord key(int32_t c) { return KeyRecord{c, 0, 0}; }
};

TEST_F(Frame, OwnsAChildWindowOfAClassUniqueToTheModule) {
    GuiFrame* frame = makeFrame();
    ws::Window window = frame->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ws::parentOf(window), host);
    // The window's user data holds the address of its frame, which links the two.
    EXPECT_EQ(ws::userData(window), reinterpret_cast<intptr_t>(frame));
    std::string cls = ws::className(window);
    EXPECT_EQ(cls.rfind("Plugin", 0), 0u);
    // The name is the 6 letters of "Plugin" and two hex digits for each byte of a pointer: 22
    // characters with 8-byte pointers. A cut handle could give two modules the same class name.
    EXPECT_EQ(cls.size(), 6 + 2 * sizeof(void*)) << "the full handle, not a cut one";
    EXPECT_EQ(ws::screenRect(window).width(), 100);
    EXPECT_EQ(ws::stage::oleInitCount(), 1);
    // The second frame shares the class, so deleting it must leave the class registered for the
    // window that still uses it.
    GuiFrame* second = makeFrame();
    EXPECT_EQ(ws::className(second->window()), cls);
    delete second;
    EXPECT_TRUE(ws::isClassRegistered(cls.c_str()));
    delete frame;
    EXPECT_FALSE(ws::isWindow(window));
    EXPECT_FALSE(ws::isClassRegistered(cls.c_str())) << "unregistered with its last window";
    EXPECT_EQ(ws::stage::oleInitCount(), 0);
}

TEST_F(Frame, AParentThatIsNoWindowGivesAFrameWithoutWindow) {
    int notAWindow = 0;
    int32_t windows = ws::stage::liveWindowCount();
    GuiFrame* frame = new GuiFrame({0, 0, 100, 60}, &notAWindow, nullptr);
    EXPECT_EQ(frame->window(), nullptr);
    EXPECT_EQ(frame->parentWindow(), nullptr);
    EXPECT_EQ(ws::stage::liveWindowCount(), windows);
    EXPECT_FALSE(frame->setDropTarget(true));
    // Children can be added even without a window, and deleting the frame must still release them.
    add(frame, {0, 0, 10, 10});
    frame->drawViewNow(nullptr);  // draws nothing, fails nothing
    frame->updateNow();
    delete frame;
}

TEST_F(Frame, ClicksReachTheTopmostChildThatAcceptsThemWithInclusiveEdges) {
    GuiFrame* frame = makeFrame();
    ProbeView* a = add(frame, {10, 10, 30, 30});
    ProbeView* b = add(frame, {25, 25, 50, 50});
    struct Case {
        int x, y;
        ProbeView* expected;
        bool bAccepts;
    };
    // The two views overlap from 25 to 30. The point 30, 30 is the last corner inside a and also
    // lies in b, so b gets it, and a gets it only when b refuses the mouse. At 24, 24 the click
    // falls one short of b, and 51, 50 is one past it.
    const Case cases[] = {
        {30, 30, b, true},                                               // both contain it: the later one lies on top
        {10, 10, a, true},                                               // top-left edge
        {50, 50, b, true},                                               // bottom-right edge is inside
        {24, 24, a, true}, {51, 50, nullptr, true}, {30, 30, a, false},  // b refuses the mouse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at " << c.x << "," << c.y);
        // Set anew for each case, as the last case turns it off.
        b->setAcceptsMouse(c.bAccepts);
        // The click counters add up over the whole test, so each case compares with the values
        // before its click.
        int aBefore = a->clicks, bBefore = b->clicks;
        clickAt(c.x, c.y);
        EXPECT_EQ(a->clicks - aBefore, c.expected == a ? 1 : 0);
        EXPECT_EQ(b->clicks - bBefore, c.expected == b ? 1 : 0);
        if (c.expected) {
            EXPECT_EQ(c.expected->lastPoint, (GuiPoint{c.x, c.y}));
        }
    }
    delete frame;
}

TEST_F(Frame, ViewHitTestsAreInclusive) {
    // The view is made with new because the last release() below destroys it; a local or a later
    // delete would free it twice.
    GuiView* created = new GuiView({10, 20, 30, 40});
    GuiView& view = *created;
    const struct {
        GuiPoint point;
        bool inside;
    } points[] = {{{10, 20}, true}, {{30, 40}, true}, {{9, 20}, false}, {{30, 41}, false}, {{20, 30}, true}};
    for (const auto& p : points)
        EXPECT_EQ(view.contains(p.point), p.inside) << p.point.x << "," << p.point.y;
    // Rectangles that share no more than an edge or a corner still meet: 30, 40 is the view's last
    // corner. One pixel further, at 31 or at 9, they do not.
    const struct {
        GuiRect rect;
        bool meets;
    } rects[] = {{{30, 40, 50, 50}, true}, {{31, 0, 50, 50}, false}, {{0, 0, 10, 20}, true}, {{0, 0, 9, 50}, false}};
    for (const auto& r : rects)
        EXPECT_EQ(view.intersects(r.rect), r.meets) << r.rect.left << "," << r.rect.top;
    // New bounds mark the view for a redraw but leave the area where it takes the mouse as it was.
    view.setBounds({0, 0, 5, 5});
    GuiRect mouse;
    view.mouseRect(mouse);
    EXPECT_EQ(mouse, (GuiRect{10, 20, 30, 40})) << "the mouse rect stays";
    EXPECT_TRUE(view.needsRedraw());
    EXPECT_EQ(view.editor(), nullptr);
    EXPECT_EQ(view.addRef(), 2);
    EXPECT_EQ(view.release(), 1);
    EXPECT_EQ(view.release(), 0);  // destroyed
}

TEST_F(Frame, AModalViewTakesEveryClickInsideItAndNothingOutside) {
    GuiFrame* frame = makeFrame();
    ProbeView* child = add(frame, {0, 0, 100, 60});
    // The modal view is a local, so it is taken out again with setModalView(nullptr) before the
    // frame is deleted.
    ProbeView modal({60, 0, 70, 10});
    ProbeView other({0, 0, 5, 5});
    EXPECT_TRUE(frame->setModalView(&modal));
    EXPECT_EQ(modal.attachments, 1);
    // A second modal view is refused while one is set, and the refusal leaves the first in place.
    EXPECT_FALSE(frame->setModalView(&other));
    EXPECT_EQ(frame->modalView(), &modal);
    // The point lies in the child but outside the modal view, so nobody gets the click. It does
    // not fall through to the child.
    clickAt(20, 20);
    EXPECT_EQ(child->clicks, 0);
    EXPECT_EQ(modal.clicks, 0);
    clickAt(65, 5);
    EXPECT_EQ(modal.clicks, 1);
    // The mouse is at 5, 50, far from the modal view, yet viewUnderMouse names it. Clicks are
    // tested against its area, this lookup is not.
    ws::stage::setInput({200 + 5, 100 + 50}, 0);
    EXPECT_EQ(frame->viewUnderMouse(), &modal) << "wherever the mouse is";
    EXPECT_TRUE(frame->setModalView(nullptr));
    EXPECT_EQ(modal.removals, 1);
    EXPECT_EQ(frame->viewUnderMouse(), child);
    delete frame;
}

TEST_F(Frame, KeysGoToFocusModalThenChildrenFromTheTop) {
    GuiFrame* frame = makeFrame();
    ProbeView* low = add(frame, {0, 0, 10, 10});
    ProbeView* high = add(frame, {0, 0, 10, 10});
    // An answer of -1 means not handled and passes the key on, so both children have seen it in
    // the end.
    EXPECT_EQ(frame->keyDown(key('a')), -1) << "nobody handles it";
    EXPECT_EQ(high->keys.size(), 1u);
    EXPECT_EQ(low->keys.size(), 1u);
    low->keyAnswer = 7;
    EXPECT_EQ(frame->keyUp(key('b')), 7);
    ProbeView focus({0, 0, 1, 1});
    // Zero counts as handled, like any answer other than -1. The count of 2 for the upper child is
    // from the keys a and b; c never reached it.
    focus.keyAnswer = 0;
    frame->setFocusView(&focus);
    EXPECT_EQ(frame->keyDown(key('c')), 0);
    EXPECT_EQ(high->keys.size(), 2u) << "a focus view that answers 0 stops the key";
    frame->setFocusView(nullptr);
    ProbeView modal({0, 0, 1, 1});
    modal.keyAnswer = 3;
    frame->setModalView(&modal);
    EXPECT_EQ(frame->keyDown(key('d')), 3);
    frame->setModalView(nullptr);
    delete frame;
}

TEST_F(Frame, FocusChangesTellTheOldViewAfterTheNewOneIsSet) {
    GuiFrame* frame = makeFrame();
    ProbeView first({0, 0, 1, 1}), second({0, 0, 1, 1});
    GuiView* seen = nullptr;
    // The new focus is already set when the old view is told, so seen becomes &second. Clearing
    // the focus from in here tells second once, and first is not told again.
    first.onFocusOut = [&] {
        seen = frame->focusView();
        frame->setFocusView(nullptr);  // a focusOut that moves the focus again does not recurse
    };
    frame->setFocusView(&first);
    frame->setFocusView(&second);
    EXPECT_EQ(seen, &second);
    EXPECT_EQ(first.focusOuts, 1);
    EXPECT_EQ(second.focusOuts, 1);
    // The callback above left no focus, so second gets it back before the click at a spot without
    // any child takes it away.
    frame->setFocusView(&second);
    clickAt(90, 50);  // a click ends the focus
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_EQ(second.focusOuts, 2);
    delete frame;
}

TEST_F(Frame, ChildListGrowsByTwentyAndReleasesOnlyWhatItHolds) {
    GuiFrame* frame = makeFrame();
    EXPECT_EQ(frame->childCapacity(), 0);
    std::vector<ProbeView*> views;
    // The list starts empty with no room. The first child makes room for 20 and the twenty-first
    // for 40.
    for (int i = 0; i < 21; ++i) {
        views.push_back(add(frame, {i, 0, i + 1, 1}));
        if (i == 19) {
            EXPECT_EQ(frame->childCapacity(), 20);
        }
    }
    EXPECT_EQ(frame->childCapacity(), 40);
    EXPECT_EQ(frame->childCount(), 21);
    EXPECT_EQ(frame->childAt(0), views[0]);
    EXPECT_EQ(frame->childAt(21), nullptr);
    EXPECT_EQ(frame->childAt(-1), nullptr);
    EXPECT_EQ(views[3]->frame(), frame);
    EXPECT_EQ(views[3]->attachments, 1);

    ProbeView* stranger = new ProbeView({0, 0, 1, 1});
    // Removing a view that is no child still answers true, but must not release it: the test holds
    // the one reference and would be left with a freed view.
    EXPECT_TRUE(frame->removeChild(stranger, true));
    EXPECT_EQ(stranger->refCount(), 1) << "a view that was no child keeps its reference";
    stranger->release();

    // The extra reference keeps the view alive through the removal, so its count can be read: 2
    // goes down to 1.
    views[5]->addRef();
    EXPECT_TRUE(frame->removeChild(views[5], true));
    EXPECT_EQ(views[5]->refCount(), 1);
    EXPECT_EQ(views[5]->removals, 1);
    EXPECT_FALSE(frame->hasChild(views[5]));
    EXPECT_EQ(frame->childAt(5), views[6]) << "order kept";
    views[5]->release();
    // The counter is static and keeps counting from earlier tests and from the two views freed
    // above, so the difference is checked: 21 children less the removed one are 20.
    int destroyedBefore = ProbeView::destroyed;
    delete frame;
    EXPECT_EQ(ProbeView::destroyed - destroyedBefore, 20) << "the frame gives back every child's reference";
}

TEST_F(Frame, IdleUpdatesWaitForTheFirstPaintAndThenDrawOnlyWhatNeedsIt) {
    GuiFrame* frame = makeFrame();
    ProbeView* a = add(frame, {0, 0, 10, 10});
    ProbeView* b = add(frame, {20, 0, 30, 10});
    a->setNeedsRedraw(true);
    // Before the first paint an update does nothing, even with a view marked. The mark is not
    // needed later, since the first paint draws every child.
    frame->updateNow();
    EXPECT_EQ(a->draws, 0) << "never painted yet";
    EXPECT_TRUE(frame->neverPainted());
    ws::processMessages();  // the frame's first paint
    EXPECT_FALSE(frame->neverPainted());
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    // From here on an update draws marked views alone and clears their marks, so a stays at one
    // draw.
    b->setNeedsRedraw(true);
    EXPECT_TRUE(frame->anyNeedsRedraw());
    frame->updateNow();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    EXPECT_FALSE(frame->anyNeedsRedraw());
    EXPECT_EQ(pixelAt(host, 25, 5), rgbOf(kGreenColor));
    delete frame;
}

TEST_F(Frame, PaintDrawsTheBackgroundAndOnlyChildrenInTheArea) {
    GuiFrame* frame = makeFrame();
    ProbeView* left = add(frame, {0, 20, 10, 30});
    ProbeView* right = add(frame, {50, 0, 60, 10});
    ws::processMessages();
    GuiBitmap* background = new GuiBitmap(1003);  // blue stripes, 10 x 8
    frame->setBackground(background);
    // The frame adds its own reference to the creator's. The test then drops its own, and the
    // bitmap lives on through the frame.
    EXPECT_EQ(background->refCount(), 2);
    background->release();
    // The area is in the window's coordinates and lies wholly inside the right view, so the left
    // one keeps its single draw from the first paint.
    ws::Rect area{52, 2, 58, 6};
    ws::invalidate(frame->window(), &area);
    ws::processMessages();
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(right->draws, 2);
    // Null means the whole frame: the background and both children, which makes 2 draws for left
    // and 3 for right. Naming a view, as below, adds a draw to that view alone.
    frame->drawViewNow(nullptr);
    EXPECT_EQ(pixelAt(host, 0, 0), 0x0000FFu) << "the background at 0, 0";
    EXPECT_EQ(pixelAt(host, 1, 7), 0x000080u);
    frame->drawViewNow(left);
    EXPECT_EQ(left->draws, 3);
    EXPECT_EQ(right->draws, 3);
    delete frame;
}

TEST_F(Frame, SettingTheBackgroundItHoldsKeepsIt) {
    GuiFrame* frame = makeFrame();
    auto* background = new GuiBitmap(1003);
    frame->setBackground(background);
    background->release();  // the frame's reference is the only one
    int32_t bitmaps = ws::stage::objectCounts().bitmaps;
    // The frame holds the last reference, so releasing the old bitmap before taking the new one
    // would free the very bitmap being set.
    frame->setBackground(frame->background());
    ASSERT_EQ(frame->background(), background);
    EXPECT_EQ(ws::stage::objectCounts().bitmaps, bitmaps) << "the bitmap was freed";
    EXPECT_EQ(background->refCount(), 1);
    frame->drawViewNow(nullptr);
    EXPECT_EQ(pixelAt(host, 0, 0), 0x0000FFu);
    delete frame;
}

TEST_F(Frame, WheelGoesToTheViewUnderTheMouseAtTheMousePosition) {
    GuiFrame* frame = makeFrame();
    ProbeView* view = add(frame, {10, 10, 40, 40});
    ws::stage::setInput({200 + 20, 100 + 30}, 0);
    // The context is null and the point is wrong on purpose: the frame makes a context and takes
    // the position from the mouse, so the view sees 20, 30.
    EXPECT_TRUE(frame->wheel(nullptr, {0, 0}, 0.5f));
    EXPECT_EQ(view->lastPoint, (GuiPoint{20, 30}));
    EXPECT_TRUE(view->wheelContext) << "a context is made for the call";
    EXPECT_FLOAT_EQ(view->wheelDistance, 0.5f);
    ws::stage::setInput({200 + 90, 100 + 50}, 0);
    // The point passed in lies in the view but the mouse does not, and the mouse decides.
    EXPECT_FALSE(frame->wheel(nullptr, {20, 30}, 1.0f));
    delete frame;
}

TEST_F(Frame, CursorShapes) {
    GuiFrame* frame = makeFrame();
    ws::Cursor arrow = ws::currentCursor();
    frame->setCursorShape(kCursorSizeWE);
    EXPECT_EQ(ws::currentCursor(), ws::systemCursor(ws::kCursorSizeWE));
    // A number that is no known shape leaves the cursor unchanged.
    frame->setCursorShape(9);
    EXPECT_EQ(ws::currentCursor(), ws::systemCursor(ws::kCursorSizeWE));
    // The cursor differs from the saved one here, so the arrow after the deletion can only come
    // from restoring it.
    frame->setCursorShape(kCursorWait);
    delete frame;  // puts the saved cursor back
    EXPECT_EQ(ws::currentCursor(), arrow);
}

// ---- drops ----

class FrameDrops : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("gui-drop-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "preset.xml") << "<skin/>";
        // A symbolic link stands in for a shortcut. Its ending is in capitals to show that case
        // does not matter.
        std::filesystem::create_symlink(dir / "preset.xml", dir / "Preset.LNK");
        frame = makeFrame();
        // The view fills the frame, so a drop at any point of it finds this view unless something
        // refuses it earlier.
        view = add(frame, {0, 0, 100, 60});
        ws::stage::setInput({210, 110}, 0);
    }
    void TearDown() override {
        // The frame goes first, while the base fixture is still set up.
        delete frame;
        std::filesystem::remove_all(dir);
        Frame::TearDown();
    }
    uint32_t dropFiles(std::vector<std::string> names) {
        ws::DropData data;
        data.hasFiles = true;
        data.files = std::move(names);
        return ws::stage::injectDrop(frame->window(), data, {210, 110}, 0);
    }
    std::filesystem::path dir;
    GuiFrame* frame = nullptr;
    ProbeView* view = nullptr;
};

TEST_F(FrameDrops, TextArrivesWithItsLengthAsACopy) {
    ws::DropData data;
    data.hasText = true;
    // The length is given because the text contains a zero character. Built from the literal
    // alone, the string would end after "ab".
    data.text = std::string("ab\0c", 4);
    EXPECT_EQ(ws::stage::injectDrop(frame->window(), data, {210, 110}, 0), uint32_t(ws::kDropEffectCopy));
    EXPECT_EQ(view->dropKind, kDropText);
    EXPECT_EQ(view->dropCount, 4);
    EXPECT_EQ(view->dropped, std::string("ab\0c", 4));
    EXPECT_EQ(view->lastPoint, (GuiPoint{10, 10}));
    EXPECT_EQ(ws::stage::injectDrop(frame->window(), {}, {210, 110}, 0), uint32_t(ws::kDropEffectNone));
}

TEST_F(FrameDrops, OnlyExistingRegularFilesArePassedByTheirRealNames) {
    // The expected name is made canonical too, as the temporary folder may itself be reached
    // through a link.
    std::string real = std::filesystem::canonical(dir / "preset.xml").string();
    const struct {
        std::string name;
        bool passed;
    } cases[] = {
        {(dir / "preset.xml").string(), true},
        {(dir / "." / "preset.xml").string(), true},
        {(dir / "Preset.LNK").string(), true},  // a shortcut in capitals is resolved
        {dir.string(), false},                  // a folder
        {(dir / "missing.xml").string(), false},
        {"/" + std::string(1100, 'a'), false},  // would not fit the name buffer: refused, not cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 80));
        view->droppedFiles.clear();
        // The view sets the count when a drop arrives, so -1 left over proves that none did.
        view->dropCount = -1;
        dropFiles({c.name});
        if (c.passed) {
            ASSERT_EQ(view->droppedFiles.size(), 1u);
            EXPECT_EQ(view->droppedFiles[0], real);
            EXPECT_EQ(view->dropKind, kDropFiles);
        } else {
            EXPECT_EQ(view->dropCount, -1) << "no drop reached the view";
        }
    }
    // A missing file is skipped without refusing the whole drop: two names go in and one comes
    // out.
    dropFiles({(dir / "missing").string(), (dir / "preset.xml").string()});
    EXPECT_EQ(view->dropCount, 1);
}

// The target a second registration would make is given back at once (the leak checker sees it).
TEST_F(FrameDrops, TheTargetCanBeTurnedOnTwiceAndOffAgain) {
    ws::DropData data;
    data.hasText = true;
    data.text = "x";
    // The target is already on in a new frame, as the text test shows by dropping without this
    // call. So the first true is a second registration, and the last one checks that it can return
    // after being turned off.
    for (auto [on, effect] :
         {std::pair{true, ws::kDropEffectCopy}, {false, ws::kDropEffectNone}, {true, ws::kDropEffectCopy}}) {
        EXPECT_TRUE(frame->setDropTarget(on));
        EXPECT_EQ(ws::stage::injectDrop(frame->window(), data, {210, 110}, 0), uint32_t(effect)) << on;
    }
}

TEST_F(FrameDrops, RefusedWhileAFocusOrModalViewIsSet) {
    ProbeView focus({0, 0, 1, 1});
    frame->setFocusView(&focus);
    dropFiles({(dir / "preset.xml").string()});
    // No drop has reached the view yet, so its count is still at the start value.
    EXPECT_EQ(view->dropCount, -1);
    frame->setFocusView(nullptr);
    ProbeView modal({0, 0, 1, 1});
    frame->setModalView(&modal);
    GuiPoint p{10, 10};
    // The modal view refuses the drop even though the child lies under the point. This goes
    // straight to the frame without the window's drop target.
    EXPECT_FALSE(frame->drop("x", 1, kDropText, p));
    frame->setModalView(nullptr);
    EXPECT_TRUE(frame->drop("x", 1, kDropText, p));
    // The view's own refusal comes back as the frame's answer.
    view->acceptDrop = false;
    EXPECT_FALSE(frame->drop("x", 1, kDropText, p));
}

// ---- the host's windows ----

struct EditColors : EditWindowColors {
    ws::Gdi colorEditWindow(ws::DC dc) override {
        ws::setTextColor(dc, ws::rgb(1, 2, 3));
        // An arbitrary value, never used as a brush. It only has to come back unchanged as the
        // result of the message.
        return reinterpret_cast<ws::Gdi>(0x1234);
    }
};

TEST_F(Frame, EditWindowsAreColouredByTheControlTheirUserDataNames) {
    GuiFrame* frame = makeFrame();
    EditColors colors;
    ws::Window edit = ws::createWindow(ws::kHostWindowClass, "", ws::kStyleChild, 0, 0, 10, 10, frame->window());
    // The pointer is converted to the base type before it becomes a number, because the reader
    // sees just a number and has to turn it back into exactly that type.
    ws::setUserData(edit, reinterpret_cast<intptr_t>(static_cast<EditWindowColors*>(&colors)));
    ws::DC dc = ws::getDC(edit);
    EXPECT_EQ(ws::sendMessage(frame->window(), ws::kMsgCtlColorEdit, reinterpret_cast<uintptr_t>(dc),
                              reinterpret_cast<intptr_t>(edit)),
              0x1234);
    ws::Window stranger = ws::createWindow(ws::kHostWindowClass, "", ws::kStyleChild, 0, 0, 10, 10, host);
    // The number 99 is no usable address. Reading it as a control would crash, so the frame must
    // check whose child the window is before it looks at the user data.
    ws::setUserData(stranger, 99);
    EXPECT_EQ(ws::sendMessage(frame->window(), ws::kMsgCtlColorEdit, reinterpret_cast<uintptr_t>(dc),
                              reinterpret_cast<intptr_t>(stranger)),
              0)
        << "a window that is not the frame's is not trusted";
    ws::releaseDC(edit, dc);
    ws::destroyWindow(stranger);
    delete frame;
}

TEST_F(Frame, AHostThatDestroysItsWindowFirstStopsAllDrawing) {
    ws::Window parent =
        ws::createWindow(ws::kHostWindowClass, "", ws::kStyleChild | ws::kStyleVisible, 0, 0, 110, 70, host);
    GuiFrame* frame = makeFrame(parent);
    ProbeView* view = add(frame, {0, 0, 10, 10});
    ws::processMessages();
    // Destroying the parent takes the frame's window with it, while the frame object lives on.
    // From then on it must not draw, resize or name the old parent, even with a view marked.
    ws::destroyWindow(parent);
    EXPECT_FALSE(frame->isDrawingEnabled());
    EXPECT_EQ(frame->parentWindow(), nullptr);
    view->setNeedsRedraw(true);
    int draws = view->draws;
    frame->updateNow();
    EXPECT_EQ(view->draws, draws);
    EXPECT_FALSE(frame->resize(50, 50));
    delete frame;  // its window is already gone
}

// The resize walk over a host's window tree: each case lists the windows from the frame's parent up.
TEST_F(Frame, ResizeGrowsTheHostWindowsByTheirMargins) {
    struct Level {
        int32_t width, height;
        const char* cls;
    };
    struct Case {
        const char* what;
        std::vector<Level> parents;        // innermost first; the last is inside the host window
        std::vector<int32_t> widthsAfter;  // frame, then each parent
    };
    // The class is registered here so that a window can carry this name, which is how the walk
    // tells an MDI client from other windows.
    ws::WindowClass mdi;
    mdi.name = "MDIClient";
    mdi.proc = ws::defaultWindowProc;
    ws::registerClass(mdi);
    // A margin is a window's old width less that of the next window inside it, and the new width
    // is the frame's 150 plus that margin. In the last case 104 - 100 gives 154 and 114 - 104
    // gives 160, while 200 - 114 is 86, too wide to be a border, so that window stays. In the
    // first case the margin of 6 is still applied and then ends the walk.
    const Case cases[] = {
        {"a margin of the dialog frame ends the walk",
         {{106, 66, ws::kHostWindowClass}, {116, 76, ws::kHostWindowClass}},
         {150, 156, 116}},
        {"a wide margin stops at once", {{190, 66, ws::kHostWindowClass}}, {150, 190}},
        {"an MDI client is not grown", {{104, 64, ws::kHostWindowClass}, {114, 74, "MDIClient"}}, {150, 154, 114}},
        {"small margins are carried up to a wide one",
         {{104, 64, ws::kHostWindowClass}, {114, 74, ws::kHostWindowClass}, {200, 200, ws::kHostWindowClass}},
         {150, 154, 160, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ws::Window> chain;
        ws::Window outer = host;
        // The windows are made from the outside in, since each needs its parent first. Inserting
        // at the front turns the order round again, so chain.front() is the frame's parent and
        // chain[i] matches widthsAfter[i + 1].
        for (auto it = c.parents.rbegin(); it != c.parents.rend(); ++it) {
            outer =
                ws::createWindow(it->cls, "", ws::kStyleChild | ws::kStyleVisible, 0, 0, it->width, it->height, outer);
            chain.insert(chain.begin(), outer);
        }
        GuiFrame* frame = makeFrame(chain.front());
        EXPECT_TRUE(frame->resize(150, 90));
        GuiRect bounds;
        frame->bounds(bounds);
        EXPECT_EQ(bounds, (GuiRect{0, 0, 150, 90}));
        EXPECT_EQ(ws::screenRect(frame->window()).width(), c.widthsAfter[0]);
        for (size_t i = 0; i < chain.size(); ++i)
            EXPECT_EQ(ws::screenRect(chain[i]).width(), c.widthsAfter[i + 1]) << "level " << i;
        // The frame goes before the windows around it. Destroying the outermost one then takes the
        // inner ones along, so the next case starts with an empty host.
        delete frame;
        ws::destroyWindow(chain.back());
    }
    // The windows of this class are gone by now, so the name can be given back for later tests.
    ws::unregisterClass("MDIClient");
}

}  // namespace
