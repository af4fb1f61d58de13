// Test support: views that record what reaches them, an in-process effect for editors, a test editor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EffectBaseExt.h"
#include "GuiEditor.h"
#include "GuiFrame.h"
#include "PaintContext.h"

// Records the calls that reach it; draws itself as a filled rectangle of its colour.
class ProbeView : public GuiView {
public:
    explicit ProbeView(const GuiRect& bounds, GuiColor color = kGreenColor) : GuiView(bounds), color_(color) {}
    ~ProbeView() override { ++destroyed; }

    void draw(PaintContext& context) override {
        ++draws;
        context.setFillColor(color_);
        context.fillRect({bounds_.left - 1, bounds_.top - 1, bounds_.right, bounds_.bottom});
        GuiView::draw(context);
    }
    void mouseDown(PaintContext& context, const GuiPoint& point) override {
        ++clicks;
        lastPoint = point;
        if (onMouseDown)
            onMouseDown(context);
    }
    int32_t keyDown(const KeyRecord& key) override {
        keys.push_back(key.character);
        return keyAnswer;
    }
    int32_t keyUp(const KeyRecord& key) override { return keyDown(key); }
    bool drop(const void* data, int32_t count, DropKind kind, const GuiPoint& point) override {
        dropKind = kind;
        dropCount = count;
        lastPoint = point;
        if (kind == kDropText)
            dropped.assign(static_cast<const char*>(data), size_t(count));
        if (kind == kDropFiles)
            for (int32_t i = 0; i < count; ++i)
                droppedFiles.push_back(static_cast<const char* const*>(data)[i]);
        return acceptDrop;
    }
    bool wheel(PaintContext* context, const GuiPoint& point, float distance) override {
        wheelContext = context != nullptr;
        lastPoint = point;
        wheelDistance = distance;
        return true;
    }
    void focusOut(PaintContext*) override {
        ++focusOuts;
        if (onFocusOut)
            onFocusOut();
    }
    bool onRemoved(GuiView*) override {
        ++removals;
        return true;
    }
    bool onAttached(GuiView*) override {
        ++attachments;
        return true;
    }

    GuiColor color_;
    int draws = 0, clicks = 0, focusOuts = 0, removals = 0, attachments = 0;
    inline static int destroyed = 0;
    GuiPoint lastPoint{};
    std::vector<int32_t> keys;
    int32_t keyAnswer = -1;
    bool acceptDrop = true;
    DropKind dropKind = kDropText;
    int32_t dropCount = -1;
    std::string dropped;
    std::vector<std::string> droppedFiles;
    bool wheelContext = false;
    float wheelDistance = 0;
    std::function<void(PaintContext&)> onMouseDown;
    std::function<void()> onFocusOut;
};

// An effect of the framework alone, for an editor to hold.
class BareEffect : public EffectBaseExt {
public:
    explicit BareEffect(HostRequestFn host) : EffectBaseExt(host, 1, 1) {}
    void process(float**, float**, int32_t) override {}
};

// An editor whose open builds a frame of the rect's size in the host's window, with one probe view.
class ProbeEditor : public GuiEditor {
public:
    explicit ProbeEditor(EffectBaseExt* effect) : GuiEditor(effect) { rect_ = {0, 0, 60, 80}; }
    intptr_t open(void* parentWindow) override {
        GuiEditor::open(parentWindow);
        setFrame(new GuiFrame({0, 0, rect_.right, rect_.bottom}, parentWindow, this));
        view = new ProbeView({10, 10, 40, 40});
        frame_->addChild(view);
        return frame_->window() ? 1 : 0;
    }
    // 'r' asks the frame for 120 x 90 and answers whether it resized.
    intptr_t keyDown(KeyRecord* key) override {
        if (key && key->character == 'r')
            return frame_ && frame_->resize(120, 90) ? 1 : 0;
        return GuiEditor::keyDown(key);
    }
    void refresh() override { ++refreshes; }
    ProbeView* view = nullptr;
    int refreshes = 0;
};
