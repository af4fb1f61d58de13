// The skin demo: an effect of plain parameters whose editor is built from a skin file, as gui_demo
// shows it and the window tests drop skins on it; a dropped skin that is not taken is said with why.
#pragma once

#include <functional>
#include <string>

#include "PluginEffect.h"
#include "SkinEditor.h"

class SkinDemoEffect final : public PluginEffect {
public:
    // Parameters 0 to 15, 0..1 until a skin defines them.
    static constexpr int32_t kParameters = 16;

    SkinDemoEffect();
    ~SkinDemoEffect() override;
    int32_t initialize() override;
    void rebuildProcessor() override {}

    // Builds the editor from the enciphered skin file (its bitmaps, controls and parameters with
    // their values); before the editor opens. An empty answer: the editor has a window to show;
    // otherwise why not.
    std::string loadSkin(const std::string& path);
    // Why the last load of the editor took no skin (read: the file gave bytes); empty when it took one.
    std::string whyNotTaken(bool read) const;
    // The editor made at initialize, which the effect owns.
    SkinEditor* editor() const { return static_cast<SkinEditor*>(PluginEffect::editor()); }

    // Told of a skin file dropped on the open editor that it did not take, and why.
    std::function<void(const std::string& file, const std::string& why)> dropNotTaken;
};

// The demo's editor: a skin editor whose dropped files that build nothing are told to its effect.
class SkinDemoEditor final : public SkinEditor {
public:
    SkinDemoEditor(SkinDemoEffect* effect, ParameterModel* model);
    bool filesDropped(const void* data, int32_t count, DropKind kind, const GuiPoint& point) override;

private:
    SkinDemoEffect* demo_;
};
