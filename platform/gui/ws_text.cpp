// Text of the window system: font files loaded by name (the same on every machine), one-line text.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>

#include "ws_internal.h"

namespace ws {

namespace {

// Faces of the font families the editor names; the files are part of the installed system.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
                                 "/usr/share/fonts/truetype/dejavu"};

// Every face name except "Symbol" maps to Liberation Sans, and weights from 600 up count as bold.
// Symbol ignores italic. The first directory that has the file wins; an empty path means that none
// has it.
std::string fontFile(const FontDesc& desc) {
    bool bold = desc.weight >= 600, italic = desc.italic;
    std::string name;
    if (strcasecmp(desc.face.c_str(), "Symbol") == 0) {
        name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    } else {
        name = std::string("LiberationSans-") +
               (bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular")) + ".ttf";
    }
    for (const char* dir : kFontDirs) {
        std::string path = std::string(dir) + "/" + name;
        if (std::filesystem::exists(path))
            return path;
    }
    return {};
}

void setSource(cairo_t* cr, Color c) {
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128/255 and blue 1.
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

}  // namespace

// Loaded once per file and kept for the life of the process.
cairo_font_face_t* fontFace(const FontDesc& desc) {
    static FT_Library library = nullptr;
    static std::map<std::string, cairo_font_face_t*> faces;
    std::string path = fontFile(desc);
    auto it = faces.find(path);
    if (it != faces.end())
        return it->second;
    cairo_font_face_t* face = nullptr;
    FT_Face ft = nullptr;
    // The library is initialised by the first call that needs it and reused after that. The
    // FT_Face is not freed here, because the cairo face goes on using it.
    if (!path.empty() && (library || FT_Init_FreeType(&library) == 0) &&
        FT_New_Face(library, path.c_str(), 0, &ft) == 0)
        face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    else
        face = cairo_toy_font_face_create("sans", desc.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                          desc.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // The cache owns the face, so callers must not destroy the returned pointer.
    faces[path] = face;
    return face;
}

int32_t drawText(DC dc, const char* text, int32_t length, const Rect& rect, uint32_t format) {
    // The registry is asked before dc is dereferenced, so a context that was already released is
    // turned down by its address alone.
    if (!dc || !state().contexts.contains(dc) || !text)
        return 0;
    // A negative length means that the text ends at its null character; otherwise exactly length
    // bytes are read, and the caller must provide them.
    std::string line = utf8Valid(std::string(text, length < 0 ? std::strlen(text) : size_t(length)));
    FontDesc font = dc->font ? dc->font->font : FontDesc{};
    bool opaque = dc->backMode == kBackgroundOpaque;
    std::deque<stage::TextDraw>& log = state().textLog;
    // Logged ahead of the surface and clip tests, so text that ends up fully clipped still appears
    // in textLog.
    log.push_back({line, rect, font, dc->textColor, opaque, format});
    if (log.size() > stage::kTextLogLength)
        log.pop_front();
    Target t = targetOf(dc);
    if (!t.surface)
        return 0;
    // The rectangle moves from context to surface coordinates by the origin (ox, oy) before it is
    // cut to the context's clip.
    Rect clip = intersection(t.clip, {rect.left + t.ox, rect.top + t.oy, rect.right + t.ox, rect.bottom + t.oy});
    if (clip.empty())
        return 0;
    cairo_t* cr = cairo_create(t.surface);
    cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cr);
    cairo_set_font_face(cr, fontFace(font));
    // The sign of the height is dropped and 0 means 12: heights of -11 and 11 both give size 11.
    // textWidth must use the same rule for its widths to match.
    double size = font.height != 0 ? std::abs(font.height) : 12.0;
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, line.c_str(), &te);
    double left = rect.left + t.ox, width = rect.width();
    // Right wins when both flags are set. With left 10, width 100 and an advance of 40, x is 70
    // for right, 40 for centre and 10 otherwise.
    double x = (format & kTextRight)  ? left + width - te.x_advance
             : (format & kTextCenter) ? left + (width - te.x_advance) / 2
                                      : left;
    x = std::floor(x);
    // Centres the line box vertically: for a top of 0, a height of 20, ascent 11 and descent 3 the
    // baseline is 3 + 11 = 14.
    double baseline = std::floor(rect.top + t.oy + (rect.height() - (fe.ascent + fe.descent)) / 2 + fe.ascent);
    if (opaque) {
        setSource(cr, dc->backColor);
        // The background covers just the text's own box, not the whole rectangle.
        cairo_rectangle(cr, x, baseline - fe.ascent, std::ceil(te.x_advance), std::ceil(fe.ascent + fe.descent));
        cairo_fill(cr);
    }
    setSource(cr, dc->textColor);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, line.c_str());
    if (font.underline) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
        // A line one pixel wide centred at baseline + 1.5 fills exactly the pixel row from 1 to 2
        // below the whole-numbered baseline.
        cairo_move_to(cr, x, baseline + 1.5);
        cairo_line_to(cr, x + te.x_advance, baseline + 1.5);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // The result is the line height rounded up, not the text's width; 0 means that nothing was
    // drawn.
    return static_cast<int32_t>(std::ceil(fe.ascent + fe.descent));
}

int32_t textWidth(const FontDesc& font, const std::string& text) {
    // Measuring needs a cairo context, and a single pixel is enough because nothing is drawn.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_face(cr, fontFace(font));
    cairo_set_font_size(cr, font.height != 0 ? std::abs(font.height) : 12.0);
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8Valid(text).c_str(), &te);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return static_cast<int32_t>(std::lround(te.x_advance));
}

std::vector<stage::TextDraw> stage::textLog() {
    return {state().textLog.begin(), state().textLog.end()};
}

}  // namespace ws
