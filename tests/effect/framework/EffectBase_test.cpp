// Effect interface base: the record, the C entry points, default answers and host wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "EffectBaseExt.h"
#include "FakeHost.h"
#include "RecordingEditor.h"

namespace {

// Checks the effect base from both sides: requests sent in through the record's dispatcher, and
// requests the wrappers send out to FakeHost. BareEffect adds a settable level and counts live
// instances, so a test can see a deletion it could not check through a dead pointer. FakeHost
// keeps its answers and its log outside the effect, which is why the fixture resets it before a
// test; a test then sets answers, calls a wrapper and reads the log.
int gLiveEffects = 0;

class BareEffect : public EffectBaseExt {
public:
    explicit BareEffect(HostRequestFn host = FakeHost::request) : EffectBaseExt(host, 3, 2) { ++gLiveEffects; }
    ~BareEffect() override { --gLiveEffects; }
    void process(float**, float**, int32_t) override {}
    float getLevel() override { return level; }
    float level = 0.0f;
};

// Goes through the function pointer in the record, as a host would, so the dispatcher's unpacking
// of index, value, ptr and opt is tested along with the operation itself.
intptr_t send(EffectRecord* r, EffectOpcode op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f) {
    return r->dispatcher(r, static_cast<int32_t>(op), index, value, ptr, opt);
}

class EffectBaseTest : public ::testing::Test {
protected:
    void SetUp() override { FakeHost::reset(); }
};

TEST_F(EffectBaseTest, RecordIsFilledAtConstruction) {
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    EXPECT_EQ(r->magic, fourCharCode("QpxP"));
    // The 3 and 2 are the program and parameter counts BareEffect passes to the base. The single
    // input and two outputs below are the base's own defaults.
    EXPECT_EQ(r->programCount, 3);
    EXPECT_EQ(r->parameterCount, 2);
    EXPECT_EQ(r->inputCount, 1);
    EXPECT_EQ(r->outputCount, 2);
    EXPECT_EQ(r->flags, 0);
    EXPECT_EQ(r->ratio, 1.0f);
    EXPECT_EQ(r->owner, &effect);
    EXPECT_EQ(r->uniqueId, fourCharCode("NoEf"));
    EXPECT_EQ(r->effectVersion, 1);
    EXPECT_EQ(r->hostData, nullptr);
    EXPECT_EQ(r->latency, 0);
    for (uint8_t b : r->reservedTail)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
}

// Each flag setter sets and clears its own bit and leaves the others alone.
TEST_F(EffectBaseTest, FlagSettersTouchTheirOwnBitOnly) {
    // Pairs a setter with the bit it owns, so one loop covers them all. A new flag setter needs
    // its own row here to be checked.
    const struct {
        void (EffectBaseExt::*set)(bool);
        int32_t bit;
    } setters[] = {
        {&EffectBaseExt::setHostBit02, EffectFlags::HostBit02},
        {&EffectBaseExt::setHostBit04, EffectFlags::HostBit04},
        {&EffectBaseExt::setFrameworkBit08, EffectFlags::FrameworkBit08},
        {&EffectBaseExt::setFrameworkBit10, EffectFlags::FrameworkBit10},
        {&EffectBaseExt::setChunkState, EffectFlags::ChunkState},
        {&EffectBaseExt::setKindCode2, EffectFlags::KindCode2},
        {&EffectBaseExt::setHostBit200, EffectFlags::HostBit200},
        {&EffectBaseExt::setHostBit400, EffectFlags::HostBit400},
        {&EffectBaseExt::setHostBit800, EffectFlags::HostBit800},
    };
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    // Two bits that belong to none of the setters in the table. They start out set, so a setter
    // that assigned the whole word instead of changing one bit would lose them and fail.
    const int32_t others = EffectFlags::HasEditor | 0x40000;
    for (const auto& s : setters) {
        SCOPED_TRACE(s.bit);
        // Starts from the same word in every round, so a failure in one setter does not spread to
        // the next.
        r->flags = others;
        (effect.*s.set)(true);
        EXPECT_EQ(r->flags, others | s.bit);
        (effect.*s.set)(false);
        EXPECT_EQ(r->flags, others);
    }
}

struct DefaultAnswer {
    int32_t opcode;
    intptr_t answer;
};

class DefaultAnswers : public ::testing::TestWithParam<DefaultAnswer> {};

// Sends raw opcode numbers instead of enum names, so numbers outside the known requests can be
// tried as well.
TEST_P(DefaultAnswers, BaseHandlersAnswerTheirDefaults) {
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    // A real buffer with room to spare, since some of these requests may write text through ptr.
    char text[64] = "keep";
    intptr_t answer = r->dispatcher(r, GetParam().opcode, 0, 0, text, 0.0f);
    EXPECT_EQ(answer, GetParam().answer) << "opcode " << GetParam().opcode;
}

// Most requests answer 0, so the rows with another answer are the ones to look at when a default
// changes. The last two, -1 and 1000, lie outside the run of opcodes and must come back as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultAnswers,
    ::testing::Values(
        DefaultAnswer{3, 0}, DefaultAnswer{9, 0}, DefaultAnswer{13, 0}, DefaultAnswer{14, 0}, DefaultAnswer{15, 0},
        DefaultAnswer{16, 0}, DefaultAnswer{17, 0}, DefaultAnswer{18, 0}, DefaultAnswer{19, 0}, DefaultAnswer{20, 0},
        DefaultAnswer{21, 0}, DefaultAnswer{22, fourCharCode("NvEf")}, DefaultAnswer{23, 0}, DefaultAnswer{24, 0},
        DefaultAnswer{25, 0}, DefaultAnswer{26, 1}, DefaultAnswer{27, 0}, DefaultAnswer{28, 1}, DefaultAnswer{29, 0},
        DefaultAnswer{30, 0}, DefaultAnswer{31, 1}, DefaultAnswer{32, 1}, DefaultAnswer{33, 0}, DefaultAnswer{34, 0},
        DefaultAnswer{35, 0}, DefaultAnswer{36, 0}, DefaultAnswer{37, 0}, DefaultAnswer{38, 0}, DefaultAnswer{39, 0},
        DefaultAnswer{40, 0}, DefaultAnswer{41, 0}, DefaultAnswer{42, 0}, DefaultAnswer{43, 1}, DefaultAnswer{44, 0},
        DefaultAnswer{45, 0}, DefaultAnswer{46, 0}, DefaultAnswer{47, 0}, DefaultAnswer{48, 0}, DefaultAnswer{49, 0},
        DefaultAnswer{50, 0}, DefaultAnswer{51, 0}, DefaultAnswer{52, 0}, DefaultAnswer{53, 0}, DefaultAnswer{54, 0},
        DefaultAnswer{55, 0}, DefaultAnswer{56, 0}, DefaultAnswer{57, 1}, DefaultAnswer{58, 2200}, DefaultAnswer{59, 0},
        DefaultAnswer{60, 0}, DefaultAnswer{61, 0}, DefaultAnswer{62, 0}, DefaultAnswer{63, -1}, DefaultAnswer{64, 0},
        DefaultAnswer{65, 0}, DefaultAnswer{66, 0}, DefaultAnswer{67, 0}, DefaultAnswer{68, 0}, DefaultAnswer{69, 0},
        DefaultAnswer{-1, 0}, DefaultAnswer{1000, 0}));

