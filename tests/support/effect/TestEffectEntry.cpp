// The test effect library's factory, called by its entry "main".
#include "EffectEntry.h"
#include "TestEffect.h"

PluginEffect* createEffectInstance(HostRequestFn host) {
    return new TestEffect(host, TestEffect::Options{});
}
