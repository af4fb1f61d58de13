// HostContext: each request makes a new host object with one reference.
#include "hostcontext.h"

#include <algorithm>
#include <new>

#include "interfaceids.h"
#include "hostparameter.h"
#include "hostpath.h"
#include "hoststreams.h"

namespace modulehost {

using namespace Corvane;

// Serves as the factory a plug-in calls for host objects. createHostObject() passes the id to
// make(), which looks through the refused ids and then compares the kinds it knows, and it counts
// only the objects that were really made.
tresult HostContext::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr && isSameTUID(iid, kHostContextIID)) {
        return answerInterface(static_cast<IHostContext*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

void HostContext::refuse(const TUID& id) {
    refused.push_back(id);
}

FUnknown* HostContext::make(const uint8* id) const {
    // Refusals are checked first, so a refused kind looks to the plug-in just like an unknown one.
    if (std::any_of(refused.begin(), refused.end(), [id](const TUID& r) { return isSameTUID(id, r); })) {
        return nullptr;
    }
    if (isSameTUID(id, kHostMemoryStreamKind)) {
        return static_cast<IHostStream*>(new (std::nothrow) MemoryStream());
    }
    if (isSameTUID(id, kHostFileOpenerIID)) {
        return static_cast<IHostFileOpener*>(new (std::nothrow) HostFileOpener());
    }
    if (isSameTUID(id, kHostCheckboxParameterKind)) {
        return static_cast<IHostParameter*>(new (std::nothrow) HostParameter(HostParameter::Kind::Checkbox));
    }
    if (isSameTUID(id, kHostOptionListParameterKind)) {
        return static_cast<IHostParameter*>(new (std::nothrow) HostParameter(HostParameter::Kind::OptionList));
    }
    return nullptr;
}

tresult HostContext::createHostObject(const uint8 id[16], void** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = make(id);
    // Null stands for a refused id, an unknown id or a failed nothrow allocation. All three get
    // the same answer, with out set to null and the count unchanged.
    if (*out == nullptr) {
        return kNoInterface;
    }
    ++createdCount;
    return kResultOk;
}

}  // namespace modulehost
