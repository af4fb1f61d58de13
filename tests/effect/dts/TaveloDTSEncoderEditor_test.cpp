// The plug-in's editor through the module: its bitmaps as it draws them, and the editor opened in a
// window of the stand-in host through the effect interface.
#include <gtest/gtest.h>

#include <cairo.h>

#include "GuiFixture.h"
#include "QpxEffectHost.h"

namespace {

using effecthost::EffectLibrary;
using effecthost::HostedEffect;

class PluginEditor : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        effecthost::hostAnswers() = {};
        std::string error;
        library = EffectLibrary::load(TAVELO_DTS_ENCODER_PATH, &error);
        ASSERT_TRUE(library) << error;
        window = ws::createHostWindow("editor host", {400, 300, 400 + 311, 300 + 274});
    }
    void TearDown() override {
        library.reset();
        ws::destroyWindow(window);
        GuiFixture::TearDown();
    }
    std::shared_ptr<EffectLibrary> library;
    ws::Window window = nullptr;
};

// The committed picture of a bitmap, 0x00RRGGBB row by row.
std::vector<uint32_t> committed(int id, int* width, int* height) {
    std::string path = std::string(DTS_EDITOR_BITMAP_DIR) + "/bmp" + std::to_string(id) + ".png";
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    *width = cairo_image_surface_get_width(png);
    *height = cairo_image_surface_get_height(png);
    std::vector<uint32_t> out;
    for (int y = 0; y < *height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png));
        for (int x = 0; x < *width; ++x) out.push_back(row[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(png);
    return out;
}

// The pixels of columns [x0, x1) of the bitmap drawn at (left, top) from source row sy, rows rows.
int mismatches(ws::Window window, int id, int left, int top, int sy, int rows, int x0, int x1) {
    int w = 0, h = 0, ww = 0, wh = 0;
    std::vector<uint32_t> art = committed(id, &w, &h);
    std::vector<uint32_t> shown = ws::stage::pixels(window, &ww, &wh);
    int bad = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = x0; x < x1; ++x) bad += art[size_t((sy + y) * w + x)] != shown[size_t((top + y) * ww + left + x)];
    return bad;
}

// The module's own bitmaps as its editor draws them: each at its place in its size (the unused 1008
// is checked among the editor's table in the headless tests).
TEST_F(PluginEditor, TheEditorDrawsTheModulesBitmapsInTheirSizes) {
    auto effect = HostedEffect::create(library);
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->editorOpen(window), 1);
    ws::processMessages();
    struct Case {
        int id, left, top, sy, rows, x0, x1;  // columns x0 to x1 hold no text
    } cases[] = {{1001, 0, 0, 0, 30, 0, 311},   {1003, 18, 45, 0, 14, 0, 3},   {1003, 18, 45, 0, 14, 118, 134},
                 {1005, 18, 89, 0, 14, 118, 134}, {1004, 48, 193, 0, 14, 0, 3}, {1004, 48, 193, 0, 14, 98, 101},
                 {1006, 18, 193, 0, 14, 0, 22},  {1009, 18, 140, 0, 14, 0, 22}, {1007, 160, 140, 14, 14, 0, 22}};
    for (const Case& c : cases) EXPECT_EQ(mismatches(window, c.id, c.left, c.top, c.sy, c.rows, c.x0, c.x1), 0) << c.id;
    ws::stage::click({400 + 250, 300 + 240}, ws::stage::kLeft, false);  // the about box
    ws::stage::setInput({400 + 250, 300 + 240}, 0);
    EXPECT_EQ(mismatches(window, 1002, 0, 0, 0, 250, 0, 311), 0) << "the about picture over the whole editor";
    effect->editorClose();
    effect->close();
}

TEST_F(PluginEditor, OpensClosesAndReopensThroughTheEffectInterface) {
    auto effect = HostedEffect::create(library);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->record()->flags & EffectFlags::HasEditor, EffectFlags::HasEditor);
    EditorRect rect{};
    EXPECT_EQ(effect->editorGetRect(&rect), 1);
    EXPECT_EQ(rect.right - rect.left, 311);
    EXPECT_EQ(rect.bottom - rect.top, 274);
    EXPECT_EQ(effect->editorKeyDown('s', 0, 0), 0);
    effect->setSampleRate(48000);  // reaches the closed editor
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(effect->editorOpen(window), 1);
        ws::processMessages();
        ws::Window frame = ws::windowAt({400 + 5, 300 + 5});
        ASSERT_NE(frame, window);
        EXPECT_EQ(ws::parentOf(frame), window);
        EXPECT_EQ(ws::screenRect(frame).width(), 311);
        bool rateShown = false;
        for (const auto& t : ws::stage::textLog()) rateShown |= t.text == "48 kHz";
        EXPECT_TRUE(rateShown) << round;
        effect->setParameter(1, 1.0f);  // reaches the open editor
        EXPECT_EQ(effect->editorIdle(), 0);
        EXPECT_EQ(effect->editorKeyUp('s', 0, 0), -1);
        EXPECT_EQ(effect->editorClose(), 0);
        EXPECT_FALSE(ws::isWindow(frame));
        ws::stage::reset();
    }
    effect->close();
}

}  // namespace
