// Draws the DTS editor's bitmaps 1001 to 1009 (panel, about picture, menu faces, switches) as PNG files.
//
// Run by hand when the art changes, never at build time (text would change with each machine's
// fonts); the PNGs it writes are committed. See README.md beside this file for the command.
// Usage: make_editor_bitmaps OUTPUT_DIR [PREVIEW_PNG]
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

namespace {

// Panel and about picture are both drawn at this size, and the boxes below all lie inside it.
constexpr int kWidth = 311;
constexpr int kHeight = 274;
// The trailing slash is needed, as loadFace appends the file name directly.
constexpr char kFontDir[] = "/usr/share/fonts/truetype/liberation2/";

struct Rgb {
    double r, g, b;
};
// Splits 0xRRGGBB into channels from 0 to 1: 0xf0a33a gives 240/255, 163/255 and 58/255, about
// 0.94, 0.64 and 0.23.
constexpr Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Palette: a dark panel, light grey labels, one warm accent for switched-on states.
constexpr Rgb kPanelTop = hex(0x2d3138), kPanelBottom = hex(0x1d2025);
constexpr Rgb kHeaderTop = hex(0x3b4048), kHeaderBottom = hex(0x2c3037);
constexpr Rgb kGroupFill = hex(0x25282e), kGroupEdge = hex(0x3c414a), kGroupShade = hex(0x16181c);
constexpr Rgb kLabel = hex(0xb4bcc7), kTitle = hex(0xeef1f5), kDim = hex(0x7c8591);
constexpr Rgb kFaceTop = hex(0x0f1114), kFaceBottom = hex(0x1c1f24), kFaceEdge = hex(0x4d535d);
constexpr Rgb kArrow = hex(0xa9b1bc), kAccent = hex(0xf0a33a), kAccentDeep = hex(0xc0761a);
constexpr Rgb kKnobTop = hex(0xc3c9d1), kKnobBottom = hex(0x7d8590), kWhite = hex(0xffffff);

// Where the controls sit on the panel (left, top, right, bottom), as the editor places them.
struct Box {
    // Right and bottom are exclusive, so kCodingMenu, from 18 to 152 and 45 to 59, is 134 wide and
    // 14 high.
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
// Menu and switch boxes are all 14 pixels high. drawMenuFace, drawSwitchState and the preview's
// strip offset have that height written in as numbers, so another height means changing them too.
constexpr Box kCodingMenu{18, 45, 152, 59}, kRateMenu{18, 89, 152, 103}, kByteMenu{48, 193, 149, 207};
constexpr Box kLfeSwitch{18, 193, 40, 207}, kSurroundSwitch{18, 140, 40, 154}, kPadSwitch{160, 140, 182, 154};
constexpr Box kRateDisplay{162, 45, 237, 59}, kAboutArea{204, 231, 294, 256}, kVersionLine{110, 255, 255, 270};

// A null face means its file did not load; main checks both before anything is drawn.
struct Fonts {
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
};

// The cairo face goes on using the FT_Face, which therefore has to stay open, with its library,
// for as long as text is drawn. Returns null after reporting a file that cannot be loaded.
cairo_font_face_t* loadFace(FT_Library library, const char* file) {
    const std::string path = std::string(kFontDir) + file;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "cannot load %s (Debian package fonts-liberation2)\n", path.c_str());
        return nullptr;
    }
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Leaves the gradient as the current source for the caller's next fill. Its coordinates are those
// of the drawing, not of the shape, so callers pass the shape's own top and bottom.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this only drops the local one.
    cairo_pattern_destroy(p);
}

// Only builds the path; the caller fills or strokes it. cairo_arc joins each corner to the
// previous one with a straight line, which draws the sides, and the new sub-path stops a line
// coming in from an earlier point. The radius may be at most half the shorter side.
void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -1.5707963, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, 1.5707963);
    cairo_arc(cr, x0 + r, y1 - r, r, 1.5707963, 3.1415927);
    cairo_arc(cr, x0 + r, y0 + r, r, 3.1415927, 4.7123890);
    cairo_close_path(cr);
}

// Width of an ASCII text with tracking pixels added between letters.
double trackedWidth(cairo_t* cr, const char* s, double tracking) {
    // Measures byte by byte with the face and size already set on the context. No tracking follows
    // the last letter: three letters with tracking 2 give their advances plus 4.
    double width = 0;
    for (const char* c = s; *c != '\0'; ++c) {
        const char glyph[2] = {*c, '\0'};
        cairo_text_extents_t e;
        cairo_text_extents(cr, glyph, &e);
        width += e.x_advance + (c[1] != '\0' ? tracking : 0);
    }
    return width;
}

