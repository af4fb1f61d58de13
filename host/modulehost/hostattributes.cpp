// HostAttributes: owned copies in both directions, so neither side's values outlive the other's.
#include "hostattributes.h"

#include "interfaceids.h"
#include "hostids.h"

namespace modulehost {

using namespace Corvane;

// Stores attribute values by key for both the plug-in and the host. Plug-ins use getValue() and
// setValue(), which check their pointers and answer with result codes, while host code uses the
// typed setters and getters. Both work on one map, where setting a key replaces its former value,
// whatever type that had. Reads go through find().
tresult HostAttributes::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr && isSameTUID(iid, kHostAttributesIID)) {
        return answerInterface(static_cast<IHostAttributes*>(this), out);
    }
    return FObject::queryInterface(iid, out);
}

tresult HostAttributes::getValue(const char* key, AttributeValue* out) {
    // This has to come before the lookup, because building a std::string from a null pointer is
    // undefined.
    if (key == nullptr || out == nullptr) {
        return kInvalidArgument;
    }
    const AttributeValue* stored = find(key);
    if (stored == nullptr) {
        // out is left untouched here, so the caller must go by the result code.
        return kResultFalse;
    }
    *out = *stored;
    return kResultOk;
}

tresult HostAttributes::setValue(const char* key, const AttributeValue* value, int32 /*flags*/) {
    if (key == nullptr || value == nullptr) {
        return kInvalidArgument;
    }
    values[key] = *value;
    return kResultOk;
}

void HostAttributes::setInteger(const std::string& key, int64 value) {
    values[key] = AttributeValue::fromInteger(value);
}

void HostAttributes::setFloat(const std::string& key, double value) {
    values[key] = AttributeValue::fromFloat(value);
}

void HostAttributes::setText(const std::string& key, const char* text) {
    values[key] = AttributeValue::fromText(text);
}

void HostAttributes::setObject(const std::string& key, FUnknown* object) {
    values[key] = AttributeValue::fromObject(object);
}

void HostAttributes::remove(const std::string& key) {
    values.erase(key);
}

const AttributeValue* HostAttributes::find(const std::string& key) const {
    // find() does not add an entry for an unknown key, as operator[] would. The pointer it yields
    // stays valid until that key is removed or the list is destroyed; a later set changes the
    // value behind it.
    const auto it = values.find(key);
    return it != values.end() ? &it->second : nullptr;
}

std::optional<int64> HostAttributes::integer(const std::string& key) const {
    const AttributeValue* v = find(key);
    // The type must match, as nothing is converted: after setFloat("gain", 1.0), integer("gain")
    // is empty.
    return v != nullptr && v->isInteger() ? std::optional<int64>(v->value.integer) : std::nullopt;
}

std::optional<double> HostAttributes::floating(const std::string& key) const {
    const AttributeValue* v = find(key);
    return v != nullptr && v->isFloat() ? std::optional<double>(v->value.floating) : std::nullopt;
}

std::optional<std::string> HostAttributes::text(const std::string& key) const {
    const AttributeValue* v = find(key);
    // A text value holding a null pointer counts as absent, since no std::string can be made from
    // it.
    return v != nullptr && v->isText() && v->value.text != nullptr ? std::optional<std::string>(v->value.text)
                                                                   : std::nullopt;
}

FUnknown* HostAttributes::object(const std::string& key) const {
    const AttributeValue* v = find(key);
    return v != nullptr && v->isObject() ? v->value.object : nullptr;
}

}  // namespace modulehost
