// Tests of the headless window system: handles, the window tree, messages, drawing, input, drops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "WindowSystem.h"

namespace {

using namespace ws;

// Drives the headless window system through its window, drawing and input calls and reads the
// outcome back through the stage functions, such as pixels, the text log and object counts. The
// fixture resets the stage and makes one host window for a test, then destroys it and demands that
// no window or drawing object is left, so a test must free what it creates. Tests of messages
// install their own window procedures, which report through the globals gMessages and gAnswers.
// Drawing tests paint a known background first and then compare single pixels.
constexpr Color kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255), kWhite = rgb(255, 255, 255);

class WindowSystem : public ::testing::Test {
protected:
    void SetUp() override {
        stage::reset();
        // The rectangle gives left, top, right and bottom on the screen, so the client area is 180
        // - 100 = 80 by 110 - 50 = 60 pixels. Fills of {0, 0, 80, 60} and the screen positions in
        // the tests depend on these numbers.
        host = createHostWindow("host", {100, 50, 180, 110});
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        // The host is itself a live window, so it must go before the count can be 0. The test body
        // has returned by now, and its locals, such as a Gradient, have already freed their
        // objects.
        destroyWindow(host);
        EXPECT_EQ(stage::liveWindowCount(), 0);
        EXPECT_EQ(stage::objectCounts().total(), 0) << "a drawing object was not freed";
    }
    // Reads a copy of the whole window, stored row by row as 0xRRGGBB: in the 80 wide host, (13,
    // 11) is element 11 * 80 + 13 = 893. at() throws past the last row, but an x beyond the width
    // would silently read the next row.
    uint32_t pixel(Window w, int x, int y) {
        int32_t width = 0, height = 0;
        std::vector<uint32_t> px = stage::pixels(w, &width, &height);
        return px.at(size_t(y) * width + x);
    }
    // Fills the window's client area with a colour through a window context.
    void fill(Window w, Color c, Rect r) {
        DC dc = getDC(w);
        Gdi brush = createSolidBrush(c);
        fillRect(dc, r, brush);
        // The brush is passed to fillRect and never selected, so it can be deleted while the
        // context is still open.
        deleteObject(brush);
        releaseDC(w, dc);
    }
    Window host = nullptr;
};

// Grows across tests, so a test clears it right before the step whose messages it checks.
std::vector<std::pair<Window, uint32_t>> gMessages;
// Passing the message on keeps the window's normal behaviour; the paint test needs it, because the
// default handling is what validates the window.
intptr_t recordingProc(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    gMessages.push_back({w, message});
    return defaultWindowProc(w, message, wParam, lParam);
}

// Can be called when an earlier test stopped before it unregistered the class; registering the
// name a second time would fail.
void registerRecordingClass() {
    if (isClassRegistered("Recording"))
        return;
    WindowClass c;
    c.name = "Recording";
    c.proc = recordingProc;
    registerClass(c);
}

TEST_F(WindowSystem, HandlesOfGoneOrForeignWindowsAreRecognised) {
    int local = 0;
    EXPECT_EQ(windowFromHandle(host), host);
    // The address of a local variable stands for a foreign handle: it is not null, yet it names no
    // window.
    EXPECT_EQ(windowFromHandle(&local), nullptr);
    EXPECT_EQ(windowFromHandle(nullptr), nullptr);
    Window child = createWindow(kHostWindowClass, "c", kStyleChild | kStyleVisible, 0, 0, 10, 10, host);
    destroyWindow(child);
    // From here on the handle is stale. Calls that take it must answer with a neutral value, such
    // as false, an empty rectangle or 0.
    EXPECT_EQ(windowFromHandle(child), nullptr);
    EXPECT_FALSE(destroyWindow(child));
    EXPECT_EQ(screenRect(child).width(), 0);
    setUserData(child, 5);  // ignored
    EXPECT_EQ(userData(child), 0);
}

