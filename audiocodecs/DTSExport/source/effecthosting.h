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

// Handlers on several host threads open and close instances at once: gEffectModule is read and
// written only under the lock of the functions below, which load, count and free the library.
extern EffectModuleRecord gEffectModule;
// The one time record every effect instance is given; reset by each QpxEffect. Its writers below
// take a lock; the effects are handed its address and read it as they please (TaveloDTSEncoder
// never does).
extern HostTimeRecord gHostTimeRecord;

// Loads the effect library from the folder of the handler's own module, by absolute path. False
// when it is already loaded, when the handler's path is unknown or the library will not load.
bool loadEffectLibrary();
// A new, opened effect record (counted in gEffectModule), or null. The effect is made under the
// module's lock: instances are made and closed one at a time, whatever the thread.
EffectRecord* openEffectInstance();
// Closes a record of openEffectInstance (the effect deletes itself) and frees the library with the
// last instance.
void closeEffectInstance(EffectRecord* record);
// Frees the library when it is loaded (also run when the handler goes).
void unloadEffectLibrary();
// Zeroes gHostTimeRecord, then sets its rate 44100, kind 3 and flags 0x4000.
void resetHostTimeRecord();
// The rate of gHostTimeRecord.
void setHostTimeRate(double rate);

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
