// Film-strip controls: the movie bitmap shows the frame its value picks; the animation shows a strip
// at a pixel offset while it runs.
#pragma once

#include "GuiControl.h"

class MovieBitmap : public GuiControl {
public:
    // The film strip is the background: frameCount frames of frameHeight rows below source.
    MovieBitmap(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount, int32_t frameHeight,
                GuiBitmap* filmStrip, const GuiPoint& source);

    void draw(PaintContext& context) override;

protected:
    GuiPoint source_;
    int32_t frameCount_;
    int32_t frameHeight_;
};

// Its value is a pixel offset into a strip of frameCount frames, frameStep rows apart.
class Animation : public GuiControl {
public:
    Animation(const GuiRect& bounds, ControlListener* listener, int32_t tag, int32_t frameCount, int32_t frameStep,
              GuiBitmap* filmStrip, const GuiPoint& source);

    void draw(PaintContext& context) override;
    // A click starts a stopped animation (and reports it) or stops a running one at its first frame.
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    virtual void start() { running_ = true; }
    virtual void stop() { running_ = false; }
    // One frame on or back, wrapping within the strip: past the last frame comes frame 0, before
    // frame 0 the last frame.
    virtual void next();
    virtual void previous();

    bool isRunning() const { return running_; }

protected:
    GuiPoint source_;
    int32_t frameCount_;
    int32_t frameStep_;
    int32_t stripHeight_;
    bool running_ = false;
};
