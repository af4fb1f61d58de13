// PValueContainer: creates and sets up host parameters in the order the host expects.
#include "pvaluecontainer.h"

#include "ihostservices.h"
#include "interfaceids.h"

namespace Corvane {

namespace {

// Builds host parameters and keeps them in a list with their text keys. An add method asks the
// host context for an object of a given kind, configures it through its extra interfaces, connects
// it to the controller under a tag, and hands its reference to keep. From then on the list owns
// that reference, and the pointers returned by the add and find methods are borrowed. The
// destructor releases the list before the context.
constexpr int32 kSampleRateTag = 103;

// A non-null answer carries a reference that the caller must release; a null object or a refused
// interface gives null.
template <typename Interface>
Interface* queryHost(FUnknown* object, const TUID& iid) {
    void* out = nullptr;
    if (object == nullptr || object->queryInterface(iid.data(), &out) != kResultOk) {
        return nullptr;
    }
    return static_cast<Interface*>(out);
}

void setUpFlags(IHostParameter* parameter) {
    if (auto* setup = queryHost<IHostParameterSetup>(parameter, kHostParameterSetupIID)) {
        setup->setFlags(1, 0);
        setup->release();
    }
}

}  // namespace

// Drops the one reference held for each parameter, then deletes the entry that held it.
PValueList::~PValueList() {
    for (Node* node = firstNode(); node != nullptr; node = node->next) {
        PValueEntry* entry = node->element;
        if (entry->parameter != nullptr) {
            entry->parameter->release();
        }
        delete entry;
    }
}

PValueContainer::PValueContainer(IHostContext* hostContext, IPlugController* plugController)
    : context(hostContext), controller(plugController), list(std::make_unique<PValueList>()) {
    if (context != nullptr) {
        // The context is kept alive for as long as the container; the controller gets no such
        // reference and has to outlive its use here.
        context->addRef();
    }
}

PValueContainer::~PValueContainer() {
    list.reset();  // the parameters go before the context that made them
    if (context != nullptr) {
        context->release();
    }
}

IHostParameter* PValueContainer::createParameter(const uint8* kind) const {
    void* out = nullptr;
    if (context == nullptr || context->createHostObject(kind, &out) != kResultOk) {
        return nullptr;
    }
    return static_cast<IHostParameter*>(out);
}

// Takes over the caller's reference in both outcomes: stored in the list on success, released on
// failure. After null the caller must not touch the parameter again.
IHostParameter* PValueContainer::keep(IHostParameter* parameter, const char* key) {
    auto* entry = new (std::nothrow) PValueEntry{parameter, String(key)};
    if (entry == nullptr || !list->add(entry)) {
        // The entry can be null here, which delete accepts; deleting it does not release the
        // parameter, so that follows separately.
        delete entry;
        parameter->release();
        return nullptr;
    }
    return parameter;
}

IHostParameter* PValueContainer::addCheckbox(int32 tag, const char* key) {
    IHostParameter* parameter = createParameter(kHostCheckboxParameterKind.data());
    if (parameter == nullptr) {
        return nullptr;
    }
    parameter->initCheckbox(0, 0);
    if (auto* setup = queryHost<IHostParameterSetup>(parameter, kHostParameterSetupIID)) {
        setup->setDefaultNormalized(0.0f);
        setup->setFlags(1, 0);
        setup->release();
    }
    if (controller != nullptr) {
        // Connected after the default is set, and before the parameter can be found in the list.
        parameter->setController(controller, tag);
    }
    return keep(parameter, key);
}

IHostParameter* PValueContainer::addSampleRateList() {
    // The null marks the end for setEntries. Positions count from 0, so "44.1 kHz" is index 0 and
    // "48 kHz" is index 1.
    static const char* const kEntries[] = {"44.1 kHz", "48 kHz", nullptr};
    IHostParameter* parameter = createParameter(kHostOptionListParameterKind.data());
    if (parameter == nullptr) {
        return nullptr;
    }
    if (auto* options = queryHost<IHostOptionList>(parameter, kHostOptionListIID)) {
        // The entries are supplied before initOptionList names the first of them.
        options->setEntries(kEntries);
        options->release();
    }
    parameter->initOptionList(kEntries[0], 0);
    if (controller != nullptr) {
        parameter->setController(controller, kSampleRateTag);
    }
    setUpFlags(parameter);
    return keep(parameter, "SampleRate");
}

// Asks each parameter for its tag in the order they were added until one matches, so a repeated
// tag finds the first match; null means none has it.
IHostParameter* PValueContainer::findByTag(int32 tag) const {
    for (auto* node = list->firstNode(); node != nullptr; node = node->next) {
        if (node->element->parameter->getTag() == tag) {
            return node->element->parameter;
        }
    }
    return nullptr;
}

IHostParameter* PValueContainer::findByKey(const char* key) const {
    for (auto* node = list->firstNode(); node != nullptr; node = node->next) {
        // The comparison respects case, so "samplerate" does not find the list stored as
        // "SampleRate".
        if (node->element->key.compare(key, kCaseSensitive) == 0) {
            return node->element->parameter;
        }
    }
    return nullptr;
}

}  // namespace Corvane
