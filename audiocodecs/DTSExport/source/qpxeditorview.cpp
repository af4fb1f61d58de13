// QpxEditorView: the editor requests of the effect interface; the drawing is the effect's own.
#include "qpxeditorview.h"

#include "QpxProtocol.h"
#include "qpxeffect.h"

using namespace Corvane;

QpxEditorView::QpxEditorView(QpxEffect* hostedEffect) : effect(hostedEffect) {
    if (effect == nullptr) {
        return;
    }
    EditorRect* editorRect = nullptr;
    effect->dispatch(EffectOpcode::EditorGetRect, 0, 0, &editorRect);
    // An effect without an editor, or one whose request threw and was caught in dispatch, leaves
    // the pointer null.
    if (editorRect != nullptr) {
        // Moves the rectangle to the origin: left 10 and right 410 give a width of 400.
        rect = ViewRect{0, 0, editorRect->right - editorRect->left, editorRect->bottom - editorRect->top};
    }
}

QpxEditorView::~QpxEditorView() {
    detachEffect();
}

tresult QpxEditorView::attachToParent(void* parentWindow, void* unused) {
    // Guarded so that a second parent window does not send EditorOpen again.
    if (!opened && effect != nullptr) {
        effect->dispatch(EffectOpcode::EditorOpen, 0, 0, parentWindow);
        opened = true;
    }
    return CPluginView::attachToParent(parentWindow, unused);
}

void QpxEditorView::detachEffect() {
    if (effect != nullptr) {
        effect->dispatch(EffectOpcode::EditorClose);
    }
    // A later call, such as the destructor's, then sends nothing to an effect that may be gone.
    effect = nullptr;
}
