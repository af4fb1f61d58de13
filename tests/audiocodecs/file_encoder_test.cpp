// DTSFileHandler and DTSFileEncoder against the fake effect: attributes, headers, runs, flush,
// monitor files and the failure table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FakeEffectFixture.h"
#include "Decoders.h"
#include "TestEnv.h"
#include "dtsfileencoder.h"
#include "dtsfilehandler.h"
#include "handlerrecords.h"
#include "interfaceids.h"
#include "hostattributes.h"
#include "hostcontext.h"
#include "hostpath.h"
#include "hostref.h"
#include "hoststreams.h"
#include "modulestate.h"
#include "wavefile.h"

using namespace Corvane;
using namespace modulehost;

namespace {

// Joins four bytes, lowest first, as RIFF fields are stored. The top byte is widened to uint32_t
// before its shift, since a value of 128 or more shifted by 24 would reach the sign bit of int.
// Nothing checks the length: bytes at to at + 3 must exist.
uint32_t le32(const std::vector<uint8>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Each test takes an encoder from the connected handler, opens it on a MemoryStream with a list
// from attributes(), writes frames and closes it. The results are then read from three places: the
// stream's bytes, the requests the fake effect logged, and the files in folder.
class FileEncoder : public FakeEffectTest {
protected:
    void SetUp() override {
        FakeEffectTest::SetUp();
        context = HostRef<HostContext>::adopt(new HostContext());
        handler = HostRef<IAudioFileHandler>::adopt(static_cast<IAudioFileHandler*>(createDTSFileHandler(nullptr)));
        ASSERT_EQ(handler->connectHost(static_cast<IHostContext*>(context.get())), kResultOk);
        // With an empty scratch path, folder / "export" would be a relative name and the monitor
        // files would land in the working directory.
        ASSERT_FALSE(scratch.path.empty());
    }
    // The handler lets go of the context while the context is still alive, and both references go
    // before the base fixture takes the fake effect down.
    void TearDown() override {
        handler->disconnectHost();
        handler.reset();
        context.reset();
        FakeEffectTest::TearDown();
    }
    // A list that open accepts as it stands: 32-bit samples, six channels, a wave header and no
    // monitoring. Tests then change or remove single keys, so a refusal can be traced to one of
    // them. The path carries no extension; monitor names are its text plus "Mon", the channel and
    // ".wav", as in exportMonC.wav.
    HostRef<HostAttributes> attributes(double rate = 48000.0, int64 channels = 6) {
        auto list = HostRef<HostAttributes>::adopt(new HostAttributes());
        list->setInteger("AudioSampleSize", 32);
        list->setFloat("AudioSampleRate", rate);
        list->setInteger("AudioChannels", channels);
        list->setInteger("AddWaveHeader", 1);
        auto path = HostRef<HostPath>::adopt(new HostPath((folder / "export").string()));
        list->setObject("FilePath", static_cast<IHostPath*>(path.get()));
        return list;
    }
    HostRef<IAudioEncoder> encoder() { return HostRef<IAudioEncoder>::adopt(handler->createEncoder()); }
    // An unchecked downcast, valid only for encoders that createEncoder of this handler made.
    DTSFileEncoder* fileEncoder(IAudioEncoder* e) { return static_cast<DTSFileEncoder*>(e); }
    // The frame count of each process request in the order logged, counted since the last
    // clearLog. A 0 in the result is a flush.
    std::vector<int32_t> runFrames() {
        std::vector<int32_t> frames;
        for (const FakeRequest* request : requestsOf(EffectOpcode::ProcessVariableIo)) {
            frames.push_back(request->frames);
        }
        return frames;
    }

    enctest::ScratchDir scratch;
    // Initialised from scratch.path, so it has to stay declared after scratch: members are built
    // in declaration order.
    std::filesystem::path folder{scratch.path};
    HostRef<HostContext> context;
    HostRef<IAudioFileHandler> handler;
};

// Interleaved samples at a constant 0.25, not zeros. 2500 frames of six channels give 15000
// floats. The product is formed in int32_t before the cast, so it must fit there.
std::vector<float> silence(int32_t frames, int32_t channels = 6) {
    return std::vector<float>(static_cast<std::size_t>(frames * channels), 0.25f);
}

// A host path whose text does not fit the 1024-character buffer: getText gives a cut text and
// says so; its clones are ordinary paths.
// A path whose text is longer than the buffer: it writes the text cut to the buffer, and answers
// as its host chose (kResultOk as IHostPath describes it, or a refusal).
class CutPath : public FObject, public IHostPath {
public:
    CutPath(std::string full, tresult cutAnswer) : fullText(std::move(full)), answer(cutAnswer) {}
    tresult queryInterface(const uint8 iid[16], void** out) override {
        if (out != nullptr && isSameTUID(iid, kHostPathIID)) {
            return answerInterface(static_cast<IHostPath*>(this), out);
        }
        return FObject::queryInterface(iid, out);
    }
    // Both bases declare addRef and release; these overrides send calls through either one to the
    // single count in FObject.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult setText(const char* /*text*/) override { return kResultOk; }
    // The clone holds the full text and belongs to the caller, who has to release it.
    tresult clone(IHostPath** out) override {
        *out = new HostPath(fullText);
        return kResultOk;
    }
    tresult getText(char buffer[kHostPathTextSize]) override {
        // snprintf stores at most kHostPathTextSize - 1 characters and the closing zero, so a cut
        // text is still a valid string and nothing in the buffer itself shows the cut. A reader
        // has to infer it from the text's length or from the answer.
        std::snprintf(buffer, kHostPathTextSize, "%s", fullText.c_str());
        return answer;
    }

private:
    // Private, so a CutPath can live only on the heap and ends through release, not on the stack
    // or by a delete from outside.
    ~CutPath() override = default;
    std::string fullText;
    tresult answer;
};

}  // namespace

// Walks through the states in which the handler has to answer null: never connected, a library
// that cannot be used, and an effect entry that returns nothing. After disconnectHost the two
// factories part: settings need the context, an encoder does not.
TEST_F(FileEncoder, HandlerMakesNothingUnconnectedOrWithoutItsEffect) {
    auto fresh = HostRef<IAudioFileHandler>::adopt(static_cast<IAudioFileHandler*>(createDTSFileHandler(nullptr)));
    EXPECT_EQ(fresh->createEncoder(), nullptr);  // never connected
    for (const char* name : {"NoSuchEffect", "FakeNoEntry"}) {
        useLibrary(name);
        EXPECT_EQ(handler->createEncoder(), nullptr) << name;
        EXPECT_EQ(handler->createSettings(), nullptr) << name;
    }
    useLibrary("FakeDtsEffect");
    fake().nullEntry = true;
    EXPECT_EQ(handler->createEncoder(), nullptr);
    EXPECT_EQ(handler->createSettings(), nullptr);
    fake().nullEntry = false;
    // TearDown calls disconnectHost again after this one, so a second call on an unconnected
    // handler has to be harmless.
    handler->disconnectHost();
    EXPECT_EQ(handler->createSettings(), nullptr);  // no host context to make its controls
    auto made = encoder();
    ASSERT_TRUE(made);
    void* iface = nullptr;
    EXPECT_EQ(made->queryInterface(kAudioEncoderIID.data(), &iface), kResultOk);
    // Gives back the reference that queryInterface added; the one that made holds is released by
    // its destructor.
    made->release();
}

// Each attempt uses a new encoder, list and stream, so one refusal cannot influence the next. The
// empty stream shows that the attributes are checked before a header is written.
TEST_F(FileEncoder, UnusableAttributesAreRefused) {
    struct Case {
        const char* key;
        int64 value;
    };
    for (const Case c : {Case{"AudioSampleSize", 16}, Case{"AudioChannels", 0}, Case{"AudioChannels", 9}}) {
        auto e = encoder();
        auto list = attributes();
        list->setInteger(c.key, c.value);
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(e->open(out.get(), list.get()), kInvalidArgument) << c.key << " " << c.value;
        EXPECT_TRUE(out->bytes().empty());
    }
    for (const char* missing : {"AudioSampleSize", "AudioChannels", "FilePath"}) {
        auto e = encoder();
        auto list = attributes();
        list->remove(missing);
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(e->open(out.get(), list.get()), kInvalidArgument) << missing;
    }
    auto e = encoder();
    auto list = attributes();
    // The key is present but holds text where open expects a path object, so the type of the value
    // is checked as well as its presence.
    list->setText("FilePath", "/tmp/x.dts");
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    EXPECT_EQ(e->open(out.get(), list.get()), kInvalidArgument);
    // NaN makes every ordered comparison false, so a range check written as "below the minimum or
    // above the maximum" would let it through. 1e300 passes a test for a positive rate but fits no
    // integer header field.
    for (double rate : {-1.0, 1e300, std::nan("")}) {
        auto other = encoder();
        auto rated = attributes(rate);
        auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(other->open(stream.get(), rated.get()), kInvalidArgument) << rate;
        EXPECT_TRUE(stream->bytes().empty());
    }
}

// The samples are at 48000 Hz in both rounds; only the rate field at byte 24 of the header
// changes. The 44 bytes are already in the stream after open, with the data size at byte 40 still
// 0 until close fills it in.
TEST_F(FileEncoder, TheHeaderRateFollowsUse441) {
    for (int64 use441 : {1, 0}) {
        auto e = encoder();
        auto list = attributes(48000.0);
        list->setInteger("Use441SampleRate", use441);
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        ASSERT_EQ(e->open(out.get(), list.get()), kResultOk);
        ASSERT_EQ(out->bytes().size(), 44u);
        EXPECT_EQ(le32(out->bytes(), 24), use441 != 0 ? 44100u : 48000u);
        EXPECT_EQ(le32(out->bytes(), 40), 0u);  // provisional: no data yet
        EXPECT_EQ(e->close(), kResultOk);
    }
}

// The fake gives one block of 16384 bytes for every 4096 frames. 2500 + 1000 + 1000 = 4500 frames
// complete one block and leave 404 frames, which the flush turns into a second, so the stream ends
// at 44 + 32768 bytes.
TEST_F(FileEncoder, WritesGoInRunsAndTheHeaderCountsTheStreamBytes) {
    auto e = encoder();
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    // The temporary list lives only until the end of this statement, so whatever the encoder needs
    // after open it has to hold by itself.
    ASSERT_EQ(e->open(out.get(), attributes().get()), kResultOk);
    // Drops the requests made during open, so that runFrames sees only those of the writes.
    fake().clearLog();
    const std::vector<float> samples = silence(2500);
    EXPECT_EQ(e->write(samples.data(), 2500), 2500);
    // A write is cut into runs of at most 1024 frames: 2500 = 1024 + 1024 + 452. The short last
    // run goes out at once and is not kept back for the next write.
    EXPECT_EQ(runFrames(), (std::vector<int32_t>{1024, 1024, 452}));
    EXPECT_EQ(e->write(samples.data(), 1000), 1000);
    EXPECT_EQ(e->write(samples.data(), 1000), 1000);  // 4500 frames: one block
    EXPECT_EQ(e->write(nullptr, 0), 0);               // the flush gives the second
    EXPECT_EQ(fileEncoder(e.get())->inputFrames(), 4500);
    EXPECT_EQ(e->close(), kResultOk);
    const auto& bytes = out->bytes();
    ASSERT_EQ(bytes.size(), 44u + 2 * 16384);
    EXPECT_EQ(le32(bytes, 40), 2u * 16384);  // every stream byte, not 4 x 4500
    // The RIFF size leaves out its own first 8 bytes, so it is the data size plus the remaining 36
    // header bytes: 32768 + 36 = 32804.
    EXPECT_EQ(le32(bytes, 4), 2u * 16384 + 36);
    EXPECT_EQ(bytes[44 + 16384], 7);  // the flushed block follows the first
    EXPECT_EQ(requestsOf(EffectOpcode::SuspendResume).back()->value, 0);
}

// A frame of the declared stream is 4 bytes, so 2013 bytes grow to the next multiple of 4, 2016,
// by three zero bytes. The header counts the padding too. The one block comes from a flush with no
// input before it.
TEST_F(FileEncoder, AnOddStreamLengthIsPaddedToWholeFrames) {
    fake().blockBytes = 2013;
    auto e = encoder();
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(e->open(out.get(), attributes().get()), kResultOk);
    EXPECT_EQ(e->write(nullptr, 0), 0);
    EXPECT_EQ(e->close(), kResultOk);
    ASSERT_EQ(out->bytes().size(), 44u + 2016);
    EXPECT_EQ(le32(out->bytes(), 40), 2016u);
    EXPECT_EQ(out->bytes().back(), 0);
}

// The header goes where the host's stream stood at open; the final sizes go to the same place.
TEST_F(FileEncoder, TheHeaderIsRewrittenWhereItWasWritten) {
    auto e = encoder();
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    // Twelve bytes, so the header starts at offset 12 and its fields lie at 12 + 4 and 12 + 40. A
    // close that went back to offset 0 would overwrite this prefix and leave the sizes in the real
    // header at 0.
    const std::string prefix = "host bytes..";
    int32 done = 0;
    out->write(prefix.data(), static_cast<int32>(prefix.size()), &done);
    ASSERT_EQ(e->open(out.get(), attributes().get()), kResultOk);
    EXPECT_EQ(e->write(nullptr, 0), 0);
    EXPECT_EQ(e->close(), kResultOk);
    const auto& bytes = out->bytes();
    ASSERT_EQ(bytes.size(), prefix.size() + 44 + 16384);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), prefix);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "RIFF");
    EXPECT_EQ(le32(bytes, 12 + 4), 16384u + 36);
    EXPECT_EQ(le32(bytes, 12 + 40), 16384u);
}

