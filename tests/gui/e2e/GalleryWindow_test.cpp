// The control gallery in a real X11 window under its own Xvfb: a knob and a slider dragged and a
// value typed into a text edit through XTest, as a person does it; a knob tapped without a pause;
// the values that reach the listener are read from what the gallery prints; a text typed and ended
// by a click elsewhere, dead keys and Compose sequences included, every character key typing only
// its character; the window closed by another client while a field is open; under a reparenting
// window manager (twm), after it framed and zoomed the window, the window keeps its one size and a
// slider tap and a popup land where the pointer is.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CloseRequests.h"
#include "HostProcess.h"
#include "ScreenPixels.h"
#include "TestEnv.h"
#include "TwmManager.h"
#include "XvfbDisplay.h"

namespace {

constexpr int kGalleryX = 40, kGalleryY = 30;  // where gui_gallery puts its window
constexpr const char* kGalleryTitle = "Tavelo control gallery";

// The value printed last for a control ("gallery: <name> = <value>"); NAN when none was.
double lastValue(const std::string& output, const std::string& name) {
    std::string key = "gallery: " + name + " = ";
    size_t at = output.rfind(key);
    return at == std::string::npos ? NAN : std::atof(output.c_str() + at + key.size());
}

// A drag through the points (editor coordinates), the button held, a pause at each so that the
// control's loop sees it.
void dragThrough(const std::vector<ws::Point>& points) {
    ws::stage::x11FakeMotion({kGalleryX + points[0].x, kGalleryY + points[0].y});
    usleep(60000);
    ws::stage::x11FakeButton(1, true);
    usleep(100000);
    for (const ws::Point& p : points) {
        ws::stage::x11FakeMotion({kGalleryX + p.x, kGalleryY + p.y});
        usleep(40000);
    }
    usleep(100000);
    ws::stage::x11FakeButton(1, false);
    usleep(150000);
}

void typeKeys(const std::vector<uint32_t>& keysyms) {
    for (uint32_t sym : keysyms) {
        ws::stage::x11FakeKey(sym, true);
        ws::stage::x11FakeKey(sym, false);
        usleep(30000);
    }
}

// The gallery shown by a child process on an Xvfb of its own, the test connected to the same display.
class ShownGallery {
public:
    ~ShownGallery() { ws::stage::disconnectX11(); }
    // False, with why, when the server, the window or the connection is missing.
    bool open(const std::vector<std::string>& options = {}) {
        if (!server_.start(&why_))
            return false;
        std::vector<std::string> args = {GUI_GALLERY_PATH, "--x11"};
        args.insert(args.end(), options.begin(), options.end());
        gallery_ = std::make_unique<Child>(args, server_.display());
        if (!gallery_->waitFor("gui_gallery: open at 40,30") || !ws::stage::connectX11(server_.display().c_str())) {
            why_ = "no window: " + gallery_->output();
            return false;
        }
        usleep(300000);
        return true;
    }
    const std::string& why() const { return why_; }
    Child& gallery() { return *gallery_; }
    const std::string& display() const { return server_.display(); }

private:
    XvfbDisplay server_;
    std::string why_;
    std::unique_ptr<Child> gallery_;
};

TEST(GalleryWindow, DragsAndTypingThroughXTestReachTheListener) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string shot = std::string(GUI_SHOT_DIR) + "/gallery-x11.png";
    Child gallery({GUI_GALLERY_PATH, "--x11", "--shot", shot}, server.display());
    ASSERT_TRUE(gallery.waitFor("gui_gallery: open at 40,30")) << gallery.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    usleep(300000);

