// The library entry of an effect: the host's version question, creation and initialisation.
#include "EffectEntry.h"

EffectRecord* startEffect(HostRequestFn host, EffectFactory factory) {
    if (!host || !factory)
        return nullptr;
    if (host(nullptr, static_cast<int32_t>(HostOpcode::GetHostVersion), 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    PluginEffect* effect = nullptr;
    try {
        effect = factory(host);
        if (effect && effect->initialize() != 0)
            return effect->getRecord();
    } catch (...) {
        // Nothing may leave through the C entry; a failed set-up answers null.
    }
    delete effect;
    return nullptr;
}
