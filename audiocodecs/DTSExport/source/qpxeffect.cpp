// QpxEffect: the exception boundary between the handler and the effect library.
#include "qpxeffect.h"

#include <exception>

#include "DTSEffectContract.h"

QpxEffect::QpxEffect(EffectRecord* record) : effectRecord(record) {
    effectRecord->hostData = static_cast<EffectRequestHandler*>(this);  // handleHostRequest casts back to it
    resetHostTimeRecord();
}

QpxEffect::~QpxEffect() {
    closeEffectInstance(effectRecord);
}

intptr_t QpxEffect::onHostRequest(int32_t /*opcode*/, int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                                  float /*opt*/) {
    return 0;
}

// The encoder library throws its tags as texts; anything else is kept by its kind.
intptr_t QpxEffect::dispatch(EffectOpcode opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    try {
        return effectRecord->dispatcher(effectRecord, static_cast<int32_t>(opcode), index, value, ptr, opt);
    } catch (const char* text) {
        recordFault(text);
    } catch (const std::exception& error) {
        recordFault(error.what());
    } catch (...) {
        recordFault("unknown fault");
    }
    return 0;
}

void QpxEffect::takeEffectFault() {
    const intptr_t text =
        dispatch(EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex, DTSEffectContract::Fault::Selector);
    if (text != 0) {
        recordFault(reinterpret_cast<const char*>(text));
    }
}

void QpxEffect::setParameter(int32_t index, float value) {
    if (effectRecord->setParameter != nullptr) {
        effectRecord->setParameter(effectRecord, index, value);
    }
}

void QpxEffect::clearFault() {
    hasFault = false;
    fault.clear();
}

void QpxEffect::recordFault(const char* text) {
    hasFault = true;
    fault = text != nullptr ? text : "";
}