TEST_F(WindowSystem, TreeGeometryAndDestroyOrder) {
    registerRecordingClass();
    Window a = createWindow("Recording", "a", kStyleChild | kStyleVisible, 10, 5, 40, 30, host);
    Window b = createWindow("Recording", "b", kStyleChild | kStyleVisible, 2, 3, 20, 20, a);
    EXPECT_EQ(parentOf(b), a);
    EXPECT_EQ(parentOf(host), nullptr);
    EXPECT_EQ(className(b), "Recording");
    // Child positions add up along the parents: left is 100 + 10 + 2 = 112 and top is 50 + 5 + 3 =
    // 58.
    Rect r = screenRect(b);
    EXPECT_EQ(r.left, 112);
    EXPECT_EQ(r.top, 58);
    EXPECT_EQ(r.width(), 20);
    // The points lie just inside or outside a corner: b starts at (112, 58), a at (110, 55) and
    // the host at (100, 50). The deepest window that contains the point wins, and outside the host
    // there is none.
    EXPECT_EQ(windowAt({113, 59}), b);
    EXPECT_EQ(windowAt({111, 57}), a);
    EXPECT_EQ(windowAt({101, 51}), host);
    EXPECT_EQ(windowAt({99, 51}), nullptr);
    // A new size leaves the top left corner in place, so bottom becomes 58 + 6 = 64.
    ASSERT_TRUE(setWindowSize(b, 5, 6));
    EXPECT_EQ(screenRect(b).left, 112);
    EXPECT_EQ(screenRect(b).bottom, 64);
    gMessages.clear();
    // Destroying the parent takes the child along, and the parent hears of it first.
    destroyWindow(a);
    ASSERT_EQ(gMessages.size(), 2u);
    EXPECT_EQ(gMessages[0], std::make_pair(a, uint32_t(kMsgDestroy)));
    EXPECT_EQ(gMessages[1], std::make_pair(b, uint32_t(kMsgDestroy)));
    EXPECT_FALSE(isWindow(b));
    EXPECT_TRUE(unregisterClass("Recording"));
}

TEST_F(WindowSystem, ClassesCannotGoWhileInUseOrBeRegisteredTwice) {
    registerRecordingClass();
    WindowClass again;
    again.name = "Recording";
    again.proc = recordingProc;
    EXPECT_FALSE(registerClass(again));
    Window w = createWindow("Recording", "", kStyleChild, 0, 0, 1, 1, host);
    // A live window of the class blocks its removal; once w is destroyed the same call succeeds,
    // and after that the name can no longer create windows.
    EXPECT_FALSE(unregisterClass("Recording"));
    destroyWindow(w);
    EXPECT_TRUE(unregisterClass("Recording"));
    EXPECT_EQ(createWindow("Recording", "", kStyleChild, 0, 0, 1, 1, host), nullptr);
}

TEST_F(WindowSystem, PaintMessagesFollowPostedOnesAndStayUntilValidated) {
    registerRecordingClass();
    Window w = createWindow("Recording", "", kStyleChild | kStyleVisible, 0, 0, 10, 10, host);
    // Drains what creating the window left behind, so that the only paint seen later comes from
    // the invalidate below.
    processMessages();
    Message m{};
    EXPECT_FALSE(peekMessage(&m, nullptr, kMsgPaint, kMsgPaint, true));
    Rect area{2, 2, 4, 4};
    invalidate(w, &area);
    postMessage(w, kMsgUser, 7, 0);
    // The area was invalidated before the message was posted, yet the posted message comes out
    // first. The two zeros set no message filter.
    ASSERT_TRUE(peekMessage(&m, nullptr, 0, 0, true));
    EXPECT_EQ(m.message, uint32_t(kMsgUser));
    EXPECT_FALSE(peekMessage(&m, nullptr, kMsgUser, kMsgUser, true));
    ASSERT_TRUE(peekMessage(&m, w, kMsgPaint, kMsgPaint, true));
    EXPECT_EQ(m.message, uint32_t(kMsgPaint));
    Rect update{};
    ASSERT_TRUE(updateRect(w, &update));
    EXPECT_EQ(update.left, 2);
    // Asking for removal does not use up a paint message, because it stands for the update area
    // and not for an entry in the queue. Dispatching it below reaches the default handling, which
    // validates the window and ends the repeats.
    EXPECT_TRUE(peekMessage(&m, w, kMsgPaint, kMsgPaint, true)) << "paint stays until the window is validated";
    dispatchMessage(m);
    EXPECT_FALSE(updateRect(w, nullptr));
    EXPECT_FALSE(postMessage(reinterpret_cast<Window>(&update), kMsgUser, 0, 0));
    destroyWindow(w);
    unregisterClass("Recording");
}

