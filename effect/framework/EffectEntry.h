// The library entry of an effect: the host's version question, creation and initialisation.
#pragma once

#include "PluginEffect.h"

using EffectFactory = PluginEffect* (*)(HostRequestFn host);

// Supplied by each concrete effect library: a new, uninitialised effect (null when it cannot be made).
PluginEffect* createEffectInstance(HostRequestFn host);

// Asks the host's version (null record), creates and initialises the effect; its record, or null.
EffectRecord* startEffect(HostRequestFn host, EffectFactory factory);