// Text with its left edge (align 0), centre (1) or right edge (2) at x and its baseline at y.
// With tracking (ASCII texts only), that many pixels go between letters.
void text(cairo_t* cr, cairo_font_face_t* face, double size, Rgb color, double x, double y, const char* s,
          int align = 0, double tracking = 0) {
    // Face and size come first because the measurements below depend on them.
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t whole;
    cairo_text_extents(cr, s, &whole);
    const double width = tracking == 0 ? whole.x_advance : trackedWidth(cr, s, tracking);
    // With a width of 40 and x at 100, the pen starts at 80 when centred and at 60 when
    // right-aligned.
    double pen = align == 1 ? x - width / 2 : align == 2 ? x - width : x;
    setColor(cr, color);
    // Untracked text goes to cairo in one piece, so multi-byte UTF-8 characters stay whole here,
    // unlike in the loop below.
    if (tracking == 0) {
        cairo_move_to(cr, pen, y);
        cairo_show_text(cr, s);
        return;
    }
    for (const char* c = s; *c != '\0'; ++c) {
        const char glyph[2] = {*c, '\0'};
        cairo_text_extents_t e;
        cairo_text_extents(cr, glyph, &e);
        cairo_move_to(cr, pen, y);
        cairo_show_text(cr, glyph);
        pen += e.x_advance + tracking;
    }
}

// A label above a control, its left edge on the control's, its baseline 4 pixels above the top.
void labelAbove(cairo_t* cr, const Fonts& f, const Box& control, const char* s) {
    text(cr, f.regular, 9, kLabel, control.left, control.top - 4, s);
}

// A recessed group panel; rows of controls sit inside it.
void groupPanel(cairo_t* cr, double top, double bottom) {
    // The half-pixel offsets centre the one-pixel stroke on whole pixels, which keeps it sharp: a
    // panel from 29 to 113 has its edges exactly on rows 29 and 112.
    roundedRect(cr, 8.5, top + 0.5, kWidth - 8.5, bottom - 0.5, 4);
    verticalGradient(cr, top, bottom, kGroupFill, hex(0x212429));
    // Preserving the path lets the stroke below follow the same outline.
    cairo_fill_preserve(cr);
    setColor(cr, kGroupEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A faint highlight on the row just under the top edge, drawn short of the sides to stay clear
    // of the rounded corners.
    cairo_move_to(cr, 12, top + 1.5);
    cairo_line_to(cr, kWidth - 12, top + 1.5);
    setColor(cr, kWhite, 0.05);
    cairo_stroke(cr);
}

// A one-pixel bezel just outside a box that the program fills itself.
void bezel(cairo_t* cr, const Box& b) {
    // Dark lines at top and left and light ones at bottom and right make the box look sunken. They
    // are centred half a pixel outside it, so no pixel of the box itself is touched.
    cairo_set_line_width(cr, 1);
    setColor(cr, kGroupShade);
    cairo_move_to(cr, b.left - 0.5, b.bottom + 1);
    cairo_line_to(cr, b.left - 0.5, b.top - 0.5);
    cairo_line_to(cr, b.right + 1, b.top - 0.5);
    cairo_stroke(cr);
    setColor(cr, hex(0x454a53));
    cairo_move_to(cr, b.right + 0.5, b.top);
    cairo_line_to(cr, b.right + 0.5, b.bottom + 0.5);
    cairo_line_to(cr, b.left - 1, b.bottom + 0.5);
    cairo_stroke(cr);
}

void header(cairo_t* cr, const Fonts& f) {
    cairo_rectangle(cr, 0, 0, kWidth, 24);
    verticalGradient(cr, 0, 24, kHeaderTop, kHeaderBottom);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 24, kWidth, 1);
    setColor(cr, hex(0x121418));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, kWidth, 1);
    setColor(cr, kWhite, 0.08);
    cairo_fill(cr);
    text(cr, f.bold, 11, kTitle, 18, 16, "TAVELO", 0, 1.5);
    // The x here is fixed, not measured from the title, so a change to the title's text, size or
    // tracking may call for moving it.
    text(cr, f.regular, 9, kLabel, 82, 16, "SURROUND ENCODER", 0, 1.2);
    text(cr, f.regular, 9, kDim, kWidth - 18, 16, "ETSI TS 102 114", 2);
}