TEST_F(WindowSystem, FillsCoverTheInsideAndLinesLeaveOutTheirEnd) {
    fill(host, kWhite, {0, 0, 80, 60});
    DC dc = getDC(host);
    Gdi brush = createSolidBrush(kRed);
    // Right and bottom are exclusive, so this fills x 10 to 12 and y 10 to 11. The line drawn from
    // x 20 to 24 likewise sets only 20 to 23.
    fillRect(dc, {10, 10, 13, 12}, brush);
    Gdi pen = createPen(kPenSolid, 1, kBlue);
    Gdi old = selectObject(dc, pen);
    moveTo(dc, 20, 20);
    lineTo(dc, 24, 20);
    // The dotted pen sets every other pixel from the starting point: y 30 is drawn, 31 is skipped,
    // 32 is drawn.
    Gdi dotted = createPen(kPenDot, 1, kBlue);
    selectObject(dc, dotted);
    moveTo(dc, 30, 30);
    lineTo(dc, 30, 35);
    // Takes the dotted pen out of the context so that it can be deleted while the context is open.
    // If there was no earlier pen to restore, the solid one goes back in, which is why that one is
    // deleted only after releaseDC.
    selectObject(dc, old ? old : pen);
    EXPECT_TRUE(deleteObject(dotted));
    releaseDC(host, dc);
    deleteObject(pen);
    deleteObject(brush);
    EXPECT_EQ(pixel(host, 10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(host, 12, 11), 0xFF0000u);
    EXPECT_EQ(pixel(host, 13, 11), 0xFFFFFFu) << "right edge excluded";
    EXPECT_EQ(pixel(host, 12, 12), 0xFFFFFFu) << "bottom edge excluded";
    EXPECT_EQ(pixel(host, 20, 20), 0x0000FFu);
    EXPECT_EQ(pixel(host, 23, 20), 0x0000FFu);
    EXPECT_EQ(pixel(host, 24, 20), 0xFFFFFFu) << "end point excluded";
    EXPECT_EQ(pixel(host, 30, 30), 0x0000FFu);
    EXPECT_EQ(pixel(host, 30, 31), 0xFFFFFFu);
    EXPECT_EQ(pixel(host, 30, 32), 0x0000FFu);
}

TEST_F(WindowSystem, ChildDrawingIsOffsetAndClippedToTheChild) {
    fill(host, kWhite, {0, 0, 80, 60});
    Window child = createWindow(kHostWindowClass, "", kStyleChild | kStyleVisible, 10, 10, 5, 5, host);
    // The rectangle is far larger than the 5 x 5 child and starts at negative coordinates; only
    // host pixels 10 to 14 in both directions may turn red.
    fill(child, kRed, {-100, -100, 100, 100});
    EXPECT_EQ(pixel(host, 10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(host, 14, 14), 0xFF0000u);
    EXPECT_EQ(pixel(host, 15, 14), 0xFFFFFFu);
    EXPECT_EQ(pixel(host, 9, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(child, 0, 0), 0xFF0000u);
    destroyWindow(child);
}

TEST_F(WindowSystem, PaintContextsDrawOnlyInsideTheUpdateArea) {
    // Handles paints still due from creation, since an update area left over from there could
    // widen the one set below.
    processMessages();
    fill(host, kWhite, {0, 0, 80, 60});
    Rect area{5, 5, 10, 10};
    invalidate(host, &area);
    PaintInfo info{};
    DC dc = beginPaint(host, &info);
    Gdi brush = createSolidBrush(kBlue);
    // Asks for the whole window, but only x and y from 5 to 9 lie in the update area and turn
    // blue.
    fillRect(dc, {0, 0, 80, 60}, brush);
    deleteObject(brush);
    endPaint(host, &info);
    EXPECT_EQ(pixel(host, 5, 5), 0x0000FFu);
    EXPECT_EQ(pixel(host, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(host, 4, 5), 0xFFFFFFu);
}

// A memory context holding a 4 x 3 bitmap whose pixel (x, y) is red x * 60, green y * 80.
struct Gradient {
    Gradient() {
        dc = createCompatibleDC(nullptr);
        bitmap = createCompatibleBitmap(dc, 4, 3);
        // Drawing into a memory context lands in the bitmap selected there, so this must come
        // before the fills. The previous object is kept for the destructor.
        old = selectObject(dc, bitmap);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // The largest values, 3 * 60 = 180 and 2 * 80 = 160, fit a byte, and no two pixels
                // share a colour, so a copy that is off by one pixel is noticed.
                Gdi b = createSolidBrush(rgb(uint8_t(x * 60), uint8_t(y * 80), 0));
                fillRect(dc, {x, y, x + 1, y + 1}, b);
                deleteObject(b);
            }
    }
    // The bitmap is deleted last, when it is no longer selected: either the old object has
    // replaced it or its context is gone.
    ~Gradient() {
        selectObject(dc, old ? old : bitmap);
        deleteDC(dc);
        deleteObject(bitmap);
    }
    // The expected colour in the format that pixel() returns: (2, 1) gives 120 and 80, which is
    // 0x785000.
    static uint32_t at(int x, int y) { return uint32_t(x * 60) << 16 | uint32_t(y * 80) << 8; }
    DC dc;
    Gdi bitmap, old;
};

TEST_F(WindowSystem, BlitsClipTheirSourceAndMoveTheDestinationWithIt) {
    struct Case {
        int x, y, w, h, sx, sy;  // the copy asked for
        int firstX, firstY;      // where the first kept source pixel lands
        int srcX, srcY;          // that source pixel
        int keptW, keptH;        // how much of the source is copied
    };
    // In the third case two columns and one row of the request lie before the bitmap. The copy
    // therefore starts at source (0, 0), lands at (10 + 2, 10 + 1) = (12, 11) and keeps 4 - 2 = 2
    // by 3 - 1 = 2 pixels.
    const Case cases[] = {
        {0, 0, 4, 3, 0, 0, 0, 0, 0, 0, 4, 3},        // whole bitmap
        {10, 10, 50, 50, 2, 1, 10, 10, 2, 1, 2, 2},  // larger than the source: only the rest of it
        {10, 10, 4, 3, -2, -1, 12, 11, 0, 0, 2, 2},  // source point before the bitmap: destination moves
        {10, 10, 4, 3, 9, 9, 0, 0, 0, 0, 0, 0},      // entirely past the bitmap: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "copy from " << c.sx << "," << c.sy);
        // The host keeps its pixels between cases, so the last copy has to be painted over before
        // changes are counted.
        fill(host, kWhite, {0, 0, 80, 60});
        Gradient g;
        DC dc = getDC(host);
        // Succeeds also when clipping leaves nothing to copy.
        EXPECT_TRUE(blit(dc, c.x, c.y, c.w, c.h, g.dc, c.sx, c.sy));
        releaseDC(host, dc);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> px = stage::pixels(host, &w, &h);
        // Gradient pixels have no blue and so are never white, which makes the number of non-white
        // pixels equal to the number copied.
        size_t changed = 0;
        for (uint32_t p : px)
            changed += p != 0xFFFFFFu;
        EXPECT_EQ(changed, size_t(c.keptW * c.keptH));
        if (c.keptW == 0)
            continue;
        EXPECT_EQ(pixel(host, c.firstX, c.firstY), Gradient::at(c.srcX, c.srcY));
        // The opposite corner shows that the copy was neither stretched nor shifted: in the second
        // case host (11, 11) must hold source (3, 2).
        EXPECT_EQ(pixel(host, c.firstX + c.keptW - 1, c.firstY + c.keptH - 1),
                  Gradient::at(c.srcX + c.keptW - 1, c.srcY + c.keptH - 1));
    }
}

TEST_F(WindowSystem, MaskedBlitKeepsTheTargetWhereTheColourIsTransparent) {
    fill(host, kBlue, {0, 0, 80, 60});
    Gradient g;
    // Only pixel (1, 1) has this colour, 1 * 60 and 1 * 80, so it alone stays blue in the host
    // while its neighbour (2, 1) is copied.
    Gdi mask = createMask(g.dc, rgb(60, 80, 0));  // pixel (1, 1)
    DC dc = getDC(host);
    EXPECT_TRUE(maskedBlit(dc, 0, 0, 4, 3, g.dc, 0, 0, mask));
    releaseDC(host, dc);
    deleteObject(mask);
    EXPECT_EQ(pixel(host, 0, 0), Gradient::at(0, 0));
    EXPECT_EQ(pixel(host, 1, 1), 0x0000FFu);
    EXPECT_EQ(pixel(host, 2, 1), Gradient::at(2, 1));
}

TEST_F(WindowSystem, AlphaBlendMixesAndCanBeMissing) {
    fill(host, rgb(0, 0, 200), {0, 0, 80, 60});
    AlphaBlendFn blend = loadAlphaBlend();
    ASSERT_NE(blend, nullptr);
    DC src = createCompatibleDC(nullptr);
    Gdi bitmap = createCompatibleBitmap(src, 2, 2);
    Gdi old = selectObject(src, bitmap);
    Gdi red = createSolidBrush(rgb(200, 0, 0));
    fillRect(src, {0, 0, 2, 2}, red);
    DC dc = getDC(host);
    // 128 is about half of full opacity, so red 200 over blue 200 leaves 100 of each.
    EXPECT_TRUE(blend(dc, 0, 0, 2, 2, src, 0, 0, 128));
    releaseDC(host, dc);
    selectObject(src, old ? old : bitmap);
    deleteDC(src);
    deleteObject(bitmap);
    deleteObject(red);
    EXPECT_EQ(pixel(host, 1, 1), (100u << 16) | 100u);
    // The function is looked up at run time, and a caller has to be ready for null.
    stage::setAlphaBlendAvailable(false);
    EXPECT_EQ(loadAlphaBlend(), nullptr);
}

TEST_F(WindowSystem, CountsLiveObjectsAndFlagsDeletingASelectedOne) {
    // Counts are compared with this snapshot because the host window may own objects of its own.
    stage::ObjectCounts before = stage::objectCounts();
    DC dc = getDC(host);
    Gdi pen = createPen(kPenSolid, 1, kRed);
    Gdi font = createFont({});
    selectObject(dc, pen);
    selectObject(dc, font);
    stage::ObjectCounts during = stage::objectCounts();
    EXPECT_EQ(during.contexts, before.contexts + 1);
    EXPECT_EQ(during.pens, before.pens + 1);
    EXPECT_EQ(during.fonts, before.fonts + 1);
    // The refused delete leaves the pen alive and raises selectedDeletes. Once releaseDC has let
    // go of the pen, the same call works. Deleting the font twice also fails, but it is not
    // counted as a selected delete.
    EXPECT_FALSE(deleteObject(pen)) << "still selected";
    EXPECT_EQ(stage::objectCounts().selectedDeletes, 1);
    releaseDC(host, dc);
    EXPECT_TRUE(deleteObject(pen));
    EXPECT_TRUE(deleteObject(font));
    EXPECT_FALSE(deleteObject(font)) << "already gone";
    EXPECT_EQ(stage::objectCounts().selectedDeletes, 1);
}

TEST_F(WindowSystem, TextIsLoggedWithFontColourAndFormat) {
    DC dc = getDC(host);
    FontDesc desc;
    desc.height = -12;
    desc.weight = 700;
    desc.face = "Arial";
    Gdi font = createFont(desc);
    Gdi old = selectObject(dc, font);
    setTextColor(dc, kRed);
    setBackgroundMode(dc, kBackgroundTransparent);
    drawText(dc, "Hello", -1, {0, 0, 60, 20}, kTextCenter | kTextVCenter | kTextSingleLine);
    // Null text draws nothing, returns 0 and adds no log entry, so the log below holds just the
    // one text.
    EXPECT_EQ(drawText(dc, nullptr, -1, {0, 0, 60, 20}, 0), 0);
    selectObject(dc, old ? old : font);
    releaseDC(host, dc);
    deleteObject(font);
    // The font is already deleted here; the log entry holds the font's description and not its
    // handle.
    std::vector<stage::TextDraw> log = stage::textLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Hello");
    EXPECT_EQ(log[0].font, desc);
    EXPECT_EQ(log[0].color, kRed);
    EXPECT_FALSE(log[0].opaque);
    EXPECT_EQ(log[0].format, uint32_t(kTextCenter | kTextVCenter | kTextSingleLine));
}

// Bytes that are no UTF-8 (Latin-1 text, a character cut short) draw as Latin-1 characters, the
// rest of the line with them, as the same text in UTF-8 draws.
TEST_F(WindowSystem, TextThatIsNoUtf8DrawsAsItsLatin1Characters) {
    // bytes is what gets drawn and drawn is the UTF-8 text the log must show. In the second case
    // 0xC3 announces a second byte that never comes, so it becomes the character U+00C3. The last
    // case is well formed in its bit pattern but encodes a surrogate, which UTF-8 forbids. The
    // first literal is split because the hex escape would otherwise swallow the letter e.
    struct Case {
        const char* bytes;
        const char* drawn;
    } cases[] = {{"Gr\xFC\xDF"
                  "e",
                  "Grüße"},
                 {"ok\xC3", "okÃ"},
                 {"\xE2\x82!", "â\u0082!"},
                 {"\xED\xA0\x80", "í\u00A0\u0080"}};
    for (const Case& c : cases) {
        auto drawnPixels = [&](const char* text) {
            fill(host, kWhite, {0, 0, 80, 60});
            // Empties the text log so that one call leaves exactly one entry. The host window
            // survives the reset and is drawn in next.
            stage::reset();
            DC dc = getDC(host);
            setBackgroundMode(dc, kBackgroundTransparent);
            drawText(dc, text, -1, {0, 0, 80, 20}, kTextLeft | kTextVCenter | kTextSingleLine);
            releaseDC(host, dc);
            int32_t w = 0, h = 0;
            return stage::pixels(host, &w, &h);
        };
        std::vector<uint32_t> fromBytes = drawnPixels(c.bytes);
        // The log has to be checked before the second drawnPixels call, which clears it.
        ASSERT_EQ(stage::textLog().size(), 1u);
        EXPECT_EQ(stage::textLog()[0].text, c.drawn) << c.drawn;
        EXPECT_EQ(fromBytes, drawnPixels(c.drawn)) << c.drawn;
        // Two blank drawings would also be equal, so at least one pixel must differ from the white
        // background.
        EXPECT_LT(std::count(fromBytes.begin(), fromBytes.end(), kWhite), std::ssize(fromBytes))
            << c.drawn << ": drawn";
    }
}

// The edit field keeps UTF-8: a character typed is one code point, and backspace, delete and the
// arrows take whole characters.
TEST_F(WindowSystem, EditFieldsTypeAndKeepUtf8) {
    Window edit = createWindow(kEditClass, "", kStyleChild | kStyleVisible, 0, 0, 80, 20, host);
    ASSERT_NE(edit, nullptr);
    // Typed text and keys name no window; they go to the one that has the focus.
    setFocus(edit);
    EXPECT_TRUE(stage::typeText("Grüße €Я"));
    EXPECT_EQ(windowText(edit), "Grüße €Я");
    // Backspace removes the last letter, the arrow steps before the euro sign and x is typed
    // there. Two more steps left put the caret between e and the space, which delete then removes.
    stage::typeText("\b");
    stage::pressKey(kVkLeft);
    stage::typeText("x");
    stage::pressKey(kVkLeft);
    stage::pressKey(kVkLeft);
    stage::pressKey(kVkDelete);
    EXPECT_EQ(windowText(edit), "Grüßex€") << "the space went, the characters around it are whole";
    // The caret still stands after the e, so the characters go in before the x. A character
    // message carries a whole code point, also above 0xFFFF.
    sendMessage(edit, kMsgChar, 0x416, 0);    // Ж
    sendMessage(edit, kMsgChar, 0x85, 0);     // a C1 control types nothing
    sendMessage(edit, kMsgChar, 0x1F3B5, 0);  // a character beyond the first plane
    stage::pressKey(kVkEnd);
    stage::typeText("\b");
    EXPECT_EQ(windowText(edit), "GrüßeЖ🎵x") << "backspace took the euro sign's three bytes";
    setFocus(nullptr);
    destroyWindow(edit);
}

// A process that draws for long keeps only the latest texts.
TEST_F(WindowSystem, TheTextLogKeepsTheLatestTexts) {
    DC dc = getDC(host);
    // More than three times the capacity, and not a multiple of it, so the oldest kept entry does
    // not fall on a round boundary. The texts are their own index, which makes the first one kept
    // drawn - kTextLogLength.
    const size_t drawn = 3 * stage::kTextLogLength + 7;
    for (size_t i = 0; i < drawn; ++i)
        drawText(dc, std::to_string(i).c_str(), -1, {0, 0, 60, 20}, kTextSingleLine);
    releaseDC(host, dc);
    std::vector<stage::TextDraw> log = stage::textLog();
    ASSERT_EQ(log.size(), stage::kTextLogLength);
    EXPECT_EQ(log.front().text, std::to_string(drawn - stage::kTextLogLength));
    EXPECT_EQ(log.back().text, std::to_string(drawn - 1));
    stage::reset();
    EXPECT_TRUE(stage::textLog().empty());
}

TEST_F(WindowSystem, VirtualClockAndScriptedInput) {
    stage::setTime(1000);
    // Moves the virtual clock without waiting. The name is qualified because <unistd.h> declares a
    // global sleep too.
    ws::sleep(40);
    EXPECT_EQ(tickCount(), 1040u);
    // An entry is a time, a position and the buttons and keys held from then on. At 1040 none
    // applies yet, at 1050 the first one does, and at 1100 the second releases everything.
    stage::scriptInput({{1050, {5, 6}, stage::kLeft | stage::kShift}, {1100, {7, 8}, 0}});
    EXPECT_FALSE(isKeyDown(kKeyLButton));
    ws::sleep(10);
    EXPECT_TRUE(isKeyDown(kKeyLButton));
    EXPECT_TRUE(isKeyDown(kKeyShift));
    EXPECT_FALSE(isKeyDown(kKeyControl));
    EXPECT_EQ(cursorPosition().x, 5);
    ws::sleep(50);
    EXPECT_FALSE(isKeyDown(kKeyLButton));
    EXPECT_EQ(cursorPosition().y, 8);
}

TEST_F(WindowSystem, WatchdogReleasesAHeldButtonAfterBoundedPolls) {
    stage::setWatchdogPolls(50);
    stage::setInput({0, 0}, stage::kRight);
    int polls = 0;
    // The first 50 queries read the button as down and the next one reads it as up. The limit of
    // 1000 ends the loop if the watchdog never steps in.
    while (isKeyDown(kKeyRButton) && polls < 1000)
        ++polls;
    EXPECT_EQ(polls, 50);
    EXPECT_EQ(stage::watchdogTrips(), 1);
}

TEST_F(WindowSystem, SwappedButtonsShowInTheMetric) {
    EXPECT_EQ(systemMetric(kMetricSwapButton), 0);
    stage::setSwappedButtons(true);
    EXPECT_EQ(systemMetric(kMetricSwapButton), 1);
    EXPECT_GT(systemMetric(kMetricDialogFrameHeight), 0);
}

TEST_F(WindowSystem, ClickPostsTheButtonToTheDeepestWindowInClientCoordinates) {
    registerRecordingClass();
    Window w = createWindow("Recording", "", kStyleChild | kStyleVisible, 10, 10, 20, 20, host);
    gMessages.clear();
    // Screen (115, 65) is (5, 5) inside w, whose corner is at (110, 60). The release that follows
    // the press sends the window no message, so one entry is expected.
    EXPECT_TRUE(stage::click({115, 65}, stage::kLeft, true));
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], std::make_pair(w, uint32_t(kMsgLButtonDown)));
    EXPECT_FALSE(isKeyDown(kKeyLButton));
    EXPECT_FALSE(stage::click({0, 0}, stage::kLeft, true));
    destroyWindow(w);
    unregisterClass("Recording");
}

// What a handler reads of the left, middle and right button, twice, while it handles a message.
std::string gAnswers;
// Builds six characters, the left, middle and right button in two passes, so that the first query
// of a button can be told from the second. Mouse moves are answered as well, to show what a
// message without a press reads.
intptr_t queryingProc(Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != kMsgLButtonDown && message != kMsgRButtonDown && message != kMsgMouseMove)
        return defaultWindowProc(w, message, wParam, lParam);
    gAnswers.clear();
    for (int pass = 0; pass < 2; ++pass)
        for (auto [key, name] : {std::pair{kKeyLButton, 'L'}, {kKeyMButton, 'M'}, {kKeyRButton, 'R'}})
            gAnswers += isKeyDown(key) ? name : '-';
    return 0;
}

