// The stand-in effect host: loading, entries, its answers to requests, guarded buffers.
#include <gtest/gtest.h>

#include "QpxEffectHost.h"

namespace {

using namespace effecthost;

TEST(StandInHost, LoadErrorsNameTheCause) {
    std::string error;
    EXPECT_EQ(EffectLibrary::load("/nonexistent/TaveloNothing.so", &error), nullptr);
    EXPECT_NE(error.find("TaveloNothing"), std::string::npos) << error;
    // Cleared so that the next search can only match text written by the second load.
    error.clear();
    EXPECT_EQ(EffectLibrary::load(QPX_NO_ENTRY_PATH, &error), nullptr);
    EXPECT_NE(error.find("QPXPluginMain"), std::string::npos) << error;
}

TEST(StandInHost, PrefersTheNamedEntryOverMain) {
    auto library = EffectLibrary::load(QPX_PREFERRED_ENTRY_PATH);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->entryName(), "QPXPluginMain");
    // Loading checks only that an entry exists; calling it happens in create, which passes on the
    // entry's null as a null effect.
    EXPECT_EQ(HostedEffect::create(library), nullptr);  // that entry makes no effect
    auto effect = EffectLibrary::load(QPX_TEST_EFFECT_PATH);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->entryName(), "main");
}

TEST(StandInHost, AnswersVersionAndTimeAndZeroForTheRest) {
    // The log outlives a single test, so it is emptied first; the size and index below count from
    // here.
    hostRequestLog().clear();
    EXPECT_EQ(standInHostRequest(nullptr, static_cast<int32_t>(HostOpcode::GetHostVersion), 0, 0, nullptr, 0), 2400);
    auto* time = reinterpret_cast<HostTimeRecord*>(
        standInHostRequest(nullptr, static_cast<int32_t>(HostOpcode::GetTimeInfo), 0, 0, nullptr, 0));
    EXPECT_NE(time, nullptr);
    int feature = 0;
    for (HostOpcode op : {HostOpcode::ParameterChanged, HostOpcode::Idle, HostOpcode::QueryHostFeature,
                          HostOpcode::BeginEdit, HostOpcode::Op49})
        EXPECT_EQ(standInHostRequest(nullptr, static_cast<int32_t>(op), 3, 4, &feature, 0.5f), 0);
    EXPECT_EQ(standInHostRequest(nullptr, 999, 0, 0, nullptr, 0), 0);
    // Two requests before the loop, five inside it and the unknown opcode 999 make eight, so
    // unknown requests are logged too. Index 4 is the loop's third, QueryHostFeature.
    ASSERT_EQ(hostRequestLog().size(), 8u);
    const HostRequest& logged = hostRequestLog()[4];
    EXPECT_EQ(logged.opcode, static_cast<int32_t>(HostOpcode::QueryHostFeature));
    EXPECT_EQ(logged.index, 3);
    EXPECT_EQ(logged.value, 4);
    EXPECT_EQ(logged.ptr, &feature);
    EXPECT_EQ(logged.opt, 0.5f);
}

TEST(StandInHost, GuardedBufferSeesWritesOnEitherSide) {
    GuardedBuffer buffer(16);
    buffer.data()[0] = 1;
    buffer.data()[15] = 1;
    EXPECT_TRUE(buffer.intact());
    // Each side gets a fresh buffer, because intact() gives one answer for both sides and earlier
    // damage would hide a miss. With 16 elements, index 16 is the first behind the data and -1 the
    // last before it.
    GuardedBuffer after(16);
    after.data()[16] = 0;
    EXPECT_FALSE(after.intact());
    GuardedBuffer before(16);
    before.data()[-1] = 0;
    EXPECT_FALSE(before.intact());
}

}  // namespace
