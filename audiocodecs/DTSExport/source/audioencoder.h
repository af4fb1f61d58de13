// Base class of the handler's encoders (IAudioEncoder with default answers).
#pragma once

#include "fobject.h"
#include "ipluginterfaces.h"

class AudioEncoder : public Corvane::FObject, public Corvane::IAudioEncoder {
public:
    AudioEncoder() = default;

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }

    Corvane::tresult open(Corvane::IHostStream* output, Corvane::IHostAttributes* settings) override;
    Corvane::tresult reserved4(void* first, void* second) override;
    Corvane::int32 write(const float* interleaved, Corvane::int32 frames) override;
    Corvane::tresult close() override;

protected:
    ~AudioEncoder() override;

    Corvane::IHostStream* outputStream = nullptr;  // borrowed from the host for one export
    Corvane::FUnknown* extra = nullptr;            // released by the destructor when set
};
