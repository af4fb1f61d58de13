// The editor of a loaded plug-in in a window of the host: the window system is one library for both
// sides of the dynamic loader, so the host's window is a live window for the plug-in.
#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "QpxEffectHost.h"

namespace {

using effecthost::EffectLibrary;
using effecthost::HostedEffect;

// The fixture loads the plug-in and makes one effect from it for each test, so a test can close
// the effect and unload the library itself.
class EditorPlugin : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The request log and the answers are reached through functions and outlive a test, so
        // what an earlier test left is cleared before the plug-in loads.
        effecthost::hostRequestLog().clear();
        effecthost::hostAnswers() = {};
        std::string error;
        library = EffectLibrary::load(GUI_PROBE_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
        effect = HostedEffect::create(library);
        ASSERT_TRUE(effect);
    }
    void TearDown() override {
        // SetUp may have stopped at a failed assertion or the test may have reset the effect, so
        // it can be null. The effect goes before the library because its code lives there.
        if (effect)
            effect->close();
        effect.reset();
        library.reset();
        GuiFixture::TearDown();
    }
    ws::Window editorWindow() const {
        // Probes one row of screen points just inside the host window, which starts at 200, 100,
        // and takes the first window that is not the host itself. Null means no child window lies
        // on that row.
        for (int x = 1; x < kHostWidth; ++x)
            if (ws::Window w = ws::windowAt({200 + x, 101}); w && w != host)
                return w;
        return nullptr;
    }
    size_t sent(HostOpcode opcode) const {
        size_t n = 0;
        for (const auto& r : effecthost::hostRequestLog())
            n += r.opcode == static_cast<int32_t>(opcode);
        return n;
    }
    std::shared_ptr<EffectLibrary> library;
    std::unique_ptr<HostedEffect> effect;
};

TEST_F(EditorPlugin, OpensInTheHostsWindowAndGoesWithClose) {
    EditorRect rect{};
    EXPECT_EQ(effect->editorGetRect(&rect), 1);
    EXPECT_EQ(rect.right, 80);
    EXPECT_EQ(rect.bottom, 60);
    EXPECT_EQ(effect->editorKeyDown('a', 0, 0), -1) << "before open";
    EXPECT_EQ(effect->editorOpen(host), 1);
    ws::Window window = editorWindow();
    ASSERT_NE(window, nullptr) << "the plug-in made its window in the host's";
    // The name is copied because the window and its class are gone when it is needed again, after
    // the unload.
    std::string cls = ws::className(window);
    EXPECT_EQ(cls.rfind("Plugin", 0), 0u);
    EXPECT_EQ(ws::screenRect(window).width(), 80);
    EXPECT_EQ(effect->editorKeyDown('a', 0, 0), -1);
    EXPECT_EQ(effect->editorSetMode(1), 1);
    ws::processMessages();
    EXPECT_EQ(pixelAt(host, 20, 20), rgbOf(kGreenColor)) << "the probe view drew into the host's window";
    EXPECT_EQ(effect->editorIdle(), 0);
    EXPECT_EQ(effect->editorClose(), 0);
    EXPECT_FALSE(ws::isWindow(window));
    effect->close();
    effect.reset();
    library.reset();  // unloads the plug-in
    EXPECT_FALSE(ws::isClassRegistered(cls.c_str()));
}

TEST_F(EditorPlugin, AForeignParentPointerGivesNoWindow) {
    int notAWindow = 0;
    int32_t windows = ws::stage::liveWindowCount();
    // The address of a plain int is a non-null pointer that names no window, so the open must fail
    // without leaving a window behind.
    EXPECT_EQ(effect->editorOpen(&notAWindow), 0);
    EXPECT_EQ(ws::stage::liveWindowCount(), windows);
    EXPECT_EQ(effect->editorIdle(), 0);
    EXPECT_EQ(effect->editorClose(), 0);
}

TEST_F(EditorPlugin, ResizeAsksTheHostForSizeWindowAndFollowsItsAnswer) {
    ws::Window parent =
        ws::createWindow(ws::kHostWindowClass, "", ws::kStyleChild | ws::kStyleVisible, 0, 0, 86, 66, host);
    for (bool hostSizes : {true, false}) {
        SCOPED_TRACE(hostSizes ? "host sizes the window" : "frame grows its parents");
        effecthost::hostAnswers().sizeWindow = hostSizes;
        effecthost::hostRequestLog().clear();
        // The second pass would otherwise depend on the size the first one left.
        ws::setWindowSize(parent, 86, 66);
        ASSERT_EQ(effect->editorOpen(parent), 1);
        EXPECT_EQ(effect->editorKeyDown('r', 0, 0), 1);
        EXPECT_EQ(sent(HostOpcode::QueryHostFeature), 1u);
        EXPECT_EQ(sent(HostOpcode::ResizeWindow), hostSizes ? 1u : 0u);
        // The parent starts 6 wider than the 80 wide editor, so 126 means a frame of 120 plus that
        // margin. A host that says yes is left to size its own window, and this one only answers,
        // so 86 stays.
        EXPECT_EQ(ws::screenRect(parent).width(), hostSizes ? 86 : 126) << "by hand the parent keeps its margin";
        effect->editorClose();
    }
    ws::destroyWindow(parent);
}

}  // namespace
