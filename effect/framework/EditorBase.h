// The editor interface an effect holds and drives through its dispatcher.
#pragma once

#include "QpxProtocol.h"

class EffectBase;

// Base behaviour of every editor. Window editors derive from it; the three notifications at the
// end are the calls the plug-in framework makes into the editor it holds.
class EditorBase {
public:
    explicit EditorBase(EffectBase* effect) : effect_(effect) {}
    virtual ~EditorBase() = default;
    EditorBase(const EditorBase&) = delete;
    EditorBase& operator=(const EditorBase&) = delete;

    virtual intptr_t editorRect(EditorRect** out);
    virtual intptr_t open(void* parentWindow);
    virtual void close() {}
    virtual void idle();
    virtual void refresh() {}
    virtual void requestRefresh() { refreshRequested_ = 1; }
    virtual intptr_t keyDown(KeyRecord* key) { return -1; }
    virtual intptr_t keyUp(KeyRecord* key) { return -1; }
    virtual intptr_t setKnobDragMode(int32_t mode) { return 0; }
    virtual bool wheel(float distance) { return false; }

    // A parameter was set through the effect (value as the framework reports it).
    virtual void parameterChanged(int32_t index, float value) {}
    // A data parameter was loaded from a program.
    virtual void programParameterLoaded(int32_t index, const void* data, int32_t size, int32_t base) {}
    virtual void sampleRateChanged(float rate) {}

    EffectBase* effect() const { return effect_; }
    void* parentWindow() const { return parentWindow_; }

protected:
    EffectBase* effect_;
    void* parentWindow_ = nullptr;
    int32_t refreshRequested_ = 0;
};