    // The knob (48 x 48 at 20, 46) from its top, round to its right side: a quarter of the way on from
    // straight up is 5/6 of the range.
    std::vector<ws::Point> arc;
    for (int i = 0; i <= 8; ++i) {
        double a = M_PI / 2 - i * (M_PI / 2) / 8;
        arc.push_back({int(20 + 24 + std::cos(a) * 18), int(46 + 24 - std::sin(a) * 18)});
    }
    dragThrough(arc);
    ASSERT_TRUE(gallery.waitFor("gallery: knob = ")) << gallery.output();
    const double dragged = lastValue(gallery.output(), "knob");
    EXPECT_NEAR(dragged, 5.0 / 6.0, 0.03) << gallery.output();
    ws::stage::x11FakeButton(5, true);  // one notch down over the knob: a wheel step of 0.1
    ws::stage::x11FakeButton(5, false);
    for (int i = 0; i < 40 && lastValue(gallery.output(), "knob") == dragged; ++i)
        gallery.waitFor("(more output)", 50);
    EXPECT_NEAR(lastValue(gallery.output(), "knob"), dragged - 0.1, 1e-3) << gallery.output();

    // A tap without a pause on the film knob's top (48 x 48 at 84, 46) turns it from 0.7 to 0.5.
    ws::stage::x11FakeMotion({kGalleryX + 108, kGalleryY + 56});
    usleep(60000);
    ws::stage::x11FakeButton(1, true);
    ws::stage::x11FakeButton(1, false);
    ASSERT_TRUE(gallery.waitFor("gallery: film knob = ")) << gallery.output();
    EXPECT_NEAR(lastValue(gallery.output(), "film knob"), 0.5, 0.02) << gallery.output();

    // The slider (292 to 452, handle 12 px): pressed on its handle at 0.6, dragged to 0.75.
    dragThrough({{386, 62}, {395, 62}, {408, 62}});
    ASSERT_TRUE(gallery.waitFor("gallery: horizontal slider = ")) << gallery.output();
    EXPECT_NEAR(lastValue(gallery.output(), "horizontal slider"), 0.75, 0.01) << gallery.output();

    // The value edit (-60 to 12 dB): a click opens its field, "-12,5" and Return end it.
    clickAt(kGalleryX + 416, kGalleryY + 175);
    typeKeys({XK_BackSpace, XK_minus, XK_1, XK_2, XK_comma, XK_5, XK_Return});
    ASSERT_TRUE(gallery.waitFor("gallery: value edit = ")) << gallery.output();
    EXPECT_DOUBLE_EQ(lastValue(gallery.output(), "value edit"), -12.5) << gallery.output();

    // The text edit: its whole text is selected when the field opens; a click elsewhere ends editing.
    clickAt(kGalleryX + 336, kGalleryY + 175);
    typeKeys({XK_d, XK_r, XK_u, XK_m, XK_s});
    clickAt(kGalleryX + 300, kGalleryY + 312);
    EXPECT_TRUE(gallery.waitFor("gallery: text edit = \"drums\"")) << gallery.output();

    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    EXPECT_EQ(ws::stage::x11ErrorCount(), 0);
    ws::stage::disconnectX11();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = loadPng(shot, w, h);
    EXPECT_EQ(w, 520);
    EXPECT_EQ(h, 330);
}

// Characters beyond ASCII typed through the keyboard are kept, reported and drawn as UTF-8.
TEST(GalleryWindow, TextTypedBeyondAsciiIsKeptReportedAndDrawnAsUtf8) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    const std::string shot = std::string(GUI_SHOT_DIR) + "/gallery-x11-utf8.png";
    ShownGallery shown;
    ASSERT_TRUE(shown.open({"--shot", shot})) << shown.why();
    Child& gallery = shown.gallery();
    clickAt(kGalleryX + 336, kGalleryY + 175);
    typeKeys({XK_g, XK_r, XK_udiaeresis, XK_ssharp, XK_e, XK_space, XK_EuroSign, XK_Cyrillic_ya});
    clickAt(kGalleryX + 300, kGalleryY + 312);
    EXPECT_TRUE(gallery.waitFor("gallery: text edit = \"grüße €я\"")) << gallery.output();
    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = loadPng(shot, w, h);
    ASSERT_EQ(w, 520);
    int lit = 0;  // the field's light text on its dark ground
    for (int y = 166; y < 184; ++y)
        for (int x = 292; x < 380; ++x)
            lit += (pixels[size_t(y) * w + x] & 0xFF) > 160;
    EXPECT_GT(lit, 40) << "the text is drawn";
}

