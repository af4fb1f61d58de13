// The exported entry "main" of an effect library; compiled only into the effect's shared library.
#include "EffectEntry.h"

// g++ will not give ::main a pointer result, so the entry has another C++ name and the symbol "main".
extern "C" __attribute__((visibility("default"))) EffectRecord* qpxEffectMain(HostRequestFn host) __asm__("main");

EffectRecord* qpxEffectMain(HostRequestFn host) {
    return startEffect(host, createEffectInstance);
}
