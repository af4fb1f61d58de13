// The module's factory, its class and the base classes of the handler, called in process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RefCount.h"
#include "audiocodecsettings.h"
#include "audioencoder.h"
#include "dtsfilehandler.h"
#include "fobject.h"
#include "ihostservices.h"
#include "interfaceids.h"
#include "hostcontext.h"
#include "hostref.h"
#include "hoststreams.h"
#include "modulestate.h"
#include "objectcounter.h"
#include "pluginfactory.h"
#include "pluginview.h"

// Calls the module's factory, its handler and the base classes for views, settings and encoders
// directly, with small host fakes where a host is needed. The handler is reached through
// GetPluginFactory and createObject, while views, settings and encoders are made with new.
// Reference counts are the common thread: release returns the count that is left, and 0 means the
// object is gone. The fixture compares the number of live objects before and after each test, so
// every reference a test takes must be given back before its body ends.
extern "C" Corvane::IPluginFactory* GetPluginFactory();

using namespace Corvane;
using modulehost::HostContext;
using modulehost::HostRef;
using modulehost::MemoryStream;

namespace {

using enctest::countOf;

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override { liveBefore = ObjectCounter::count(); }
    // Runs after the test body's locals are destroyed, so what a HostRef held is already released
    // here. A raw pointer left unreleased shows up as a higher count.
    void TearDown() override { EXPECT_EQ(ObjectCounter::count(), liveBefore); }
    int32 liveBefore = 0;
};

// A view of the host's skin loader, made by FakeSkinContext.
class FakeView : public CPluginView {};

// Records what the settings ask of a skin loader and answers with success. The three FUnknown
// methods forward to FObject, so a call through either base reaches the same reference count.
class FakeSkinLoader : public FObject, public IHostSkinLoader {
public:
    tresult queryInterface(const uint8 iid[16], void** out) override { return FObject::queryInterface(iid, out); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult loadSkin(const void* module, const char* name) override {
        loadedModule = module;
        loadedName = name;
        return kResultOk;
    }
    // The new view's creation reference passes to the caller, who has to release it.
    tresult createTemplateView(const char* name, IPlugController* controller, IPlugView** out) override {
        templateName = name;
        viewController = controller;
        *out = new FakeView();
        return kResultOk;
    }
    const void* loadedModule = nullptr;
    std::string loadedName;
    std::string templateName;
    IPlugController* viewController = nullptr;
};

class FakeSkinContext : public FObject, public IHostContext {
public:
    tresult queryInterface(const uint8 iid[16], void** out) override { return FObject::queryInterface(iid, out); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Clears out before looking at the id, so a refused request leaves null and no stale pointer.
    // A granted one adds a reference for the caller; the loader's own creation reference stays
    // with this context.
    tresult createHostObject(const uint8 id[16], void** out) override {
        *out = nullptr;
        if (!isSameTUID(id, kHostSkinLoaderIID)) {
            return kNoInterface;
        }
        loader->addRef();
        *out = static_cast<IHostSkinLoader*>(loader);
        return kResultOk;
    }
    FakeSkinLoader* loader = new FakeSkinLoader();

private:
    // Gives back the creation reference from the member initializer. Being private, the destructor
    // is reached through release and not through a delete in a test.
    ~FakeSkinContext() override { loader->release(); }
};

class TestSettings : public AudioCodecSettings {
public:
    using AudioCodecSettings::AudioCodecSettings;
    using AudioCodecSettings::parameters;
};

// Puts held into the base's extra member without adding a reference. The base gives one up when it
// is destroyed, so the creator must add that reference first.
class TestEncoder : public AudioEncoder {
public:
    explicit TestEncoder(FUnknown* held) { extra = held; }
    IHostStream* stream() const { return outputStream; }
};

}  // namespace

TEST_F(FactoryTest, OneFactoryPerModuleCountedAmongLiveObjects) {
    IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(ObjectCounter::count(), liveBefore + 1);
    EXPECT_EQ(GetPluginFactory(), factory);
    // The first call made the factory with one reference, and the second returned the same object
    // with one more.
    EXPECT_EQ(countOf(factory), 2u);
    void* second = nullptr;
    ASSERT_EQ(factory->queryInterface(kPluginFactory2IID.data(), &second), kResultOk);
    // The extended interface has the same address, and the query raised the count to 3, hence the
    // releases down through 2 and 1 to 0.
    EXPECT_EQ(second, factory);
    EXPECT_EQ(factory->release(), 2u);
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(factory->release(), 0u);
    // The last release also clears the module's pointer; otherwise the next GetPluginFactory would
    // return a destroyed object.
    EXPECT_EQ(CPluginFactory::instance(), nullptr);
    IPluginFactory* again = GetPluginFactory();  // a new one after the last release
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->release(), 0u);
}

