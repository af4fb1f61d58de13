// Base class of the handler's settings objects: settings interfaces, controller and view builder.
#pragma once

#include <memory>

#include "fobject.h"
#include "ipluginterfaces.h"
#include "pvaluecontainer.h"

namespace Corvane {
class IHostContext;
class IHostSkinLoader;
}  // namespace Corvane

class AudioCodecSettings : public Corvane::FObject,
                           public Corvane::IAudioCodecSettings,
                           public Corvane::IPlugController,
                           public Corvane::IPlugController2,
                           public Corvane::IViewBuilder {
public:
    // Keeps a reference to the context, takes the host's skin loader when it has one and asks it
    // to load the module's settings skin.
    explicit AudioCodecSettings(Corvane::IHostContext* context);

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }

    Corvane::tresult store(Corvane::IHostAttributes* attributes) override;
    Corvane::tresult load(Corvane::IHostAttributes* attributes) override;
    Corvane::tresult findParameter(const char* key, Corvane::IHostParameter** out) override;
    Corvane::tresult parameterChanged(Corvane::FUnknown* source, Corvane::int32 tag) override;
    Corvane::tresult testCondition(const char* name) override;
    Corvane::tresult createView(const char* name, void* unused, Corvane::IPlugView** out) override;

    // A new host memory stream with one reference for the caller, or null.
    Corvane::IHostStream* createMemoryStream();

protected:
    ~AudioCodecSettings() override;

    Corvane::PValueContainer& parameters() { return *container; }

private:
    Corvane::IHostContext* context;
    Corvane::IHostSkinLoader* skinLoader = nullptr;
    std::unique_ptr<Corvane::PValueContainer> container;
};
