// The encoding run of an export on the built export handler: a monitor file the handler asks for
// that the checks did not name is refused by its name before the encoding, an encoder refused
// because another stream of the process is encoding says so, and nothing is left either way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "TestEnv.h"
#include "exportchecks.h"
#include "exportfailure.h"
#include "exportrun.h"
#include "interfaceids.h"
#include "modulehost.h"
#include "outputfiles.h"

namespace {

using namespace modulehost;

// The export session's steps up to the encoding, on the built handler; adjust changes the plan
// after the settings were made from it, before the checks and the run.
class ExportRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        host = ModuleHost::load(DTS_EXPORT_HANDLER_PATH, error);
        ASSERT_TRUE(host) << error;
    }

    // A new handler of the module, connected to the context.
    HostRef<Corvane::IAudioFileHandler> connectedHandler(HostContext* context) const {
        const auto handlerClass = host->findClass("AudioFileHandler");
        EXPECT_TRUE(handlerClass);
        if (!handlerClass)
            return {};
        HostRef<Corvane::IAudioFileHandler> handler =
            host->create<Corvane::IAudioFileHandler>(handlerClass->info.classId, Corvane::kAudioFileHandlerIID);
        EXPECT_EQ(handler->connectHost(static_cast<Corvane::IHostContext*>(context)), Corvane::kResultOk);
        return handler;
    }

    std::string runExport(const ExportOptions& options, const std::function<void(ExportPlan&)>& adjust) const {
        std::string message;
        OutputFiles files;  // as in the session: it outlives the handler and its context
        auto context = HostRef<HostContext>::adopt(new ExportContext(files));
        HostRef<Corvane::IAudioFileHandler> handler = connectedHandler(context.get());
        if (!handler)
            return "no handler";
        const auto source = makeDemoSource();
        ExportPlan plan;
        planRate(plan, options, source->rate());
        std::ostringstream messages;
        const ExportLog log(messages, true);
        const ExportSettings settings = planWithSettings(plan, handler.get(), options, *source, log);
        adjust(plan);
        ExportNames names;
        checkExport(options, "out.dts", plan, *source, names);
        ExportStaging staging(files, "out.dts", "");
        staging.stage(names, log);
        try {
            runEncoder(handler.get(), settings.attributes.get(), options, plan, *source, staging, log);
        } catch (const ExportFailure& failure) {
            message = failure.message;
        }
        handler->disconnectHost();
        return message;
    }

    void expectNothingLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(work.File("")))
            EXPECT_EQ(entry.path().filename(), "DTSEncLib.log") << "left behind";
    }

    enctest::WorkDir work;
    std::unique_ptr<ModuleHost> host;
};

// A plan whose layout is not the one the handler's settings code: the checks name the monitor files
// of 2/0, the handler writes those of 3/2.
TEST_F(ExportRun, AMonitorFileTheLayoutLacksIsRefusedByItsNameAndNothingIsLeft) {
    ExportOptions options;
    options.handler = DTS_EXPORT_HANDLER_PATH;
    options.layout = "3/2";
    options.monitor = true;
    const std::string message = runExport(options, [](ExportPlan& plan) {
        plan.layout = "2/0";
        plan.lfe = false;
    });
    EXPECT_NE(message.find("the export handler asked for a monitor file '"), std::string::npos) << message;
    EXPECT_NE(message.find("MonC.wav' that the layout does not have: no file was changed"), std::string::npos)
        << message;
    expectNothingLeft();
}

// Another encoder of the process (a host's other export) holds the encoder's one stream.
TEST_F(ExportRun, AnotherStreamEncodingInTheProcessIsNamedAndNothingIsLeft) {
    auto context = HostRef<HostContext>::adopt(new HostContext());
    HostRef<Corvane::IAudioFileHandler> handler = connectedHandler(context.get());
    ASSERT_TRUE(handler);
    auto encoder = HostRef<Corvane::IAudioEncoder>::adopt(handler->createEncoder());
    ASSERT_TRUE(encoder);
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    attributes->setInteger("AudioSampleSize", 32);
    attributes->setFloat("AudioSampleRate", 48000);
    attributes->setInteger("AudioChannels", 6);
    auto path = HostRef<HostPath>::adopt(new HostPath(work.File("other")));
    attributes->setObject("FilePath", static_cast<Corvane::IHostPath*>(path.get()));
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(encoder->open(static_cast<Corvane::IHostStream*>(stream.get()), attributes.get()), Corvane::kResultOk);

    ExportOptions options;
    options.handler = DTS_EXPORT_HANDLER_PATH;
    const std::string message = runExport(options, [](ExportPlan&) {});
    EXPECT_EQ(message, "another DTS stream is already encoding in this process: no file was changed");
    expectNothingLeft();
    EXPECT_EQ(encoder->close(), Corvane::kResultOk);
    handler->disconnectHost();
}

}  // namespace
