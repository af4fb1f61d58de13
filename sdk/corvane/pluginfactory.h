// The module's plug-in factory: its information and the classes it can create.
#pragma once

#include "ipluginterfaces.h"

namespace Corvane {

// Answers a new object with one reference, or null.
using CreateFunction = FUnknown* (*)(void* context);

struct ClassEntry {
    ClassInfoExRecord info;
    CreateFunction create;
    void* context;
};

class CPluginFactory : public IPluginFactory2 {
public:
    explicit CPluginFactory(const FactoryInfoRecord& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // The module's one factory, or null before the first GetPluginFactory and after the last release.
    static CPluginFactory* instance();
    static void setInstance(CPluginFactory* factory);

    bool registerClass(const ClassInfoExRecord& info, CreateFunction create, void* context);

    tresult queryInterface(const uint8 iid[16], void** out) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult readFactoryInfo(FactoryInfoRecord* out) override;
    int32 classCount() override;
    tresult readClassInfo(int32 index, ClassInfoRecord* out) override;
    tresult createObject(const uint8 classId[16], const uint8 iid[16], void** out) override;
    tresult readClassInfoEx(int32 index, ClassInfoExRecord* out) override;

private:
    virtual ~CPluginFactory();

    int32 refCount = 1;
    FactoryInfoRecord factoryInfo;
    ClassEntry* classes = nullptr;
    int32 count = 0;
    int32 capacity = 0;
};

}  // namespace Corvane
