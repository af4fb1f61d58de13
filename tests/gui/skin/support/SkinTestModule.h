// Test-only: skins registered as "BINARY" resources of the test program, enciphered at load.
#pragma once

#include <string>

#include "SkinKeys.h"
#include "SkinTestEncryptor.h"
#include "win_resource.h"

namespace skintest {

// Must outlive every look-up: only static instances.
struct SkinResource {
    SkinResource(int id, const std::string& xml)
        : bytes(encipher(xml, kSkinKey)), registration("BINARY", id, bytes.data(), bytes.size()) {}
    std::string bytes;
    win::ResourceRegistration registration;
};

}  // namespace skintest
