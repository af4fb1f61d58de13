// Draws the control gallery's bitmaps (panel, knob faces and film strips, slider tracks and handles,
// button faces, meter segments, needle face, movie and animation strips) as PNG files. Shapes only,
// no text, so the pictures are the same on every machine; the PNGs it writes are committed.
// Usage: make_gallery_art OUTPUT_DIR
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Rgb {
    double r, g, b;
};
constexpr Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// The panel and the face of its sections; bitmaps that sit on a section start from its colour.
constexpr Rgb kPanelTop = hex(0x2a2f37), kPanelBottom = hex(0x1b1e23), kSection = hex(0x23272e), kEdge = hex(0x3a404a);
constexpr Rgb kKnobLight = hex(0xc9ced6), kKnobDark = hex(0x6d7480), kRing = hex(0x111316), kTick = hex(0x8a93a0);
constexpr Rgb kAccent = hex(0xf0a030), kGreen = hex(0x3ccf5a), kYellow = hex(0xe8d23a), kRed = hex(0xe0443a);
constexpr double kPi = 3.14159265358979;

void set(cairo_t* cr, const Rgb& c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void fill(cairo_t* cr, const Rgb& c, double w, double h) {
    set(cr, c);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

bool write(const std::string& dir, const char* name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(s, (dir + "/" + name).c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok)
        std::fprintf(stderr, "make_gallery_art: cannot write %s\n", name);
    return ok;
}

// The panel: a dark gradient with the five sections the gallery places its controls in.
void panel(cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 330);
    cairo_pattern_add_color_stop_rgb(g, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    const double sections[][4] = {
        {8, 28, 264, 92}, {280, 28, 232, 112}, {8, 128, 264, 62}, {280, 148, 232, 50}, {8, 206, 504, 116}};
    for (const auto& s : sections) {
        roundedRect(cr, s[0] + 0.5, s[1] + 0.5, s[2], s[3], 5);
        set(cr, kSection);
        cairo_fill_preserve(cr);
        set(cr, kEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

// A knob face on the section colour: ticks over 270 degrees, a ring, a shaded cap; with a value, the
// indicator and an accent arc up to it.
void knobFace(cairo_t* cr, double oy, double value, bool indicator) {
    const double c = 24, startDeg = 225, rangeDeg = -270;
    set(cr, kSection);
    cairo_rectangle(cr, 0, oy, 48, 48);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i <= 10; ++i) {
        double a = (startDeg + rangeDeg * i / 10.0) * kPi / 180;
        set(cr, kTick);
        cairo_move_to(cr, c + std::cos(a) * 20, oy + c - std::sin(a) * 20);
        cairo_line_to(cr, c + std::cos(a) * 23, oy + c - std::sin(a) * 23);
        cairo_stroke(cr);
    }
    set(cr, kRing);
    cairo_arc(cr, c, oy + c, 18, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(c - 5, oy + c - 6, 2, c, oy + c, 17);
    cairo_pattern_add_color_stop_rgb(g, 0, kKnobLight.r, kKnobLight.g, kKnobLight.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kKnobDark.r, kKnobDark.g, kKnobDark.b);
    cairo_set_source(cr, g);
    cairo_arc(cr, c, oy + c, 16, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (!indicator)
        return;
    double a = (startDeg + rangeDeg * value) * kPi / 180;
    set(cr, kAccent);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, c, oy + c, 21.5, -startDeg * kPi / 180, -a);  // clockwise on the screen, from the start
    cairo_stroke(cr);
    set(cr, kRing);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, c + std::cos(a) * 5, oy + c - std::sin(a) * 5);
    cairo_line_to(cr, c + std::cos(a) * 14, oy + c - std::sin(a) * 14);
    cairo_stroke(cr);
}

void groove(cairo_t* cr, double w, double h, bool horizontal) {
    fill(cr, kSection, w, h);
    set(cr, kRing);
    if (horizontal)
        roundedRect(cr, 4, h / 2 - 2, w - 8, 4, 2);
    else
        roundedRect(cr, w / 2 - 2, 4, 4, h - 8, 2);
    cairo_fill(cr);
}

// A slider handle: a light cap with a groove across; no pure white, which is the transparent colour.
void handle(cairo_t* cr, double w, double h, bool horizontal) {
    fill(cr, kSection, w, h);
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
    set(cr, kKnobLight);
    cairo_fill_preserve(cr);
    set(cr, kRing);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    set(cr, kAccent);
    if (horizontal)
        cairo_rectangle(cr, w / 2 - 1, 3, 2, h - 6);
    else
        cairo_rectangle(cr, 3, h / 2 - 1, w - 6, 2);
    cairo_fill(cr);
}

// A 40 x 20 button face at oy: dark or lit, with a lighter edge under the mouse.
void buttonFace(cairo_t* cr, double oy, const Rgb& face, bool hover, bool led, bool lit) {
    set(cr, kSection);
    cairo_rectangle(cr, 0, oy, 40, 20);
    cairo_fill(cr);
    roundedRect(cr, 1.5, oy + 1.5, 37, 17, 4);
    set(cr, face);
    cairo_fill_preserve(cr);
    set(cr, hover ? kAccent : kRing);
    cairo_set_line_width(cr, hover ? 2 : 1);
    cairo_stroke(cr);
    if (!led)
        return;
    set(cr, lit ? kGreen : kRing);
    cairo_arc(cr, 20, oy + 10, 4, 0, 2 * kPi);
    cairo_fill(cr);
}

void segments(cairo_t* cr, bool lit) {
    fill(cr, kRing, 100, 12);
    for (int i = 0; i < 10; ++i) {
        const Rgb& c = i < 6 ? kGreen : i < 8 ? kYellow : kRed;
        set(cr, c, lit ? 1.0 : 0.22);
        cairo_rectangle(cr, i * 10 + 1, 1, 8, 10);
        cairo_fill(cr);
    }
}

// The needle meter's face: a cream card with a scale arc around the pivot (49, 56) of a 100 x 60 meter.
void needleFace(cairo_t* cr) {
    fill(cr, kSection, 100, 60);
    roundedRect(cr, 0.5, 0.5, 99, 59, 4);
    set(cr, hex(0xeee6cf));
    cairo_fill(cr);
    const double px = 49, py = 56, half = std::asin(49 / 56.5);
    set(cr, hex(0x3a3a3a));
    cairo_set_line_width(cr, 1);
    cairo_arc(cr, px, py, 44, -kPi / 2 - half, -kPi / 2 + half);  // the needle's whole sweep
    cairo_stroke(cr);
    for (int i = 0; i <= 10; ++i) {
        double phi = half * (1 - i / 5.0);
        double len = i % 5 == 0 ? 7 : 4;
        set(cr, i >= 8 ? kRed : hex(0x3a3a3a));
        cairo_move_to(cr, px - std::sin(phi) * 44, py - std::cos(phi) * 44);
        cairo_line_to(cr, px - std::sin(phi) * (44 + len), py - std::cos(phi) * (44 + len));
        cairo_stroke(cr);
    }
    set(cr, hex(0x3a3a3a));
    cairo_arc(cr, px, py, 3, 0, 2 * kPi);
    cairo_fill(cr);
}

// Frame k of 11 of the movie strip: a bar of k lit steps.
void movieFrame(cairo_t* cr, double oy, int k) {
    set(cr, kRing);
    cairo_rectangle(cr, 0, oy, 24, 24);
    cairo_fill(cr);
    for (int i = 0; i < 10; ++i) {
        set(cr, kAccent, i < k ? 1.0 : 0.18);
        cairo_rectangle(cr, 3, oy + 21 - (i + 1) * 2, 18, 1.5);
        cairo_fill(cr);
    }
}

// Frame k of 8 of the animation strip: eight dots, the k-th bright.
void spinnerFrame(cairo_t* cr, double oy, int k) {
    set(cr, kSection);
    cairo_rectangle(cr, 0, oy, 24, 24);
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        set(cr, kAccent, i == k ? 1.0 : 0.25);
        cairo_arc(cr, 12 + std::cos(a) * 8, oy + 12 - std::sin(a) * 8, 2.2, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// The about box's card: a raised panel with an accent rule under the place of its first line.
void aboutCard(cairo_t* cr) {
    fill(cr, kPanelBottom, 300, 120);
    roundedRect(cr, 1.5, 1.5, 297, 117, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 120);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.23, 0.26, 0.31);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.13, 0.15, 0.18);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, kAccent);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 24, 58, 252, 2);
    cairo_fill(cr);
    for (int k = 0; k < 8; ++k) {
        set(cr, kAccent, 0.25 + 0.09 * k);
        cairo_arc(cr, 150 + (k - 3.5) * 14, 92, 3, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gallery_art OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    ok &= write(dir, "panel.png", 520, 330, panel);
    ok &= write(dir, "knob_face.png", 48, 48, [](cairo_t* cr) { knobFace(cr, 0, 0, false); });
    ok &= write(dir, "knob_strip.png", 48, 48 * 31, [](cairo_t* cr) {
        for (int k = 0; k < 31; ++k)
            knobFace(cr, 48 * k, k / 30.0, true);
    });
    ok &= write(dir, "track_h.png", 160, 20, [](cairo_t* cr) { groove(cr, 160, 20, true); });
    ok &= write(dir, "handle_h.png", 12, 20, [](cairo_t* cr) { handle(cr, 12, 20, true); });
    ok &= write(dir, "track_v.png", 20, 100, [](cairo_t* cr) { groove(cr, 20, 100, false); });
    ok &= write(dir, "handle_v.png", 20, 12, [](cairo_t* cr) { handle(cr, 20, 12, false); });
    ok &= write(dir, "switch.png", 40, 40, [](cairo_t* cr) {
        buttonFace(cr, 0, kKnobDark, false, true, false);
        buttonFace(cr, 20, kKnobDark, false, true, true);
    });
    ok &= write(dir, "button_off.png", 40, 20, [](cairo_t* cr) { buttonFace(cr, 0, kKnobDark, false, false, false); });
    ok &= write(dir, "button_on.png", 40, 20, [](cairo_t* cr) { buttonFace(cr, 0, kAccent, false, false, false); });
    ok &=
        write(dir, "roll_off_over.png", 40, 20, [](cairo_t* cr) { buttonFace(cr, 0, kKnobDark, true, false, false); });
    ok &= write(dir, "roll_on_over.png", 40, 20, [](cairo_t* cr) { buttonFace(cr, 0, kAccent, true, false, false); });
    ok &= write(dir, "led_lit.png", 100, 12, [](cairo_t* cr) { segments(cr, true); });
    ok &= write(dir, "led_dim.png", 100, 12, [](cairo_t* cr) { segments(cr, false); });
    ok &= write(dir, "needle_face.png", 100, 60, needleFace);
    ok &= write(dir, "movie.png", 24, 24 * 11, [](cairo_t* cr) {
        for (int k = 0; k < 11; ++k)
            movieFrame(cr, 24 * k, k);
    });
    ok &= write(dir, "spinner.png", 24, 24 * 8, [](cairo_t* cr) {
        for (int k = 0; k < 8; ++k)
            spinnerFrame(cr, 24 * k, k);
    });
    ok &= write(dir, "about.png", 300, 120, aboutCard);
    return ok ? 0 : 1;
}
