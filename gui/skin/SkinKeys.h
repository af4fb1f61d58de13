// The keys under which skins are read. They keep a skin from being casual plain text; they are no
// secret, since every copy of the plug-in carries them, and a skin stays untrusted input.
#pragma once

#include <cstdint>

extern const uint8_t kSkinKey[16];         // the key SkinEditor deciphers skins with by default
extern const uint8_t kSkinDefaultKey[16];  // a SkinCipher made without a key