TEST_F(FactoryTest, ClassRecordsOfTheOneClass) {
    auto factory = HostRef<IPluginFactory>::adopt(GetPluginFactory());
    auto* factory2 = static_cast<IPluginFactory2*>(factory.get());
    EXPECT_EQ(factory->classCount(), 1);
    ClassInfoRecord info{};
    EXPECT_EQ(factory->readClassInfo(1, &info), kInvalidArgument);
    EXPECT_EQ(factory->readClassInfo(-1, &info), kInvalidArgument);
    EXPECT_EQ(factory->readClassInfo(0, nullptr), kInvalidArgument);
    ASSERT_EQ(factory->readClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.category, "AudioFileHandler");
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(std::memcmp(info.classId, kDTSFileHandlerClassId.data(), 16), 0);

    ClassInfoExRecord ex{};
    ASSERT_EQ(factory2->readClassInfoEx(0, &ex), kResultOk);
    EXPECT_EQ(ex.classFlags, 4);
    EXPECT_STREQ(ex.version, "1.0.2.187");
    EXPECT_STREQ(ex.sdkVersion, "1.0");
    EXPECT_STREQ(ex.subCategories, "");
    EXPECT_STREQ(ex.vendor, "");
    FactoryInfoRecord vendor{};
    EXPECT_EQ(factory->readFactoryInfo(&vendor), kResultOk);
    EXPECT_NE(vendor.vendor[0], '\0');
    EXPECT_EQ(factory->readFactoryInfo(nullptr), kResultOk);
}

