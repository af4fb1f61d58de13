// Library entry and processor base: the host's version question, creation, failed set-up.
#include <gtest/gtest.h>

#include "EffectEntry.h"
#include "EffectProcessor.h"
#include "FakeHost.h"
#include "TestEffect.h"

namespace {

// Checks the way a host obtains an effect: startEffect asks for the host's version, calls a
// factory, initialises the result and hands back its record, or null when a step fails. The two
// counters tell an effect that was made and deleted from one never made.
int gMade = 0;
int gAlive = 0;

class CountedEffect : public TestEffect {
public:
    CountedEffect(HostRequestFn host, bool succeed) : TestEffect(host, {}), succeed_(succeed) {
        ++gMade;
        ++gAlive;
    }
    ~CountedEffect() override { --gAlive; }
    int32_t initialize() override {
        // Runs the full base set-up before reporting failure, so the effect discarded afterwards
        // is a completely built one.
        TestEffect::initialize();
        return succeed_ ? 1 : 0;
    }

private:
    bool succeed_;
};

PluginEffect* makeGood(HostRequestFn host) {
    return new CountedEffect(host, true);
}
PluginEffect* makeFailing(HostRequestFn host) {
    return new CountedEffect(host, false);
}
PluginEffect* makeNothing(HostRequestFn) {
    return nullptr;
}
PluginEffect* makeThrowing(HostRequestFn) {
    throw std::bad_alloc();
}

class EffectEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeHost::reset();
        // Without a version other than 0 the entry would stop before it reached a factory.
        FakeHost::answers()[HostOpcode::GetHostVersion] = 2400;
        gMade = gAlive = 0;
    }
};

TEST_F(EffectEntryTest, AHostWithoutVersionGetsNoEffect) {
    FakeHost::answers()[HostOpcode::GetHostVersion] = 0;
    EXPECT_EQ(startEffect(FakeHost::request, makeGood), nullptr);
    EXPECT_EQ(gMade, 0);
    ASSERT_EQ(FakeHost::requests().size(), 1u);
    // The question goes out before an effect exists, so it carries no record.
    EXPECT_EQ(FakeHost::requests()[0].record, nullptr);
    EXPECT_EQ(startEffect(nullptr, makeGood), nullptr);
}

TEST_F(EffectEntryTest, FailedCreationOrSetUpAnswersNullAndLeavesNothing) {
    EXPECT_EQ(startEffect(FakeHost::request, makeFailing), nullptr);
    EXPECT_EQ(gMade, 1);
    // One made and none alive: the entry deleted the effect whose set-up failed.
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(startEffect(FakeHost::request, makeNothing), nullptr);
    EXPECT_EQ(startEffect(FakeHost::request, makeThrowing), nullptr);
}

TEST_F(EffectEntryTest, ASuccessfulEntryAnswersTheRecordUntilClose) {
    EffectRecord* r = startEffect(FakeHost::request, makeGood);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->magic, QpxCode::Magic);
    EXPECT_EQ(gAlive, 1);
    EXPECT_EQ(r->dispatcher(r, static_cast<int32_t>(EffectOpcode::Close), 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(gAlive, 0);
}

TEST(EffectProcessor, BaseDefaults) {
    EffectProcessor stereo(2, 48000, 0, 1024);
    EXPECT_EQ(stereo.outputCount(), 2);
    EXPECT_EQ(stereo.sampleRate(), 48000.0f);
    EXPECT_EQ(stereo.getLatency(), 0);
    EXPECT_EQ(stereo.prepare(), 0);
    EXPECT_EQ(stereo.release(), 0);
    // With 1 as the third argument the processor reports a single output, whatever its channel
    // count; with 0 above it reports the 2 it was given.
    EffectProcessor encoder(6, 44100, 1, 4096);
    EXPECT_EQ(encoder.outputCount(), 1);
    EXPECT_TRUE(audioLibraryVersionEquals({2003, 1, 14, 0}));
    EXPECT_FALSE(audioLibraryVersionEquals({2003, 1, 14, 1}));
}

}  // namespace
