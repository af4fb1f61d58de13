// Interfaces of the host's services that the handler calls (called by position). Slots the
// handler never calls are placeholders that answer kNotImplemented.
#pragma once

#include "funknown.h"

#define CORVANE_RESERVED_SLOT(n)    \
    virtual tresult reserved##n() { \
        return kNotImplemented;     \
    }

namespace Corvane {

struct AttributeValue;
class IPlugController;
class IPlugView;

class IHostContext : public FUnknown {
public:
    // A new object of the given kind or interface with one reference, or kNoInterface and null.
    virtual tresult createHostObject(const uint8 id[16], void** out) = 0;  // 3

protected:
    ~IHostContext() = default;
};

class IHostAttributes : public FUnknown {
public:
    CORVANE_RESERVED_SLOT(3)
    // kResultOk and a filled value (which the caller clears) when the key is present.
    virtual tresult getValue(const char* key, AttributeValue* out) = 0;  // 4
    // Stores a copy of the value.
    virtual tresult setValue(const char* key, const AttributeValue* value, int32 flags) = 0;  // 5

protected:
    ~IHostAttributes() = default;
};

// Seek modes.
inline constexpr int32 kSeekSet = 0;
inline constexpr int32 kSeekCurrent = 1;
inline constexpr int32 kSeekEnd = 2;

class IHostStream : public FUnknown {
public:
    virtual tresult read(void* buffer, int32 size, int32* done) = 0;  // 3
    // kResultOk only when every byte was taken; done (may be null) reports the bytes written.
    virtual tresult write(const void* buffer, int32 size, int32* done) = 0;  // 4
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;     // 5
    virtual tresult tell(int64* position) = 0;                               // 6

protected:
    ~IHostStream() = default;
};

inline constexpr int32 kHostPathTextSize = 1024;

class IHostPath : public FUnknown {
public:
    CORVANE_RESERVED_SLOT(3)
    CORVANE_RESERVED_SLOT(4)
    virtual tresult setText(const char* text) = 0;  // 5
    CORVANE_RESERVED_SLOT(6)
    CORVANE_RESERVED_SLOT(7)
    CORVANE_RESERVED_SLOT(8)
    CORVANE_RESERVED_SLOT(9)
    CORVANE_RESERVED_SLOT(10)
    CORVANE_RESERVED_SLOT(11)
    CORVANE_RESERVED_SLOT(12)
    CORVANE_RESERVED_SLOT(13)
    // An independent copy with one reference.
    virtual tresult clone(IHostPath** out) = 0;  // 14
    CORVANE_RESERVED_SLOT(15)
    CORVANE_RESERVED_SLOT(16)
    // Writes the text, cut to kHostPathTextSize - 1 characters and terminated. A cut text names
    // another file: a host may refuse a text that does not fit (any answer but kResultOk), and
    // the handler takes a text that fills the buffer for a cut one and names no file after it.
    virtual tresult getText(char buffer[kHostPathTextSize]) = 0;  // 17

protected:
    ~IHostPath() = default;
};

// Open modes of IHostFileOpener.
inline constexpr int32 kOpenRead = 0;
inline constexpr int32 kOpenReadWrite = 1;
inline constexpr int32 kOpenWrite = 2;  // created or truncated

class IHostFileOpener : public FUnknown {
public:
    virtual tresult openFile(IHostPath* path, int32 mode, IHostStream** out) = 0;  // 3

protected:
    ~IHostFileOpener() = default;
};

class IHostSkinLoader : public FUnknown {
public:
    CORVANE_RESERVED_SLOT(3)
    virtual tresult loadSkin(const void* module, const char* name) = 0;  // 4
    CORVANE_RESERVED_SLOT(5)
    CORVANE_RESERVED_SLOT(6)
    CORVANE_RESERVED_SLOT(7)
    CORVANE_RESERVED_SLOT(8)
    CORVANE_RESERVED_SLOT(9)
    virtual tresult createTemplateView(const char* name, IPlugController* controller, IPlugView** out) = 0;  // 10

protected:
    ~IHostSkinLoader() = default;
};

class IHostParameter : public FUnknown {
public:
    CORVANE_RESERVED_SLOT(3)
    CORVANE_RESERVED_SLOT(4)
    virtual int32 getValue() = 0;               // 5
    virtual tresult setValue(int32 value) = 0;  // 6
    CORVANE_RESERVED_SLOT(7)
    CORVANE_RESERVED_SLOT(8)
    // Changes made by the user are reported to the controller under the tag.
    virtual tresult setController(IPlugController* controller, int32 tag) = 0;  // 9
    CORVANE_RESERVED_SLOT(10)
    virtual int32 getTag() = 0;  // 11
    CORVANE_RESERVED_SLOT(12)
    CORVANE_RESERVED_SLOT(13)
    CORVANE_RESERVED_SLOT(14)
    CORVANE_RESERVED_SLOT(15)
    CORVANE_RESERVED_SLOT(16)
    CORVANE_RESERVED_SLOT(17)
    virtual tresult initOptionList(const char* firstEntry, int32 flags) = 0;  // 18
    virtual tresult initCheckbox(int32 first, int32 second) = 0;              // 19

protected:
    ~IHostParameter() = default;
};

class IHostOptionList : public FUnknown {
public:
    CORVANE_RESERVED_SLOT(3)
    // The texts up to a null entry, offered in order from index 0.
    virtual tresult setEntries(const char* const* entries) = 0;  // 4

protected:
    ~IHostOptionList() = default;
};

class IHostParameterSetup : public FUnknown {
public:
    CORVANE_RESERVED_SLOT(3)
    CORVANE_RESERVED_SLOT(4)
    CORVANE_RESERVED_SLOT(5)
    CORVANE_RESERVED_SLOT(6)
    CORVANE_RESERVED_SLOT(7)
    CORVANE_RESERVED_SLOT(8)
    CORVANE_RESERVED_SLOT(9)
    CORVANE_RESERVED_SLOT(10)
    CORVANE_RESERVED_SLOT(11)
    CORVANE_RESERVED_SLOT(12)
    CORVANE_RESERVED_SLOT(13)
    CORVANE_RESERVED_SLOT(14)
    CORVANE_RESERVED_SLOT(15)
    CORVANE_RESERVED_SLOT(16)
    CORVANE_RESERVED_SLOT(17)
    CORVANE_RESERVED_SLOT(18)
    CORVANE_RESERVED_SLOT(19)
    CORVANE_RESERVED_SLOT(20)
    CORVANE_RESERVED_SLOT(21)
    CORVANE_RESERVED_SLOT(22)
    CORVANE_RESERVED_SLOT(23)
    CORVANE_RESERVED_SLOT(24)
    CORVANE_RESERVED_SLOT(25)
    CORVANE_RESERVED_SLOT(26)
    CORVANE_RESERVED_SLOT(27)
    CORVANE_RESERVED_SLOT(28)
    CORVANE_RESERVED_SLOT(29)
    CORVANE_RESERVED_SLOT(30)
    CORVANE_RESERVED_SLOT(31)
    virtual tresult setDefaultNormalized(float value) = 0;  // 32
    CORVANE_RESERVED_SLOT(33)
    CORVANE_RESERVED_SLOT(34)
    virtual tresult setFlags(int32 first, int32 second) = 0;  // 35

protected:
    ~IHostParameterSetup() = default;
};

}  // namespace Corvane

#undef CORVANE_RESERVED_SLOT