// A host that closes without the 0-frame write must not lose the frames the effect still holds.
TEST_F(FileEncoder, CloseFlushesWhatNoFlushHasTaken) {
    auto e = encoder();
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(e->open(out.get(), attributes().get()), kResultOk);
    // 3000 frames are fewer than the 4096 of a block, so nothing but the header is in the stream
    // until close makes the 0-frame run itself.
    const std::vector<float> samples = silence(3000);
    EXPECT_EQ(e->write(samples.data(), 3000), 3000);
    EXPECT_EQ(e->close(), kResultOk);
    ASSERT_EQ(out->bytes().size(), 44u + 16384);
    EXPECT_EQ(le32(out->bytes(), 40), 16384u);
    const auto runs = requestsOf(EffectOpcode::ProcessVariableIo);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back()->frames, 0);

    fake().clearLog();
    auto flushed = encoder();
    auto second = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(flushed->open(second.get(), attributes().get()), kResultOk);
    EXPECT_EQ(flushed->write(samples.data(), 3000), 3000);
    EXPECT_EQ(flushed->write(nullptr, 0), 0);
    EXPECT_EQ(flushed->close(), kResultOk);
    // Same size as the first export: the explicit flush already gave the one block, and a repeated
    // flush in close would have added another 16384 bytes.
    EXPECT_EQ(second->bytes().size(), 44u + 16384) << "a flushed export gets no second flush";
}

