// The editor's committed bitmaps: each decodes with the size its control needs, the switch
// strips hold two different states, and the program's white texts land on dark faces.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Image = std::unique_ptr<cairo_surface_t, SurfaceCloser>;

Image load(int id) {
    const std::string path = std::string(DTS_EDITOR_BITMAP_DIR) + "/bmp" + std::to_string(id) + ".png";
    Image image(cairo_image_surface_create_from_png(path.c_str()));
    EXPECT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_flush(image.get());
    return image;
}

uint32_t pixel(cairo_surface_t* image, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

int luminance(uint32_t rgb) {
    return (299 * ((rgb >> 16) & 255) + 587 * ((rgb >> 8) & 255) + 114 * (rgb & 255)) / 1000;
}

// The brightest pixel of a rectangle (right and bottom excluded).
int brightest(cairo_surface_t* image, int left, int top, int right, int bottom) {
    int most = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            most = std::max(most, luminance(pixel(image, x, y)));
        }
    }
    return most;
}

}  // namespace

TEST(EditorBitmaps, EachHasTheSizeOfItsUse) {
    const struct {
        int id, width, height;
    } cases[] = {
        {1001, 311, 274}, {1002, 311, 274}, {1003, 134, 14}, {1004, 101, 14}, {1005, 134, 14},
        {1006, 22, 28},   {1007, 22, 28},   {1008, 75, 14},  {1009, 22, 28},
    };
    for (const auto& c : cases) {
        const Image image = load(c.id);
        EXPECT_EQ(cairo_image_surface_get_width(image.get()), c.width) << c.id;
        EXPECT_EQ(cairo_image_surface_get_height(image.get()), c.height) << c.id;
    }
}

TEST(EditorBitmaps, SwitchStripsShowOffAboveADifferentOn) {
    for (int id : {1006, 1007, 1009}) {
        const Image image = load(id);
        ASSERT_EQ(cairo_image_surface_get_height(image.get()), 28) << id;
        int differing = 0;
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 22; ++x) {
                differing += pixel(image.get(), x, y) != pixel(image.get(), x, y + 14);
            }
        }
        EXPECT_GT(differing, 40) << id;
    }
}

// White text needs a dark face: no pixel inside a menu face (within its border, left of the
// arrow) nor in the about picture's version line rect is brighter than dark grey.
TEST(EditorBitmaps, TextAreasAreDark) {
    const struct {
        int id, left, top, right, bottom;
    } cases[] = {
        {1003, 2, 2, 120, 12},
        {1005, 2, 2, 120, 12},
        {1004, 2, 2, 99, 12},
        {1002, 110, 255, 255, 270},
    };
    for (const auto& c : cases) {
        const Image image = load(c.id);
        ASSERT_GE(cairo_image_surface_get_width(image.get()), c.right) << c.id;
        ASSERT_GE(cairo_image_surface_get_height(image.get()), c.bottom) << c.id;
        EXPECT_LT(brightest(image.get(), c.left, c.top, c.right, c.bottom), 60) << c.id;
    }
}
