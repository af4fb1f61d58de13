// A host request function for in-process tests: records every request, answers from a table.
#include "FakeHost.h"

namespace FakeHost {

// The function-local static is built on first use and shared by the whole process, so requests
// from one test stay until reset() clears them.
std::vector<Request>& requests() {
    static std::vector<Request> list;
    return list;
}

std::map<HostOpcode, intptr_t>& answers() {
    static std::map<HostOpcode, intptr_t> table;
    return table;
}

void reset() {
    requests().clear();
    answers().clear();
}

// Logs the request before looking up the answer, so opcodes without an answer are recorded too.
// ptr is kept as a bare pointer, not a copy of its data.
intptr_t request(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    auto code = static_cast<HostOpcode>(opcode);
    requests().push_back({record, code, index, value, ptr, opt});
    // find() rather than operator[], which would add an entry for each unlisted opcode.
    auto answer = answers().find(code);
    return answer == answers().end() ? 0 : answer->second;
}

std::vector<Request> sent(HostOpcode opcode) {
    std::vector<Request> matching;
    for (const Request& r : requests())
        if (r.opcode == opcode)
            matching.push_back(r);
    return matching;
}

}  // namespace FakeHost
