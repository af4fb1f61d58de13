// A library with both entries; the host must take "QPXPluginMain", which here creates no effect.
#include "QpxProtocol.h"

extern "C" __attribute__((visibility("default"))) EffectRecord* QPXPluginMain(HostRequestFn) {
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) EffectRecord* fallbackEntry(HostRequestFn) __asm__("main");
EffectRecord* fallbackEntry(HostRequestFn) {
    return nullptr;
}
