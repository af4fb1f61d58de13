// The host's key/value list of typed attribute values.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "attributevalue.h"
#include "fobject.h"
#include "ihostservices.h"

namespace modulehost {

class HostAttributes : public Corvane::FObject, public Corvane::IHostAttributes {
public:
    HostAttributes() = default;

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
    // kResultOk and an owned copy (the caller clears it) when present; kResultFalse otherwise.
    Corvane::tresult getValue(const char* key, Corvane::AttributeValue* out) override;
    // Stores an owned copy; a null key or value is refused.
    Corvane::tresult setValue(const char* key, const Corvane::AttributeValue* value, Corvane::int32 flags) override;

    // Typed access for the host's own code.
    void setInteger(const std::string& key, Corvane::int64 value);
    void setFloat(const std::string& key, double value);
    void setText(const std::string& key, const char* text);
    void setObject(const std::string& key, Corvane::FUnknown* object);  // adds a reference
    void remove(const std::string& key);
    std::optional<Corvane::int64> integer(const std::string& key) const;
    std::optional<double> floating(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;
    Corvane::FUnknown* object(const std::string& key) const;  // borrowed; null when absent
    const Corvane::AttributeValue* find(const std::string& key) const;

private:
    ~HostAttributes() override = default;

    std::map<std::string, Corvane::AttributeValue> values;
};

}  // namespace modulehost
