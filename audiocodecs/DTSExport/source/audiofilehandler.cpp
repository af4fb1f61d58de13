// AudioFileHandler defaults: no encoder and no settings until a derived class makes them.
#include "audiofilehandler.h"

#include "ihostservices.h"
#include "interfaceids.h"
#include "modulestate.h"

using namespace Corvane;

// The file type record and the reserved9 answer are fixed here for the object's life; getFileType
// and reserved9 only hand them out.
AudioFileHandler::AudioFileHandler(const FileTypeRecord& type, int32 value) : fileType(type), reserved9Value(value) {}

tresult AudioFileHandler::queryInterface(const uint8 iid[16], void** out) {
    // Both ids get the same IAudioFileHandler pointer. With a null out the test fails at once and
    // the base class answers.
    if (out != nullptr && (isSameTUID(iid, kAudioFileHandlerIID) || isSameTUID(iid, kPluginBaseIID))) {
        return answerInterface(static_cast<IAudioFileHandler*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

tresult AudioFileHandler::connectHost(FUnknown* context) {
    if (context == nullptr) {
        return kInvalidArgument;
    }
    void* hostContext = nullptr;
    // Whatever a refused query left in hostContext is dropped, so that it cannot reach
    // gHostContext.
    if (context->queryInterface(kHostContextIID.data(), &hostContext) != kResultOk) {
        hostContext = nullptr;
    }
    auto* connected = static_cast<IHostContext*>(hostContext);
    // Stored before the null test: a context without IHostContext also clears the one of an
    // earlier connection. DTSExportSettings takes its context from here when it is constructed.
    gHostContext = connected;
    if (connected == nullptr) {
        return kInvalidArgument;
    }
    connected->release();  // the host keeps its context alive while it is connected
    return kResultOk;
}

tresult AudioFileHandler::disconnectHost() {
    gHostContext = nullptr;
    return kResultOk;
}

void AudioFileHandler::getFileType(FileTypeRecord* out) {
    if (out != nullptr) {
        *out = fileType;
    }
}

IAudioEncoder* AudioFileHandler::createEncoder() {
    return nullptr;
}

void* AudioFileHandler::reserved7() {
    return nullptr;
}

IAudioCodecSettings* AudioFileHandler::createSettings() {
    return nullptr;
}

int32 AudioFileHandler::reserved9() {
    return reserved9Value;
}
