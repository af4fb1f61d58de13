// Attribute reads: a value of another type counts as absent.
#include "attributereader.h"

#include "attributevalue.h"
#include "ihostservices.h"
#include "interfaceids.h"

using namespace Corvane;

namespace {

// The key's value, owned by the caller (cleared by its destructor).
bool fetch(IHostAttributes* attributes, const char* key, AttributeValue& value) {
    // Emptied before the list is asked, so a failed read leaves nothing from an earlier use in the
    // value.
    value.clear();
    // A null list reads like a missing key, which spares the readers below a null check of their
    // own.
    return attributes != nullptr && attributes->getValue(key, &value) == kResultOk;
}

}  // namespace

// A stored 0 comes back as 0 and a missing key as no value, so callers can tell the two apart.
std::optional<int64> readIntegerAttribute(IHostAttributes* attributes, const char* key) {
    AttributeValue value;
    if (!fetch(attributes, key, value) || !value.isInteger()) {
        return std::nullopt;
    }
    return value.value.integer;
}

// Nothing is converted: an integer 48000 under the key gives no value here.
std::optional<double> readFloatAttribute(IHostAttributes* attributes, const char* key) {
    AttributeValue value;
    if (!fetch(attributes, key, value) || !value.isFloat()) {
        return std::nullopt;
    }
    return value.value.floating;
}

bool readFlagAttribute(IHostAttributes* attributes, const char* key) {
    const auto value = readIntegerAttribute(attributes, key);
    return value.has_value() && *value != 0;
}

// The pointer is valid only as the interface iid names, so the caller casts it to that type and
// later releases it. The value's own hold on the object ends on return.
void* queryAttributeObject(IHostAttributes* attributes, const char* key, const TUID& iid) {
    AttributeValue value;
    if (!fetch(attributes, key, value) || !value.isObject() || value.value.object == nullptr) {
        return nullptr;
    }
    void* out = nullptr;
    if (value.value.object->queryInterface(iid.data(), &out) != kResultOk) {
        return nullptr;
    }
    return out;
}

IHostStream* queryHostStream(FUnknown* object) {
    void* out = nullptr;
    if (object == nullptr || object->queryInterface(kHostStreamIID.data(), &out) != kResultOk) {
        return nullptr;
    }
    return static_cast<IHostStream*>(out);
}
