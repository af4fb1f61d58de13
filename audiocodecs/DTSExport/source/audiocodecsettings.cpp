// AudioCodecSettings defaults: parameters by key, no conditions, the skin's "Settings" view.
#include "audiocodecsettings.h"

#include <cstring>

#include "ihostservices.h"
#include "interfaceids.h"
#include "modulestate.h"

using namespace Corvane;

// Gives a settings object what it needs from the host: a parameter container, a skin loader for
// its views and memory streams made through the context. The context comes first, because the
// loader is created through it and the container is handed it. With a null context or no loader
// the object still works, but createView then answers kResultFalse. Storing, loading, change
// notices and conditions have fixed answers here, which a derived class overrides.
AudioCodecSettings::AudioCodecSettings(IHostContext* hostContext) : context(hostContext) {
    if (context != nullptr) {
        context->addRef();
        void* loader = nullptr;
        if (context->createHostObject(kHostSkinLoaderIID.data(), &loader) == kResultOk) {
            skinLoader = static_cast<IHostSkinLoader*>(loader);
        }
    }
    container = std::make_unique<PValueContainer>(context, static_cast<IPlugController*>(this));
    if (skinLoader != nullptr) {
        skinLoader->loadSkin(gModuleHandle, "skin.xml");
    }
}

AudioCodecSettings::~AudioCodecSettings() {
    if (context != nullptr) {
        context->release();
    }
    if (skinLoader != nullptr) {
        skinLoader->release();
    }
    container.reset();
}

tresult AudioCodecSettings::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr) {
        // Each interface lies in its own base of this object, so the cast has to match the
        // identifier; another base's pointer would reach the wrong methods.
        if (isSameTUID(iid, kAudioCodecSettingsIID)) {
            return answerInterface(static_cast<IAudioCodecSettings*>(this), out);
        }
        if (isSameTUID(iid, kPlugControllerIID)) {
            return answerInterface(static_cast<IPlugController*>(this), out);
        }
        if (isSameTUID(iid, kPlugController2IID)) {
            return answerInterface(static_cast<IPlugController2*>(this), out);
        }
        if (isSameTUID(iid, kViewBuilderIID)) {
            return answerInterface(static_cast<IViewBuilder*>(this), out);
        }
    }
    return FObject::queryInterface(iid, out);
}

tresult AudioCodecSettings::store(IHostAttributes* /*attributes*/) {
    return kResultOk;
}

tresult AudioCodecSettings::load(IHostAttributes* /*attributes*/) {
    return kResultOk;
}

tresult AudioCodecSettings::findParameter(const char* key, IHostParameter** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = container->findByKey(key);
    // A missing key still writes null to out, so the caller has no stale pointer to mistake for a
    // parameter.
    return *out != nullptr ? kResultOk : kResultFalse;
}

tresult AudioCodecSettings::parameterChanged(FUnknown* /*source*/, int32 /*tag*/) {
    return kResultOk;
}

tresult AudioCodecSettings::testCondition(const char* /*name*/) {
    return kResultFalse;
}

tresult AudioCodecSettings::createView(const char* name, void* /*unused*/, IPlugView** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = nullptr;
    if (name == nullptr || std::strcmp(name, "Settings") != 0 || skinLoader == nullptr) {
        return kResultFalse;
    }
    IPlugView* view = nullptr;
    // Success with a null view counts as a refusal, so kResultOk from this method means out holds
    // a view.
    if (skinLoader->createTemplateView("AudioCodecSettings", static_cast<IPlugController*>(this), &view) != kResultOk ||
        view == nullptr) {
        return kResultFalse;
    }
    *out = view;
    return kResultOk;
}

IHostStream* AudioCodecSettings::createMemoryStream() {
    void* object = nullptr;
    if (context == nullptr || context->createHostObject(kHostMemoryStreamKind.data(), &object) != kResultOk ||
        object == nullptr) {
        return nullptr;
    }
    auto* unknown = static_cast<FUnknown*>(object);
    void* stream = nullptr;
    const tresult answer = unknown->queryInterface(kHostStreamIID.data(), &stream);
    // The reference from the creation is dropped whatever the query answered. It has to come after
    // the query, whose own reference then keeps the stream alive for the caller.
    unknown->release();
    return answer == kResultOk ? static_cast<IHostStream*>(stream) : nullptr;
}
