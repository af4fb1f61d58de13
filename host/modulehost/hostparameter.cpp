// HostParameter: keeps its value and tag, records the plug-in's set-up calls, reports user changes.
#include "hostparameter.h"

#include <string>

#include "interfaceids.h"
#include "hostids.h"
#include "ipluginterfaces.h"

namespace modulehost {

using namespace Corvane;

// Plays the host's side of a parameter, as a checkbox or an option list depending on the kind
// given here. The plug-in attaches its controller and tag, and its init, default and flag calls
// are only recorded as text for later inspection. setEntries() copies the texts instead and leaves
// no record. userSetValue() then acts as the user and notifies the controller.
HostParameter::HostParameter(Kind kind) : parameterKind(kind) {}

tresult HostParameter::queryInterface(const uint8 iid[16], void** out) {
    if (out != nullptr) {
        if (isSameTUID(iid, kHostParameterIID)) {
            return answerInterface(static_cast<IHostParameter*>(this), out);
        }
        if (isSameTUID(iid, kHostParameterSetupIID)) {
            return answerInterface(static_cast<IHostParameterSetup*>(this), out);
        }
        // The class implements the option list interface for both kinds, so the kind is tested
        // here to keep a checkbox from offering it.
        if (parameterKind == Kind::OptionList && isSameTUID(iid, kHostOptionListIID)) {
            return answerInterface(static_cast<IHostOptionList*>(this), out);
        }
    }
    return FObject::queryInterface(iid, out);
}

int32 HostParameter::getValue() {
    return value;
}

// Stores without telling the controller; only userSetValue() reports a change.
tresult HostParameter::setValue(int32 newValue) {
    value = newValue;
    return kResultOk;
}

tresult HostParameter::setController(IPlugController* newController, int32 newTag) {
    controller = newController;
    tag = newTag;
    return kResultOk;
}

int32 HostParameter::getTag() {
    return tag;
}

tresult HostParameter::initOptionList(const char* firstEntry, int32 flags) {
    // A null entry is recorded as empty text: a null pointer with flags 2 gives
    // "initOptionList(,2)".
    calls.push_back("initOptionList(" + std::string(firstEntry != nullptr ? firstEntry : "") + "," +
                    std::to_string(flags) + ")");
    return kResultOk;
}

tresult HostParameter::initCheckbox(int32 first, int32 second) {
    calls.push_back("initCheckbox(" + std::to_string(first) + "," + std::to_string(second) + ")");
    return kResultOk;
}

tresult HostParameter::setDefaultNormalized(float normalized) {
    // std::to_string() writes six decimals, so 0.5 is recorded as
    // "setDefaultNormalized(0.500000)".
    calls.push_back("setDefaultNormalized(" + std::to_string(normalized) + ")");
    return kResultOk;
}

tresult HostParameter::setFlags(int32 first, int32 second) {
    calls.push_back("setFlags(" + std::to_string(first) + "," + std::to_string(second) + ")");
    return kResultOk;
}

tresult HostParameter::setEntries(const char* const* list) {
    if (list == nullptr) {
        return kInvalidArgument;
    }
    optionEntries.clear();
    // The list ends at its first null pointer, and a list that starts with one leaves no entries.
    for (; *list != nullptr; ++list) {
        optionEntries.emplace_back(*list);
    }
    return kResultOk;
}

void HostParameter::userSetValue(int32 newValue) {
    // Stored before the report, so a controller that calls getValue() from parameterChanged() sees
    // the new value.
    value = newValue;
    if (controller != nullptr) {
        controller->parameterChanged(static_cast<IHostParameter*>(this), tag);
    }
}

}  // namespace modulehost
