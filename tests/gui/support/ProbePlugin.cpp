// A plug-in with a window editor, loaded by the tests as a host loads an effect: its entry "main"
// makes a framework effect whose editor is a ProbeEditor.
#include "ProbeViews.h"

extern "C" __attribute__((visibility("default"))) EffectRecord* probeMain(HostRequestFn host) __asm__("main");

EffectRecord* probeMain(HostRequestFn host) {
    auto* effect = new BareEffect(host);
    new ProbeEditor(effect);
    return effect->getRecord();
}