// A dead key and a Compose sequence type the one character they make, as the input method composes it.
TEST(GalleryWindow, DeadKeysAndComposeSequencesTypeTheCharacterTheyMake) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownGallery shown;
    ASSERT_TRUE(shown.open()) << shown.why();
    Child& gallery = shown.gallery();
    clickAt(kGalleryX + 336, kGalleryY + 175);
    typeKeys({XK_c, XK_a, XK_f, XK_dead_acute, XK_e, XK_space, XK_Multi_key, XK_a, XK_e});
    clickAt(kGalleryX + 300, kGalleryY + 312);
    EXPECT_TRUE(gallery.waitFor("gallery: text edit = \"café æ\"")) << gallery.output();
    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
}

// The keysym of a key: a character's Latin-1 code, else its Unicode keysym; the arrows stand for
// the edit keys Left, Right, Home, End and Delete, ⇠ for the keypad's Left and ↵ for Return.
uint32_t keysymOf(char32_t c) {
    switch (c) {
    case U'←': return XK_Left;
    case U'→': return XK_Right;
    case U'⇤': return XK_Home;
    case U'⇥': return XK_End;
    case U'⌦': return XK_Delete;
    case U'⇠': return XK_KP_Left;
    case U'↵': return XK_Return;
    default: return c < 0x100 ? uint32_t(c) : 0x1000000 + uint32_t(c);
    }
}

void typeCharacters(const std::u32string& keys) {
    std::vector<uint32_t> keysyms;
    for (char32_t c : keys)
        keysyms.push_back(keysymOf(c));
    typeKeys(keysyms);
}

// A key that types a character only types it, whatever its keysym's number (those of % $ ' . # and
// of ‣ ․ ‥ ‧ Į are the numbers of edit keys); the edit keys, the keypad's too, move and delete.
TEST(GalleryWindow, EveryCharacterKeyTypesItsCharacterAndOnlyEditKeysEdit) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    std::u32string ascii;
    std::string asciiText;
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += char32_t(c), asciiText += c;
    struct Case {
        std::u32string keys;
        std::string text;
    };
    const Case texts[] = {
        {U"abc%d", "abc%d"},
        {U"abc$d", "abc$d"},
        {U"abc←←'d", "a'dbc"},
        {U"abc←←.", "a.bc"},
        {U"abc⇤x⇥y←⌦z⇠⇠→-", "xabc-z"},
        {ascii, asciiText},
        {U"£§µ×ßàÀé€яЯ‣․‥‧įĮ", "£§µ×ßàÀé€яЯ‣․‥‧įĮ"},
    };
    const Case numbers[] = {{U"125←←.", "1.25"}, {U"25⇤-.", "-0.25"}, {U"7,5", "7.5"}};
    ShownGallery shown;
    ASSERT_TRUE(shown.open()) << shown.why();
    Child& gallery = shown.gallery();
    for (const Case& c : texts) {
        clickAt(kGalleryX + 336, kGalleryY + 175);
        typeCharacters(c.keys);
        clickAt(kGalleryX + 300, kGalleryY + 312);
        EXPECT_TRUE(gallery.waitFor("\ngallery: text edit = \"" + c.text + "\"\n")) << c.text << gallery.output();
    }
    for (const Case& c : numbers) {
        clickAt(kGalleryX + 416, kGalleryY + 175);
        typeCharacters(c.keys + U'↵');
        EXPECT_TRUE(gallery.waitFor("\ngallery: value edit = " + c.text + "\n")) << c.text << gallery.output();
    }
    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
}

