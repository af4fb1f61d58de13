// Base class of the handler's file-type objects (IAudioFileHandler with default answers).
#pragma once

#include "fobject.h"
#include "ipluginterfaces.h"

class AudioFileHandler : public Corvane::FObject, public Corvane::IAudioFileHandler {
public:
    AudioFileHandler(const Corvane::FileTypeRecord& fileType, Corvane::int32 reserved9Value);

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }

    // Stores the context's IHostContext in gHostContext (no reference kept; null when it has none).
    Corvane::tresult connectHost(Corvane::FUnknown* context) override;
    Corvane::tresult disconnectHost() override;
    void getFileType(Corvane::FileTypeRecord* out) override;
    Corvane::IAudioEncoder* createEncoder() override;
    void* reserved7() override;
    Corvane::IAudioCodecSettings* createSettings() override;
    Corvane::int32 reserved9() override;

private:
    Corvane::FileTypeRecord fileType;
    Corvane::int32 reserved9Value;
};
