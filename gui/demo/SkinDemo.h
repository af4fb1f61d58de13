// The skin demo: an effect of plain parameters whose editor is built from a skin file, as gui_demo
// shows it and the window tests drop skins on it.
#pragma once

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
    // The editor made at initialize, which the effect owns.
    SkinEditor* editor() const { return static_cast<SkinEditor*>(PluginEffect::editor()); }
};