// The roll-over button takes its under-the-mouse look only while the pointer is over it.
TEST(GalleryWindow, TheRollOverButtonLooksHoveredOnlyUnderThePointer) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownGallery shown;
    ASSERT_TRUE(shown.open()) << shown.why();
    Child& gallery = shown.gallery();
    int w = 0, h = 0;
    const std::vector<uint32_t> plain = loadPng(std::string(GALLERY_ART_DIR) + "/button_off.png", w, h);
    const std::vector<uint32_t> hovered = loadPng(std::string(GALLERY_ART_DIR) + "/roll_off_over.png", w, h);
    ASSERT_EQ(w, 40);
    ASSERT_NE(plain, hovered);
    for (ws::Point pointer : {ws::Point{10, 320}, ws::Point{240, 156}, ws::Point{300, 312}}) {
        SCOPED_TRACE(pointer.x);
        ws::stage::x11FakeMotion({kGalleryX + pointer.x, kGalleryY + pointer.y});
        usleep(400000);
        const bool over = pointer.x == 240;
        EXPECT_EQ(screenPixels(shown.display(), kGalleryX + 220, kGalleryY + 146, 40, 20), over ? hovered : plain);
    }
    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
}

// Escape ends a text edit without its typing, and closes the about box.
TEST(GalleryWindow, EscapeCancelsTheTextEditAndClosesTheAboutBox) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    const std::string shot = std::string(GUI_SHOT_DIR) + "/gallery-x11-escape.png";
    const std::string reference = std::string(GUI_SHOT_DIR) + "/gallery-escape-headless.png";
    {
        Child png({GUI_GALLERY_PATH, "--png", reference}, "");
        ASSERT_EQ(png.wait(), 0);
    }
    ShownGallery shown;
    ASSERT_TRUE(shown.open({"--shot", shot})) << shown.why();
    Child& gallery = shown.gallery();
    clickAt(kGalleryX + 336, kGalleryY + 175);
    typeKeys({XK_x, XK_y, XK_Escape});
    clickAt(kGalleryX + 300, kGalleryY + 312);
    clickAt(kGalleryX + 490, kGalleryY + 14);  // "About"
    ASSERT_TRUE(gallery.waitFor("gallery: about = 1.0000")) << gallery.output();
    typeKeys({XK_Escape});
    EXPECT_TRUE(gallery.waitFor("gallery: about = 0.0000")) << gallery.output();
    EXPECT_EQ(gallery.output().find("gallery: text edit"), std::string::npos) << gallery.output();
    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
    int w = 0, h = 0, hw = 0, hh = 0;
    std::vector<uint32_t> inWindow = loadPng(shot, w, h);
    std::vector<uint32_t> headless = loadPng(reference, hw, hh);
    ASSERT_EQ(w, 520);
    size_t differing = 0;  // the window as the gallery first shows it, but for the animation and the needle
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += hw == w && inWindow[size_t(y) * w + x] != headless[size_t(y) * w + x];
    EXPECT_LT(differing, 3000u) << "the about card is gone, the text edit shows its own text";
}

