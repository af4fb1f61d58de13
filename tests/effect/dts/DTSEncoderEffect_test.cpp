// DTSEncoderEffect through its record against the stand-in library: selectors, rebuilds, processing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DTSEncoderEffect.h"
#include "FakeEncoderLibrary.h"

namespace {

// Answers the version question and gives 0 to the other requests; unlike the editor test's host it
// keeps no record of them.
intptr_t testHost(EffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == static_cast<int32_t>(HostOpcode::GetHostVersion) ? HostVersionAnswer : 0;
}

// Counts the stream encoders the effect builds.
class CountingEffect : public DTSEncoderEffect {
public:
    CountingEffect() : DTSEncoderEffect(testHost, fakelib::library()) {}
    std::unique_ptr<DTSStreamEncoder> createProcessor(int32_t channels, int32_t sampleRate, int32_t outputs) override {
        // Counted before the call is forwarded, so an encoder that the library later refuses to
        // open is counted as well.
        ++rebuilds;
        return DTSEncoderEffect::createProcessor(channels, sampleRate, outputs);
    }
    int rebuilds = 0;
};

// Fills the outputs before each test. It is none of the values the tests feed in, so finding it
// afterwards means that the effect did not write there.
constexpr float Sentinel = -77.0f;

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakelib::reset();
        // Some tests call SetUp again for each of their cases, so everything is assigned anew
        // here: library state, effect, record and buffers.
        effect = std::make_unique<CountingEffect>();
        ASSERT_EQ(effect->initialize(), 1);
        record = effect->getRecord();
        // Each buffer holds 4096 frames, exactly one block of the encoder.
        for (auto& o : out)
            o.assign(4096, Sentinel);
        for (int r = 0; r < 7; ++r)
            outPointers[r] = out[r].data();
        for (int c = 0; c < 6; ++c) {
            in[c].assign(4096, 0.25f);
            inPointers[c] = in[c].data();
        }
    }
    void TearDown() override {
        // Destroying the effect has to close its stream. A stream that the test itself marked as
        // open must be cleared by that test before it ends.
        effect.reset();
        EXPECT_FALSE(fakelib::state().open);
    }

    intptr_t dispatch(EffectOpcode op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return record->dispatcher(record, static_cast<int32_t>(op), index, value, ptr, opt);
    }
    // The selector travels in the value argument; the index has to be the agreed call index, and
    // the tests pass another one to see the call refused.
    intptr_t vendor(intptr_t selector, int32_t index = QpxCode::VendorCallIndex) {
        return dispatch(EffectOpcode::VendorSpecific, index, selector);
    }
    void setParameter(int32_t index, float value) { record->setParameter(record, index, value); }
    float parameter(int32_t index) { return record->getParameter(record, index); }
    void arrange(int32_t inputs, int32_t outputs) {
        // Both records live only during the call. The inputs go through the integer argument as an
        // address and the outputs through the pointer.
        SpeakerArrangement i{}, o{};
        i.channelCount = inputs;
        o.channelCount = outputs;
        ASSERT_EQ(dispatch(EffectOpcode::SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&i), &o), 1);
    }
    // The export handler's set-up: 44100 at open, the parameters, block size, rate, arrangement
    // (seven outputs with the preview), resume.
    void setUpLikeTheExport(float rate = 48000, int32_t outputs = 1) {
        // Two rates, one after the other, are part of the sequence: each builds an encoder, and
        // the first resume builds a third for the new arrangement. The rebuild counts in the tests
        // rest on this.
        dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 44100);
        vendor(DTSEffectContract::VendorSelector::OrTi);
        dispatch(EffectOpcode::SetBlockSize, 0, 1024);
        dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, rate);
        arrange(6, outputs);
        dispatch(EffectOpcode::SuspendResume, 0, 1);
    }
    std::string fault() {
        // The answer is either 0 or the address of a text, so 0 must be caught before a string is
        // made from it.
        auto text = reinterpret_cast<const char*>(vendor(DTSEffectContract::Fault::Selector));
        return text ? text : "(none)";
    }
    // One ProcessVariableIo; answers the request's answer, done receives the reported bytes.
    intptr_t processIo(int32_t frames, int32_t& done, int32_t capacity = 4096 * 4) {
        // The preset tells a count of 0 that the effect reported from a count that it never wrote.
        done = -12345;
        VariableIoRecord io{inPointers, outPointers, frames, capacity, nullptr, &done};
        return dispatch(EffectOpcode::ProcessVariableIo, 0, 0, &io);
    }

    std::unique_ptr<CountingEffect> effect;
    EffectRecord* record = nullptr;
    // Six input channels and seven outputs: output 0 takes the coded bytes, outputs 1 to 6 the
    // preview.
    std::vector<float> in[6], out[7];
    float* inPointers[6];
    float* outPointers[7];
};