TEST_F(FileEncoder, WithoutHeaderTheStreamIsBareAndThePresetAndSwitchesReachTheEffect) {
    auto e = encoder();
    auto list = attributes();
    list->setInteger("AddWaveHeader", 0);
    list->setInteger("AddCptExtension", 1);
    std::vector<uint8> bank(920, 0x11);
    auto preset = HostRef<MemoryStream>::adopt(new MemoryStream());
    int32 done = 0;
    preset->write(bank.data(), 920, &done);
    list->setObject("DTSEncoderPreset", static_cast<IHostStream*>(preset.get()));
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(e->open(out.get(), list.get()), kResultOk);
    EXPECT_EQ(fake().lastChunk, bank);
    // Comparing the whole vector fixes the number, order and values of the parameter changes:
    // these two and no others.
    EXPECT_EQ(fake().parameters, (std::vector<std::pair<int32_t, float>>{{0, 0.0f}, {2, 0.0f}}));
    EXPECT_EQ(e->write(nullptr, 0), 0);
    EXPECT_EQ(e->close(), kResultOk);
    EXPECT_EQ(out->bytes().size(), 16384u);
    // The first byte belongs to the block itself; with a header it would be the R of RIFF.
    EXPECT_EQ(out->bytes()[0], 0);
}

// 7000 frames complete one block, whose preview is 3616 frames, and the flush previews 4096 more.
// These 7712 frames are cut to the 7000 of the input, so each file has 44 + 14000 bytes: one
// channel of 16-bit samples.
TEST_F(FileEncoder, MonitorFilesOnePerCodedChannelWithTheirHeaders) {
    const int32_t created = context->created();
    {
        auto e = encoder();
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        ASSERT_EQ(e->open(out.get(), attributes().get()), kResultOk);
        // The context counts the objects it makes, so an unchanged count means that the open asked
        // for none.
        EXPECT_EQ(context->created(), created);  // no file opener without monitoring
        e->close();
    }
    auto e = encoder();
    auto list = attributes(48000.0);
    list->setInteger("Monitor", 1);
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(e->open(out.get(), list.get()), kResultOk);
    // Set before the write, since it governs how much preview the fake hands back with the blocks
    // that follow; it is changed again before the flush.
    fake().monS = 3616 * 4;
    const std::vector<float> samples = silence(7000);
    EXPECT_EQ(e->write(samples.data(), 7000), 7000);
    fake().monS = 4096 * 4;
    EXPECT_EQ(e->write(nullptr, 0), 0);
    EXPECT_EQ(e->close(), kResultOk);
    // In the order of the effect's outputs, not of the host's channels. The fake puts (i + 1) / 10
    // on output i + 1, so two exchanged files would fail the sample check below.
    const char* names[] = {"C", "L", "R", "SL", "SR", "LFE"};
    for (int i = 0; i < 6; ++i) {
        const auto bytes = enctest::ReadBytes((folder / (std::string("exportMon") + names[i] + ".wav")).string());
        ASSERT_EQ(bytes.size(), 44u + 2 * 7000) << names[i] << ": the input's length, not the flush's";
        EXPECT_EQ(bytes[22], 1);  // mono
        EXPECT_EQ(le32(bytes, 24), 48000u);
        EXPECT_EQ(le32(bytes, 40), 2u * 7000);
        EXPECT_EQ(bytes[44] | bytes[45] << 8, WaveFile::toPcm16(static_cast<float>(i + 1) / 10.0f));  // output i + 1
    }
    // Exactly six entries: the coded stream goes to the host's stream and leaves no file here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 6);
}