// A window manager's close or a destroyed window while a field is open commits it as a click elsewhere would.
TEST(GalleryWindow, ClosingTheWindowWhileAFieldIsOpenCommitsTheField) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    using closerequests::How;
    struct Case {
        const char* name;
        How how;
        int fieldX;                  // frame column of the field clicked
        std::vector<uint32_t> keys;  // typed
        const char* said;            // printed once the window is gone; null: no report of the value edit
    } cases[] = {
        {"close request, text typed", How::CloseRequest, 336, {XK_d, XK_r, XK_u, XK_m, XK_s}, "text edit = \"drums\""},
        {"destroyed, number typed",
         How::Destroy,
         416,
         {XK_BackSpace, XK_minus, XK_4, XK_comma, XK_5},
         "value edit = -4.5"},
        {"close request, number untouched", How::CloseRequest, 416, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGallery shown;
        ASSERT_TRUE(shown.open()) << shown.why();
        Child& gallery = shown.gallery();
        clickAt(kGalleryX + c.fieldX, kGalleryY + 175);
        typeKeys(c.keys);
        usleep(100000);
        ASSERT_TRUE(closerequests::endWindow(shown.display(), "Tavelo control gallery", c.how));
        EXPECT_EQ(gallery.wait(), 0) << gallery.output();
        gallery.waitFor("(the rest of the output)", 200);
        const std::string& said = gallery.output();
        if (c.said) {
            EXPECT_NE(said.find(std::string("gallery: ") + c.said + "\n"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said.find("gallery: value edit"), std::string::npos) << said;
        }
        ws::stage::disconnectX11();
    }
}

// A number that runs on ("5e") is no number: the value stays and nothing is reported; a number too
// small for a float is zero, reported without a sign.
TEST(GalleryWindow, TheValueEditTakesOnlyWholeNumbersAndZeroWithoutASign) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ShownGallery shown;
    ASSERT_TRUE(shown.open()) << shown.why();
    Child& gallery = shown.gallery();
    const std::vector<uint32_t> typed[] = {{XK_BackSpace, XK_5, XK_e, XK_Return},
                                           {XK_BackSpace, XK_minus, XK_1, XK_e, XK_minus, XK_4, XK_0, XK_0, XK_Return}};
    for (const std::vector<uint32_t>& keys : typed) {
        clickAt(kGalleryX + 416, kGalleryY + 175);
        typeKeys(keys);
    }
    EXPECT_TRUE(gallery.waitFor("gallery: value edit = ")) << gallery.output();
    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    const std::string& said = gallery.output();
    EXPECT_EQ(said.find("gallery: value edit = 5"), std::string::npos) << said;
    EXPECT_NE(said.find("gallery: value edit = 0\n"), std::string::npos) << said;
    ws::stage::disconnectX11();
}

TEST(GalleryWindowManager, AfterTwmFramesAndZoomsTheWindowInputLandsWhereThePointerIs) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    ENCTEST_REQUIRE_TOOL("twm");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    enctest::ScratchDir scratch;
    TwmManager manager(server.display(), scratch.path);
    const std::string shot = std::string(GUI_SHOT_DIR) + "/gallery-twm.png";
    std::remove(shot.c_str());
    Child gallery({GUI_GALLERY_PATH, "--x11", "--shot", shot}, server.display());
    ASSERT_TRUE(gallery.waitFor("gui_gallery: open at 40,30")) << gallery.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));
    ws::Rect framed{}, zoomed{};
    ASSERT_TRUE(waitForWindowMove(kGalleryTitle, {kGalleryX, kGalleryY}, &framed))
        << "twm framed no window: " << manager.output();

    ws::stage::x11FakeMotion({framed.left + 200, framed.top + 300});
    usleep(100000);
    ws::stage::x11FakeKey(XK_F9, true);
    ws::stage::x11FakeKey(XK_F9, false);
    ASSERT_TRUE(waitForWindowMove(kGalleryTitle, {framed.left, framed.top}, &zoomed)) << "the zoom moved nothing";
    EXPECT_EQ(zoomed.width(), 520);
    EXPECT_EQ(zoomed.height(), 330) << "the window has one size";
    usleep(300000);

    // The slider (292 to 452, handle 12 px) tapped at its left end.
    clickAt(zoomed.left + 296, zoomed.top + 62);
    ASSERT_TRUE(gallery.waitFor("gallery: horizontal slider = ")) << gallery.output();
    EXPECT_LT(lastValue(gallery.output(), "horizontal slider"), 0.05) << gallery.output();

    // The menu (452, 166 to 506, 184) opens its popup below itself: "Fast" is its second entry.
    clickAt(zoomed.left + 470, zoomed.top + 175);
    clickAt(zoomed.left + 470, zoomed.top + 184 + kBorder + kItemHeight + kItemHeight / 2);
    EXPECT_TRUE(gallery.waitFor("gallery: menu = 1.0000")) << gallery.output();

    gallery.send("\n");
    EXPECT_EQ(gallery.wait(), 0) << gallery.output();
    ws::stage::disconnectX11();
    int w = 0, h = 0;
    loadPng(shot, w, h);
    EXPECT_EQ(w, 520);
    EXPECT_EQ(h, 330);
}

}  // namespace
