// The host's parameter objects: an on/off checkbox and an option list.
#pragma once

#include <string>
#include <vector>

#include "fobject.h"
#include "ihostservices.h"

namespace modulehost {

class HostParameter : public Corvane::FObject,
                      public Corvane::IHostParameter,
                      public Corvane::IHostParameterSetup,
                      public Corvane::IHostOptionList {
public:
    enum class Kind { Checkbox, OptionList };

    explicit HostParameter(Kind kind);

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }

    Corvane::int32 getValue() override;
    Corvane::tresult setValue(Corvane::int32 value) override;
    Corvane::tresult setController(Corvane::IPlugController* controller, Corvane::int32 tag) override;
    Corvane::int32 getTag() override;
    Corvane::tresult initOptionList(const char* firstEntry, Corvane::int32 flags) override;
    Corvane::tresult initCheckbox(Corvane::int32 first, Corvane::int32 second) override;
    Corvane::tresult setDefaultNormalized(float value) override;
    Corvane::tresult setFlags(Corvane::int32 first, Corvane::int32 second) override;
    Corvane::tresult setEntries(const char* const* entries) override;

    // A change by the user: stores the value and reports it to the controller under the tag.
    void userSetValue(Corvane::int32 value);

    Kind kind() const { return parameterKind; }
    const std::vector<std::string>& entries() const { return optionEntries; }
    // The set-up calls received, in order, as "name(arguments)".
    const std::vector<std::string>& setupCalls() const { return calls; }

private:
    ~HostParameter() override = default;

    Kind parameterKind;
    Corvane::int32 value = 0;
    Corvane::int32 tag = -1;
    Corvane::IPlugController* controller = nullptr;  // not counted: the controller owns the parameter
    std::vector<std::string> optionEntries;
    std::vector<std::string> calls;
};

}  // namespace modulehost
