// The effect framework through its real C entry points: the test effect library in the stand-in host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QpxEffectHost.h"

namespace {

using namespace effecthost;

// The sum is 88, with the 64-byte name last, so byte 87 of a bank is the final name byte of
// program 0. The chunk tests depend on this layout.
constexpr int32_t ProgramBytes = 4 * 4 + 8 + 64;  // four floats, an 8-byte data parameter, the name
// One block for each of the four programs, 352 bytes in all, with nothing before or between them
// counted.
constexpr int32_t BankBytes = 4 * ProgramBytes;

class EffectThroughHost : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here ends SetUp early and the test body is skipped, but TearDown
        // still runs, with effect still null.
        library = EffectLibrary::load(QPX_TEST_EFFECT_PATH, &error);
        ASSERT_NE(library, nullptr) << error;
        // Cleared after loading and before creation, so entry 0 of the log is the first request
        // made while the effect is being created.
        hostRequestLog().clear();
        effect = HostedEffect::create(library);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->open(), 0);
    }

    void TearDown() override {
        // Null when SetUp stopped before creating the effect.
        if (effect) {
            EXPECT_EQ(effect->canaryFaults(), 0);
        }
    }

    // Gives a second, opened instance from the same library. TearDown looks only at the fixture's
    // own effect, so a test using this one has to check its canaries itself.
    std::unique_ptr<HostedEffect> another() {
        auto second = HostedEffect::create(library);
        second->open();
        return second;
    }

    std::string error;
    std::shared_ptr<EffectLibrary> library;
    // Declared after library so that it is destroyed first: the fixture keeps its hold on the
    // library until the effect is gone.
    std::unique_ptr<HostedEffect> effect;
};

TEST_F(EffectThroughHost, EntryAskedTheVersionWithoutARecordAndFilledTheRecord) {
    ASSERT_FALSE(hostRequestLog().empty());
    EXPECT_EQ(hostRequestLog()[0].opcode, static_cast<int32_t>(HostOpcode::GetHostVersion));
    EXPECT_EQ(hostRequestLog()[0].record, nullptr);
    EffectRecord* r = effect->record();
    EXPECT_EQ(r->magic, fourCharCode("QpxP"));
    EXPECT_EQ(r->uniqueId, fourCharCode("QTst"));
    EXPECT_EQ(r->flags, 0x39);
    EXPECT_EQ(r->programCount, 4);
    // Three parameters are announced, yet index 3 also has a label, a value and a display in the
    // tests below, and a program chunk holds four floats.
    EXPECT_EQ(r->parameterCount, 3);
    EXPECT_EQ(r->hostData, effect.get());
}

TEST_F(EffectThroughHost, FixedAnswers) {
    EXPECT_EQ(effect->identify(), fourCharCode("NvEf"));
    // Stray index, value, pointer and float arguments must not alter the answer.
    EXPECT_EQ(effect->dispatch(EffectOpcode::Identify, 9, 9, nullptr, 9.0f), fourCharCode("NvEf"));
    EXPECT_EQ(effect->getKindCode(), 1);
    EXPECT_EQ(effect->getInterfaceVersion(), 2200);
    // Starts at 0 so that the 1 checked below has to come from the call.
    intptr_t answer = 0;
    EXPECT_EQ(effect->getVendorString(&answer), "Velmora");
    EXPECT_EQ(answer, 1);
    for (int32_t unhandled : {16, 17, 18, 20, 21, 69, 70, -1, -5, 100000})
        EXPECT_EQ(effect->dispatch(static_cast<EffectOpcode>(unhandled), 1, 1, nullptr, 1.0f), 0) << unhandled;
}

TEST_F(EffectThroughHost, TimeInfoIsTheInstancesRecord) {
    auto* time = reinterpret_cast<HostTimeRecord*>(
        standInHostRequest(effect->record(), static_cast<int32_t>(HostOpcode::GetTimeInfo), 0, 0, nullptr, 0.0f));
    EXPECT_EQ(time, &effect->timeRecord());
    EXPECT_EQ(time->sampleRate, 44100.0);
    EXPECT_EQ(time->timeKind, 3);
    EXPECT_EQ(time->flags, 0x4000);
    // The pointer obtained earlier is read again without a new request, so the rate must be
    // updated in place in the same record.
    effect->setSampleRate(48000.0f);
    EXPECT_EQ(time->sampleRate, 48000.0);
}

TEST_F(EffectThroughHost, ProgramsAndNames) {
    EXPECT_EQ(effect->getProgramName(), "Init 1");
    EXPECT_EQ(effect->setProgram(2), 0);
    EXPECT_EQ(effect->getProgram(), 2);
    EXPECT_EQ(effect->getProgramName(), "Init 3");
    // 4 is one past the last program. A rejected index answers 0 just as an accepted one does, so
    // only getProgram shows that nothing changed.
    for (intptr_t bad : {intptr_t{4}, intptr_t{-1}}) {
        EXPECT_EQ(effect->setProgram(bad), 0);
        EXPECT_EQ(effect->getProgram(), 2);
    }
    // The 64-byte name field keeps 63 characters and a terminating zero; the other 137 are
    // dropped.
    effect->setProgramName(std::string(200, 'x'));
    EXPECT_EQ(effect->getProgramName(), std::string(63, 'x'));
    // A shorter name after a full one shows that no trailing x survives.
    effect->setProgramName("Mastering");
    EXPECT_EQ(effect->getProgramName(), "Mastering");
}

