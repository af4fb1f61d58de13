// Stand-in host of the QPX effect interface: the request function, guarded buffers, library loading.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "QpxEffectHost.h"

namespace effecthost {

namespace {

// Answers the calls an effect makes into its host, and supplies the fenced buffers and loaded
// libraries used to drive it. Each request is logged first and then answered from the switches in
// hostAnswers() or with a time record. The log, the switches and the fallback time record are
// function-local statics, so they are shared by the whole process and carry over from one effect
// to the next.
HostTimeRecord& sharedTimeRecord() {
    static HostTimeRecord record{};
    return record;
}

}  // namespace

HostAnswers& hostAnswers() {
    static HostAnswers answers;
    return answers;
}

std::vector<HostRequest>& hostRequestLog() {
    static std::vector<HostRequest> log;
    return log;
}

intptr_t standInHostRequest(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    hostRequestLog().push_back({record, opcode, index, value, ptr, opt});
    switch (static_cast<HostOpcode>(opcode)) {
    case HostOpcode::GetHostVersion: return HostVersionAnswer;
    case HostOpcode::GetTimeInfo: {
        // A null record or an unset hostData leads to the shared record, so the effect gets a
        // usable pointer either way. A hostData that is set must point to a HostedEffect.
        auto* instance = record ? static_cast<HostedEffect*>(record->hostData) : nullptr;
        return reinterpret_cast<intptr_t>(instance ? &instance->timeRecord() : &sharedTimeRecord());
    }
    case HostOpcode::QueryHostFeature:
        return hostAnswers().sizeWindow && ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case HostOpcode::ResizeWindow: return hostAnswers().sizeWindow ? 1 : 0;
    default: return 0;
    }
}

GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill) : size_(size), bytes_(size + 2 * Guard, Pattern) {
    // The vector starts out as Pattern throughout, so filling just the middle leaves the fences:
    // size 9 allocates 73 bytes and fills bytes 32 to 40.
    std::fill(data(), data() + size, fill);
}

bool GuardedBuffer::intact() const {
    auto isPattern = [](uint8_t b) { return b == Pattern; };
    return std::all_of(bytes_.begin(), bytes_.begin() + Guard, isPattern) &&
           std::all_of(bytes_.end() - Guard, bytes_.end(), isPattern);
}

std::shared_ptr<EffectLibrary> EffectLibrary::load(const std::string& path, std::string* error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = dlerror();
        return nullptr;
    }
    for (const char* name : {"QPXPluginMain", "main"}) {
        // The first name found wins. The new object takes over the handle and closes it in its
        // destructor; the path without an entry closes it below.
        if (void* symbol = dlsym(handle, name))
            return std::shared_ptr<EffectLibrary>(
                new EffectLibrary(handle, reinterpret_cast<EffectEntryFn>(symbol), name));
    }
    if (error)
        *error = "no entry \"QPXPluginMain\" or \"main\" in " + path;
    dlclose(handle);
    return nullptr;
}

EffectLibrary::~EffectLibrary() {
    dlclose(handle_);
}

}  // namespace effecthost