TEST_F(EffectTest, TheRecordDescribesTheDTSEffect) {
    EXPECT_EQ(record->magic, QpxCode::Magic);
    EXPECT_EQ(record->uniqueId, fourCharCode("DTSE"));
    EXPECT_EQ(record->inputCount, 6);
    EXPECT_EQ(record->outputCount, 1);
    EXPECT_EQ(record->parameterCount, 4);
    EXPECT_EQ(record->programCount, 10);
    EXPECT_EQ(record->flags, 0x39) << "with the editor";
    EXPECT_EQ(dispatch(EffectOpcode::GetKindCode), 7);
    EXPECT_EQ(effect->rebuilds, 0);
    // Initializing builds no encoder; the first sample rate or resume does.
    EXPECT_FALSE(effect->isReady());
    // The model answers for seven parameters, although the record announces four to the host.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(effect->parameterModel()->getValue(i), 0.0f) << i;
}

TEST_F(EffectTest, SelectorsAnswerTheExportHandler) {
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::DTSm), 0);
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::DTSl), 0);
    // Asking changes the state: the first question is answered 14464, the later ones 16384.
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::MonS), 14464);
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::MonS), 16384);
    setParameter(DTSParameter::Lfe, 1);
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::DTSl), 1);
    // Index 3 maps to AMODE 4 because AMODE 3 is skipped. Index 9, one past the end, is answered
    // like index 8.
    for (auto [index, amode] : {std::pair{3.0f, 4}, {2.0f, 2}, {8.0f, 9}, {9.0f, 9}}) {
        setParameter(DTSParameter::CodingMode, index);
        EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::DTSm), amode) << index;
    }
    EXPECT_EQ(parameter(DTSParameter::ByteMode), 0.0f) << "these selectors leave the byte order";
}

TEST_F(EffectTest, BiRaAnswersTheByteRateAndLeavesTheChangeForTheEncoder) {
    // The bit rate divided by 8 and rounded down: 754500 / 8 = 94312.5 gives 94312, and 1509750 /
    // 8 = 188718.75 gives 188718.
    for (auto [index, answer] : {std::pair{0.0f, 94312}, {1.0f, 154350}, {2.0f, 188718}}) {
        setParameter(DTSParameter::DataRate, index);
        EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::BiRa), answer);
    }
    setUpLikeTheExport();
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    setParameter(DTSParameter::DataRate, 1);
    // The question must not use up the pending change. If it did, the next resume would see
    // nothing new and open the stream with the old bit rate.
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::BiRa), 154350);
    int32_t done;
    processIo(1024, done);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(fakelib::state().lastInit.nBitRate, 1234800);
}

TEST_F(EffectTest, OtherSelectorsChooseMotorolaUnlessDTSiCameFirst) {
    vendor(DTSEffectContract::VendorSelector::OrTi);
    EXPECT_EQ(parameter(DTSParameter::ByteMode), 1.0f);
    // DTSi does more than set Intel order once: the selectors in the loop below, OrTi among them,
    // can no longer switch it back.
    vendor(DTSEffectContract::VendorSelector::DTSi);
    EXPECT_EQ(parameter(DTSParameter::ByteMode), 0.0f);
    for (int32_t selector : {DTSEffectContract::VendorSelector::OrTi, DTSEffectContract::VendorSelector::BiRa,
                             VendorSelector::Whee, fourCharCode("abcd")}) {
        vendor(selector);
        EXPECT_EQ(parameter(DTSParameter::ByteMode), 0.0f);
    }
}

TEST_F(EffectTest, AnotherCallIndexIsAnsweredMinusOne) {
    for (int32_t selector :
         {DTSEffectContract::VendorSelector::MonS, DTSEffectContract::VendorSelector::DTSm,
          DTSEffectContract::VendorSelector::DTSl, DTSEffectContract::VendorSelector::DTSi,
          DTSEffectContract::VendorSelector::BiRa, DTSEffectContract::VendorSelector::OrTi, VendorSelector::Whee})
        EXPECT_EQ(vendor(selector, 0), -1);
    EXPECT_EQ(parameter(DTSParameter::ByteMode), 0.0f);
    // Had the refused call above reached the MonS handling, this question would be the second one
    // and would be answered 16384.
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::MonS), 14464) << "the preview shift is untouched";
}

