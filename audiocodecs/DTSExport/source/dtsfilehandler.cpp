// DTSFileHandler: connection state, and an effect instance for every encoder and settings object.
#include "dtsfilehandler.h"

#include <new>

#include "dtsencoderprocessplug.h"
#include "dtsexportsettings.h"
#include "dtsfileencoder.h"
#include "modulestate.h"

using namespace Corvane;

// Gives each encoder and settings object an effect process of its own, created first and then
// handed to the new object, which takes over the reference. A step that fails gives back what the
// earlier ones acquired, so the caller gets a finished object or null.
DTSFileHandler::DTSFileHandler(const FileTypeRecord& type, int32 reserved9Answer)
    : AudioFileHandler(type, reserved9Answer) {}

tresult DTSFileHandler::connectHost(FUnknown* context) {
    connected = true;
    return AudioFileHandler::connectHost(context);
}

IAudioEncoder* DTSFileHandler::createEncoder() {
    if (!connected) {
        return nullptr;
    }
    DTSEncoderProcessPlug* process = createEncoderProcess();
    if (process == nullptr) {
        return nullptr;
    }
    auto* encoder = new (std::nothrow) DTSFileEncoder(process);
    if (encoder == nullptr) {
        // No encoder exists to take over the reference, so it is still held here.
        process->release();
        return nullptr;
    }
    return encoder;
}

IAudioCodecSettings* DTSFileHandler::createSettings() {
    if (gHostContext == nullptr) {
        return nullptr;
    }
    DTSEncoderProcessPlug* process = createEncoderProcess();
    if (process == nullptr) {
        return nullptr;
    }
    auto* settings = new (std::nothrow) DTSExportSettings(process);
    if (settings == nullptr) {
        process->release();
        return nullptr;
    }
    if (!settings->hasAllParameters()) {
        // The settings already own the process reference; releasing the process here as well would
        // drop it twice.
        settings->release();
        return nullptr;
    }
    return settings;
}