TEST_F(WindowSystem, TheFirstQueryOfTheButtonBeingPressedReadsItDownEvenWhenItIsUpAgain) {
    WindowClass c;
    c.name = "Querying";
    c.proc = queryingProc;
    ASSERT_TRUE(registerClass(c));
    Window w = createWindow("Querying", "", kStyleChild | kStyleVisible, 10, 10, 20, 20, host);
    struct Case {
        const char* name;
        uint32_t button;
        bool release;
        const char* answers;
    } cases[] = {
        {"left tap", stage::kLeft, true, "L-----"},
        {"right tap", stage::kRight, true, "--R---"},
        {"left held", stage::kLeft, false, "L--L--"},
    };
    for (const Case& k : cases) {
        // In a tap the button is up again when the handler runs, yet its first query must read
        // down and the second up, giving L-----. A held button is down in the live state too, so
        // both passes show it: L--L--.
        EXPECT_TRUE(stage::click({115, 65}, k.button, k.release));
        EXPECT_EQ(gAnswers, k.answers) << k.name;
        // The last case leaves the left button held; this lets go of it before the state is
        // checked.
        stage::setInput({115, 65}, 0);
        EXPECT_FALSE(isKeyDown(kKeyLButton) || isKeyDown(kKeyRButton)) << k.name << ": handled, the live state again";
    }
    sendMessage(w, kMsgMouseMove, 0, pointParam(5, 5));
    EXPECT_EQ(gAnswers, "------") << "only a button-down holds a press";
    destroyWindow(w);
    unregisterClass("Querying");
}