TEST_F(EffectThroughHost, ParametersPlainNormalisedAndFromText) {
    EXPECT_EQ(effect->getParameterName(1), "Gain");
    EXPECT_EQ(effect->getParameterLabel(3), "dB");
    EXPECT_EQ(effect->getParameterDisplay(1), "1.000000");
    // Halfway is 4.5 on the plain scale and lands on step 5, so reading back gives 5/9, about
    // 0.556, and not the 0.5 that was sent.
    effect->setParameter(2, 0.5f);  // 0..9 in steps of 1
    EXPECT_FLOAT_EQ(effect->getParameter(2), 5.0f / 9.0f);
    EXPECT_EQ(effect->getParameterDisplay(2), "5.000000");
    effect->setParameter(3, -12.0f);  // plain
    EXPECT_EQ(effect->getParameter(3), -12.0f);
    EXPECT_EQ(effect->getParameterDisplay(3), "-12.0000");
    // A comma works as the decimal separator, and text is not rounded to a whole step as
    // setParameter's value was: 2.5 stays 2.5.
    EXPECT_TRUE(effect->setParameterFromText(2, "2,5"));
    EXPECT_EQ(effect->getParameterDisplay(2), "2.500000");
    // Out-of-range text still counts as accepted; the value is limited to 12. Text that is no
    // number is refused and leaves that 12 in place.
    EXPECT_TRUE(effect->setParameterFromText(3, "99"));
    EXPECT_EQ(effect->getParameter(3), 12.0f);
    EXPECT_FALSE(effect->setParameterFromText(3, "loud"));
    EXPECT_EQ(effect->getParameter(3), 12.0f);
    EXPECT_EQ(effect->dispatch(EffectOpcode::SetParameterFromText, 3, 0, nullptr), 1);
    for (int32_t bad : {-1, 6, 5000}) {
        EXPECT_EQ(effect->getParameterName(bad), "");
        EXPECT_EQ(effect->getParameterDisplay(bad), "");
        EXPECT_FALSE(effect->setParameterFromText(bad, "1"));
        EXPECT_EQ(effect->getParameter(bad), 0.0f);
    }
}

TEST_F(EffectThroughHost, ProgramChunkAfterSettingTheSwitchStartsWithOneBigEndian) {
    effect->setParameter(0, 1.0f);
    std::vector<uint8_t> program = effect->getChunk(true);
    ASSERT_EQ(program.size(), static_cast<size_t>(ProgramBytes));
    // 1.0f has the bit pattern 0x3F800000, stored high byte first. A plain memory copy on a
    // little-endian machine would give 0, 0, 0x80, 0x3F.
    EXPECT_EQ(std::vector<uint8_t>(program.begin(), program.begin() + 4), (std::vector<uint8_t>{0x3F, 0x80, 0, 0}));
    EXPECT_EQ(effect->getChunk(false).size(), static_cast<size_t>(BankBytes));
}

TEST_F(EffectThroughHost, BankAndProgramChunksRoundTripByteForByte) {
    // Edits go to the current program, so this value lands in program 0 and the next two changes
    // in program 1. The bank therefore carries distinct data in two programs.
    effect->setParameter(1, 0.75f);
    effect->setProgram(1);
    effect->setParameter(3, 6.5f);
    effect->setProgramName("Loud");
    std::vector<uint8_t> bank = effect->getChunk(false);

    auto second = another();
    EXPECT_EQ(second->setChunk(bank, false), 0);
    EXPECT_EQ(second->getChunk(false), bank);
    EXPECT_EQ(second->getParameter(1), 0.75f);  // program 0 is current there
    second->setProgram(1);
    EXPECT_EQ(second->getParameter(3), 6.5f);
    EXPECT_EQ(second->getProgramName(), "Loud");
    // Both instances are on program 1 by now, which makes their program chunks comparable.
    EXPECT_EQ(second->getChunk(true), effect->getChunk(true));
    EXPECT_EQ(second->canaryFaults(), 0);
}

