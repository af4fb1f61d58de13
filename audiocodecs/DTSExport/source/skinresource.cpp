// The settings view description "SKIN.XML", compiled into the module as an RCDATA resource.
#include "win_resource.h"

#include "skin_xml.h"

namespace {
const win::ResourceRegistration gSkinResource("RCDATA", "SKIN.XML", kSkinXml, sizeof kSkinXml - 1);
}
