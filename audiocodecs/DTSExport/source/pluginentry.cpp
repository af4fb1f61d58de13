// The module's one export: the plug-in factory, made on the first call.
#include <new>

#include "handlerrecords.h"
#include "pluginfactory.h"

using namespace Corvane;

extern "C" __attribute__((visibility("default"))) IPluginFactory* GetPluginFactory() {
    if (CPluginFactory* factory = CPluginFactory::instance()) {
        factory->addRef();
        return factory;
    }
    auto* factory = new (std::nothrow) CPluginFactory(handlerFactoryInfo());
    if (factory == nullptr) {
        return nullptr;
    }
    factory->registerClass(dtsFileHandlerClassInfo(), createDTSFileHandler, nullptr);
    CPluginFactory::setInstance(factory);
    return factory;
}
