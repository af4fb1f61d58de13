// The skin demo's effect: its parameters and the skin-driven editor.
#include "SkinDemo.h"

#include <string>

#include "ParameterModel.h"

SkinDemoEffect::SkinDemoEffect() : PluginEffect(nullptr, 2, 2, 0, kParameters, kParameters, 1) {
    initialize();
}

SkinDemoEffect::~SkinDemoEffect() {
    delete parameterModel_;
}

int32_t SkinDemoEffect::initialize() {
    auto* model = new ParameterModel(kParameters);
    for (int32_t i = 0; i < kParameters; ++i)
        model->defineParameter(i, 0.0f, 0.0f, 1.0f, 0.0f, "", ("Parameter " + std::to_string(i)).c_str(), 0, 1, 4);
    parameterModel_ = model;
    (new SkinDemoEditor(this, model))->m_nQpxParameters = kParameters;  // it makes itself the effect's
    return 1;
}

std::string SkinDemoEffect::loadSkin(const std::string& path) {
    using Parts = SkinEditor::SkinParts;
    bool read =
        editor()->loadSkinFile(path.c_str(), Parts::kSkinOpen | Parts::kSkinParameters | Parts::kSkinParameterValues);
    if (std::string why = whyNotTaken(read); !why.empty())
        return why;
    if (editor()->rect().right <= 0 || editor()->rect().bottom <= 0)
        return "it has no background bitmap of this program";
    return {};
}

std::string SkinDemoEffect::whyNotTaken(bool read) const {
    if (!read)
        return "cannot read it (a regular file of skin bytes is needed)";
    if (!editor()->lastSkinError().empty())
        return "it is no skin: " + editor()->lastSkinError();
    return {};
}

SkinDemoEditor::SkinDemoEditor(SkinDemoEffect* effect, ParameterModel* model)
    : SkinEditor(effect, model, nullptr), demo_(effect) {}

bool SkinDemoEditor::filesDropped(const void* data, int32_t count, DropKind kind, const GuiPoint& point) {
    if (kind != kDropFiles || !data || count < 1)
        return SkinEditor::filesDropped(data, count, kind, point);
    const char* name = static_cast<const char* const*>(data)[0];
    std::string why = demo_->whyNotTaken(loadSkinFile(name, kSkinDropped));
    if (!why.empty() && demo_->dropNotTaken)
        demo_->dropNotTaken(name ? name : "", why);
    return true;
}
