// DTSExportSettings: the interlocks as (state, change) -> state, the stored keys, load, views.
#include <gtest/gtest.h>

#include <numeric>

#include "FakeEffectFixture.h"
#include "dtsexportsettings.h"
#include "handlerrecords.h"
#include "interfaceids.h"
#include "hostattributes.h"
#include "hostcontext.h"
#include "hostparameter.h"
#include "hostref.h"
#include "hoststreams.h"
#include "pluginview.h"

using namespace Corvane;
using namespace modulehost;

namespace {

// Header, 44.1 kHz header, sample-rate entry (1 = 48 kHz), .cpt.
struct State {
    int32 header, use441, rate48, cpt;
    // Compares the four controls together, so a case also fails when a change moves a control it
    // should have left alone.
    bool operator==(const State&) const = default;
};

// GoogleTest picks this up to print both states by field when a comparison fails, instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << "{header " << s.header << ", use441 " << s.use441 << ", 48k " << s.rate48 << ", cpt " << s.cpt << "}";
}

class ExportSettings : public FakeEffectTest {
protected:
    void SetUp() override {
        FakeEffectTest::SetUp();
        context = HostRef<HostContext>::adopt(new HostContext());
        handler = HostRef<IAudioFileHandler>::adopt(static_cast<IAudioFileHandler*>(createDTSFileHandler(nullptr)));
        ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
        settings = HostRef<DTSExportSettings>::adopt(static_cast<DTSExportSettings*>(handler->createSettings()));
        ASSERT_TRUE(settings);
    }
    void TearDown() override {
        settings.reset();
        handler->disconnectHost();
        handler.reset();
        context.reset();
        FakeEffectTest::TearDown();
    }
    HostParameter* parameter(const char* key) {
        IHostParameter* found = nullptr;
        EXPECT_EQ(settings->findParameter(key, &found), kResultOk) << key;
        return static_cast<HostParameter*>(found);
    }
    void put(State s) {
        parameter("AddWaveHeader")->setValue(s.header);
        parameter("Use441SampleRate")->setValue(s.use441);
        parameter("SampleRate")->setValue(s.rate48);
        parameter("AddCptExtension")->setValue(s.cpt);
    }
    State state() {
        return {parameter("AddWaveHeader")->getValue(), parameter("Use441SampleRate")->getValue(),
                parameter("SampleRate")->getValue(), parameter("AddCptExtension")->getValue()};
    }
    std::vector<float> ratesTold() {
        std::vector<float> rates;
        for (const FakeRequest* request : requestsOf(EffectOpcode::SetSampleRate)) {
            rates.push_back(request->opt);
        }
        return rates;
    }

    HostRef<HostContext> context;
    HostRef<IAudioFileHandler> handler;
    HostRef<DTSExportSettings> settings;
};

}  // namespace

