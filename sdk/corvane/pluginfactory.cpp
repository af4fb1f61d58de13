// CPluginFactory: a plain count (the host calls it from one thread at a time).
#include "pluginfactory.h"

#include <cstdlib>
#include <cstring>

#include "interfaceids.h"
#include "objectcounter.h"

namespace Corvane {

namespace {
// Implements a reference-counted factory over a growing array of class entries. Classes are added
// with registerClass, the host lists them by index, and createObject finds one by its id, calls
// its create function with the stored context and asks the new object for the wanted interface.
// The module-wide pointer here holds no reference of its own: setInstance just stores it, and the
// destructor clears it when the last release deletes the factory.
CPluginFactory* gPluginFactory = nullptr;
constexpr int32 kClassGrowth = 10;
}  // namespace

CPluginFactory::CPluginFactory(const FactoryInfoRecord& info) : factoryInfo(info) {
    ObjectCounter::increment();
}

CPluginFactory::~CPluginFactory() {
    // The check keeps a different factory registered if this one was not the current instance.
    if (gPluginFactory == this) {
        gPluginFactory = nullptr;
    }
    std::free(classes);
    ObjectCounter::decrement();
}

CPluginFactory* CPluginFactory::instance() {
    return gPluginFactory;
}

void CPluginFactory::setInstance(CPluginFactory* factory) {
    gPluginFactory = factory;
}

bool CPluginFactory::registerClass(const ClassInfoExRecord& info, CreateFunction create, void* context) {
    if (count >= capacity) {
        // Room is added ten entries at a time: capacity goes 0, 10, 20. The entries are plain
        // data, which lets realloc move them bytewise.
        const std::size_t grown = static_cast<std::size_t>(capacity + kClassGrowth) * sizeof(ClassEntry);
        auto* larger = static_cast<ClassEntry*>(std::realloc(classes, grown));
        // On failure the old array and capacity are untouched, so classes already registered
        // remain usable.
        if (larger == nullptr) {
            return false;
        }
        classes = larger;
        capacity += kClassGrowth;
    }
    classes[count++] = ClassEntry{info, create, context};
    return true;
}

tresult CPluginFactory::queryInterface(const uint8 iid[16], void** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    // The cast comes before the conversion to void*, since the host will read the pointer as this
    // interface. The reference added here belongs to the caller.
    if (isSameTUID(iid, kPluginFactoryIID) || isSameTUID(iid, kPluginFactory2IID) || isSameTUID(iid, kFUnknownIID)) {
        addRef();
        *out = static_cast<IPluginFactory2*>(this);
        return kResultOk;
    }
    *out = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef() {
    return static_cast<uint32>(++refCount);
}

uint32 CPluginFactory::release() {
    if (--refCount == 0) {
        delete this;
        // Answers a literal 0 because refCount no longer exists after the delete.
        return 0;
    }
    return static_cast<uint32>(refCount);
}

tresult CPluginFactory::readFactoryInfo(FactoryInfoRecord* out) {
    if (out != nullptr) {
        *out = factoryInfo;
    }
    return kResultOk;
}

int32 CPluginFactory::classCount() {
    return count;
}

tresult CPluginFactory::readClassInfo(int32 index, ClassInfoRecord* out) {
    if (out == nullptr || index < 0 || index >= count) {
        return kInvalidArgument;
    }
    *out = classes[index].info.info;
    return kResultOk;
}

tresult CPluginFactory::readClassInfoEx(int32 index, ClassInfoExRecord* out) {
    if (out == nullptr || index < 0 || index >= count) {
        return kInvalidArgument;
    }
    *out = classes[index].info;
    return kResultOk;
}

tresult CPluginFactory::createObject(const uint8 classId[16], const uint8 iid[16], void** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = nullptr;
    // The search runs in order of registration, so if two entries share an id the first one wins.
    // A null classId skips the loop and ends in kNoInterface.
    for (int32 i = 0; classId != nullptr && i < count; ++i) {
        if (std::memcmp(classes[i].info.info.classId, classId, 16) != 0) {
            continue;
        }
        FUnknown* object = classes[i].create(classes[i].context);
        if (object == nullptr) {
            return kNoInterface;
        }
        const tresult answer = object->queryInterface(iid, out);
        // The create function gave one reference and a successful query added another, so dropping
        // the first leaves the caller's. If the query failed, this release destroys the unwanted
        // object.
        object->release();
        if (answer != kResultOk) {
            *out = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

}  // namespace Corvane
