// DTSExportHandler.so loaded through the stand-in host, driven as a host drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interfaceids.h"
#include "ipluginterfaces.h"
#include "modulehost.h"

using namespace Corvane;
using namespace modulehost;

namespace {

// Calls a table slot directly, as a host built by another compiler does: the object pointer
// first, then the arguments.
template <typename R, typename... Args>
R callSlot(void* iface, int slot, Args... args) {
    using Operation = R (*)(void*, Args...);
    // An object with virtual functions starts with a pointer to its table, so one dereference
    // gives the table and slot counts its entries from 0.
    void** table = *static_cast<void***>(iface);
    // Nothing checks the cast: R and Args must match the real operation exactly.
    // callSlot<int32>(factory, 4) calls the fifth entry with the object pointer alone.
    return reinterpret_cast<Operation>(table[slot])(iface, args...);
}

// A failed load is only recorded here and a null host still comes back, so each caller asserts on
// the result before using it.
std::unique_ptr<ModuleHost> loadHandler() {
    std::string error;
    auto host = ModuleHost::load(DTS_EXPORT_HANDLER_PATH, error);
    EXPECT_TRUE(host) << error;
    return host;
}

}  // namespace

TEST(HandlerModule, LoadsOnlyByAbsolutePathAndNeedsTheFactoryEntry) {
    std::string error;
    EXPECT_EQ(ModuleHost::load("DTSExportHandler.so", error), nullptr);
    EXPECT_NE(error.find("not absolute"), std::string::npos);
    EXPECT_EQ(ModuleHost::load("/nonexistent/DTSExportHandler.so", error), nullptr);
    EXPECT_FALSE(error.empty());
    // The maths library is a real, loadable module, so this load gets past the path and opening
    // steps and stops at the missing entry. The exact comparison below also shows that the text of
    // the earlier failures is replaced, not added to.
    EXPECT_EQ(ModuleHost::load("/lib/x86_64-linux-gnu/libm.so.6", error), nullptr);
    EXPECT_EQ(error, "module has no GetPluginFactory");
}

TEST(HandlerModule, FactoryAnswersItsInformationAndOneAudioFileHandlerClass) {
    auto host = loadHandler();
    ASSERT_TRUE(host);
    IPluginFactory2* factory = host->factory();
    FactoryInfoRecord info{};
    ASSERT_EQ(factory->readFactoryInfo(&info), kResultOk);
    // strnlen returns the full array size when it finds no terminator, so the vendor must be
    // non-empty and the url must end inside its array.
    EXPECT_GT(strnlen(info.vendor, sizeof info.vendor), 0u);
    EXPECT_LT(strnlen(info.url, sizeof info.url), sizeof info.url);
    EXPECT_EQ(factory->classCount(), 1);
    const auto handlerClass = host->findClass("AudioFileHandler");
    ASSERT_TRUE(handlerClass);
    EXPECT_EQ(handlerClass->info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(handlerClass->version, "1.0.2.187");
    EXPECT_FALSE(host->findClass("AudioEffect"));
    ClassInfoRecord none{};
    // With one class, index 0 is the last valid one and 1 is the first out of range.
    EXPECT_EQ(factory->readClassInfo(1, &none), kInvalidArgument);
}

TEST(HandlerModule, OperationsAnswerAtTheirTablePositions) {
    auto host = loadHandler();
    ASSERT_TRUE(host);
    void* factory = host->factory();
    EXPECT_EQ(callSlot<int32>(factory, 4), 1);  // classCount
    ClassInfoRecord info{};
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    ASSERT_EQ((callSlot<tresult, int32, ClassInfoRecord*>(factory, 5, 0, &info)), kResultOk);
    EXPECT_STREQ(info.category, "AudioFileHandler");

    void* out = nullptr;
    ASSERT_EQ((callSlot<tresult, const uint8*, const uint8*, void**>(factory, 6, info.classId,
                                                                     kAudioFileHandlerIID.data(), &out)),
              kResultOk);
    FileTypeRecord type{};
    callSlot<void, FileTypeRecord*>(out, 5, &type);  // getFileType
    EXPECT_STREQ(type.name, "DTS File");
    EXPECT_EQ(callSlot<int32>(out, 9), 20);       // reserved9
    EXPECT_EQ(callSlot<void*>(out, 6), nullptr);  // createEncoder while not connected
    // The one reference came from the creation through slot 6. No HostRef holds it, so it is given
    // back by hand and the count must reach 0.
    EXPECT_EQ(callSlot<uint32>(out, 2), 0u);      // release
}

TEST(HandlerModule, CreatesTheHandlerByClassAndInterfaceAndCountsBackToZero) {
    auto host = loadHandler();
    ASSERT_TRUE(host);
    const auto handlerClass = host->findClass("AudioFileHandler");
    ASSERT_TRUE(handlerClass);
    const uint8* classId = handlerClass->info.classId;

    // Any non-null start value will do, and its own address is at hand: the null check after the
    // call then proves that a refused creation clears the pointer.
    void* out = &out;
    EXPECT_EQ(host->factory()->createObject(kHostContextIID.data(), kAudioFileHandlerIID.data(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    out = &out;
    // Here the class is known and the interface is not one the handler has; the call before had
    // the opposite mismatch. Both give the same answer.
    EXPECT_EQ(host->factory()->createObject(classId, kPlugViewIID.data(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);

    HostRef<IAudioFileHandler> handler = host->create<IAudioFileHandler>(classId, kAudioFileHandlerIID);
    ASSERT_TRUE(handler);
    void* base = nullptr;
    ASSERT_EQ(handler->queryInterface(kPluginBaseIID.data(), &base), kResultOk);
    EXPECT_EQ(base, handler.get());
    // The handler's own reference and the one from queryInterface make 2, so addRef answers 3. The
    // two releases then lead back to 1, held by handler.
    EXPECT_EQ(handler->addRef(), 3u);
    EXPECT_EQ(handler->release(), 2u);
    EXPECT_EQ(static_cast<IPluginBase*>(base)->release(), 1u);

    auto context = HostRef<HostContext>::adopt(new HostContext());
    EXPECT_EQ(handler->connectHost(nullptr), kInvalidArgument);
    ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
    EXPECT_EQ(context->addRef(), 2u);  // the module keeps no reference to the context
    context->release();
    EXPECT_EQ(handler->disconnectHost(), kResultOk);

    // detach takes the reference out of the HostRef, so this release is the only one and the
    // destructor does not release a second time.
    EXPECT_EQ(handler.detach()->release(), 0u);
    EXPECT_EQ(host->releaseFactory(), 0u);  // the last live object of the module is gone
}

TEST(HandlerModule, LoadingTwiceSharesTheOneFactory) {
    auto first = loadHandler();
    auto second = loadHandler();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->factory(), second->factory());
    // Each load holds a reference to the shared factory, 2 together, so the first release leaves 1
    // and the factory stays usable for the other host.
    EXPECT_EQ(second->releaseFactory(), 1u);
    EXPECT_EQ(first->releaseFactory(), 0u);
}