// The effect flushes one block a request while it previews: when the preview does not run past
// the input's end, the export flushes once more (never above 48 kHz, whose preview is silent and
// whose monitor files end in silence). The monitor files end with the input.
TEST_F(FileEncoder, AFlushThatLeavesTheMonitorFilesShortIsFollowedByOneMore) {
    struct Case {
        bool monitor;
        double rate;
        int32_t frames;
        size_t flushes;
    };
    // One flush previews 3616 frames. That is short of 4000, and for 3616 it only reaches the end
    // without passing it, so both need a second flush; with 3615 it runs past by one frame and one
    // is enough. The other rows have no monitoring or run at 96 kHz and stay at one flush.
    const Case cases[] = {{true, 48000.0, 4000, 2},  {true, 48000.0, 3616, 2}, {true, 48000.0, 3615, 1},
                          {false, 48000.0, 4000, 1}, {true, 96000.0, 4000, 1}, {true, 96000.0, 6000, 1}};
    for (const Case& c : cases) {
        auto e = encoder();
        auto list = attributes(c.rate);
        list->setInteger("Monitor", c.monitor ? 1 : 0);
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        ASSERT_EQ(e->open(out.get(), list.get()), kResultOk);
        fake().clearLog();
        fake().monS = 3616 * 4;  // the first block's preview, moved by the filter banks' delay
        const std::vector<float> samples = silence(c.frames);
        EXPECT_EQ(e->write(samples.data(), c.frames), c.frames);
        EXPECT_EQ(e->write(nullptr, 0), 0);
        std::vector<int32_t> frames = runFrames();
        // Flushes are the runs of 0 frames, counted before close, so they all come from the single
        // 0-frame write above.
        EXPECT_EQ(static_cast<size_t>(std::count(frames.begin(), frames.end(), 0)), c.flushes)
            << c.frames << " frames at " << c.rate << " Hz, monitor " << c.monitor;
        EXPECT_EQ(e->close(), kResultOk);
        // The integer division counts the blocks completed by the input: 4000 / 4096 = 0, plus two
        // flushes, gives two blocks; 6000 / 4096 = 1, plus one flush, also gives two. The second
        // flush lengthens the stream although only the monitor files needed it.
        EXPECT_EQ(out->bytes().size(), 44u + 16384 * (c.frames / 4096 + c.flushes)) << "every block is in the stream";
        if (c.monitor) {
            const auto monitor = enctest::ReadBytes((folder / "exportMonC.wav").string());
            // The file ends with the input whatever the preview's length: 4000 frames give 44 +
            // 8000 bytes, both where two flushes preview 7232 frames and at 96 kHz, where one
            // flush leaves the preview short.
            EXPECT_EQ(monitor.size(), 44u + 2 * static_cast<size_t>(c.frames)) << c.frames << " at " << c.rate;
        }
    }
}

