// The gallery's art agrees with the controls that draw it: the film-strip knob's accent arc runs
// from the start of its scale up to the frame's value, and the needle's whole sweep has its scale.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <string>

namespace {

struct Png {
    explicit Png(const std::string& name)
        : surface(cairo_image_surface_create_from_png((std::string(GALLERY_ART_DIR) + "/" + name).c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool loaded() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    uint32_t at(double x, double y) const {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                            int(y) * cairo_image_surface_get_stride(surface));
        return row[int(x)] & 0xFFFFFF;
    }
    cairo_surface_t* surface;
};

bool accent(uint32_t pixel) {  // the orange of the arc
    const uint32_t r = pixel >> 16, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > 180 && g > 100 && g < 200 && b < 110;
}

// Frame k of 31 (48 x 48 each) shows value k / 30 on a scale of 270 degrees clockwise from the lower left.
TEST(GalleryArt, TheFilmStripKnobsArcRunsFromTheScalesStartToTheFramesValue) {
    Png strip("knob_strip.png");
    ASSERT_TRUE(strip.loaded());
    for (int frame : {0, 1, 8, 15, 23, 30}) {
        const double value = frame / 30.0;
        for (double t = 0.02; t < 1.0; t += 0.04) {
            if (std::abs(t - value) < 0.04)
                continue;  // the arc's end
            const double a = (225 - 270 * t) * M_PI / 180;
            const bool lit = accent(strip.at(24 + std::cos(a) * 21.5, 48 * frame + 24 - std::sin(a) * 21.5));
            EXPECT_EQ(lit, t < value) << "frame " << frame << ", scale at " << t;
        }
        EXPECT_FALSE(accent(strip.at(24, 48 * frame + 24 + 21.5))) << "frame " << frame << ": the gap below";
    }
}

// The needle of a 100 x 60 meter turns about (49, 56) by asin(49 / 56.5) to either side at 0 and 1.
TEST(GalleryArt, TheNeedleFacesScaleCoversTheNeedlesWholeSweep) {
    Png face("needle_face.png");
    ASSERT_TRUE(face.loaded());
    const double half = std::asin(49 / 56.5);
    for (double phi : {half, -half, 0.0}) {
        bool tick = false;
        for (double r = 44.5; r <= 50; r += 0.5) {
            const uint32_t pixel = face.at(49 - std::sin(phi) * r, 56 - std::cos(phi) * r);
            tick |= (pixel >> 16) < 0xB0 || (pixel & 0xFF) < 0x90;  // dark or red on the cream card
        }
        EXPECT_TRUE(tick) << "a tick where the needle points at " << phi;
    }
}

}  // namespace