TEST_F(EffectThroughHost, BadChunksChangeNothingOrAreCutAndClamped) {
    std::vector<uint8_t> before = effect->getChunk(false);
    std::vector<uint8_t> bytes(100, 0x41);
    // A null pointer with a positive size, then negative sizes with a real buffer: each is
    // answered with 0, and the bank must still equal the snapshot.
    EXPECT_EQ(effect->dispatch(EffectOpcode::SetChunk, 0, 100, nullptr), 0);
    EXPECT_EQ(effect->dispatch(EffectOpcode::SetChunk, 0, -1, bytes.data()), 0);
    EXPECT_EQ(effect->dispatch(EffectOpcode::SetChunk, 1, -1000, bytes.data()), 0);
    EXPECT_EQ(effect->getChunk(false), before);
    EXPECT_EQ(effect->dispatch(EffectOpcode::GetChunk, 0, 0, nullptr), 0);

    // 'AAAA' is the float 12.078: above 1 for the host's parameters, above 12 for the offset.
    EXPECT_EQ(effect->setChunk(std::vector<uint8_t>(5000, 0x41), false), 0);
    EXPECT_EQ(effect->getProgramName(), std::string(63, 'A'));
    EXPECT_EQ(effect->getParameter(0), 1.0f);
    EXPECT_EQ(effect->getParameter(1), 1.0f);
    EXPECT_EQ(effect->getParameter(3), 12.0f);
    std::vector<uint8_t> after = effect->getChunk(false);
    ASSERT_EQ(after.size(), static_cast<size_t>(BankBytes));
    // The input filled this last name byte with 0x41 too, so the zero shows that the terminator is
    // forced on loading.
    EXPECT_EQ(after[ProgramBytes - 1], 0);
}

TEST_F(EffectThroughHost, TextAndPointerRequestsWithoutBuffersDoNothing) {
    for (EffectOpcode op : {EffectOpcode::GetProgramName, EffectOpcode::SetProgramName, EffectOpcode::GetParameterName,
                            EffectOpcode::GetParameterLabel, EffectOpcode::GetParameterDisplay,
                            EffectOpcode::EditorGetRect, EffectOpcode::ProcessVariableIo})
        EXPECT_EQ(effect->dispatch(op, 0, 0, nullptr), 0) << static_cast<int32_t>(op);
    EXPECT_EQ(effect->dispatch(EffectOpcode::SetSpeakerArrangement, 0, 0, nullptr), 0);
    EXPECT_EQ(effect->getProgramName(), "Init 1");
}

TEST_F(EffectThroughHost, EditorRequestsReachTheEditor) {
    EditorRect* rect = nullptr;
    EXPECT_EQ(effect->dispatch(EffectOpcode::EditorGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 300);
    EXPECT_EQ(rect->bottom - rect->top, 120);
    // The index goes in from bit 16, the low byte of the value from bit 8, and the float cut to a
    // whole number at the bottom: 65, 0x141 and 2.9 give 0x414102.
    EXPECT_EQ(effect->dispatch(EffectOpcode::EditorKeyDown, 65, 0x141, nullptr, 2.9f), (65 << 16) | (0x41 << 8) | 2);
    EXPECT_EQ(effect->vendorSpecific(QpxCode::VendorCallIndex, VendorSelector::Whee, 1.0f), 1);
    // The same selector with another index is not recognised and answers 0.
    EXPECT_EQ(effect->vendorSpecific(0, VendorSelector::Whee, 1.0f), 0);
}

TEST_F(EffectThroughHost, ProcessingThroughBothEntries) {
    effect->setSpeakerArrangement(2, 2);
    effect->resume();
    bool askedConnections = false;
    // The whole log since SetUp is searched, because the position of this request is not fixed.
    for (const HostRequest& r : hostRequestLog())
        askedConnections |=
            r.opcode == static_cast<int32_t>(HostOpcode::QueryConnected) && r.record == effect->record();
    EXPECT_TRUE(askedConnections);
    effect->setParameter(1, 1.0f);  // gain 2
    std::vector<std::vector<float>> inputs{{0.25f, 0.5f}, {-1.0f, 1.0f}};
    std::vector<std::vector<float>> outputs{{1.0f, 1.0f}, {0.0f, 0.0f}};
    // With true the result is added to what the output holds: 1 + 2 * 0.25 = 1.5 and 1 + 2 * 0.5 =
    // 2.
    effect->process(inputs, outputs, true);
    EXPECT_EQ(outputs[0], (std::vector<float>{1.5f, 2.0f}));
    // With false the output is overwritten. The second channel already held -2 and 2 from the
    // first pass, so adding again would give -4 and 4.
    effect->process(inputs, outputs, false);
    EXPECT_EQ(outputs[1], (std::vector<float>{-2.0f, 2.0f}));
    int32_t done = 0;
    EXPECT_EQ(effect->processVariableIo(inputs, outputs, &done), 0);  // this effect has no variable I/O
    EXPECT_EQ(done, -12345);
    effect->suspend();
}

TEST_F(EffectThroughHost, CloseDeletesTheEffect) {
    // Taken before close, which deletes the effect; afterwards the pointer is only compared, never
    // followed.
    EffectRecord* record = effect->record();
    // Drops the requests from creation and opening, so the count of one below covers closing
    // alone.
    hostRequestLog().clear();
    EXPECT_EQ(effect->close(), 1);
    EXPECT_TRUE(effect->closed());
    ASSERT_EQ(hostRequestLog().size(), 1u);  // the test effect's destructor says goodbye
    EXPECT_EQ(hostRequestLog()[0].opcode, static_cast<int32_t>(HostOpcode::Op2));
    EXPECT_EQ(hostRequestLog()[0].record, record);
}

}  // namespace