// Monitor names are built from the path's text: a cut text would put them somewhere else.
// A cut text would name files somewhere else: whether the host says it cut the text or not, the
// open fails as without an opener, and no file is written.
TEST_F(FileEncoder, APathTextThatDoesNotFitGivesNoMonitorFilesAndFails) {
    for (const tresult cutAnswer : {kResultOk, kResultFalse}) {
        auto e = encoder();
        auto list = attributes();
        list->setInteger("Monitor", 1);
        // 1100 characters exceed the 1024 of the buffer by themselves, however short the scratch
        // folder's path is.
        auto path = HostRef<CutPath>::adopt(new CutPath((folder / std::string(1100, 'x')).string(), cutAnswer));
        list->setObject("FilePath", static_cast<IHostPath*>(path.get()));
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(e->open(out.get(), list.get()), kResultFailed) << cutAnswer;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 0);
    }
}

// The coding mode chooses the names and the LFE switch adds one file to them. With a mode outside
// the table no file is made at all, not even the LFE one that the row for mode 10 asks for.
TEST_F(FileEncoder, MonitorChannelsFollowTheCodingModeAndLfe) {
    struct Case {
        int32_t mode;
        int32_t lfe;
        std::vector<std::string> files;
        tresult answer;
    };
    const Case cases[] = {
        {2, 0, {"exportMonL.wav", "exportMonR.wav"}, kResultOk},
        {0, 1, {"exportMonA.wav", "exportMonLFE.wav"}, kResultOk},
        {3, 0, {"exportMonL+R.wav", "exportMonL-R.wav"}, kResultOk},
        {10, 1, {}, kResultFalse},  // no such coding mode: no files, and the open says so
        {-1, 0, {}, kResultFalse},
    };
    for (const Case& c : cases) {
        // Files of the previous case would spoil the exact count below, so each case starts with
        // an empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        fake().codingMode = c.mode;
        fake().lfe = c.lfe;
        auto e = encoder();
        auto list = attributes();
        list->setInteger("Monitor", 1);
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(e->open(out.get(), list.get()), c.answer) << c.mode;
        for (const std::string& file : c.files) {
            EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
                  static_cast<long>(c.files.size()));
        // An open that answered kResultFalse still leaves an export that closes normally, unlike
        // the failed opens of the next test.
        EXPECT_EQ(e->close(), kResultOk);
    }
}

