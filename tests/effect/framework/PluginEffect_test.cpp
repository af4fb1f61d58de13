// Plug-in framework: parameter routing, programs, chunks, configuration tracking and vendor calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EffectChunk.h"
#include "FakeHost.h"
#include "RecordingEditor.h"
#include "TestEffect.h"

namespace {

// A stored program is four 4-byte floats at bytes 0 to 15, then the curve, then a 64-byte name
// field. The offsets below restate that layout by hand and must follow any change to it.
constexpr int32_t ProgramBytes = 4 * 4 + TestEffect::CurveSize + 64;
constexpr int32_t BankBytes = TestEffect::Programs * ProgramBytes;
constexpr int32_t CurveOffset = 16;
constexpr int32_t NameOffset = ProgramBytes - 64;

class PluginEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeHost::reset();
        make(TestEffect::Options{});
    }

    // Tests call this again to swap in an effect with other options. The old effect is destroyed
    // here, so both raw pointers must be fetched anew.
    void make(TestEffect::Options options) {
        effect = std::make_unique<TestEffect>(FakeHost::request, options);
        ASSERT_EQ(effect->initialize(), 1);
        editor = static_cast<RecordingEditor*>(effect->editor());
        model = effect->parameterModel();
        // initialize() itself selects program 0 and reports its parameters to the editor; dropping
        // those entries lets tests count from zero.
        if (editor)
            editor->changes.clear();
    }

    // Returns a copy, since the test does not own the bytes that getChunk points to and a later
    // call may change them. A null pointer gives an empty vector.
    std::vector<uint8_t> chunk(bool isProgram) {
        void* data = nullptr;
        int32_t size = effect->getChunk(&data, isProgram);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
    }

    std::unique_ptr<TestEffect> effect;
    RecordingEditor* editor = nullptr;
    ParameterModel* model = nullptr;
};

TEST_F(PluginEffectTest, RecordAndFreshBank) {
    EffectRecord* r = effect->getRecord();
    EXPECT_EQ(r->flags, 0x39);
    EXPECT_EQ(r->uniqueId, fourCharCode("QTst"));
    EXPECT_EQ(r->inputCount, 2);
    EXPECT_EQ(r->outputCount, 2);
    EXPECT_EQ(r->parameterCount, TestEffect::HostParameters);
    EXPECT_EQ(r->programCount, TestEffect::Programs);
    EXPECT_EQ(effect->getKindCode(), 1);

    std::vector<uint8_t> bank = chunk(false);
    ASSERT_EQ(bank.size(), static_cast<size_t>(BankBytes));
    for (int32_t p = 0; p < TestEffect::Programs; ++p) {
        const uint8_t* program = bank.data() + p * ProgramBytes;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(program + NameOffset)), "Init " + std::to_string(p + 1));
        EXPECT_EQ(EffectChunk::loadFloat(program + 4), 0.5f) << "gain 1 of 0..2, normalised";
        EXPECT_EQ(EffectChunk::loadFloat(program + 12), 0.0f) << "offset, plain";
    }
    EXPECT_EQ(chunk(true).size(), static_cast<size_t>(ProgramBytes));
}

TEST_F(PluginEffectTest, HostParametersAreSteppedAndReportedNormalised) {
    effect->setParameter(0, 0.6f);
    EXPECT_EQ(model->getValue(0), 1.0f);
    // Parameter 2 runs from 0 to 9 in whole steps: 0.44 * 9 = 3.96 is rounded to 4, and 4/9 is
    // reported back, not the 0.44 sent.
    effect->setParameter(2, 0.44f);
    EXPECT_EQ(model->getValue(2), 4.0f);
    // Parameter 3 travels in plain units, so 0.6 is neither scaled nor stepped.
    effect->setParameter(3, 0.6f);
    EXPECT_EQ(model->getValue(3), 0.6f);
    ASSERT_EQ(editor->changes.size(), 3u);
    EXPECT_EQ(editor->changes[0].value, 1.0f);
    EXPECT_FLOAT_EQ(editor->changes[1].value, 4.0f / 9.0f);
    EXPECT_EQ(editor->changes[2].value, 0.6f);
    EXPECT_FLOAT_EQ(effect->getParameter(2), 4.0f / 9.0f);
    EXPECT_EQ(effect->getParameter(3), 0.6f);

    // Values that are not finite and indices outside the parameters are dropped: the value stays
    // at 4 and the editor gets no fourth entry. Infinity is not clamped on this path, whereas the
    // text "inf" is.
    effect->setParameter(2, std::numeric_limits<float>::quiet_NaN());
    effect->setParameter(2, std::numeric_limits<float>::infinity());
    effect->setParameter(99, 1.0f);
    effect->setParameter(-1, 1.0f);
    EXPECT_EQ(model->getValue(2), 4.0f);
    EXPECT_EQ(editor->changes.size(), 3u);
}