// The reference count is only recorded and release() deletes nothing, so a target can live on the
// stack and a test can see whether the window holds it.
struct CountingTarget final : DropTarget {
    int32_t addRef() override { return ++refs; }
    int32_t release() override { return --refs; }
    uint32_t dragEnter(const DropData& data, uint32_t, Point) override {
        return data.hasText || data.hasFiles ? kDropEffectCopy : kDropEffectNone;
    }
    uint32_t dragOver(uint32_t, Point) override { return kDropEffectCopy; }
    void dragLeave() override { ++leaves; }
    uint32_t drop(const DropData& data, uint32_t, Point p) override {
        dropped = data.text;
        at = p;
        return kDropEffectCopy;
    }
    int32_t refs = 0, leaves = 0;
    std::string dropped;
    Point at{};
};

TEST_F(WindowSystem, DropsReachTheRegisteredTargetWhichTheWindowHolds) {
    CountingTarget target;
    EXPECT_EQ(stage::injectDrop(host, {}, {1, 1}, 0), uint32_t(kDropEffectNone));
    ASSERT_TRUE(registerDragDrop(host, &target));
    // A second registration is refused and takes no further reference.
    EXPECT_FALSE(registerDragDrop(host, &target));
    EXPECT_EQ(target.refs, 1);
    DropData text;
    text.hasText = true;
    text.text = "abc";
    EXPECT_EQ(stage::injectDrop(host, text, {120, 60}, 0), uint32_t(kDropEffectCopy));
    EXPECT_EQ(target.dropped, "abc");
    EXPECT_EQ(target.at.x, 120);
    // Empty data makes dragEnter answer none, so the drag ends with dragLeave instead of a drop.
    // The accepted drop before it did not call dragLeave, hence a count of 1.
    EXPECT_EQ(stage::injectDrop(host, {}, {1, 1}, 0), uint32_t(kDropEffectNone));
    EXPECT_EQ(target.leaves, 1);
    // Gives back the window's reference, which must happen before the target on the stack goes out
    // of scope.
    EXPECT_TRUE(revokeDragDrop(host));
    EXPECT_EQ(target.refs, 0);
    EXPECT_FALSE(revokeDragDrop(host));
}

