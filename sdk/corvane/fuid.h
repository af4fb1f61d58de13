// A 16-byte identifier with its four-word and text forms.
#pragma once

#include "corvanetypes.h"

namespace Corvane {

class FUID {
public:
    FUID() = default;
    explicit FUID(const uint8* bytes);
    explicit FUID(const TUID& bytes);
    FUID(uint32 w1, uint32 w2, uint32 w3, uint32 w4);
    FUID(const FUID& other) = default;
    FUID& operator=(const FUID& other) = default;
    FUID& operator=(const uint8* bytes);
    virtual ~FUID() = default;

    bool generate();
    bool isValid() const;
    bool operator==(const FUID& other) const { return data == other.data; }

    uint32 getWord1() const;
    uint32 getWord2() const;
    uint32 getWord3() const;
    uint32 getWord4() const;

    const TUID& bytes() const { return data; }
    void copyTo(uint8 out[16]) const;

    // Text outputs need 33 (plain) and 39 (braced) bytes; a null out writes nothing.
    void toPlainText(char* out) const;
    bool fromPlainText(const char* text);
    void toBracedText(char* out) const;
    bool fromBracedText(const char* text);

    // style 0 INLINE_UID, 1 DECLARE_UID, 2 FUID, other DECLARE_CLASS_IID; out needs 128 bytes.
    // A null out sends the declaration and a line end to the debugger output (standard error).
    void printDeclaration(char* out, int32 style) const;

private:
    TUID data{};
};

}  // namespace Corvane