TEST_F(PluginEffectTest, AutomationSendsTheOldValueFirstForSwitchesAndContinuousParameters) {
    // The switch stood at 0 and the gain at 1 of 0..2, so the messages are 0 then 1, and 0.5 then
    // 0.75. Parameter 2 adds the fifth.
    effect->automateParameter(0, 1.0f);
    effect->automateParameter(1, 0.75f);
    effect->automateParameter(2, 1.0f);  // nine steps: only the new value
    auto sent = FakeHost::sent(HostOpcode::ParameterChanged);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].index, 0);
    EXPECT_EQ(sent[0].opt, 0.0f);
    EXPECT_EQ(sent[1].opt, 1.0f);
    EXPECT_EQ(sent[2].opt, 0.5f);
    EXPECT_EQ(sent[3].opt, 0.75f);
    EXPECT_EQ(sent[4].index, 2);
    EXPECT_EQ(sent[4].opt, 1.0f);
}

TEST_F(PluginEffectTest, ParameterTexts) {
    char text[64];
    effect->getParameterName(3, text);
    EXPECT_STREQ(text, "Offset");
    effect->getParameterLabel(3, text);
    EXPECT_STREQ(text, "dB");
    effect->getParameterDisplay(1, text);
    EXPECT_STREQ(text, "1.000000");
    // A bad index must write an empty string. Filling the buffer with "old" first exposes a call
    // that leaves it alone.
    for (int32_t bad : {-1, 6, 1000}) {
        std::strcpy(text, "old");
        effect->getParameterName(bad, text);
        EXPECT_STREQ(text, "");
        std::strcpy(text, "old");
        effect->getParameterDisplay(bad, text);
        EXPECT_STREQ(text, "");
    }
    effect->getVendorString(text);
    EXPECT_STREQ(text, "Velmora");
    EXPECT_TRUE(effect->getVendorString(nullptr));
}

// One row of the table. For an index without a record, such as 99, the value is not checked.
struct TextCase {
    int32_t index;
    const char* text;
    bool answer;
    float value;  // the parameter's plain value afterwards
};

class ParameterFromText : public PluginEffectTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ParameterFromText, ParsesALocalCopyAndClamps) {
    const TextCase& c = GetParam();
    std::string original = c.text;
    // The text goes in as a writable buffer, so that parsing which replaced a comma in place would
    // show up in the comparison below.
    std::vector<char> caller(original.begin(), original.end());
    caller.push_back('\0');
    EXPECT_EQ(effect->setParameterFromText(c.index, caller.data()), c.answer) << c.text;
    EXPECT_EQ(std::string(caller.data()), original) << "caller's text changed";
    if (model->record(c.index)) {
        EXPECT_FLOAT_EQ(model->getValue(c.index), c.value) << c.text;
    }
}

// A comma counts as the decimal point; a leading blank, a plus sign and a trailing unit are
// accepted. Values beyond the range go to its nearer end: 12 and inf become 9, -40 becomes -12.
// Text is not rounded to steps, so "2,5" stays 2.5 although a host value would land on a whole
// number. Refused texts leave the initial 0.
INSTANTIATE_TEST_SUITE_P(Table, ParameterFromText,
                         ::testing::Values(TextCase{2, "2,5", true, 2.5f}, TextCase{2, "12", true, 9.0f},
                                           TextCase{3, "-40", true, -12.0f}, TextCase{2, " +3.5dB", true, 3.5f},
                                           TextCase{2, "inf", true, 9.0f}, TextCase{2, "abc", false, 0.0f},
                                           TextCase{2, "", false, 0.0f}, TextCase{2, "nan", false, 0.0f},
                                           TextCase{2, ",", false, 0.0f}, TextCase{99, "1", false, 0.0f}));

