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
    (new SkinEditor(this, model, nullptr))->m_nQpxParameters = kParameters;  // it makes itself the effect's
    return 1;
}

std::string SkinDemoEffect::loadSkin(const std::string& path) {
    using Parts = SkinEditor::SkinParts;
    if (!editor()->loadSkinFile(path.c_str(), Parts::kSkinOpen | Parts::kSkinParameters | Parts::kSkinParameterValues))
        return "cannot read it (a regular file of skin bytes is needed)";
    if (!editor()->lastSkinError().empty())
        return "it is no skin: " + editor()->lastSkinError();
    if (editor()->rect().right <= 0 || editor()->rect().bottom <= 0)
        return "it has no background bitmap of this program";
    return {};
}
