// The host objects of sdkhost.h and the module they drive.
#include "sdkhost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace Corvane;

namespace sdkhost {

tresult Attributes::getValue(const char* key, AttributeValue* out) {
    const AttributeValue* stored = find(key);
    if (stored == nullptr || out == nullptr) {
        return kResultFalse;
    }
    *out = *stored;
    return kResultOk;
}

tresult Attributes::setValue(const char* key, const AttributeValue* value, int32 /*flags*/) {
    if (key == nullptr || value == nullptr) {
        return kInvalidArgument;
    }
    values[key] = *value;
    return kResultOk;
}

const AttributeValue* Attributes::find(const char* key) const {
    const auto at = key != nullptr ? values.find(key) : values.end();
    return at != values.end() ? &at->second : nullptr;
}

tresult MemoryStream::read(void* buffer, int32 size, int32* done) {
    const auto n =
        std::min(static_cast<std::size_t>(std::max(size, 0)), bytes.size() - std::min(position, bytes.size()));
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (done != nullptr) {
        *done = static_cast<int32>(n);
    }
    return kResultOk;
}

tresult MemoryStream::write(const void* buffer, int32 size, int32* done) {
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    if (bytes.size() < position + n) {
        bytes.resize(position + n);
    }
    std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    if (done != nullptr) {
        *done = size;
    }
    return kResultOk;
}

tresult MemoryStream::seek(int64 to, int32 mode, int64* result) {
    const int64 base = mode == kSeekEnd ? static_cast<int64>(bytes.size()) : mode == kSeekCurrent ? position : 0;
    if (base + to < 0) {
        return kInvalidArgument;
    }
    position = static_cast<std::size_t>(base + to);
    if (result != nullptr) {
        *result = static_cast<int64>(position);
    }
    return kResultOk;
}

tresult MemoryStream::tell(int64* at) {
    *at = static_cast<int64>(position);
    return kResultOk;
}

tresult FileStream::read(void* buffer, int32 size, int32* done) {
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(std::max(size, 0)), file);
    if (done != nullptr) {
        *done = static_cast<int32>(n);
    }
    return kResultOk;
}

tresult FileStream::write(const void* buffer, int32 size, int32* done) {
    const std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(std::max(size, 0)), file);
    if (done != nullptr) {
        *done = static_cast<int32>(n);
    }
    return n == static_cast<std::size_t>(size) ? kResultOk : kResultFailed;
}

tresult FileStream::seek(int64 to, int32 mode, int64* result) {
    const int whence = mode == kSeekEnd ? SEEK_END : mode == kSeekCurrent ? SEEK_CUR : SEEK_SET;
    if (std::fseek(file, static_cast<long>(to), whence) != 0) {
        return kResultFailed;
    }
    if (result != nullptr) {
        *result = std::ftell(file);
    }
    return kResultOk;
}

tresult FileStream::tell(int64* at) {
    *at = std::ftell(file);
    return kResultOk;
}

tresult Path::setText(const char* newText) {
    if (newText == nullptr) {
        return kInvalidArgument;
    }
    text = newText;
    return kResultOk;
}

tresult Path::clone(IHostPath** out) {
    *out = new (std::nothrow) Path(text);
    return *out != nullptr ? kResultOk : kResultFailed;
}

tresult Path::getText(char buffer[kHostPathTextSize]) {
    const std::size_t n = std::min<std::size_t>(text.size(), kHostPathTextSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return kResultOk;
}

// The paths the handler hands back are clones of this host's own.
tresult FileOpener::openFile(IHostPath* path, int32 mode, IHostStream** out) {
    *out = nullptr;
    if (path == nullptr || mode != kOpenWrite) {
        return kInvalidArgument;
    }
    const std::string& name = static_cast<Path*>(path)->text;
    names.push_back(name);
    std::FILE* file = std::fopen(name.c_str(), "w+b");
    if (file == nullptr) {
        return kResultFailed;
    }
    *out = new FileStream(file);
    return kResultOk;
}

tresult Context::createHostObject(const uint8 id[16], void** out) {
    *out = nullptr;
    if (isSameTUID(id, kHostFileOpenerIID)) {
        *out = static_cast<IHostFileOpener*>(new FileOpener(openedNames));
    } else if (isSameTUID(id, kHostMemoryStreamKind)) {
        *out = static_cast<IHostStream*>(new MemoryStream());
    } else if (isSameTUID(id, kHostCheckboxParameterKind) || isSameTUID(id, kHostOptionListParameterKind)) {
        *out = static_cast<IHostParameter*>(new Parameter(parameterStart));
    }
    return *out != nullptr ? kResultOk : kNoInterface;
}

Module::Module(const char* path) : library(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    using Entry = IPluginFactory* (*)();
    if (library != nullptr) {
        if (auto entry = reinterpret_cast<Entry>(dlsym(library, "GetPluginFactory"))) {
            pluginFactory = entry();
        }
    }
}

Module::~Module() {
    if (pluginFactory != nullptr) {
        pluginFactory->release();
    }
    if (library != nullptr) {
        dlclose(library);
    }
}

ClassInfoRecord Module::findClass(const char* category) const {
    ClassInfoRecord info{};
    for (int32 i = 0; pluginFactory != nullptr && i < pluginFactory->classCount(); ++i) {
        if (pluginFactory->readClassInfo(i, &info) == kResultOk && std::strcmp(info.category, category) == 0) {
            return info;
        }
    }
    return ClassInfoRecord{};
}

}  // namespace sdkhost
