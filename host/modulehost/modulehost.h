// A stand-in host of the module architecture: loads a plug-in module by absolute path, reads its
// factory and creates its objects by class and interface identifier, as a host does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hostattributes.h"
#include "hostcontext.h"
#include "hostids.h"
#include "hostparameter.h"
#include "hostpath.h"
#include "hostref.h"
#include "hoststreams.h"
#include "ipluginterfaces.h"

namespace modulehost {

class ModuleHost {
public:
    // The module at an absolute path, with its factory; null and error set when it cannot be
    // loaded or has no usable GetPluginFactory.
    static std::unique_ptr<ModuleHost> load(const std::string& path, std::string& error);

    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;
    // Releases the factory, then unloads the module.
    ~ModuleHost();

    Corvane::IPluginFactory2* factory() const { return pluginFactory; }
    // The first class of the category, if the factory offers one.
    std::optional<Corvane::ClassInfoExRecord> findClass(const char* category) const;
    // createObject on the factory: the interface with one reference, or null.
    template <typename Interface>
    HostRef<Interface> create(const Corvane::uint8 classId[16], const Corvane::TUID& iid) const {
        void* out = nullptr;
        if (pluginFactory == nullptr || pluginFactory->createObject(classId, iid.data(), &out) != Corvane::kResultOk) {
            return {};
        }
        return HostRef<Interface>::adopt(static_cast<Interface*>(out));
    }
    // The answer of the factory's last release (0 when it was destroyed), once the host let it go.
    Corvane::uint32 releaseFactory();

private:
    ModuleHost(void* handle, Corvane::IPluginFactory2* factory);

    void* library;
    Corvane::IPluginFactory2* pluginFactory;
};

}  // namespace modulehost
