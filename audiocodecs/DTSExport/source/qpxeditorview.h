// The view that shows the effect's own editor inside the host's settings window.
#pragma once

#include "pluginview.h"

class QpxEffect;

class QpxEditorView : public Corvane::CPluginView {
public:
    // Asks the effect for its editor's size; without an editor the view stays 0 x 0.
    explicit QpxEditorView(QpxEffect* effect);

    // Opens the editor in the first parent given; later calls only change the parent.
    Corvane::tresult attachToParent(void* parentWindow, void* unused) override;

    // Closes the editor (when it was opened) and lets the effect go; the view may outlive the
    // settings object that made it, the effect may not be reached after that.
    void detachEffect();
    bool isOpened() const { return opened; }

protected:
    ~QpxEditorView() override;

private:
    QpxEffect* effect;  // not owned
    bool opened = false;
};