TEST_F(EffectBaseTest, CloseThroughTheEntryDeletesTheEffect) {
    // Has to be on the heap, because Close deletes it; an effect on the stack would be destroyed a
    // second time at the end of the test. After Close, r must not be used, so the live count is
    // checked instead.
    auto* effect = new BareEffect;
    EXPECT_EQ(gLiveEffects, 1);
    EffectRecord* r = effect->getRecord();
    EXPECT_EQ(send(r, EffectOpcode::Close), 1);
    EXPECT_EQ(gLiveEffects, 0);
}

// Every operation behind a C entry throws what the test chose.
class ThrowingEffect : public BareEffect {
public:
    void process(float**, float**, int32_t) override { fail(); }
    void processOverwrite(float**, float**, int32_t) override { fail(); }
    void setParameter(int32_t, float) override { fail(); }
    float getParameter(int32_t) override { return fail(), 1.0f; }
    void resume() override { fail(); }
    void close() override { fail(); }
    void fail() {
        if (thrower)
            thrower();
    }
    std::function<void()> thrower;
};

std::string faultOf(BareEffect& effect) {
    return effect.lastFault() ? effect.lastFault() : "(none)";
}

// A host written in C cannot catch: each entry answers as a call that did nothing and keeps the
// fault's text for the host to ask about; calls that cannot fail leave it, and the next call that
// can fail (resume, processing) clears it when it succeeds.
TEST_F(EffectBaseTest, NoFaultLeavesAnEntryAndTheCallsFaultIsKeptForTheHost) {
    struct Kind {
        std::function<void()> thrower;
        const char* text;
    };
    const Kind kinds[] = {{[] { throw const_cast<char*>("EncoderConfigError"); }, "EncoderConfigError"},
                          {[] { throw std::runtime_error("no room"); }, "no room"},
                          {[] { throw 42; }, "unknown fault"},
                          {[] { throw std::string(1000, 'x'); }, "unknown fault"}};
    for (const Kind& kind : kinds) {
        ThrowingEffect effect;
        EffectRecord* r = effect.getRecord();
        float* none[1] = {nullptr};
        const std::function<void()> calls[] = {
            [&] { EXPECT_EQ(send(r, EffectOpcode::SuspendResume, 0, 1), 0); },
            [&] { r->processAccumulate(r, none, none, 16); },
            [&] { r->processOverwrite(r, none, none, 16); },
            [&] { r->setParameter(r, 0, 1.0f); },
            [&] { EXPECT_EQ(r->getParameter(r, 0), 0.0f); },
        };
        for (const auto& call : calls) {
            effect.thrower = kind.thrower;
            EXPECT_NO_THROW(call());
            EXPECT_EQ(faultOf(effect), kind.text);
            effect.thrower = nullptr;
            EXPECT_EQ(send(r, EffectOpcode::GetInterfaceVersion), 2200);
            r->getParameter(r, 0);
            r->setParameter(r, 0, 1.0f);
            EXPECT_EQ(faultOf(effect), kind.text) << "a poll leaves it";
            send(r, EffectOpcode::SuspendResume, 0, 0);
            EXPECT_EQ(faultOf(effect), kind.text) << "a suspend leaves it";
            send(r, EffectOpcode::SuspendResume, 0, 1);
            EXPECT_EQ(faultOf(effect), "(none)") << "a resume that succeeds clears it";
        }
    }
    std::string longText(400, 'y');
    ThrowingEffect effect;
    effect.thrower = [&] { throw std::runtime_error(longText); };
    send(effect.getRecord(), EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(faultOf(effect), longText.substr(0, BareEffect::FaultTextBytes - 1));
}

// A host reads an answered text after the call: a fault noted again answers the same text in place,
// and later faults do not write over a text until several others followed it.
TEST_F(EffectBaseTest, AnAnsweredFaultTextStaysInPlace) {
    ThrowingEffect effect;
    EffectRecord* r = effect.getRecord();
    std::string text = "EncoderConfigError";
    effect.thrower = [&] { throw std::runtime_error(text); };
    send(r, EffectOpcode::SuspendResume, 0, 1);
    const char* first = effect.lastFault();
    for (int i = 0; i < 5; ++i) {
        text = "fault " + std::to_string(i);
        send(r, EffectOpcode::SuspendResume, 0, 1);
        EXPECT_EQ(faultOf(effect), text);
    }
    EXPECT_STREQ(first, "EncoderConfigError");
    text = "EncoderConfigError";
    send(r, EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(effect.lastFault(), first);
}

TEST_F(EffectBaseTest, CloseDeletesTheEffectEvenWhenItsCloseFails) {
    auto* effect = new ThrowingEffect;
    effect->thrower = [] { throw const_cast<char*>("RunTimeError"); };
    EffectRecord* r = effect->getRecord();
    EXPECT_EQ(send(r, EffectOpcode::Close), 1);
    EXPECT_EQ(gLiveEffects, 0);
}

TEST_F(EffectBaseTest, SetProgramOutsideTheProgramsIsDropped) {
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    EXPECT_EQ(send(r, EffectOpcode::SetProgram, 0, 2), 0);
    EXPECT_EQ(send(r, EffectOpcode::GetProgram), 2);
    // The value 1 << 40 has zeros in its low 32 bits. If it were narrowed before the range check
    // it would pass as program 0, and GetProgram would no longer answer 2.
    for (intptr_t bad : {intptr_t{3}, intptr_t{-1}, intptr_t{1} << 40}) {
        EXPECT_EQ(send(r, EffectOpcode::SetProgram, 0, bad), 0);
        EXPECT_EQ(send(r, EffectOpcode::GetProgram), 2);
    }
}

TEST_F(EffectBaseTest, RequestsReachTheirOperations) {
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    send(r, EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000.0f);
    send(r, EffectOpcode::SetBlockSize, 0, 512);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 512);
    // The combined request takes the block size from value and the rate from opt, and answers 1.
    EXPECT_EQ(send(r, EffectOpcode::SetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f), 1);
    EXPECT_EQ(effect.getBlockSize(), 256);
    EXPECT_EQ(effect.getSampleRate(), 96000.0f);
    effect.level = 0.5f;
    // Half of 32767 is 16383.5, and the fraction is dropped.
    EXPECT_EQ(send(r, EffectOpcode::GetLevel), 16383);
    // An infinite level has no integer form, so the answer is expected to be 0.
    effect.level = std::numeric_limits<float>::infinity();
    EXPECT_EQ(send(r, EffectOpcode::GetLevel), 0);
    effect.setKindCode2(true);
    EXPECT_EQ(send(r, EffectOpcode::GetKindCode), 2);
    char text[8] = "abc";
    send(r, EffectOpcode::GetParameterName, 0, 0, text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(send(r, EffectOpcode::GetParameterName, 0, 0, nullptr), 0);  // no buffer: nothing written
}

TEST_F(EffectBaseTest, EditorRequestsWithAnEditor) {
    BareEffect effect;
    // Handing the effect to the editor's constructor is enough to attach it: HasEditor appears in
    // the flags with no further call.
    auto* editor = new RecordingEditor(&effect);
    EffectRecord* r = effect.getRecord();
    EXPECT_EQ(r->flags & EffectFlags::HasEditor, EffectFlags::HasEditor);
    EditorRect* rect = nullptr;
    // The caller passes the address of its own pointer and gets it set to the editor's rectangle
    // itself, not to a copy. With no place to put the pointer the request answers 0.
    EXPECT_EQ(send(r, EffectOpcode::EditorGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->rect);
    EXPECT_EQ(send(r, EffectOpcode::EditorGetRect, 0, 0, nullptr), 0);
    int window = 0;
    EXPECT_EQ(send(r, EffectOpcode::EditorOpen, 0, 0, &window), 1);
    EXPECT_EQ(editor->parentWindow(), &window);
    // Idle and close answer 0 even though they reach the editor, so the counters below are the
    // proof that they arrived.
    EXPECT_EQ(send(r, EffectOpcode::EditorIdle), 0);
    EXPECT_EQ(send(r, EffectOpcode::EditorClose), 0);
    EXPECT_EQ(editor->idleCount, 1);
    EXPECT_EQ(editor->closeCount, 1);
    EXPECT_EQ(send(r, EffectOpcode::EditorSetMode, 0, 2), 102);
}

struct KeyCase {
    int32_t character;
    intptr_t value;
    float opt;
    intptr_t packed;
};

class EditorKeys : public ::testing::TestWithParam<KeyCase> {};

// The expected number holds the character from bit 16, the low byte of value from bit 8 and the
// low byte of opt at the bottom. Key up gives the same number negated, which tells the two
// requests apart.
TEST_P(EditorKeys, KeyRecordCarriesTruncatedLowBytes) {
    BareEffect effect;
    new RecordingEditor(&effect);
    const KeyCase& c = GetParam();
    EffectRecord* r = effect.getRecord();
    EXPECT_EQ(send(r, EffectOpcode::EditorKeyDown, c.character, c.value, nullptr, c.opt), c.packed);
    EXPECT_EQ(send(r, EffectOpcode::EditorKeyUp, c.character, c.value, nullptr, c.opt), -c.packed);
}

// In the first row 0x0141 is cut to 0x41 and 2.9 to 2; in the second 258 is 0x102, so its low byte
// is 2. NaN counts as 0. The huge values give 0xFF and 0, the low bytes of the largest and
// smallest 32-bit integers.
INSTANTIATE_TEST_SUITE_P(Table, EditorKeys,
                         ::testing::Values(KeyCase{65, 0x0141, 2.9f, (65 << 16) | (0x41 << 8) | 2},
                                           KeyCase{1, 3, 258.0f, (1 << 16) | (3 << 8) | 2},
                                           KeyCase{0, 0, std::numeric_limits<float>::quiet_NaN(), 0},
                                           KeyCase{0, 0, 1e30f, 0xFF}, KeyCase{0, 0, -1e30f, 0}));

TEST_F(EffectBaseTest, EditorRequestsWithoutAnEditorAnswerZero) {
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    // A valid place for the rectangle, so the 0 comes from the missing editor and not from a
    // missing pointer.
    EditorRect* rect = nullptr;
    for (EffectOpcode op : {EffectOpcode::EditorGetRect, EffectOpcode::EditorOpen, EffectOpcode::EditorKeyDown,
                            EffectOpcode::EditorKeyUp, EffectOpcode::EditorSetMode})
        EXPECT_EQ(send(r, op, 1, 1, &rect, 1.0f), 0);
}

TEST_F(EffectBaseTest, HostWrappersSendWithTheirRecord) {
    BareEffect effect;
    EffectRecord* r = effect.getRecord();
    // A host answer of 0 is replaced by version 1; other versions pass through unchanged.
    FakeHost::answers()[HostOpcode::GetHostVersion] = 0;
    EXPECT_EQ(effect.getHostVersion(), 1);
    FakeHost::answers()[HostOpcode::GetHostVersion] = 2400;
    EXPECT_EQ(effect.getHostVersion(), 2400);
    // For this question 1 means not connected, the reverse of the usual sense. The channel travels
    // in index, and value tells input (0) from output (1).
    FakeHost::answers()[HostOpcode::QueryConnected] = 1;
    EXPECT_FALSE(effect.isInputConnected(3));
    EXPECT_FALSE(effect.isOutputConnected(1));
    auto queries = FakeHost::sent(HostOpcode::QueryConnected);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].index, 3);
    EXPECT_EQ(queries[0].value, 0);
    EXPECT_EQ(queries[1].value, 1);
    EXPECT_EQ(queries[0].record, r);

    HostTimeRecord time{};
    // The host's answer is an integer wide enough to carry a pointer, and getTimeInfo turns it
    // back into one.
    FakeHost::answers()[HostOpcode::GetTimeInfo] = reinterpret_cast<intptr_t>(&time);
    EXPECT_EQ(effect.getTimeInfo(5), &time);
    EXPECT_EQ(FakeHost::sent(HostOpcode::GetTimeInfo)[0].value, 5);

    FakeHost::answers()[HostOpcode::ResizeWindow] = 1;
    EXPECT_TRUE(effect.resizeWindow(300, 120));
    EXPECT_EQ(FakeHost::sent(HostOpcode::ResizeWindow)[0].index, 300);
    EXPECT_EQ(FakeHost::sent(HostOpcode::ResizeWindow)[0].value, 120);
    // A -1 counts as no for a feature question but as yes for beginEdit below, so the two wrappers
    // cannot share one test of the answer.
    FakeHost::answers()[HostOpcode::QueryHostFeature] = -1;
    EXPECT_FALSE(effect.queryHostFeature("sizeWindow"));
    FakeHost::answers()[HostOpcode::BeginEdit] = -1;
    EXPECT_TRUE(effect.beginEdit(2));
    // A null argument is turned away before anything is sent, as the empty log shows.
    EXPECT_FALSE(effect.hostRequest45(nullptr));
    EXPECT_TRUE(FakeHost::sent(HostOpcode::Op45).empty());
    FakeHost::answers()[HostOpcode::Op26] = 1;
    EXPECT_TRUE(effect.hostRequest26(nullptr, 7, 0x1234));
    // The last argument is cut to its low byte, so 0x1234 arrives as 0x34.
    EXPECT_EQ(FakeHost::sent(HostOpcode::Op26)[0].index, 0x34);

    // requestSampleRate sends its question and then returns the effect's own rate, here the 22050
    // set just before.
    effect.setSampleRate(22050.0f);
    EXPECT_EQ(effect.requestSampleRate(), 22050.0f);
    EXPECT_EQ(FakeHost::sent(HostOpcode::RequestSampleRate).size(), 1u);

    effect.automateParameter(1, 0.25f);
    auto changes = FakeHost::sent(HostOpcode::ParameterChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, 1);
    EXPECT_EQ(changes[0].opt, 0.25f);
}

TEST_F(EffectBaseTest, WithoutAHostWrappersAnswerTheirDefaults) {
    // With no host function the wrappers must not call through the null pointer. Channels count as
    // connected, while requests that need the host's consent fail.
    BareEffect effect(nullptr);
    EXPECT_EQ(effect.getHostVersion(), 1);
    EXPECT_TRUE(effect.isInputConnected(0));
    EXPECT_TRUE(effect.isOutputConnected(0));
    EXPECT_EQ(effect.getTimeInfo(0), nullptr);
    EXPECT_FALSE(effect.resizeWindow(1, 1));
    EXPECT_FALSE(effect.beginEdit(0));
    EXPECT_EQ(effect.hostIdle(), 0);
    effect.setBlockSize(77);
    EXPECT_EQ(effect.requestBlockSize(), 77);
    effect.automateParameter(0, 1.0f);  // nothing to send to
    EXPECT_TRUE(FakeHost::requests().empty());
}

}  // namespace
