// The handler's one class: the "DTS File" type, with its encoders and settings.
#pragma once

#include "audiofilehandler.h"

// The class identifier the factory offers for DTSFileHandler.
inline constexpr Corvane::TUID kDTSFileHandlerClassId =
    Corvane::makeTUID(0xC01B797F, 0x961742A1, 0xB35A3B84, 0x78CFB296);

class DTSFileHandler : public AudioFileHandler {
public:
    DTSFileHandler(const Corvane::FileTypeRecord& type, Corvane::int32 reserved9Answer);

    // Marks the handler connected, then connects as AudioFileHandler does.
    Corvane::tresult connectHost(Corvane::FUnknown* context) override;
    // A DTSFileEncoder on a new effect instance, with one reference; null when not connected or
    // when TaveloDTSEncoder cannot be loaded or started.
    Corvane::IAudioEncoder* createEncoder() override;
    // A DTSExportSettings on a new effect instance, with one reference; null without a host
    // context or an effect.
    Corvane::IAudioCodecSettings* createSettings() override;

    bool isConnected() const { return connected; }

private:
    bool connected = false;
};