TEST_F(EffectTest, TheEncoderIsRebuiltOnlyWhenTheConfigurationChanged) {
    setUpLikeTheExport();
    EXPECT_EQ(effect->rebuilds, 3) << "two sample rates and the first resume";
    // Three encoders were built but one stream was opened: the sample rates came before the
    // resume, and only the resume opens the library.
    EXPECT_EQ(fakelib::state().inits, 1);
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    // With nothing changed, the resume opens a new stream on the encoder that is already there.
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(effect->rebuilds, 3);
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    arrange(2, 1);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(effect->rebuilds, 4);
    EXPECT_EQ(effect->streamEncoder()->usedChannels(), 2);
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    dispatch(EffectOpcode::SetBlockSize, 0, 512);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(effect->rebuilds, 5);
    // Four resumes opened four streams, the one without a rebuild included, and the three suspends
    // in between closed three.
    EXPECT_EQ(fakelib::state().inits, 4);
    EXPECT_EQ(fakelib::state().closes, 3);
}

TEST_F(EffectTest, ParametersReachTheEncoderAtTheNextResume) {
    setUpLikeTheExport();
    EXPECT_EQ(fakelib::state().lastInit.cByteOrder, 'm') << "OrTi chose Motorola";
    setParameter(DTSParameter::Lfe, 1);
    int32_t done;
    // The request hands the new value to the encoder's settings, but the open stream keeps its
    // configuration, so nLFE stays 0 until the next resume.
    processIo(1024, done);
    EXPECT_EQ(effect->streamEncoder()->settings().lfe, 2);
    EXPECT_EQ(effect->streamEncoder()->config().nLFE, 0);
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(fakelib::state().lastInit.nLFE, 2);
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    // Here the change is made while suspended and no request follows, so the resume itself has to
    // fetch the parameters.
    setParameter(DTSParameter::PadWithZero, 1);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(fakelib::state().lastInit.nBitStreamMode, 0) << "a change with no block before the resume is coded by it";
}

TEST_F(EffectTest, RunsOf1024FramesReportTheBlocksBytes) {
    setUpLikeTheExport();
    int32_t done;
    // Three runs hold 3 * 1024 = 3072 frames, short of a block, and report 0 bytes; the fourth
    // brings 4096 and the block is coded.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(processIo(1024, done), 1);
        EXPECT_EQ(done, 0);
    }
    EXPECT_EQ(processIo(1024, done), 1);
    EXPECT_EQ(done, 8 * 1000) << "frames of FSIZE bytes without padding";
    // A request of zero frames is the flush. Nothing is held at this point, and still one whole
    // block comes out.
    EXPECT_EQ(processIo(0, done), 1);
    EXPECT_EQ(done, 8000) << "the flush encodes one block";
}