// The button is painted into the panel itself and has no bitmap of its own. Its baseline, 231 + 16
// = 247, matches that of the note at the panel's lower left.
void aboutButton(cairo_t* cr, const Fonts& f) {
    const Box& b = kAboutArea;
    roundedRect(cr, b.left + 0.5, b.top + 0.5, b.right - 0.5, b.bottom - 0.5, 4);
    verticalGradient(cr, b.top, b.bottom, hex(0x3d424b), hex(0x2a2e35));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x575e69));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, f.bold, 10, hex(0xdfe3e9), (b.left + b.right) / 2.0, b.top + 16, "About", 1);
}

// The control bitmaps are later cut from this picture, so whatever is drawn under a control also
// shows at that bitmap's corners.
void drawBackground(cairo_t* cr, const Fonts& f) {
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    verticalGradient(cr, 0, kHeight, kPanelTop, kPanelBottom);
    cairo_fill(cr);
    header(cr, f);
    // The group bounds are plain numbers, not derived from the boxes; moving a control to another
    // row means adjusting its group as well.
    groupPanel(cr, 29, 113);
    groupPanel(cr, 120, 164);
    groupPanel(cr, 171, 217);
    labelAbove(cr, f, kCodingMenu, "Audio Coding Mode");
    labelAbove(cr, f, kRateDisplay, "Sample Rate");
    labelAbove(cr, f, kRateMenu, "Data Rate");
    labelAbove(cr, f, kSurroundSwitch, "Surround Channel Attenuation");
    labelAbove(cr, f, kPadSwitch, "Pad Buffer With Zero");
    labelAbove(cr, f, kLfeSwitch, "LFE");
    labelAbove(cr, f, kByteMenu, "Byte Order");
    bezel(cr, kRateDisplay);
    text(cr, f.regular, 9, kDim, 18, 247, "5.1 and stereo, 44.1 to 96 kHz");
    aboutButton(cr, f);
}

void drawAbout(cairo_t* cr, const Fonts& f) {
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    verticalGradient(cr, 0, kHeight, hex(0x262a31), hex(0x15171b));
    cairo_fill(cr);
    const double mid = kWidth / 2.0;
    // White fades from 7 percent at the centre to nothing at radius 150 and stays transparent
    // beyond, so painting the whole surface lightens only the middle.
    cairo_pattern_t* glow = cairo_pattern_create_radial(mid, 88, 0, mid, 88, 150);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.07);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    text(cr, f.bold, 22, kTitle, mid, 78, "TAVELO", 1, 4);
    text(cr, f.regular, 11, kLabel, mid, 98, "SURROUND ENCODER", 1, 2.5);
    cairo_rectangle(cr, mid - 30, 110, 60, 2);
    setColor(cr, kAccent);
    cairo_fill(cr);
    text(cr, f.regular, 10, kLabel, mid, 140, "Encoder for ETSI TS 102 114 streams", 1);
    text(cr, f.regular, 10, kLabel, mid, 156, "5.1 and stereo at 44.1, 48, 88.2 and 96 kHz", 1);
    text(cr, f.regular, 9, kDim, mid, 196, "\xc2\xa9 2026 Tavelo encoder developers", 1);
    text(cr, f.regular, 9, kDim, mid, 236, "Click to close", 1);
    // The band behind the version line that the program writes in white.
    cairo_rectangle(cr, 0, 248, kWidth, kHeight - 248);
    setColor(cr, hex(0x0b0c0e));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 248, kWidth, 1);
    setColor(cr, hex(0x30343b));
    cairo_fill(cr);
}

// A menu face under the program's white entry text; menus that open a list show an arrow.
void drawMenuFace(cairo_t* cr, int width, bool arrow) {
    // Expects an image 14 pixels high. Pixels outside the rounded corners are left as they were,
    // which is why the image must already hold the panel.
    roundedRect(cr, 0.5, 0.5, width - 0.5, 13.5, 2.5);
    verticalGradient(cr, 0, 14, kFaceTop, kFaceBottom);
    cairo_fill_preserve(cr);
    setColor(cr, kFaceEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (!arrow) {
        return;
    }
    // A triangle 6 wide and 3 high, 4 pixels from the right edge: in a face 134 wide it runs from
    // 124 to 130 with its tip at 127.
    cairo_move_to(cr, width - 10, 5.5);
    cairo_line_to(cr, width - 4, 5.5);
    cairo_line_to(cr, width - 7, 8.5);
    cairo_close_path(cr);
    setColor(cr, kArrow);
    cairo_fill(cr);
}

// One switch state, 22 x 14, with its top at y: a track with the knob left (off) or right (on).
void drawSwitchState(cairo_t* cr, double y, bool on) {
    // The track is 9 high with radius 4.5, so its ends are full half circles.
    roundedRect(cr, 1.5, y + 2.5, 20.5, y + 11.5, 4.5);
    if (on) {
        verticalGradient(cr, y + 2, y + 12, kAccent, kAccentDeep);
    } else {
        verticalGradient(cr, y + 2, y + 12, hex(0x111316), hex(0x1d2025));
    }
    cairo_fill_preserve(cr);
    setColor(cr, on ? hex(0xf5b85a) : kFaceEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // With radius 5 the knob spans 1.5 to 11.5 when off and 10.5 to 20.5 when on, flush with the
    // ends of the track.
    const double cx = on ? 15.5 : 6.5;
    cairo_arc(cr, cx, y + 7, 5, 0, 6.2831853);
    verticalGradient(cr, y + 2, y + 12, on ? hex(0xfafbfc) : kKnobTop, on ? hex(0xd3d7dd) : kKnobBottom);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x0d0e10), 0.8);
    cairo_stroke(cr);
}