// Each row breaks one thing before the encoder is made, then checks the open's answer, that a
// later write gives -1, and that the data size in the header is still 0.
TEST_F(FileEncoder, FailuresEndTheExportWithoutAHeaderThatClaimsItComplete) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; all they may touch
        // comes in as arguments.
        void (*arrange)(FakeEffectControl&, HostContext&);
        tresult open;
    };
    const Case refusals[] = {
        {"arrangement refused", [](FakeEffectControl& f, HostContext&) { f.refuseArrangement = true; }, kResultFailed},
        {"resume throws", [](FakeEffectControl& f, HostContext&) { f.throwOnResume = true; }, kResultFailed},
        {"no file opener", [](FakeEffectControl&, HostContext& c) { c.refuse(kHostFileOpenerIID); }, kResultFailed},
        {"settings refused", [](FakeEffectControl& f, HostContext&) { f.namedFault = "EncoderConfigError"; },
         kResultFailed},
        // Short of memory the host is told so, whichever allocation failed.
        {"no memory for the encoder",
         [](FakeEffectControl& f, HostContext&) { f.namedFault = "CMyMemory::AssignMem failed"; }, kOutOfMemory},
        {"no memory for the effect", [](FakeEffectControl& f, HostContext&) { f.namedFault = "std::bad_alloc"; },
         kOutOfMemory},
    };
    for (const Case& c : refusals) {
        // Clears the fault the previous row set in the fake, so that no two of them add up.
        gFakeEffectControl = FakeEffectControl{};
        c.arrange(fake(), *context.get());
        auto e = encoder();
        auto list = attributes();
        // The file opener is only asked for when monitoring is on, so without this the row that
        // refuses it would have nothing to fail.
        list->setInteger("Monitor", 1);
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(e->open(out.get(), list.get()), c.open) << c.name;
        const std::vector<float> samples = silence(4096);
        EXPECT_EQ(e->write(samples.data(), 4096), -1) << c.name;
        // Reading at byte 40 presumes that the provisional header was written before the open
        // failed.
        EXPECT_EQ(le32(out->bytes(), 40), 0u) << c.name;
        e->close();
    }
}