TEST_F(EffectTest, RequestsThatCannotBeServedReportNoBytes) {
    setUpLikeTheExport();
    int32_t done;
    // One frame more than a block is refused, as are a negative count and a capacity one byte
    // short of the 8000 the block needs.
    EXPECT_EQ(processIo(4097, done), 0);
    EXPECT_EQ(done, 0) << "never -1 as a byte count";
    EXPECT_EQ(processIo(-5, done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(processIo(4096, done, 7999), 0);
    EXPECT_EQ(done, 0);
    // The refusal comes before any encoding: no block reached the library and the output was not
    // touched.
    EXPECT_EQ(fakelib::state().blocks, 0);
    EXPECT_EQ(out[0][0], Sentinel);
    EXPECT_EQ(dispatch(EffectOpcode::ProcessVariableIo, 0, 0, nullptr), 1);
}

TEST_F(EffectTest, AnEffectThatIsNotReadyWritesNothing) {
    int32_t done;
    EXPECT_EQ(processIo(4096, done), 1);
    // Before any set-up the request succeeds but leaves even the byte count unwritten, so a host
    // must not rely on it here. After a failed resume, in contrast, the count is set to 0.
    EXPECT_EQ(done, -12345);
    EXPECT_EQ(out[0][0], Sentinel);
}

// What rebuilds the stream encoder while resumed (another rate, a plain process call larger than
// the block, a block size changed since the stream opened) goes on with a new stream at once: the
// call succeeds, the old stream is closed and the next request codes a whole block.
TEST_F(EffectTest, ARebuildWhileResumedKeepsTheStreamGoing) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t blockBytes;
    };
    // The lambdas capture the fixture and not the effect, because SetUp replaces the effect and
    // the record for each case.
    const Case cases[] = {
        {"SetSampleRate 44100", [this] { dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 44100); }, 4000},
        {"processAccumulate of 2048", [this] { record->processAccumulate(record, inPointers, outPointers, 2048); },
         8000},
        {"processOverwrite of 1025", [this] { record->processOverwrite(record, inPointers, outPointers, 1025); }, 8000},
        {"SetBlockSize 512, SetSampleRate 48000",
         [this] {
             // The block size alone does not rebuild the stream. Sending the same rate again does,
             // because the size has changed since the stream was opened.
             dispatch(EffectOpcode::SetBlockSize, 0, 512);
             dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000);
         },
         8000},
        {"SetBlockSizeAndSampleRate 512 48000, SetSampleRate 48000",
         [this] {
             dispatch(EffectOpcode::SetBlockSizeAndSampleRate, 0, 512, nullptr, 48000);
             dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000);
         },
         8000},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh effect and library, so the counts of closed streams start at 0.
        // The framework's own TearDown then finds no effect left and only repeats the check.
        SetUp();
        setUpLikeTheExport();
        // Taken after the set-up, so that exactly one rebuild is attributed to the call under
        // test.
        const int rebuilds = effect->rebuilds;
        c.call();
        EXPECT_EQ(fault(), "(none)") << c.what;
        EXPECT_EQ(effect->rebuilds, rebuilds + 1) << c.what;
        EXPECT_EQ(fakelib::state().closes, 1) << c.what << ": the old stream is closed";
        EXPECT_TRUE(fakelib::state().open) << c.what << ": a new one is open";
        int32_t done;
        EXPECT_EQ(processIo(4096, done), 1);
        EXPECT_EQ(done, c.blockBytes) << c.what;
        TearDown();
    }
}

// A rebuild while resumed that the library refuses fails the call that asked for it, with the
// library's text; the effect writes nothing until a later resume succeeds.
TEST_F(EffectTest, ARebuildTheLibraryRefusesFailsTheCallThatAskedForIt) {
    setUpLikeTheExport();
    fakelib::state().refusedRate = 32000;
    dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 32000);
    EXPECT_EQ(fault(), "EncoderConfigError");
    int32_t done;
    // The request itself is answered 1 with 0 bytes: the failure was reported by the change of
    // rate, not by the processing that follows it.
    EXPECT_EQ(processIo(4096, done), 1);
    EXPECT_EQ(done, 0);
    fakelib::state().refusedRate = 0;
    // The resume works without a suspend before it, since no stream is open, and the effect still
    // holds the rate 32000 that is now accepted.
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(processIo(4096, done), 1);
    EXPECT_EQ(done, 8000);
}

TEST_F(EffectTest, AFailedPrepareLeavesTheEffectSilentUntilALaterResume) {
    // The library has one stream at a time, so an open one makes the effect's own resume fail.
    fakelib::state().open = true;  // another stream of the process
    dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000);
    arrange(6, 1);
    EXPECT_EQ(dispatch(EffectOpcode::SuspendResume, 0, 1), 0);
    EXPECT_EQ(fault(), "EncoderConfigError");
    EXPECT_EQ(fault(), "EncoderConfigError") << "asking leaves it";
    int32_t done;
    EXPECT_EQ(processIo(4096, done), 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(fault(), "(none)") << "processing, which can fail, succeeded";
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    // The suspend must not close a stream that the effect did not open.
    EXPECT_EQ(fakelib::state().closes, 0) << "the other stream stays open";
    fakelib::state().open = false;
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(processIo(4096, done), 1);
    EXPECT_EQ(done, 8000);
}

TEST_F(EffectTest, ThePlainProcessEntriesLeaveTheOutputsAsTheyWere) {
    setUpLikeTheExport();
    // 1024 frames do not exceed the block size, so these calls cause no rebuild and their effect
    // on the outputs is seen alone.
    for (auto entry : {record->processAccumulate, record->processOverwrite})
        entry(record, inPointers, outPointers, 1024);
    for (const auto& o : out)
        EXPECT_EQ(std::count(o.begin(), o.end(), Sentinel), 4096);
}

