// The export settings' "EncoderView" through the real modules on the headless window system: it
// opens the DTS editor at 311 x 274 in the host's window, the settings' sample rate reaches it, and
// the view's end closes it.
#include <gtest/gtest.h>

#include "WindowSystem.h"
#include "interfaceids.h"
#include "hostcontext.h"
#include "hostparameter.h"
#include "hostref.h"
#include "modulehost.h"

using namespace Corvane;
using namespace modulehost;

namespace {

// Looks 5 px inside the host's top left corner. A child window covering that corner is found
// there; with none, the point hits the host itself and the answer is null.
ws::Window editorIn(ws::Window host) {
    ws::Window w = ws::windowAt({ws::screenRect(host).left + 5, ws::screenRect(host).top + 5});
    return w != host ? w : nullptr;
}

TEST(EncoderView, OpensTheEditorInTheHostsWindowAndClosesWithTheView) {
    ws::stage::reset();
    std::string error;
    auto module = ModuleHost::load(DTS_EXPORT_HANDLER_PATH, error);
    ASSERT_TRUE(module) << error;
    HostRef<IAudioFileHandler> handler =
        module->create<IAudioFileHandler>(module->findClass("AudioFileHandler")->info.classId, kAudioFileHandlerIID);
    auto context = HostRef<HostContext>::adopt(new HostContext());
    ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
    // 400 x 300, so the 311 x 274 editor fits inside with room to spare.
    ws::Window host = ws::createHostWindow("settings", {100, 100, 100 + 400, 100 + 300});
    {
        auto settings = HostRef<IAudioCodecSettings>::adopt(handler->createSettings());
        ASSERT_TRUE(settings);
        void* controller = nullptr;
        ASSERT_EQ(settings->queryInterface(kPlugControllerIID.data(), &controller), kResultOk);
        auto controls = HostRef<IPlugController>::adopt(static_cast<IPlugController*>(controller));
        IHostParameter* rate = nullptr;
        ASSERT_EQ(controls->findParameter("SampleRate", &rate), kResultOk);
        // Set before the view exists, so the text looked for below must come from the rate the
        // settings already held, not from a change made while the editor was open.
        static_cast<HostParameter*>(rate)->userSetValue(1);  // 48 kHz
        void* builder = nullptr;
        ASSERT_EQ(settings->queryInterface(kViewBuilderIID.data(), &builder), kResultOk);
        IPlugView* view = nullptr;
        ASSERT_EQ(static_cast<IViewBuilder*>(builder)->createView("EncoderView", nullptr, &view), kResultOk);
        static_cast<IViewBuilder*>(builder)->release();
        ViewRect rect{};
        view->getViewRect(&rect);
        EXPECT_EQ(rect.right - rect.left, 311);
        EXPECT_EQ(rect.bottom - rect.top, 274);
        // Creating the view and asking its size opens no window; this also shows that the probe
        // finds nothing in a bare host.
        EXPECT_EQ(editorIn(host), nullptr);
        ASSERT_EQ(view->attachToParent(host, nullptr), kResultOk);
        // Lets the editor handle its pending messages, painting among them, before its window and
        // the text log are examined.
        ws::processMessages();
        ws::Window editor = editorIn(host);
        ASSERT_NE(editor, nullptr) << "the editor opened in the host's window";
        EXPECT_EQ(ws::parentOf(editor), host);
        EXPECT_EQ(ws::screenRect(editor).width(), 311);
        EXPECT_EQ(ws::screenRect(editor).height(), 274);
        bool rateShown = false;
        for (const auto& t : ws::stage::textLog())
            rateShown |= t.text == "48 kHz";
        EXPECT_TRUE(rateShown) << "the settings told the effect behind the view 48 kHz";
        // Gives up only the test's own reference to the view.
        view->release();
        EXPECT_TRUE(ws::isWindow(editor)) << "the settings still hold the view";
        // This reference came from the settings through queryInterface and would keep them alive,
        // so it goes before the reset that has to end them.
        controls.reset();
        settings.reset();
        EXPECT_FALSE(ws::isWindow(editor)) << "the view's end closed the editor";
    }
    // Comes after the check above, because destroying the parent would take a leftover editor with
    // it.
    ws::destroyWindow(host);
    handler->disconnectHost();
}

}  // namespace