TEST_F(FileEncoder, AStreamThatStopsTakingBytesOrAFaultingEffectFailsEveryLaterWrite) {
    for (bool fullDisk : {true, false}) {
        gFakeEffectControl = FakeEffectControl{};
        auto e = encoder();
        // Room for the header and 100 bytes more: the open succeeds, and the first block of 16384
        // bytes is what does not fit.
        auto out = HostRef<MemoryStream>::adopt(new MemoryStream(fullDisk ? 44 + 100 : MemoryStream::kUnlimited));
        ASSERT_EQ(e->open(out.get(), attributes().get()), kResultOk);
        fake().throwOnProcess = !fullDisk;
        const std::vector<float> samples = silence(4096);
        EXPECT_EQ(e->write(samples.data(), 4096), -1) << fullDisk;
        // The effect works again from here on, yet the next write and the flush still have to give
        // -1: the encoder remembers its first failure and does not try to resume a stream with a
        // gap in it.
        fake().throwOnProcess = false;
        EXPECT_EQ(e->write(samples.data(), 4096), -1) << fullDisk;
        EXPECT_EQ(e->write(nullptr, 0), -1) << fullDisk;
        EXPECT_EQ(e->close(), kResultFailed) << fullDisk;
        EXPECT_EQ(le32(out->bytes(), 40), 0u) << fullDisk;  // still the provisional header
    }
}

TEST_F(FileEncoder, AMonitorFileThatTakesNoBytesFailsTheWrite) {
    // Linux's /dev/full can be opened but refuses written bytes as a full disk does. The link has
    // the name of the C monitor file, so the encoder opens it as its own and the fault shows only
    // when bytes are sent.
    std::filesystem::create_symlink("/dev/full", folder / "exportMonC.wav");
    auto e = encoder();
    auto list = attributes();
    list->setInteger("Monitor", 1);
    auto out = HostRef<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(e->open(out.get(), list.get()), kResultOk);
    // 4096 frames complete a block, so this write already has preview samples to put into the
    // monitor files. The coded stream has no limit here; the failure comes from the monitor file
    // alone.
    const std::vector<float> samples = silence(4096);
    EXPECT_EQ(e->write(samples.data(), 4096), -1);
    EXPECT_EQ(e->close(), kResultFailed);
}