TEST_F(FactoryTest, CreateObjectByClassAndInterface) {
    auto factory = HostRef<IPluginFactory>::adopt(GetPluginFactory());
    void* out = &out;
    EXPECT_EQ(factory->createObject(kPlugViewIID.data(), kAudioFileHandlerIID.data(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    out = &out;
    EXPECT_EQ(factory->createObject(kDTSFileHandlerClassId.data(), kAudioEncoderIID.data(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    for (const TUID& iid : {kAudioFileHandlerIID, kPluginBaseIID, kFUnknownIID, kFObjectClassId}) {
        ASSERT_EQ(factory->createObject(kDTSFileHandlerClassId.data(), iid.data(), &out), kResultOk);
        auto* handler = static_cast<FUnknown*>(out);
        EXPECT_EQ(countOf(handler), 1u);  // the creation reference was handed back
        EXPECT_EQ(handler->release(), 0u);
    }
}

TEST_F(FactoryTest, FileHandlerDefaultsAndConnection) {
    auto factory = HostRef<IPluginFactory>::adopt(GetPluginFactory());
    void* out = nullptr;
    ASSERT_EQ(factory->createObject(kDTSFileHandlerClassId.data(), kAudioFileHandlerIID.data(), &out), kResultOk);
    auto handler = HostRef<IAudioFileHandler>::adopt(static_cast<IAudioFileHandler*>(out));

    FileTypeRecord type{};
    handler->getFileType(&type);
    EXPECT_STREQ(type.extension, "dts");
    EXPECT_STREQ(type.name, "DTS File");
    EXPECT_EQ(handler->reserved9(), 20);
    EXPECT_EQ(handler->reserved7(), nullptr);

    auto* dts = static_cast<DTSFileHandler*>(handler.get());
    EXPECT_FALSE(dts->isConnected());
    EXPECT_EQ(handler->connectHost(nullptr), kInvalidArgument);
    auto notAContext = HostRef<MemoryStream>::adopt(new MemoryStream());
    EXPECT_EQ(handler->connectHost(static_cast<IHostStream*>(notAContext.get())), kInvalidArgument);
    EXPECT_EQ(gHostContext.load(), nullptr);

    auto context = HostRef<HostContext>::adopt(new HostContext());
    ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
    EXPECT_TRUE(dts->isConnected());
    EXPECT_EQ(gHostContext.load(), static_cast<IHostContext*>(context.get()));
    EXPECT_EQ(countOf(context.get()), 1u);  // kept without a reference
    EXPECT_EQ(handler->disconnectHost(), kResultOk);
    EXPECT_EQ(gHostContext.load(), nullptr);

    // A later connection with an object that is no context leaves the module without one.
    ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
    EXPECT_EQ(handler->connectHost(static_cast<IHostStream*>(notAContext.get())), kInvalidArgument);
    EXPECT_EQ(gHostContext.load(), nullptr);
}

TEST_F(FactoryTest, PluginViewDefaultAnswers) {
    auto* view = new FakeView();
    EXPECT_EQ(ObjectCounter::count(), liveBefore + 1);
    EXPECT_EQ(view->reserved3(), kNotImplemented);
    for (tresult answer : {view->reserved6(), view->reserved7(), view->reserved8(), view->reserved11(),
                           view->reserved12(), view->reserved13(), view->reserved14()}) {
        EXPECT_EQ(answer, kResultFalse);
    }
    ViewRect rect{1, 2, 3, 4};
    EXPECT_EQ(view->getViewRect(nullptr), kInvalidArgument);
    EXPECT_EQ(view->setViewRect(&rect), kResultOk);
    // A null rectangle is accepted but changes nothing: right still reads 3 from the call before.
    EXPECT_EQ(view->setViewRect(nullptr), kResultOk);
    ViewRect read{};
    ASSERT_EQ(view->getViewRect(&read), kResultOk);
    EXPECT_EQ(read.right, 3);
    int window = 0;
    EXPECT_EQ(view->attachToParent(&window, nullptr), kResultOk);
    EXPECT_EQ(view->getParent(), &window);
    EXPECT_EQ(view->detachFromParent(), kResultOk);
    EXPECT_EQ(view->getParent(), nullptr);
    void* out = nullptr;
    EXPECT_EQ(view->queryInterface(kAudioEncoderIID.data(), &out), kNoInterface);
    ASSERT_EQ(view->queryInterface(kPlugViewIID.data(), &out), kResultOk);
    // The refused query added no reference and the granted one did, so the count goes from 2 to 1
    // and then to 0.
    EXPECT_EQ(view->release(), 1u);
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(FactoryTest, SettingsWithoutSkinLoader) {
    auto context = HostRef<HostContext>::adopt(new HostContext());
    auto* settings = new TestSettings(context.get());
    EXPECT_EQ(countOf(context.get()), 3u);  // the settings and its container
    IPlugView* view = nullptr;
    EXPECT_EQ(settings->createView("Settings", nullptr, &view), kResultFalse);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(settings->testCondition("asWaveFile"), kResultFalse);
    EXPECT_EQ(settings->store(nullptr), kResultOk);
    EXPECT_EQ(settings->parameterChanged(nullptr, 100), kResultOk);

    IHostParameter* added = settings->parameters().addCheckbox(101, "AddWaveHeader");
    IHostParameter* found = nullptr;
    EXPECT_EQ(settings->findParameter("AddWaveHeader", &found), kResultOk);
    EXPECT_EQ(found, added);
    EXPECT_EQ(settings->findParameter("Missing", &found), kResultFalse);
    EXPECT_EQ(found, nullptr);

    auto stream = HostRef<IHostStream>::adopt(settings->createMemoryStream());
    ASSERT_TRUE(stream);
    EXPECT_EQ(countOf(stream.get()), 1u);
    context->refuse(kHostMemoryStreamKind);
    EXPECT_EQ(settings->createMemoryStream(), nullptr);

    // Each interface reaches the one object and its one count.
    void* controller = nullptr;
    void* builder = nullptr;
    ASSERT_EQ(settings->queryInterface(kPlugControllerIID.data(), &controller), kResultOk);
    ASSERT_EQ(settings->queryInterface(kViewBuilderIID.data(), &builder), kResultOk);
    EXPECT_NE(controller, builder);
    EXPECT_EQ(static_cast<IViewBuilder*>(builder)->release(), 2u);
    EXPECT_EQ(static_cast<IPlugController*>(controller)->release(), 1u);
    EXPECT_EQ(static_cast<IAudioCodecSettings*>(settings)->release(), 0u);
    EXPECT_EQ(countOf(context.get()), 1u);
}

TEST_F(FactoryTest, SettingsViewComesFromTheSkinLoader) {
    auto* context = new FakeSkinContext();
    auto* settings = new TestSettings(context);
    // The skin is loaded during construction, before any view is requested.
    EXPECT_EQ(context->loader->loadedName, "skin.xml");
    EXPECT_EQ(context->loader->loadedModule, gModuleHandle);
    IPlugView* view = nullptr;
    // The view name is case-sensitive: the lower-case form is refused, and the exact one is mapped
    // to the template AudioCodecSettings.
    EXPECT_EQ(settings->createView("settings", nullptr, &view), kResultFalse);
    ASSERT_EQ(settings->createView("Settings", nullptr, &view), kResultOk);
    EXPECT_EQ(context->loader->templateName, "AudioCodecSettings");
    EXPECT_EQ(context->loader->viewController, static_cast<IPlugController*>(settings));
    EXPECT_EQ(view->release(), 0u);
    settings->release();
    // Reaches 0 only because the settings went first and returned their references. The context's
    // destructor then releases the loader.
    EXPECT_EQ(context->release(), 0u);
}

TEST_F(FactoryTest, EncoderDefaults) {
    auto held = HostRef<MemoryStream>::adopt(new MemoryStream());
    auto output = HostRef<MemoryStream>::adopt(new MemoryStream());
    auto* encoder = new TestEncoder(static_cast<IHostStream*>(held.get()));
    held->addRef();  // the reference the encoder holds
    EXPECT_EQ(encoder->open(output.get(), nullptr), kResultOk);
    EXPECT_EQ(encoder->stream(), output.get());
    EXPECT_EQ(encoder->reserved4(nullptr, nullptr), kNotImplemented);
    EXPECT_EQ(encoder->write(nullptr, 10), -1);
    EXPECT_EQ(encoder->close(), kResultOk);
    EXPECT_EQ(encoder->stream(), nullptr);
    void* out = nullptr;
    ASSERT_EQ(encoder->queryInterface(kAudioEncoderIID.data(), &out), kResultOk);
    EXPECT_EQ(static_cast<IAudioEncoder*>(out)->release(), 1u);
    EXPECT_EQ(countOf(held.get()), 2u);
    EXPECT_EQ(encoder->release(), 0u);
    EXPECT_EQ(countOf(held.get()), 1u);
}
