// The interface through which a control reports a new value to its editor.
#pragma once

class PaintContext;
class GuiControl;

class ControlListener {
public:
    // After the user changed the control's value and the control has drawn itself; context is null
    // where the event has none.
    virtual void onControlChange(PaintContext* context, GuiControl* control) = 0;

protected:
    ~ControlListener() = default;
};
