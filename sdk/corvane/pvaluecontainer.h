// Host parameter objects of a settings view, kept under their keys.
#pragma once

#include <memory>

#include "cmtcontainer.h"
#include "fstring.h"

namespace Corvane {

class IHostContext;
class IHostParameter;
class IPlugController;

struct PValueEntry {
    IHostParameter* parameter;  // the reference its creation gave
    String key;
};

class PValueList : public CmTLinkedList<PValueEntry*> {
public:
    PValueList() = default;
    // Releases every entry's parameter and frees the entries.
    ~PValueList() override;
};

class PValueContainer {
public:
    // Holds a reference to the context; the controller is not counted and may be null.
    PValueContainer(IHostContext* context, IPlugController* controller);
    PValueContainer(const PValueContainer&) = delete;
    PValueContainer& operator=(const PValueContainer&) = delete;
    virtual ~PValueContainer();

    // Each answers the new parameter (the list keeps the reference), or null, adding nothing,
    // when the host makes no such object.
    IHostParameter* addCheckbox(int32 tag, const char* key);
    IHostParameter* addSampleRateList();

    IHostParameter* findByTag(int32 tag) const;
    IHostParameter* findByKey(const char* key) const;  // case-sensitive

    const PValueList& entries() const { return *list; }

private:
    IHostParameter* createParameter(const uint8* kind) const;
    IHostParameter* keep(IHostParameter* parameter, const char* key);

    IHostContext* context;
    IPlugController* controller;
    std::unique_ptr<PValueList> list;
};

}  // namespace Corvane