// The format has no alpha, so translucent colours blend into opaque pixels and the PNGs have no
// transparency.
cairo_surface_t* newImage(int width, int height) {
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

// Every image gets its context here, so text is rendered alike in all of them; grey antialiasing
// avoids coloured fringes. The caller destroys the context.
cairo_t* newContext(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return cr;
}

// A bitmap that starts as the panel under the control's place, so its corners meet the panel.
cairo_surface_t* cutFrom(cairo_surface_t* panel, const Box& place, int height) {
    cairo_surface_t* image = newImage(place.width(), height);
    cairo_t* cr = newContext(image);
    // Repeats the panel patch for each state stacked in the image. For kLfeSwitch, height 28 takes
    // two passes; the second puts the panel at (-18, 14 - 193), so panel row 193 lands on image
    // row 14.
    for (int y = 0; y < height; y += place.height()) {
        cairo_set_source_surface(cr, panel, -place.left, y - place.top);
        cairo_rectangle(cr, 0, y, place.width(), place.height());
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return image;
}

// The directory must already exist. With "out" and 1003 the path is out/bmp1003.png.
bool save(cairo_surface_t* image, const std::string& dir, int id) {
    const std::string path = dir + "/bmp" + std::to_string(id) + ".png";
    if (cairo_surface_write_to_png(image, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Holds plain pointers, so a copy shares the same surfaces.
struct Art {
    cairo_surface_t* images[9] = {};  // ids 1001 to 1009
    // Returns a reference so that drawArt can assign through it. The id is not checked and must be
    // from 1001 to 1009.
    cairo_surface_t*& operator[](int id) { return images[id - 1001]; }
};

cairo_surface_t* menuBitmap(cairo_surface_t* panel, const Box& place, bool arrow) {
    cairo_surface_t* image = cutFrom(panel, place, place.height());
    cairo_t* cr = newContext(image);
    drawMenuFace(cr, place.width(), arrow);
    cairo_destroy(cr);
    return image;
}

// Stacks the two states in one image, off in the upper half and on in the lower; paste picks one
// by its source row.
cairo_surface_t* switchBitmap(cairo_surface_t* panel, const Box& place) {
    cairo_surface_t* image = cutFrom(panel, place, 2 * place.height());
    cairo_t* cr = newContext(image);
    drawSwitchState(cr, 0, false);
    drawSwitchState(cr, place.height(), true);
    cairo_destroy(cr);
    return image;
}

// 1008 is used by no control: a readout face like the sample rate's.
cairo_surface_t* readoutBitmap() {
    // Same size as kRateDisplay. The face is square and opaque, so nothing needs cutting from the
    // panel.
    cairo_surface_t* image = newImage(75, 14);
    cairo_t* cr = newContext(image);
    cairo_rectangle(cr, 0, 0, 75, 14);
    setColor(cr, kGroupFill);
    cairo_fill(cr);
    cairo_rectangle(cr, 0.5, 0.5, 74, 13);
    setColor(cr, hex(0x050607));
    cairo_fill_preserve(cr);
    setColor(cr, kFaceEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return image;
}

Art drawArt(const Fonts& f) {
    Art art;
    // The panel has to be finished before the menu and switch bitmaps, which copy their corners
    // from it.
    art[1001] = newImage(kWidth, kHeight);
    cairo_t* cr = newContext(art[1001]);
    drawBackground(cr, f);
    cairo_destroy(cr);
    art[1002] = newImage(kWidth, kHeight);
    cr = newContext(art[1002]);
    drawAbout(cr, f);
    cairo_destroy(cr);
    art[1003] = menuBitmap(art[1001], kCodingMenu, true);
    art[1004] = menuBitmap(art[1001], kByteMenu, false);
    art[1005] = menuBitmap(art[1001], kRateMenu, true);
    art[1006] = switchBitmap(art[1001], kLfeSwitch);
    art[1007] = switchBitmap(art[1001], kPadSwitch);
    art[1008] = readoutBitmap();
    art[1009] = switchBitmap(art[1001], kSurroundSwitch);
    return art;
}

// The program's text: font size 9 (menus, display) or 10 (about line), white, vertically centred,
// one pixel in from the left edge when left-aligned.
void programText(cairo_t* cr, const Fonts& f, double size, const Box& b, const char* s, int align) {
    cairo_set_font_face(cr, f.regular);
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Centres the font's full line height, not the letters of this text, so all texts of one size
    // sit alike. In a box at 45 and 14 high, ascent 8 and descent 2 give 45 + 2 + 8 = 55.
    const double baseline = b.top + (b.height() - (fe.ascent + fe.descent)) / 2 + fe.ascent;
    const double x = align == 1 ? (b.left + b.right) / 2.0 : b.left + 1;
    text(cr, f.regular, size, kWhite, x, baseline, s, align);
}

void paste(cairo_t* cr, cairo_surface_t* image, const Box& place, int sourceY) {
    // Shifts the image up by sourceY and lets the rectangle cut out one strip: with 14, a switch
    // shows its lower, on state.
    cairo_set_source_surface(cr, image, place.left, place.top - sourceY);
    cairo_rectangle(cr, place.left, place.top, place.width(), place.height());
    cairo_fill(cr);
}

// The editor as a user sees it (left) and its about box (right), with sample texts.
bool writePreview(Art& art, const Fonts& f, const char* path) {
    // The width is 2 * 311 + 10 = 632; the 10 grey columns separate the two pictures.
    cairo_surface_t* preview = newImage(2 * kWidth + 10, kHeight);
    cairo_t* cr = newContext(preview);
    setColor(cr, hex(0x808080));
    cairo_paint(cr);
    cairo_set_source_surface(cr, art[1001], 0, 0);
    cairo_paint(cr);
    paste(cr, art[1003], kCodingMenu, 0);
    paste(cr, art[1005], kRateMenu, 0);
    paste(cr, art[1004], kByteMenu, 0);
    paste(cr, art[1006], kLfeSwitch, 14);
    paste(cr, art[1009], kSurroundSwitch, 0);
    paste(cr, art[1007], kPadSwitch, 14);
    programText(cr, f, 9, kCodingMenu, "  LT+RT (left and right total)", 0);
    programText(cr, f, 9, kRateMenu, "  1509750 bps", 0);
    programText(cr, f, 9, kByteMenu, "Motorola byte order", 1);
    // Reaches one pixel past the box at right and bottom, onto the bezel's light lines.
    cairo_rectangle(cr, kRateDisplay.left, kRateDisplay.top, kRateDisplay.width() + 1, kRateDisplay.height() + 1);
    setColor(cr, hex(0x000000));
    cairo_fill(cr);
    programText(cr, f, 9, kRateDisplay, "88.2 kHz", 1);
    cairo_set_source_surface(cr, art[1002], kWidth + 10, 0);
    cairo_paint(cr);
    // Moves the origin to the about picture, since kVersionLine is given in that picture's own
    // coordinates.
    cairo_translate(cr, kWidth + 10, 0);
    programText(cr, f, 10, kVersionLine, "Version: 1.0.0", 0);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(preview, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(preview);
    return ok;
}

}  // namespace

// Exits with 2 for wrong usage, 1 when FreeType, a font or an output file fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [PREVIEW_PNG]\n", argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return 1;
    }
    // Both faces are tried before the check, so two missing files are both reported in one run.
    Fonts fonts{loadFace(library, "LiberationSans-Regular.ttf"), loadFace(library, "LiberationSans-Bold.ttf")};
    if (fonts.regular == nullptr || fonts.bold == nullptr) {
        return 1;
    }
    Art art = drawArt(fonts);
    bool ok = true;
    for (int id = 1001; id <= 1009; ++id) {
        // save stands before ok so that it still runs after an earlier failure; the other way
        // round, the first failed file would stop all later ones.
        ok = save(art[id], argv[1], id) && ok;
    }
    if (argc == 3) {
        ok = writePreview(art, fonts, argv[2]) && ok;
    }
    return ok ? 0 : 1;
}