TEST_F(EffectTest, ThePreviewOfTheFirstBlockIsMovedUntilMonS) {
    setParameter(DTSParameter::Preview, 1);
    setParameter(DTSParameter::Lfe, 1);
    setParameter(DTSParameter::CodingMode, 8);
    setUpLikeTheExport(48000, 7);
    int32_t done;
    // Each sample is unique: channels start 0.125 apart and rise by less than 0.0625 within the
    // block. A swapped channel or a shift by one frame therefore shows in the comparison.
    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < 4096; ++i)
            in[c][i] = (c + 1) / 8.0f + i / 65536.0f;
    VariableIoRecord io{inPointers, outPointers, 4096, 4096 * 4, nullptr, &done};
    ASSERT_EQ(dispatch(EffectOpcode::ProcessVariableIo, 0, 0, &io), 1);
    for (int r = 0; r < 6; ++r) {
        // The first block is moved forward by 480 frames: output 0 of the row holds input 480, the
        // last input lands at 4095 - 480 = 3615, and the rest is filled with zeros.
        EXPECT_FLOAT_EQ(out[1 + r][0], in[r][480]) << "output " << 1 + r;
        EXPECT_FLOAT_EQ(out[1 + r][4095 - 480], in[r][4095]);
        EXPECT_EQ(out[1 + r][4095], 0.0f);
    }
    // The answer still is that of a first question, and asking it ends the shift: the next block
    // appears at its own position.
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::MonS), 14464);
    ASSERT_EQ(dispatch(EffectOpcode::ProcessVariableIo, 0, 0, &io), 1);
    for (int r = 0; r < 6; ++r)
        EXPECT_FLOAT_EQ(out[1 + r][0], in[r][0]) << "output " << 1 + r;
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::MonS), 16384);
}

TEST_F(EffectTest, ProgramLoadsDoNotReachTheEncoderMidway) {
    setUpLikeTheExport();
    // Set on the model directly, as a program load does, while the raised depth marks the load as
    // unfinished.
    effect->parameterModel()->setValue(DTSParameter::Preview, 1);
    ++effect->parameterModel()->programLoadDepth;
    int32_t done;
    processIo(1024, done);
    EXPECT_EQ(effect->streamEncoder()->settings().preview, 0);
    --effect->parameterModel()->programLoadDepth;
    // With the depth back at 0 the next request passes the value on, so the change was held back
    // and not lost.
    processIo(1024, done);
    EXPECT_EQ(effect->streamEncoder()->settings().preview, 1);
}

}  // namespace

namespace {

// A 5.1 program with the preview on: six coded rows, six preview outputs.
class HostBuffersTest : public EffectTest {
protected:
    void SetUp() override {
        // The base set-up creates a new effect with all parameters at 0, so these three have to be
        // set after it and before the test's resume.
        EffectTest::SetUp();
        setParameter(DTSParameter::Preview, 1);
        setParameter(DTSParameter::Lfe, 1);
        setParameter(DTSParameter::CodingMode, 8);
    }
    // Input r's block row as the library received it, in host scale.
    float codedInput(int r) { return fakelib::state().blockRows.at(r)[100] / DTSStreamEncoder::InputGain; }
    // The bytes of one 4096-frame request; -1 when it was refused.
    int32_t processAll() {
        int32_t done = 0;
        // A refused request and one that yields no bytes both leave 0 in the count, so the answer
        // is needed to tell them apart.
        return processIo(4096, done) == 1 ? done : -1;
    }
};

// A host passes as many outputs as it declared (the last arrangement, else the record's one):
// the preview goes to those of them that are not null, and never past them.
TEST_F(HostBuffersTest, ThePreviewGoesOnlyToTheOutputsTheHostDeclared) {
    struct Case {
        int32_t declared;  // -1: no arrangement
        int32_t written;   // preview outputs written
    };
    // Output 0 is taken by the coded bytes, so 3 declared outputs leave 2 for the preview. 64 are
    // still limited to the 6 preview rows, and without an arrangement the record's single output
    // leaves none.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{7, 6}, Case{64, 6}}) {
        SetUp();
        dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000);
        if (c.declared >= 0)
            arrange(6, c.declared);
        dispatch(EffectOpcode::SuspendResume, 0, 1);
        EXPECT_EQ(processAll(), c.declared == 0 ? -1 : 8000) << c.declared << ": no output 0 is no request";
        for (int r = 1; r < 7; ++r)
            EXPECT_EQ(out[r][0] != Sentinel, r <= c.written) << c.declared << " declared, output " << r;
        TearDown();
    }
}

