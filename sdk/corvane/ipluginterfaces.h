// Interfaces and records that the handler offers the host (called by position).
#pragma once

#include "funknown.h"

namespace Corvane {

// Defines the binary contract with the host: fixed-layout records and abstract classes whose
// methods are reached by their place in the virtual table. FUnknown fills slots 0 to 2, so the
// trailing numbers start at 3 for direct descendants and continue the count in deeper ones.
// Adding, removing or reordering a virtual method shifts the slots after it and breaks the host's
// calls. The reserved methods hold places in that order. Objects are reached through interface
// pointers and live by reference counting.
class IHostAttributes;
class IHostParameter;
class IHostStream;

// Records exchanged with the host; texts are zero-terminated and zero-padded.
struct FileTypeRecord {
    int32 reserved;
    char extension[8];
    char name[64];
};

struct FactoryInfoRecord {
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};

// The 16-byte classId is what createObject compares to choose a class.
struct ClassInfoRecord {
    uint8 classId[16];
    int32 cardinality;
    char category[32];
    char name[64];
};

struct ClassInfoExRecord {
    // The basic record comes first and whole, so readClassInfo can copy out this member while
    // readClassInfoEx copies the full record.
    ClassInfoRecord info;
    int32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// These sizes are part of the contract, so a changed field stops the build. Here 4 + 8 + 64 = 76:
// int32 and char fields pack without padding as long as the char arrays keep lengths that are
// multiples of 4.
static_assert(sizeof(FileTypeRecord) == 76);
static_assert(sizeof(FactoryInfoRecord) == 452);
static_assert(sizeof(ClassInfoRecord) == 116);
// 116 for the nested record, 4 for the flags, 128 for the subcategories and three texts of 64 give
// 440.
static_assert(sizeof(ClassInfoExRecord) == 440);

class IPluginFactory : public FUnknown {
public:
    virtual tresult readFactoryInfo(FactoryInfoRecord* out) = 0;                                 // 3
    virtual int32 classCount() = 0;                                                              // 4
    virtual tresult readClassInfo(int32 index, ClassInfoRecord* out) = 0;                        // 5
    // classId picks the class and iid the interface wanted from the new object; on success the
    // caller owns one reference in out.
    virtual tresult createObject(const uint8 classId[16], const uint8 iid[16], void** out) = 0;  // 6

protected:
    // Protected and non-virtual: code holding an interface pointer cannot delete through it and
    // must call release, and no destructor entry takes up a slot in the table.
    ~IPluginFactory() = default;
};

// Extends the first factory interface, so slots 3 to 6 stay the same and one pointer serves
// callers of either.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult readClassInfoEx(int32 index, ClassInfoExRecord* out) = 0;  // 7

protected:
    ~IPluginFactory2() = default;
};

class IPluginBase : public FUnknown {
public:
    virtual tresult connectHost(FUnknown* context) = 0;  // 3
    virtual tresult disconnectHost() = 0;                // 4

protected:
    ~IPluginBase() = default;
};

class IAudioEncoder;
class IAudioCodecSettings;

// Numbering starts at 5 because IPluginBase already uses slots 3 and 4.
class IAudioFileHandler : public IPluginBase {
public:
    virtual void getFileType(FileTypeRecord* out) = 0;  // 5
    virtual IAudioEncoder* createEncoder() = 0;         // 6
    virtual void* reserved7() = 0;                      // 7
    virtual IAudioCodecSettings* createSettings() = 0;  // 8
    virtual int32 reserved9() = 0;                      // 9

protected:
    ~IAudioFileHandler() = default;
};

class IAudioEncoder : public FUnknown {
public:
    virtual tresult open(IHostStream* output, IHostAttributes* settings) = 0;  // 3
    virtual tresult reserved4(void* first, void* second) = 0;                  // 4
    virtual int32 write(const float* interleaved, int32 frames) = 0;           // 5
    virtual tresult close() = 0;                                               // 6

protected:
    ~IAudioEncoder() = default;
};

class IAudioCodecSettings : public FUnknown {
public:
    virtual tresult store(IHostAttributes* attributes) = 0;  // 3
    virtual tresult load(IHostAttributes* attributes) = 0;   // 4

protected:
    ~IAudioCodecSettings() = default;
};

class IPlugController : public FUnknown {
public:
    virtual tresult findParameter(const char* key, IHostParameter** out) = 0;  // 3
    virtual tresult parameterChanged(FUnknown* source, int32 tag) = 0;         // 4

protected:
    ~IPlugController() = default;
};

// Derives from FUnknown and not from IPlugController, so its method sits in slot 3 again. The two
// have different tables, and a pointer to one must not be used as the other.
class IPlugController2 : public FUnknown {
public:
    virtual tresult testCondition(const char* name) = 0;  // 3

protected:
    ~IPlugController2() = default;
};

class IPlugView;

class IViewBuilder : public FUnknown {
public:
    virtual tresult createView(const char* name, void* unused, IPlugView** out) = 0;  // 3

protected:
    ~IViewBuilder() = default;
};

class IPlugView : public FUnknown {
public:
    virtual tresult reserved3() = 0;                                 // 3
    virtual tresult attachToParent(void* parent, void* unused) = 0;  // 4
    virtual tresult detachFromParent() = 0;                          // 5
    virtual tresult reserved6() = 0;                                 // 6
    virtual tresult reserved7() = 0;                                 // 7
    virtual tresult reserved8() = 0;                                 // 8
    virtual tresult getViewRect(ViewRect* out) = 0;                  // 9
    virtual tresult setViewRect(const ViewRect* rect) = 0;           // 10
    virtual tresult reserved11() = 0;                                // 11
    virtual tresult reserved12() = 0;                                // 12
    virtual tresult reserved13() = 0;                                // 13
    virtual tresult reserved14() = 0;                                // 14

protected:
    ~IPlugView() = default;
};

}  // namespace Corvane
