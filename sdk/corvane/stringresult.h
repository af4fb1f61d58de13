// A counted text that a host can fill through IStringResult.
#pragma once

#include "fstring.h"
#include "funknown.h"

namespace Corvane {

// Splits the text in two: a caller that holds the interface can write it, while text() on the
// concrete class reads it back.
class IStringResult : public FUnknown {
public:
    virtual void setText(const char* text) = 0;  // 3

protected:
    ~IStringResult() = default;
};

class StringResult final : public IStringResult {
public:
    StringResult();
    StringResult(const StringResult&) = delete;
    StringResult& operator=(const StringResult&) = delete;

    tresult queryInterface(const uint8 iid[16], void** out) override;
    uint32 addRef() override;
    uint32 release() override;
    void setText(const char* text) override;

    const String& text() const { return value; }

private:
    ~StringResult();

    // Starts at one, so the creator already owns a reference and ends it with release().
    int32 refCount = 1;
    String value;
};

}  // namespace Corvane