TEST_F(HostBuffersTest, ANullPreviewOutputIsSkipped) {
    setUpLikeTheExport(48000, 7);
    // Output 2 carries the second preview row. Skipping it must not stop the rows after it, so
    // output 3 is still written.
    outPointers[2] = nullptr;
    EXPECT_EQ(processAll(), 8000);
    EXPECT_NE(out[1][0], Sentinel);
    EXPECT_EQ(std::count(out[2].begin(), out[2].end(), Sentinel), 4096);
    EXPECT_NE(out[3][0], Sentinel);
}

// An arrangement changed while resumed holds until the next resume for the encoder, but the host's
// arrays are those it declared now: the inputs past them are silent.
TEST_F(HostBuffersTest, InputsPastTheHostsDeclarationAreSilent) {
    setUpLikeTheExport(48000, 7);
    // The stream stays configured for six inputs, but the host now passes one. Rows 1 to 5 must be
    // coded as silence although the test's buffers still hold 0.25, and five outputs leave four
    // for the preview.
    arrange(1, 5);
    EXPECT_EQ(processAll(), 8000);
    EXPECT_FLOAT_EQ(codedInput(0), 0.25f) << "C";
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(codedInput(r), 0.0f) << "row " << r;
    for (int r = 1; r < 7; ++r)
        EXPECT_EQ(out[r][0] != Sentinel, r <= 4) << "output " << r;
    dispatch(EffectOpcode::SuspendResume, 0, 0);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    // Only after the suspend and resume does the encoder itself take over the single channel.
    EXPECT_EQ(effect->streamEncoder()->usedChannels(), 1);
}

// A host that never sends an arrangement feeds the record's six inputs and gets them coded.
TEST_F(HostBuffersTest, WithoutAnArrangementTheRecordsSixInputsAreCoded) {
    // Each channel has its own level, so an input that is missing or placed in the wrong row is
    // noticed.
    for (int c = 0; c < 6; ++c)
        std::fill(in[c].begin(), in[c].end(), 0.1f * float(c + 1));
    dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000);
    dispatch(EffectOpcode::SuspendResume, 0, 1);
    EXPECT_EQ(processAll(), 8000);
    for (int r = 0; r < 6; ++r)
        EXPECT_FLOAT_EQ(codedInput(r), 0.1f * float(r + 1)) << "row " << r;
}

// A rate told again must not cut the stream: the same rate and block size keep it, with the
// frames it holds.
TEST_F(EffectTest, TheSameRateAgainKeepsTheOpenStream) {
    setUpLikeTheExport();
    const int rebuilds = effect->rebuilds;
    int32_t done;
    // Half a block is now held in the encoder. A rebuild at this point would lose it, and the
    // second half below would then report 0 bytes.
    EXPECT_EQ(processIo(2048, done), 1);
    dispatch(EffectOpcode::SetBlockSize, 0, 1024);
    dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000);
    EXPECT_EQ(effect->rebuilds, rebuilds);
    EXPECT_EQ(fakelib::state().closes, 0);
    EXPECT_EQ(processIo(2048, done), 1);
    EXPECT_EQ(done, 8000) << "the held 2048 frames and these make a block";
}

// A library fault inside a request reaches the host as the request's failure and the fault's text.
TEST_F(EffectTest, AFaultWhileEncodingAnswersZeroAndIsNamed) {
    setUpLikeTheExport();
    // The fault applies to one block only, so the request after it can show that the stream
    // recovered.
    fakelib::state().failNextBlock = true;
    int32_t done;
    EXPECT_EQ(processIo(4096, done), 0);
    EXPECT_EQ(fault(), "RunTimeError");
    EXPECT_EQ(processIo(4096, done), 1);
    EXPECT_EQ(done, 8000) << "the stream stays open";
    // The successful request has cleared the text of the earlier failure.
    EXPECT_EQ(fault(), "(none)");
    EXPECT_EQ(vendor(DTSEffectContract::VendorSelector::OrTi), 0);
    // The fault question uses the same vendor call as the other selectors but must not choose a
    // byte order, whether Motorola or Intel was chosen before it.
    vendor(DTSEffectContract::Fault::Selector);
    EXPECT_EQ(parameter(DTSParameter::ByteMode), 1.0f) << "OrTi chose Motorola";
    vendor(DTSEffectContract::VendorSelector::DTSi);
    vendor(DTSEffectContract::Fault::Selector);
    EXPECT_EQ(parameter(DTSParameter::ByteMode), 0.0f) << "the question leaves the byte order";
}

}  // namespace
