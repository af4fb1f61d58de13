// A click area that opens a picture as the frame's modal view; a click on the picture closes it.
// The about box is a splash with two lines of text.
#pragma once

#include <array>

#include "GuiControl.h"

class SplashControl : public GuiControl {
public:
    // The picture is the background, shown in splashRect from source while open.
    SplashControl(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* picture,
                  const GuiRect& splashRect, const GuiPoint& source);

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    // Escape closes an open splash as a click on it does.
    int32_t keyDown(const KeyRecord& key) override;
    virtual void close();

    bool isOpen() const { return value_ != 0.0f; }
    const GuiRect& splashRect() const { return splashRect_; }

protected:
    void drawPicture(PaintContext& context);

    GuiRect splashRect_;
    GuiRect savedBounds_{};
    GuiPoint source_;

private:
    void open(PaintContext& context);
    void closeByClick(PaintContext& context);
};

class AboutBox : public SplashControl {
public:
    static constexpr size_t kLineSize = 128;
    struct Line {
        std::array<char, kLineSize> text{};
        GuiRect rect{};
        GuiColor color{};
        TextAlign align = kAlignLeft;
        bool shown = false;
    };

    using SplashControl::SplashControl;

    void draw(PaintContext& context) override;
    // A null text keeps the line's text; longer texts are cut to kLineSize - 1 characters.
    void setLine1(const char* text, const GuiRect& rect, const GuiColor& color, TextAlign align);
    void setLine2(const char* text, const GuiRect& rect, const GuiColor& color, TextAlign align);

    const Line& line1() const { return line1_; }
    const Line& line2() const { return line2_; }

private:
    static void setLine(Line& line, const char* text, const GuiRect& rect, const GuiColor& color, TextAlign align);

    Line line1_, line2_;
};
