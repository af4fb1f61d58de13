// The handler's records: its file type, the factory information and the class it offers.
#pragma once

#include "ipluginterfaces.h"

const Corvane::FileTypeRecord& handlerFileType();
const Corvane::FactoryInfoRecord& handlerFactoryInfo();
const Corvane::ClassInfoExRecord& dtsFileHandlerClassInfo();

// The factory's create function for DTSFileHandler: its IAudioFileHandler with one reference.
Corvane::FUnknown* createDTSFileHandler(void* context);
