// Value types of the GUI library: colours, rectangles, points, button bits and drawing styles.
#pragma once

#include <algorithm>
#include <cstdint>

struct GuiColor {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    // The colour as the drawing calls take it; alpha is carried but never drawn.
    uint32_t systemColor() const { return red | (green << 8) | (uint32_t(blue) << 16); }
    bool operator==(const GuiColor&) const = default;
};

struct GuiPoint {
    int32_t x = 0, y = 0;
    bool operator==(const GuiPoint&) const = default;
};

struct GuiRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    // Edges included: a view's hit test takes its right and bottom lines too.
    bool contains(const GuiPoint& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    // Clips this rectangle to other; without overlap the result is empty, never negative.
    GuiRect& intersect(const GuiRect& other) {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
        if (bottom < top)
            bottom = top;
        if (right < left)
            right = left;
        return *this;
    }
    bool operator==(const GuiRect&) const = default;
};

inline constexpr GuiColor kWhiteColor{255, 255, 255, 0};
inline constexpr GuiColor kBlackColor{0, 0, 0, 0};
inline constexpr GuiColor kDefaultTransparentColor{255, 255, 255, 0};
inline constexpr GuiColor kGreyColor{127, 127, 127, 0};
inline constexpr GuiColor kRedColor{255, 0, 0, 0};
inline constexpr GuiColor kGreenColor{0, 255, 0, 0};
inline constexpr GuiColor kBlueColor{0, 0, 255, 0};
inline constexpr GuiColor kYellowColor{255, 255, 0, 0};
inline constexpr GuiColor kMagentaColor{255, 0, 255, 0};
inline constexpr GuiColor kCyanColor{0, 255, 255, 0};

// Mouse buttons and modifier keys, as mouse handlers test them.
enum ButtonState : int32_t {
    kLeftButton = 1,
    kMiddleButton = 2,
    kRightButton = 4,
    kShiftKey = 8,
    kControlKey = 16,
    kAltKey = 32,
};

enum LineStyle : int32_t { kLineSolid = 0, kLineDotted = 1 };
enum TextAlign : int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
enum FontStyle : int32_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4 };