TEST_F(PluginEffectTest, ParameterFromNullTextDoesNothing) {
    // Null counts as handled and returns true, unlike the empty string in the table, which returns
    // false.
    EXPECT_TRUE(effect->setParameterFromText(2, nullptr));
    EXPECT_EQ(model->getValue(2), 0.0f);
}

TEST_F(PluginEffectTest, SetProgramStoresTheOldProgramAndLoadsTheNewOne) {
    effect->setParameter(1, 1.0f);  // gain 2
    // Leaving program 0 saves its edited gain of 2, which the return to program 0 below must bring
    // back.
    effect->setProgram(3);
    EXPECT_EQ(effect->getProgram(), 3);
    EXPECT_EQ(model->getValue(1), 1.0f);  // program 3 still holds the initial gain
    effect->setProgram(0);
    EXPECT_EQ(model->getValue(1), 2.0f);
    // Programs run from 0 to 3; requests outside are ignored and the current program stays
    // selected.
    effect->setProgram(4);
    effect->setProgram(-1);
    EXPECT_EQ(effect->getProgram(), 0);

    char name[64];
    // The temporary string dies after the call, so the effect has to copy the name. It keeps 63 of
    // the 100 characters plus a terminating zero.
    effect->setProgramName(const_cast<char*>(std::string(100, 'q').c_str()));
    effect->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(63, 'q'));
    effect->getProgramNameByIndex(name, 2);
    EXPECT_STREQ(name, "Init 3");
    effect->getProgramNameByIndex(name, 4);
    EXPECT_STREQ(name, "");
}

TEST_F(PluginEffectTest, ProgramChunkHoldsBigEndianFloatsAndSwappedDataWords) {
    effect->setParameter(0, 1.0f);
    const uint8_t curve[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    model->setData(4, curve, 0, 0);
    std::vector<uint8_t> program = chunk(true);
    ASSERT_EQ(program.size(), static_cast<size_t>(ProgramBytes));
    EXPECT_EQ(std::vector<uint8_t>(program.begin(), program.begin() + 4), (std::vector<uint8_t>{0x3F, 0x80, 0, 0}));
    // The curve is reversed within each 4-byte word, while the words keep their order: 1 2 3 4
    // becomes 4 3 2 1, and 5 6 7 8 becomes 8 7 6 5.
    EXPECT_EQ(std::vector<uint8_t>(program.begin() + CurveOffset, program.begin() + CurveOffset + 8),
              (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program.data() + NameOffset)), "Init 1");
}

TEST_F(PluginEffectTest, ProgramChunkRoundTripsIntoAnotherEffect) {
    effect->setParameter(2, 7.0f / 9.0f);
    effect->setParameter(3, -3.5f);
    const uint8_t curve[8] = {9, 9, 8, 8, 7, 7, 6, 6};
    model->setData(4, curve, 0, 0);
    std::vector<uint8_t> program = chunk(true);

    TestEffect other(FakeHost::request, TestEffect::Options{});
    other.initialize();
    auto* otherEditor = static_cast<RecordingEditor*>(other.editor());
    // Only loadedData is cleared; changes keeps the four entries from initialize(), which the
    // count of 4 + 4 below includes.
    otherEditor->loadedData.clear();
    EXPECT_EQ(other.setChunk(program.data(), static_cast<int32_t>(program.size()), true), 0);
    EXPECT_EQ(other.parameterModel()->getValue(2), 7.0f);
    EXPECT_EQ(other.parameterModel()->getValue(3), -3.5f);
    uint8_t loaded[8];
    other.parameterModel()->getData(4, loaded, 0, 0);
    EXPECT_EQ(std::memcmp(loaded, curve, 8), 0);
    EXPECT_EQ(otherEditor->loadedData, std::vector<int32_t>{4});
    ASSERT_EQ(otherEditor->changes.size(), 4u + 4u);  // buildPrograms' setProgram(0), then the chunk
    EXPECT_EQ(otherEditor->changes.back().index, 3);
    EXPECT_EQ(otherEditor->changes.back().value, -3.5f);
    // Saving again must give the same bytes, so loading has to undo the word swap, and scaling 7
    // to 7/9 and back must lose nothing.
    void* data = nullptr;
    int32_t size = other.getChunk(&data, true);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), program);
}

