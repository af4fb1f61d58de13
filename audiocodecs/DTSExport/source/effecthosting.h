// Loading TaveloDTSEncoder from the handler's folder, and the host side of the effect interface.
#pragma once

#include <cstdint>

#include "QpxProtocol.h"
#include "win_library.h"

struct EffectModuleRecord {
    char name[1024];        // the effect library's file name, without extension
    win::HINSTANCE handle;  // null while not loaded
    int32_t openInstances;
};

extern EffectModuleRecord gEffectModule;
// The one time record every effect instance is given; reset by each QpxEffect.
extern HostTimeRecord gHostTimeRecord;

// Loads the effect library from the folder of the handler's own module, by absolute path. False
// when it is already loaded, when the handler's path is unknown or the library will not load.
bool loadEffectLibrary();
// A new, opened effect record (counted in gEffectModule), or null.
EffectRecord* openEffectInstance();
// Closes a record of openEffectInstance (the effect deletes itself) and frees the library with the
// last instance.
void closeEffectInstance(EffectRecord* record);
// Frees the library when it is loaded (also run when the handler goes).
void unloadEffectLibrary();
// Zeroes gHostTimeRecord, then sets its rate 44100, kind 3 and flags 0x4000.
void resetHostTimeRecord();

// What answers an effect's requests other than version and time: the object its record's hostData
// points to.
class EffectRequestHandler {
public:
    virtual intptr_t onHostRequest(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) = 0;

protected:
    ~EffectRequestHandler() = default;
};

// The HostRequestFn given to every effect.
intptr_t handleHostRequest(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
