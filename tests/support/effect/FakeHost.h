// A host request function for in-process tests: records every request, answers from a table.
#pragma once

#include <map>
#include <vector>

#include "QpxProtocol.h"

namespace FakeHost {

struct Request {
    EffectRecord* record;
    HostOpcode opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// Requests since the last reset, and the answer per opcode (0 when not listed).
std::vector<Request>& requests();
std::map<HostOpcode, intptr_t>& answers();
void reset();
intptr_t request(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
// The requests of one opcode, in order.
std::vector<Request> sent(HostOpcode opcode);

}  // namespace FakeHost