TEST_F(PluginEffectTest, SetChunkIgnoresMissingDataAndNegativeSizes) {
    std::vector<uint8_t> before = chunk(false);
    // The junk is as long as a bank, so a copy would show in the comparison. The return value
    // cannot tell, since setChunk returns 0 on success as well.
    std::vector<uint8_t> junk(BankBytes, 0x7F);
    EXPECT_EQ(effect->setChunk(nullptr, 100, false), 0);
    EXPECT_EQ(effect->setChunk(junk.data(), -1, false), 0);
    EXPECT_EQ(chunk(false), before);
    void** noPlace = nullptr;
    EXPECT_EQ(effect->getChunk(noPlace, false), 0);
}

TEST_F(PluginEffectTest, SetChunkCopiesOnlyWhatFitsAndAShortChunkOnlyItsLength) {
    // 2000 bytes are more than a bank, and the surplus has to be ignored. The values are within
    // range and the names padded with zeros, so the bank comes back byte for byte.
    std::vector<uint8_t> big(2000, 0);
    for (int32_t p = 0; p < TestEffect::Programs; ++p) {
        EffectChunk::storeFloat(big.data() + p * ProgramBytes + 4, 0.25f);  // gain 0.5
        std::memcpy(big.data() + p * ProgramBytes + NameOffset, "Loaded", 7);
    }
    effect->setChunk(big.data(), static_cast<int32_t>(big.size()), false);
    EXPECT_EQ(chunk(false), std::vector<uint8_t>(big.begin(), big.begin() + BankBytes));
    EXPECT_EQ(model->getValue(1), 0.5f);

    std::vector<uint8_t> shortChunk(4);
    EffectChunk::storeFloat(shortChunk.data(), 1.0f);
    // Four bytes reach only the first float of the current program; the gain and name behind it
    // keep what the bank loaded.
    effect->setChunk(shortChunk.data(), 4, true);
    std::vector<uint8_t> program = chunk(true);
    EXPECT_EQ(EffectChunk::loadFloat(program.data()), 1.0f);
    EXPECT_EQ(EffectChunk::loadFloat(program.data() + 4), 0.25f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program.data() + NameOffset)), "Loaded");
}

TEST_F(PluginEffectTest, LoadedValuesAreClampedNamesTerminated) {
    // With 'A' in all 64 bytes of the name field the data holds no terminator; the effect has to
    // supply one, which leaves 63 letters.
    std::vector<uint8_t> program(ProgramBytes, 'A');
    EffectChunk::storeFloat(program.data(), std::numeric_limits<float>::quiet_NaN());
    EffectChunk::storeFloat(program.data() + 4, 5.0f);                                     // normalised, above 1
    EffectChunk::storeFloat(program.data() + 8, -std::numeric_limits<float>::infinity());  // not finite
    EffectChunk::storeFloat(program.data() + 12, -100.0f);                                 // plain, below -12
    effect->setChunk(program.data(), ProgramBytes, true);
    EXPECT_EQ(model->getValue(0), 0.0f);
    EXPECT_EQ(model->getValue(1), 2.0f);
    EXPECT_EQ(model->getValue(2), 0.0f);
    EXPECT_EQ(model->getValue(3), -12.0f);
    char name[64];
    effect->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(63, 'A'));
}

