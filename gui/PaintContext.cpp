// The drawing context: pen, brush and font of its own on a device context, and the font table.
#include "PaintContext.h"

#include <array>
#include <memory>
#include <new>

#include "GuiView.h"

namespace {

// Draws lines, fills and text on a device context with a pen, brush and font of its own, remade
// when a colour, line style or font changes. Each new object goes through replaceOwned, which
// remembers what the device context held first, so that the destructor can put it back before
// deleting its own. Coordinates are shifted by the offset as they are handed to the drawing calls.
// The font table is indexed by font id, and the swapped-buttons flag is shared by all contexts.
struct FontEntry {
    int32_t defaultSize;
    const char* face;
};
constexpr std::array<FontEntry, 8> kFontTable{{{12, "Arial"},
                                               {18, "Arial"},
                                               {14, "Arial"},
                                               {12, "Arial"},
                                               {11, "Arial"},
                                               {10, "Arial"},
                                               {9, "Arial"},
                                               {13, "Symbol"}}};
// Also the last index of kFontTable, so the range checks on font ids use it as their upper limit.
constexpr int32_t kSymbolFontId = 7;
constexpr int32_t kPolylineBufferPoints = 30;

bool gSwappedButtons = false;

ws::FontDesc describeFont(int32_t fontId, int32_t size, int32_t style) {
    ws::FontDesc desc;
    // A negative height asks GDI for the character height instead of the cell height: size 12
    // becomes -12.
    desc.height = -size;
    // Font id 0 is bold whatever the style says; the other ids need kFontBold to get 700.
    desc.weight = (style & kFontBold) || fontId == 0 ? 700 : 400;
    desc.italic = style & kFontItalic;
    desc.underline = style & kFontUnderline;
    desc.charset = 0;
    desc.outPrecision = 1;
    desc.clipPrecision = 2;
    desc.quality = 0;
    desc.pitchFamily = fontId == kSymbolFontId ? 0x50 : 0x22;
    desc.face = kFontTable[size_t(fontId)].face;
    return desc;
}

}  // namespace

PaintContext::PaintContext(GuiView* owner, ws::DC dc, ws::Window window)
    : dc_(nullptr), window_(window), owner_(owner) {
    // Without an owner the clip rect keeps its default of 1000 x 1000.
    if (owner)
        owner->bounds(clipRect_);
    if (window) {
        ws::Rect r = ws::screenRect(window);
        originX_ = r.left, originY_ = r.top;
    }
    attach(dc);
}

// Runs from the constructor, and again from a derived class that makes its device context later.
// dc_ is set first because the setters below draw on it.
void PaintContext::attach(ws::DC dc) {
    dc_ = dc;
    if (!dc)
        return;
    ws::setBackgroundMode(dc, ws::kBackgroundTransparent);
    // These setters are called with the values already held, for their effect on the new device
    // context. The font is not among them: it is selected by setFont.
    setFrameColor(frameColor_);
    setLineStyle(lineStyle_);
    setFillColor(fillColor_);
    setFontColor(fontColor_);
}

PaintContext::~PaintContext() {
    // The original objects go back first, since GDI does not delete a pen, brush or font that is
    // still selected. The device context itself must go last.
    if (dc_) {
        if (savedBrush_)
            ws::selectObject(dc_, savedBrush_);
        if (savedPen_)
            ws::selectObject(dc_, savedPen_);
        if (savedFont_)
            ws::selectObject(dc_, savedFont_);
    }
    for (ws::Gdi owned : {brush_, pen_, font_})
        if (owned)
            ws::deleteObject(owned);
    if (ownsDc_)
        ws::deleteDC(dc_);
}

// The first call for a slot finds a foreign object and saves it; later calls find the context's
// own, which is deleted once the new one is selected. Setting black and then red saves the
// original brush, then deletes the black one.
void PaintContext::replaceOwned(ws::Gdi& owned, ws::Gdi made) {
    ws::Gdi previous = ws::selectObject(dc_, made);
    // The slot is recognised by address, so owned must be the member brush_, pen_ or font_ itself,
    // not a copy.
    ws::Gdi& saved = &owned == &brush_ ? savedBrush_ : &owned == &pen_ ? savedPen_ : savedFont_;
    if (!saved && !owned)
        saved = previous;
    if (owned)
        ws::deleteObject(owned);
    owned = made;
}

void PaintContext::makePen() {
    if (!dc_)
        return;
    // If no pen can be made, the previous one stays selected.
    if (ws::Gdi pen = ws::createPen(penStyle_, lineWidth_, frameColor_.systemColor()))
        replaceOwned(pen_, pen);
}

void PaintContext::moveTo(const GuiPoint& point) {
    ws::moveTo(dc_, point.x + offsetX_, point.y + offsetY_);
}
void PaintContext::lineTo(const GuiPoint& point) {
    ws::lineTo(dc_, point.x + offsetX_, point.y + offsetY_);
}

void PaintContext::drawPolyline(const GuiPoint* points, int32_t count) {
    if (!points || count <= 0)
        return;
    ws::Point fixed[kPolylineBufferPoints];
    std::unique_ptr<ws::Point[]> heap;
    ws::Point* shifted = fixed;
    // Up to 30 points are shifted in the stack array; 31 or more need the heap, and if that fails
    // nothing is drawn.
    if (count > kPolylineBufferPoints) {
        heap.reset(new (std::nothrow) ws::Point[size_t(count)]);
        if (!heap)
            return;
        shifted = heap.get();
    }
    for (int32_t i = 0; i < count; ++i)
        shifted[i] = {points[i].x + offsetX_, points[i].y + offsetY_};
    ws::polyline(dc_, shifted, count);
}

