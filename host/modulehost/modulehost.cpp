// ModuleHost: dlopen by absolute path, GetPluginFactory, and the factory's second interface.
#include "modulehost.h"

#include <dlfcn.h>

#include <cstring>

#include "interfaceids.h"

namespace modulehost {

using namespace Corvane;

namespace {

using GetPluginFactoryFn = IPluginFactory* (*)();

// Loads a plug-in library, obtains its factory through the exported entry point and holds both
// until the host object goes. Each failing step in load sets the error text and gives back what
// earlier steps took. The factory's code lives in the library, so its reference must be released
// before dlclose. Once the factory is released early, findClass finds nothing and a second release
// answers 0.
std::string loaderError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown loader error";
}

}  // namespace

std::unique_ptr<ModuleHost> ModuleHost::load(const std::string& path, std::string& error) {
    if (path.empty() || path.front() != '/') {
        error = "module path is not absolute: " + path;
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols from satisfying libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = loaderError();
        return nullptr;
    }
    auto entry = reinterpret_cast<GetPluginFactoryFn>(dlsym(handle, "GetPluginFactory"));
    IPluginFactory* factory = entry != nullptr ? entry() : nullptr;
    void* second = nullptr;
    if (factory == nullptr || factory->queryInterface(kPluginFactory2IID.data(), &second) != kResultOk) {
        error = entry == nullptr ? "module has no GetPluginFactory" : "module gave no plug-in factory";
        // A factory that exists but lacks the second interface still holds a reference, which must
        // go while its code is mapped.
        if (factory != nullptr) {
            factory->release();
        }
        dlclose(handle);
        return nullptr;
    }
    factory->release();  // the query's reference stands for the host's
    return std::unique_ptr<ModuleHost>(new ModuleHost(handle, static_cast<IPluginFactory2*>(second)));
}

ModuleHost::ModuleHost(void* handle, IPluginFactory2* factory) : library(handle), pluginFactory(factory) {}

ModuleHost::~ModuleHost() {
    releaseFactory();
    dlclose(library);
}

uint32 ModuleHost::releaseFactory() {
    const uint32 answer = pluginFactory != nullptr ? pluginFactory->release() : 0;
    pluginFactory = nullptr;
    return answer;
}

std::optional<ClassInfoExRecord> ModuleHost::findClass(const char* category) const {
    for (int32 i = 0; pluginFactory != nullptr && i < pluginFactory->classCount(); ++i) {
        ClassInfoExRecord info{};
        // The comparison is bounded by the field's size, so a category that fills the field
        // without a terminator is not read past its end.
        if (pluginFactory->readClassInfoEx(i, &info) == kResultOk &&
            strncmp(info.info.category, category, sizeof info.info.category) == 0) {
            return info;
        }
    }
    return std::nullopt;
}

}  // namespace modulehost