TEST_F(PluginEffectTest, DefaultBankIsAppliedOnlyWhenItFillsTheBankExactly) {
    std::vector<uint8_t> bank(BankBytes, 0);
    for (int32_t p = 0; p < TestEffect::Programs; ++p) {
        EffectChunk::storeFloat(bank.data() + p * ProgramBytes + 4, 0.25f);
        std::snprintf(reinterpret_cast<char*>(bank.data() + p * ProgramBytes + NameOffset), 64, "Preset %d", p);
    }
    std::string hex;
    for (uint8_t b : bank) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    // The stored 0.25 becomes a gain of 0.5, which differs from the initial 1 and so shows whether
    // the bank was taken.
    make({true, hex.c_str()});
    EXPECT_EQ(model->getValue(1), 0.5f);
    char name[64];
    effect->getProgramNameByIndex(name, 3);
    EXPECT_STREQ(name, "Preset 3");

    std::string badDigit = hex;
    // Digit 10 belongs to byte 5, inside the gain of program 0. One bad digit, or one byte too
    // few, refuses the whole text, and the initial gain of 1 stays.
    badDigit[10] = 'g';
    for (const std::string& text : {hex.substr(2), badDigit}) {
        make({true, text.c_str()});
        EXPECT_EQ(model->getValue(1), 1.0f);
    }
}

TEST_F(PluginEffectTest, ConfigurationChangesRebuildTheProcessor) {
    effect->resume();
    EXPECT_EQ(effect->rebuildCount(), 1);
    EXPECT_TRUE(effect->isReady());
    effect->suspend();
    effect->resume();
    EXPECT_EQ(effect->rebuildCount(), 1);
    // A new rate rebuilds at once, without waiting for resume(), and tells the editor.
    effect->setSampleRate(48000.0f);
    EXPECT_EQ(effect->rebuildCount(), 2);
    EXPECT_EQ(editor->rates, std::vector<float>{48000.0f});
    effect->resume();
    EXPECT_EQ(effect->rebuildCount(), 3);  // the rate differs from the previous one
    effect->resume();
    EXPECT_EQ(effect->rebuildCount(), 3);
    SpeakerArrangement in{}, out{};
    in.channelCount = 1;
    out.channelCount = 2;
    EXPECT_TRUE(effect->setSpeakerArrangement(&in, &out));
    // A null arrangement is refused. The pair accepted before it has one input instead of two,
    // which costs one more rebuild by the end of the next resume().
    EXPECT_FALSE(effect->setSpeakerArrangement(nullptr, &out));
    effect->resume();
    EXPECT_EQ(effect->rebuildCount(), 4);
}

TEST_F(PluginEffectTest, ConnectedChannelsComeFromTheHost) {
    EXPECT_EQ(effect->highestConnectedInput(), 2);  // the host answers 0: connected
    FakeHost::answers()[HostOpcode::QueryConnected] = 1;
    EXPECT_EQ(effect->highestConnectedInput(), 0);
    EXPECT_EQ(effect->highestConnectedOutput(), 0);
    // The host still answers 1, not connected, yet setting the count makes one input count as
    // connected.
    effect->setInputCount(1);
    EXPECT_EQ(effect->highestConnectedInput(), 1);
}

TEST_F(PluginEffectTest, ProcessingWaitsForAProcessorAndGrowsTheBlock) {
    std::vector<float> inL(4, 1.0f), inR(4, -1.0f), outL(4, 0.5f), outR(4, 0.5f);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    // No resume() has run, so there is no processor: a block that fits in 8 samples is skipped and
    // leaves the output as it was. Empty and negative lengths build nothing either.
    effect->setBlockSize(8);
    effect->process(inputs, outputs, 4);
    EXPECT_EQ(outL[0], 0.5f);  // not ready yet
    effect->process(inputs, outputs, -4);
    effect->process(inputs, outputs, 0);
    EXPECT_EQ(effect->rebuildCount(), 0);
    inL.resize(16, 1.0f);
    inR.resize(16, -1.0f);
    outL.assign(16, 0.5f);
    outR.assign(16, 0.5f);
    float* inputs16[] = {inL.data(), inR.data()};
    float* outputs16[] = {outL.data(), outR.data()};
    // 16 samples exceed the block size of 8, so the effect raises it, builds the processor and
    // processes in the same call. process() adds to the output: 0.5 + 1 = 1.5 on the left, 0.5 - 1
    // = -0.5 on the right.
    effect->process(inputs16, outputs16, 16);
    EXPECT_EQ(effect->getBlockSize(), 16);
    EXPECT_EQ(effect->rebuildCount(), 1);
    EXPECT_EQ(outL[15], 1.5f);
    EXPECT_EQ(outR[0], -0.5f);
    effect->processOverwrite(inputs16, outputs16, 16);
    EXPECT_EQ(outL[3], 1.0f);
}