void PaintContext::setLineStyle(LineStyle style) {
    lineStyle_ = style;
    // Must be set before makePen, which reads it. Every style but kLineDotted gives a solid pen.
    penStyle_ = style == kLineDotted ? ws::kPenDot : ws::kPenSolid;
    makePen();
}

// Returns to the first corner to close the outline. The edges lie on right and bottom themselves,
// so 0 to 10 spans 11 pixels.
void PaintContext::drawFrameRect(const GuiRect& r) {
    const GuiPoint corners[] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    moveTo(corners[0]);
    for (size_t i = 1; i < std::size(corners); ++i)
        lineTo(corners[i]);
}

void PaintContext::fillRect(const GuiRect& r) {
    // The system call leaves out right and bottom, so {0, 0, 10, 10} fills pixels 1 to 9.
    ws::fillRect(dc_, {r.left + 1 + offsetX_, r.top + 1 + offsetY_, r.right + offsetX_, r.bottom + offsetY_}, brush_);
}

void PaintContext::setFontColor(const GuiColor& color) {
    fontColor_ = color;
    ws::setTextColor(dc_, color.systemColor());
}

void PaintContext::setFrameColor(const GuiColor& color) {
    frameColor_ = color;
    makePen();
}

void PaintContext::setFillColor(const GuiColor& color) {
    fillColor_ = color;
    if (!dc_)
        return;
    // Opaque text is drawn on this colour, so the fill colour is also the text background.
    ws::setBackgroundColor(dc_, color.systemColor());
    if (ws::Gdi brush = ws::createSolidBrush(color.systemColor()))
        replaceOwned(brush_, brush);
}

int32_t PaintContext::defaultFontSize(int32_t fontId) {
    return fontId >= 0 && fontId <= kSymbolFontId ? kFontTable[size_t(fontId)].defaultSize : -1;
}

ws::FontDesc PaintContext::fontDescription(int32_t fontId, int32_t size, int32_t style) {
    return describeFont(fontId >= 0 && fontId <= kSymbolFontId ? fontId : 0, size, style);
}

void PaintContext::setFont(int32_t fontId, int32_t size, int32_t style) {
    if (fontId < 0 || fontId > kSymbolFontId)
        fontId = 0;
    // Comes after the id is corrected: id 9 with size 0 ends as id 0 with size 12.
    if (size == 0)
        size = kFontTable[size_t(fontId)].defaultSize;
    if (dc_) {
        if (ws::Gdi font = ws::createFont(describeFont(fontId, size, style)))
            replaceOwned(font_, font);
    }
    fontId_ = fontId;
    fontSize_ = size;
}

void PaintContext::drawText(const char* text, const GuiRect& rect, bool opaque, TextAlign align) {
    if (!text || !dc_)
        return;
    // Opaque mode lasts for this call only; the last line restores the transparent mode that
    // attach set.
    ws::setBackgroundMode(dc_, opaque ? ws::kBackgroundOpaque : ws::kBackgroundTransparent);
    ws::Rect r{rect.left + offsetX_, rect.top + offsetY_, rect.right + offsetX_, rect.bottom + offsetY_};
    // Vertical centring works only together with the single-line flag; the no-prefix flag makes an
    // ampersand print as itself. Left-aligned text starts one pixel inside the rect.
    uint32_t format = ws::kTextSingleLine | ws::kTextVCenter | ws::kTextNoPrefix;
    if (align == kAlignCenter)
        format |= ws::kTextCenter;
    else if (align == kAlignRight)
        format |= ws::kTextRight;
    else
        r.left += 1;
    ws::drawText(dc_, text, -1, r, format);
    ws::setBackgroundMode(dc_, ws::kBackgroundTransparent);
}

// Reads the state at the moment of the call. When buttons are swapped, the left button's key alone
// gives kRightButton.
int32_t PaintContext::mouseButtons() {
    int32_t state = 0;
    if (ws::isKeyDown(ws::kKeyLButton))
        state |= gSwappedButtons ? kRightButton : kLeftButton;
    if (ws::isKeyDown(ws::kKeyMButton))
        state |= kMiddleButton;
    if (ws::isKeyDown(ws::kKeyRButton))
        state |= gSwappedButtons ? kLeftButton : kRightButton;
    if (ws::isKeyDown(ws::kKeyShift))
        state |= kShiftKey;
    if (ws::isKeyDown(ws::kKeyControl))
        state |= kControlKey;
    if (ws::isKeyDown(ws::kKeyAlt))
        state |= kAltKey;
    return state;
}

void PaintContext::setSwappedButtons(bool swapped) {
    gSwappedButtons = swapped;
}

void PaintContext::mouseLocation(GuiPoint& out) const {
    ws::Point p = ws::cursorPosition();
    // A cursor at (150, 90) with the origin at (100, 50) gives (50, 40). Containers move the
    // origin so that their children get local points.
    out = {p.x - originX_, p.y - originY_};
}