TEST_F(ExportSettings, InterlocksKeepTheControlsConsistent) {
    struct Case {
        const char* what;
        State before;
        const char* key;
        int32 value;
        State after;
    };
    // The rows follow a few rules: .cpt needs 48 kHz and no header, 44.1 kHz needs the header, and
    // the 44.1 kHz header needs both the header and 48 kHz. The control just changed wins and the
    // others give way: choosing 44.1 kHz from {0, 1, 1, 1} turns the header on and clears the
    // other two, giving {1, 0, 0, 0}. The exceptions are .cpt and the 44.1 kHz header, which are
    // put back to off when switched on at 44.1 kHz.
    const Case cases[] = {
        {"cpt on with a header at 48 kHz", {1, 1, 1, 0}, "AddCptExtension", 1, {0, 0, 1, 1}},
        {"cpt on at 44.1 kHz", {1, 0, 0, 0}, "AddCptExtension", 1, {1, 0, 0, 0}},
        {"44.1 kHz chosen", {0, 1, 1, 1}, "SampleRate", 0, {1, 0, 0, 0}},
        {"header off at 44.1 kHz", {1, 0, 0, 0}, "AddWaveHeader", 0, {0, 0, 1, 0}},
        {"44.1 kHz header on at 48 kHz without a header", {0, 0, 1, 0}, "Use441SampleRate", 1, {1, 1, 1, 0}},
        {"44.1 kHz header on at 44.1 kHz", {1, 0, 0, 0}, "Use441SampleRate", 1, {1, 0, 0, 0}},
        {"header on with cpt at 48 kHz", {0, 0, 1, 1}, "AddWaveHeader", 1, {1, 0, 1, 0}},
        {"header off at 48 kHz keeps 48 kHz", {1, 1, 1, 0}, "AddWaveHeader", 0, {0, 0, 1, 0}},
        {"48 kHz chosen", {1, 0, 0, 0}, "SampleRate", 1, {1, 0, 1, 0}},
        {"monitor changes nothing else", {0, 0, 1, 1}, "Monitor", 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        // Sets all four controls again, so no case builds on the state that the one before it
        // left.
        put(c.before);
        parameter(c.key)->userSetValue(c.value);
        EXPECT_EQ(state(), c.after) << c.what;
    }
}

// A host's controls start at 0 (44.1 kHz without a header, a pair the interlocks never allow):
// fresh settings hold the interlocks already, and store what they allow.
TEST_F(ExportSettings, FreshSettingsHoldTheInterlocks) {
    EXPECT_EQ(state(), (State{1, 0, 0, 0}));
    auto stored = HostRef<HostAttributes>::adopt(new HostAttributes());
    ASSERT_EQ(settings->store(stored.get()), kResultOk);
    EXPECT_EQ(stored->integer("AddWaveHeader"), 1);
    EXPECT_EQ(stored->floating("AudioSampleRate"), 44100.0);
    EXPECT_EQ(ratesTold(), (std::vector<float>{44100.0f})) << "the process's own 44.1 kHz, nothing more";
}

TEST_F(ExportSettings, RateAndCptChangesReachTheProcess) {
    put({1, 0, 1, 0});
    fake().clearLog();
    parameter("SampleRate")->userSetValue(0);
    parameter("SampleRate")->userSetValue(1);
    EXPECT_EQ(ratesTold(), (std::vector<float>{44100.0f, 48000.0f}));
    // With the header off and 48 kHz chosen, .cpt can be switched without moving any other
    // control.
    parameter("AddWaveHeader")->userSetValue(0);
    parameter("AddCptExtension")->userSetValue(1);
    parameter("AddCptExtension")->userSetValue(0);
    // Parameter 2, the zero padding, runs against the checkbox: switching .cpt on sends 0.0 and
    // switching it off sends 1.0. The header change before it sends no parameter.
    EXPECT_EQ(fake().parameters, (std::vector<std::pair<int32_t, float>>{{2, 0.0f}, {2, 1.0f}}));
}

TEST_F(ExportSettings, StoreWritesEveryKeyAndARoundTripKeepsThem) {
    std::iota(fake().chunk.begin(), fake().chunk.end(), uint8_t{1});
    put({1, 1, 1, 0});
    parameter("Monitor")->setValue(1);
    auto stored = HostRef<HostAttributes>::adopt(new HostAttributes());
    ASSERT_EQ(settings->store(stored.get()), kResultOk);
    EXPECT_EQ(stored->integer("Monitor"), 1);
    EXPECT_EQ(stored->integer("AddWaveHeader"), 1);
    EXPECT_EQ(stored->integer("AddCptExtension"), 0);
    EXPECT_EQ(stored->integer("Use441SampleRate"), 1);
    EXPECT_EQ(stored->floating("AudioSampleRate"), 48000.0);
    EXPECT_EQ(stored->integer("AudioSampleSize"), 32);
    EXPECT_EQ(stored->integer("AudioSampleFormat"), 2);
    EXPECT_EQ(stored->integer("AudioFrameFormat"), 0);
    EXPECT_EQ(stored->integer("AudioByteOrder"), 0);
    void* stream = nullptr;
    ASSERT_EQ(stored->object("DTSEncoderPreset")->queryInterface(kHostStreamIID.data(), &stream), kResultOk);
    auto preset = HostRef<MemoryStream>::adopt(static_cast<MemoryStream*>(static_cast<IHostStream*>(stream)));
    EXPECT_EQ(preset->bytes(), fake().chunk);

    auto other = HostRef<DTSExportSettings>::adopt(static_cast<DTSExportSettings*>(handler->createSettings()));
    fake().clearLog();
    ASSERT_EQ(other->load(stored.get()), kResultOk);
    EXPECT_EQ(fake().lastChunk, fake().chunk);
    auto again = HostRef<HostAttributes>::adopt(new HostAttributes());
    ASSERT_EQ(other->store(again.get()), kResultOk);
    for (const char* key : {"Monitor", "AddWaveHeader", "AddCptExtension", "Use441SampleRate", "AudioSampleSize",
                            "AudioSampleFormat", "AudioFrameFormat", "AudioByteOrder"}) {
        EXPECT_EQ(again->integer(key), stored->integer(key)) << key;
    }
    EXPECT_EQ(again->floating("AudioSampleRate"), stored->floating("AudioSampleRate"));
    EXPECT_NE(again->object("DTSEncoderPreset"), nullptr);
}

TEST_F(ExportSettings, LoadTellsTheProcessAnyRateButSetsTheMenuForItsTwoOnly) {
    auto list = HostRef<HostAttributes>::adopt(new HostAttributes());
    parameter("SampleRate")->setValue(1);
    list->setFloat("AudioSampleRate", 96000.0);
    fake().clearLog();
    settings->load(list.get());
    EXPECT_EQ(ratesTold(), std::vector<float>{96000.0f});
    EXPECT_EQ(parameter("SampleRate")->getValue(), 1);
    list->setFloat("AudioSampleRate", 44100.0);
    list->setInteger("AddCptExtension", 5);
    list->setText("Monitor", "yes");
    settings->load(list.get());
    EXPECT_EQ(parameter("SampleRate")->getValue(), 0);
    EXPECT_EQ(parameter("AddCptExtension")->getValue(), 1);
    EXPECT_EQ(parameter("Monitor")->getValue(), 0);  // not an integer
    list->setInteger("AudioSampleRate", 48000);      // not a double: rate 0 for the process
    fake().clearLog();
    settings->load(list.get());
    EXPECT_EQ(ratesTold(), std::vector<float>{0.0f});
    list->setFloat("AudioSampleRate", 1e300);  // no rate at all
    fake().clearLog();
    settings->load(list.get());
    EXPECT_EQ(ratesTold(), std::vector<float>{0.0f});
    EXPECT_EQ(parameter("SampleRate")->getValue(), 0);
}

TEST_F(ExportSettings, StoreFailsOnlyWithoutAMemoryStream) {
    fake().flags = 0;
    auto noChunks = HostRef<DTSExportSettings>::adopt(static_cast<DTSExportSettings*>(handler->createSettings()));
    auto list = HostRef<HostAttributes>::adopt(new HostAttributes());
    EXPECT_EQ(noChunks->store(list.get()), kResultOk);  // the preset is stored even when empty
    EXPECT_NE(list->object("DTSEncoderPreset"), nullptr);
    context->refuse(kHostMemoryStreamKind);
    auto other = HostRef<HostAttributes>::adopt(new HostAttributes());
    EXPECT_EQ(settings->store(other.get()), kResultFailed);
}

TEST_F(ExportSettings, TheEncoderViewIsMadeOnceAndConditionsAnswer) {
    fake().withEditor = true;
    auto withEditor = HostRef<DTSExportSettings>::adopt(static_cast<DTSExportSettings*>(handler->createSettings()));
    IPlugView* first = nullptr;
    IPlugView* second = nullptr;
    ASSERT_EQ(withEditor->createView("EncoderView", nullptr, &first), kResultOk);
    ASSERT_EQ(withEditor->createView("EncoderView", nullptr, &second), kResultOk);
    EXPECT_EQ(first, second);
    ViewRect rect{};
    first->getViewRect(&rect);
    EXPECT_EQ(rect.right, 300);
    IPlugView* none = nullptr;
    EXPECT_EQ(withEditor->createView("Settings", nullptr, &none), kResultFalse);  // this host has no skin loader
    EXPECT_EQ(withEditor->testCondition("asWaveFile"), kResultOk);
    EXPECT_EQ(withEditor->testCondition("asCpt"), kResultFalse);
    withEditor.reset();  // the host still holds the view; it no longer reaches the effect
    fake().clearLog();
    first->release();
    second->release();
    EXPECT_TRUE(fake().log.empty());
}

TEST_F(ExportSettings, AHostThatMakesNoControlsGetsNoSettings) {
    // Refusing the checkbox kind is enough: settings whose controls can't be made are not handed
    // out, and the handler answers null.
    context->refuse(kHostCheckboxParameterKind);
    EXPECT_EQ(handler->createSettings(), nullptr);
}
