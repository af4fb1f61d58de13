// Effect library loading and the handler's host request function.
#include "effecthosting.h"

#include <cstring>
#include <mutex>
#include <string>

#include "modulestate.h"

// Finds, loads and counts users of the effect library, and answers the requests its effects make
// of their host. The first openEffectInstance loads the library from the handler's own folder
// unless loadEffectLibrary already has, and closing the last counted instance frees it. One lock
// covers the module record together with the effects' entry, Open and Close calls. A second covers
// writes to the shared time record, while handleHostRequest takes neither, so an effect can call
// it during its own opening.
EffectModuleRecord gEffectModule = {"TaveloDTSEncoder", nullptr, 0};
HostTimeRecord gHostTimeRecord{};

namespace {

std::mutex gModuleLock;    // gEffectModule, and the effects' opening and closing
std::mutex gTimeInfoLock;  // the writers of gHostTimeRecord

constexpr uint32_t kFirstNameBuffer = 2048;
constexpr uint32_t kLongestName = 1u << 20;

// The handler's own file name, however long.
std::string ownModuleFileName() {
    for (uint32_t size = kFirstNameBuffer; size <= kLongestName; size *= 2) {
        std::string buffer(size, '\0');
        const uint32_t length = win::GetModuleFileNameA(gModuleHandle, buffer.data(), size);
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size is taken as a cut name, so 2048 bytes filled
        // completely leads to a retry with 4096.
        if (length < size) {
            buffer.resize(length);
            return buffer;
        }
    }
    return {};
}

// Unloads the effect library when the handler itself goes.
struct LibraryUnloader {
    // gModuleLock is defined earlier in this file, so it still exists when this destructor locks
    // it.
    ~LibraryUnloader() { unloadEffectLibrary(); }
} gLibraryUnloader;

void freeEffectLibrary() {
    win::FreeLibrary(gEffectModule.handle);
    gEffectModule.handle = nullptr;
}

void freeLoadedLibrary() {
    if (gEffectModule.handle != nullptr) {
        freeEffectLibrary();
    }
}

bool loadLibraryBesideHandler() {
    if (gEffectModule.handle != nullptr) {
        return false;
    }
    const std::string own = ownModuleFileName();
    const std::size_t slash = own.find_last_of('/');
    if (own.empty() || own.front() != '/' || slash == std::string::npos) {
        return false;
    }
    // Keeps the slash: "/a/b/handler.so" gives "/a/b/" plus the library's name.
    const std::string path = own.substr(0, slash + 1) + gEffectModule.name;
    gEffectModule.handle = win::LoadLibraryA(path.c_str());
    return gEffectModule.handle != nullptr;
}

EffectEntryFn findEntry() {
    win::FARPROC entry = win::GetProcAddress(gEffectModule.handle, "QPXPluginMain");
    if (entry == nullptr) {
        entry = win::GetProcAddress(gEffectModule.handle, "main");
    }
    return reinterpret_cast<EffectEntryFn>(entry);
}

}  // namespace

bool loadEffectLibrary() {
    const std::lock_guard<std::mutex> lock(gModuleLock);
    return loadLibraryBesideHandler();
}

EffectRecord* openEffectInstance() {
    const std::lock_guard<std::mutex> lock(gModuleLock);
    // The handle is tested before loading because the loader answers false for a library that is
    // already loaded.
    if (gEffectModule.openInstances == 0 && gEffectModule.handle == nullptr && !loadLibraryBesideHandler()) {
        return nullptr;
    }
    const EffectEntryFn entry = findEntry();
    EffectRecord* record = entry != nullptr ? entry(handleHostRequest) : nullptr;
    if (record != nullptr && record->dispatcher != nullptr) {
        record->dispatcher(record, static_cast<int32_t>(EffectOpcode::Open), 0, 0, nullptr, 0.0f);
        ++gEffectModule.openInstances;
        return record;
    }
    // Frees only when no other instance runs the library's code; the handle cannot be null here.
    if (gEffectModule.openInstances == 0) {
        freeEffectLibrary();
    }
    return nullptr;
}

void closeEffectInstance(EffectRecord* record) {
    const std::lock_guard<std::mutex> lock(gModuleLock);
    // Close runs before the count drops, since the dispatcher's code lives in the library that may
    // be freed next.
    record->dispatcher(record, static_cast<int32_t>(EffectOpcode::Close), 0, 0, nullptr, 0.0f);
    if (--gEffectModule.openInstances <= 0) {
        gEffectModule.openInstances = 0;
        freeLoadedLibrary();
    }
}

void unloadEffectLibrary() {
    const std::lock_guard<std::mutex> lock(gModuleLock);
    freeLoadedLibrary();
}

void resetHostTimeRecord() {
    const std::lock_guard<std::mutex> lock(gTimeInfoLock);
    gHostTimeRecord = HostTimeRecord{};
    gHostTimeRecord.sampleRate = 44100.0;
    gHostTimeRecord.timeKind = 3;
    gHostTimeRecord.flags = 0x4000;
}

// Holds until the next resetHostTimeRecord, which puts 44100 back for every effect.
void setHostTimeRate(double rate) {
    const std::lock_guard<std::mutex> lock(gTimeInfoLock);
    gHostTimeRecord.sampleRate = rate;
}

intptr_t handleHostRequest(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (opcode == static_cast<int32_t>(HostOpcode::GetHostVersion)) {
        return HostVersionAnswer;
    }
    if (opcode == static_cast<int32_t>(HostOpcode::GetTimeInfo)) {
        return reinterpret_cast<intptr_t>(&gHostTimeRecord);
    }
    // Requests made before QpxEffect has stored itself in hostData, such as during Open, get 0 if
    // that field is null.
    if (record == nullptr || record->hostData == nullptr) {
        return 0;
    }
    // The void pointer must have been stored as an EffectRequestHandler*, because this cast
    // adjusts no address.
    return static_cast<EffectRequestHandler*>(record->hostData)->onHostRequest(opcode, index, value, ptr, opt);
}
