// Test support: a headless host window per test, with checks that every window and drawing object
// of the test is gone at its end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GuiTypes.h"
#include "PaintContext.h"
#include "WindowSystem.h"

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ws::stage::reset();
        windowsBefore_ = ws::stage::liveWindowCount();
        host = ws::createHostWindow("host", {200, 100, 200 + kHostWidth, 100 + kHostHeight});
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        ws::destroyWindow(host);
        EXPECT_EQ(ws::stage::liveWindowCount(), windowsBefore_) << "a window was left behind";
        ws::stage::ObjectCounts left = ws::stage::objectCounts();
        EXPECT_EQ(left.total(), 0) << "drawing objects left: " << left.contexts << " contexts, " << left.bitmaps
                                   << " bitmaps, " << left.pens << " pens, " << left.brushes << " brushes, "
                                   << left.fonts << " fonts";
        EXPECT_EQ(left.selectedDeletes, 0) << "an object was deleted while selected";
    }
    // Runs the drawing on a context of the host window's device context, filled with a colour first.
    template <class F>
    void paintHost(const GuiColor& background, F&& draw) {
        ws::DC dc = ws::getDC(host);
        {
            PaintContext context(nullptr, dc, host);
            context.setFillColor(background);
            context.fillRect({-1, -1, kHostWidth, kHostHeight});
            draw(context);
        }
        ws::releaseDC(host, dc);
    }
    // The pixel of a window, 0x00RRGGBB.
    static uint32_t pixelAt(ws::Window window, int x, int y) {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> px = ws::stage::pixels(window, &w, &h);
        return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y) * w + x] : 0xFFFFFFFFu;
    }
    static uint32_t rgbOf(const GuiColor& c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

    static constexpr int32_t kHostWidth = 120, kHostHeight = 80;
    ws::Window host = nullptr;

private:
    int32_t windowsBefore_ = 0;
};