TEST_F(PluginEffectTest, WheelGoesToTheEditorOnlyUnderTheVendorIndex) {
    EXPECT_EQ(effect->vendorSpecific(QpxCode::VendorCallIndex, VendorSelector::Whee, nullptr, 2.0f), 1);
    // The answer 0 does not mean that the wheel was dropped: the editor still receives -2. The two
    // calls below also answer 0 but never reach it, which only the wheels list shows.
    EXPECT_EQ(effect->vendorSpecific(QpxCode::VendorCallIndex, VendorSelector::Whee, nullptr, -2.0f), 0);
    EXPECT_EQ(effect->vendorSpecific(0, VendorSelector::Whee, nullptr, 2.0f), 0);
    EXPECT_EQ(effect->vendorSpecific(QpxCode::VendorCallIndex, fourCharCode("OrTi"), nullptr, 2.0f), 0);
    EXPECT_EQ(editor->wheels, (std::vector<float>{2.0f, -2.0f}));
}

// The editor is the opening thread's: what another thread sets reaches it at its next request
// there, with the value the parameter has then; a closed editor hears at once.
TEST_F(PluginEffectTest, AnOpenEditorHearsOfOtherThreadsChangesOnItsOwnThread) {
    EffectRecord* r = effect->getRecord();
    // Joining before the lambda returns puts the steps in a fixed order, so the checks on this
    // thread can read the editor's records without a lock.
    auto onAnotherThread = [&](auto call) { std::thread(call).join(); };
    ASSERT_EQ(r->dispatcher(r, int32_t(EffectOpcode::EditorOpen), 0, 0, nullptr, 0.0f), 1);
    onAnotherThread([&] {
        r->setParameter(r, 1, 0.5f);
        r->setParameter(r, 1, 0.25f);
        r->setParameter(r, 3, 2.0f);
        effect->setSampleRate(48000.0f);
    });
    EXPECT_TRUE(editor->changes.empty());
    EXPECT_TRUE(editor->rates.empty());
    r->dispatcher(r, int32_t(EffectOpcode::EditorIdle), 0, 0, nullptr, 0.0f);
    ASSERT_EQ(editor->changes.size(), 2u) << "each parameter once, with its latest value";
    EXPECT_EQ(editor->changes[0].index, 1);
    EXPECT_EQ(editor->changes[0].value, 0.25f);
    EXPECT_EQ(editor->changes[1].index, 3);
    EXPECT_EQ(editor->changes[1].value, 2.0f);
    EXPECT_EQ(editor->rates, std::vector<float>{48000.0f});
    EXPECT_EQ(editor->idleCount, 1);

    onAnotherThread([&] { r->setParameter(r, 0, 1.0f); });
    r->setParameter(r, 3, 1.0f);
    ASSERT_EQ(editor->changes.size(), 4u) << "a change on the editor's thread brings the waiting one first";
    EXPECT_EQ(editor->changes[2].index, 0);
    EXPECT_EQ(editor->changes[3].index, 3);

    r->dispatcher(r, int32_t(EffectOpcode::EditorClose), 0, 0, nullptr, 0.0f);
    // With the editor closed there is no thread to wait for, and the change arrives as the fifth
    // entry without an idle request.
    onAnotherThread([&] { r->setParameter(r, 0, 0.0f); });
    EXPECT_EQ(editor->changes.size(), 5u);
}

TEST_F(PluginEffectTest, WordSwapNeedsWholeWords) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 6 bytes are one word and a half; the length is refused as a whole, so not even the first
    // word is swapped.
    effect->swapBytes32Array(bytes, 6);
    EXPECT_EQ(bytes[0], 1);
    effect->swapBytes32Array(bytes, 8);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[7], 5);
}

TEST(AudioLibraryVersion, MismatchShowsTheExpectedVersion) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(checkAudioLibraryVersion(FrameworkAudioLibraryVersion));
    EXPECT_FALSE(checkAudioLibraryVersion({2003, 1, 15, 0}));
    std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "[StandardLib] Please check version: 2003. 1. 15. 0\n");
}

}  // namespace
