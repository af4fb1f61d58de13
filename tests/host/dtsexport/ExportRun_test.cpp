// The encoding run of an export on the built export handler: a monitor file the handler asks for
// that the checks did not name is refused by its name before the encoding, and nothing is left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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

// The export session's steps up to the encoding, with a plan whose layout is not the one the
// handler's settings code: the checks name the monitor files of 2/0, the handler writes those of 3/2.
TEST(ExportRun, AMonitorFileTheLayoutLacksIsRefusedByItsNameAndNothingIsLeft) {
    enctest::WorkDir work;
    std::string message;
    {
        OutputFiles files;  // as in the session: it outlives the handler and its context
        std::string error;
        auto host = ModuleHost::load(DTS_EXPORT_HANDLER_PATH, error);
        ASSERT_TRUE(host) << error;
        const auto handlerClass = host->findClass("AudioFileHandler");
        ASSERT_TRUE(handlerClass);
        HostRef<Corvane::IAudioFileHandler> handler =
            host->create<Corvane::IAudioFileHandler>(handlerClass->info.classId, Corvane::kAudioFileHandlerIID);
        ASSERT_TRUE(handler);
        auto context = HostRef<HostContext>::adopt(new ExportContext(files));
        ASSERT_EQ(handler->connectHost(static_cast<Corvane::IHostContext*>(context.get())), Corvane::kResultOk);

        ExportOptions options;
        options.handler = DTS_EXPORT_HANDLER_PATH;
        options.layout = "3/2";
        options.monitor = true;
        const auto source = makeDemoSource();
        ExportPlan plan;
        planRate(plan, options, source->rate());
        std::ostringstream messages;
        const ExportLog log(messages, true);
        const ExportSettings settings = planWithSettings(plan, handler.get(), options, *source, log);
        plan.layout = "2/0";
        plan.lfe = false;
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
    }
    EXPECT_NE(message.find("the export handler asked for a monitor file '"), std::string::npos) << message;
    EXPECT_NE(message.find("MonC.wav' that the layout does not have: no file was changed"), std::string::npos)
        << message;
    for (const auto& entry : std::filesystem::directory_iterator(work.File("")))
        EXPECT_EQ(entry.path().filename(), "DTSEncLib.log") << "left behind";
}

}  // namespace
