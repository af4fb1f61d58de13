// The entry of TaveloDTSEncoder: a DTS effect on the linked encoder library.
#include <new>

#include "DTSEncoderEffect.h"
#include "EffectEntry.h"

const DTSEncoderLibrary& linkedEncoderLibrary() {
    static const DTSEncoderLibrary library{DTSEncInit, DTSEncEncodeBlock, DTSEncClose};
    return library;
}

PluginEffect* createEffectInstance(HostRequestFn host) {
    return new (std::nothrow) DTSEncoderEffect(host, linkedEncoderLibrary());
}
