// An editor for tests: records what the effect tells it and answers with what it was given.
#include "RecordingEditor.h"

#include "EffectBase.h"

RecordingEditor::RecordingEditor(EffectBase* effect) : EditorBase(effect) {
    effect->setEditor(this);
}

intptr_t RecordingEditor::editorRect(EditorRect** out) {
    *out = &rect;
    return 1;
}

intptr_t RecordingEditor::open(void* parentWindow) {
    EditorBase::open(parentWindow);
    return 1;
}

intptr_t RecordingEditor::keyDown(KeyRecord* key) {
    return (static_cast<intptr_t>(key->character) << 16) | (key->virtualKey << 8) | key->modifiers;
}

bool RecordingEditor::wheel(float distance) {
    wheels.push_back(distance);
    return distance > 0.0f;
}

void RecordingEditor::programParameterLoaded(int32_t index, const void* data, int32_t size, int32_t base) {
    loadedData.push_back(index);
}
