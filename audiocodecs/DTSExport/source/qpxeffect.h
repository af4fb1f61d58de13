// One open effect instance: every request to the effect goes through here, and no exception of
// the effect leaves it.
#pragma once

#include <string>

#include "QpxProtocol.h"
#include "effecthosting.h"

class QpxEffect : public EffectRequestHandler {
public:
    // Takes over an opened record (openEffectInstance): marks the record as ours and resets the
    // shared time record.
    explicit QpxEffect(EffectRecord* record);
    QpxEffect(const QpxEffect&) = delete;
    QpxEffect& operator=(const QpxEffect&) = delete;
    // Closes the effect (which deletes itself) and frees the library with the last instance.
    virtual ~QpxEffect();

    // Requests the effect sends to its host, other than version and time: all answered 0.
    intptr_t onHostRequest(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // The effect's answer; 0 when the effect throws, and the fault is then recorded.
    intptr_t dispatch(EffectOpcode opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // The record's setParameter entry, called directly.
    void setParameter(int32_t index, float value);

    EffectRecord* record() const { return effectRecord; }
    int32_t flags() const { return effectRecord->flags; }

    // Asks the effect whether the request just made failed inside it (DTSEffectContract::Fault);
    // a fault it names is recorded as a thrown one is.
    void takeEffectFault();
    // Whether a request threw, or the effect named its fault, since the last clearFault, and what.
    bool faulted() const { return hasFault; }
    const std::string& faultText() const { return fault; }
    void clearFault();

private:
    void recordFault(const char* text);

    EffectRecord* effectRecord;
    bool hasFault = false;
    std::string fault;
};
