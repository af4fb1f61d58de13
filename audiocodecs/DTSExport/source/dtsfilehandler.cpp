// DTSFileHandler: connection state; encoders and settings come with the export encoder.
#include "dtsfilehandler.h"

using namespace Corvane;

DTSFileHandler::DTSFileHandler(const FileTypeRecord& type, int32 reserved9Answer)
    : AudioFileHandler(type, reserved9Answer) {}

tresult DTSFileHandler::connectHost(FUnknown* context) {
  connected = true;
  return AudioFileHandler::connectHost(context);
}