TEST_F(WindowSystem, ShortcutsAreSymbolicLinksNamedLnkInAnyCase) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ws-lnk-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "target.txt") << "x";
    // Resolving takes both a symbolic link and a name ending in .lnk: c.lnk.txt fails on the name,
    // plain.lnk because it is an ordinary file.
    const struct {
        const char* name;
        bool link;
        bool resolved;
    } cases[] = {{"a.lnk", true, true}, {"B.LNK", true, true}, {"c.lnk.txt", true, false}, {"plain.lnk", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path p = dir / c.name;
        if (c.link)
            std::filesystem::create_symlink(dir / "target.txt", p);
        else
            std::ofstream(p) << "y";
        std::string target;
        EXPECT_EQ(resolveShortcut(p.string(), &target), c.resolved);
        if (c.resolved) {
            // Compared in canonical form, since the temporary directory may itself be reached
            // through a link.
            EXPECT_EQ(target, std::filesystem::canonical(dir / "target.txt").string());
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(WindowSystem, MessageBoxesAndPopupsNeverBlock) {
    EXPECT_EQ(messageBox(host, "text", "Assertion", 0), 1);
    ASSERT_EQ(stage::messageBoxes().size(), 1u);
    EXPECT_EQ(stage::messageBoxes()[0].caption, "Assertion");
    PopupMenu menu;
    menu.menus.push_back({{"One", 1}, {"Two", 2}});
    EXPECT_EQ(trackPopupMenu(host, menu, {0, 0}), 0) << "no hook: nothing chosen";
    // The hook stands in for the user and picks the second entry of the first menu, whose id is 2.
    stage::setPopupHook([](const PopupMenu& m, Point) { return m.menus[0][1].id; });
    EXPECT_EQ(trackPopupMenu(host, menu, {0, 0}), 2);
    EXPECT_EQ(oleInitialize(), 0);
    // A nested call answers 1 instead of 0 but still counts, so the total is 2. The third
    // oleUninitialize below is one too many and must leave the count at 0, not below.
    EXPECT_EQ(oleInitialize(), 1);
    EXPECT_EQ(stage::oleInitCount(), 2);
    oleUninitialize();
    oleUninitialize();
    oleUninitialize();
    EXPECT_EQ(stage::oleInitCount(), 0);
}

TEST_F(WindowSystem, SnapshotsAreThePixelsAsPng) {
    fill(host, kWhite, {0, 0, 80, 60});
    // Covers x 3 to 4 and y 4 to 5, so (3, 4) is red and (5, 6) is the first white pixel past the
    // corner.
    fill(host, kRed, {3, 4, 5, 6});
    std::string path =
        (std::filesystem::temp_directory_path() / ("ws-snap-" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(stage::snapshotPng(host, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    Gdi decoded = createBitmapFromPng(bytes.data(), bytes.size());
    ASSERT_NE(decoded, nullptr);
    int32_t w = 0, h = 0;
    bitmapSize(decoded, &w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
    DC mem = createCompatibleDC(nullptr);
    Gdi old = selectObject(mem, decoded);
    // Paints over the original drawing, so the colours checked at the end can only come from the
    // decoded picture.
    fill(host, kBlue, {0, 0, 80, 60});
    DC dc = getDC(host);
    blit(dc, 0, 0, 80, 60, mem, 0, 0);
    releaseDC(host, dc);
    selectObject(mem, old ? old : decoded);
    deleteDC(mem);
    deleteObject(decoded);
    EXPECT_EQ(pixel(host, 3, 4), 0xFF0000u);
    EXPECT_EQ(pixel(host, 5, 6), 0xFFFFFFu);
    EXPECT_EQ(createBitmapFromPng("not a png", 9), nullptr);
}

}  // namespace
