// The stand-in host's services: file and memory streams, paths, the file opener, attributes,
// parameters and the context.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Decoders.h"
#include "RefCount.h"
#include "TestEnv.h"
#include "interfaceids.h"
#include "ipluginterfaces.h"
#include "modulehost.h"

using namespace Corvane;
using namespace modulehost;

namespace {

using enctest::countOf;
using enctest::ReadText;
using TempDir = enctest::ScratchDir;

}  // namespace

TEST(FileStream, WritesSeeksAndReadsBytePositions) {
    TempDir dir;
    const std::string name = dir.File("out.bin");
    {
        // The inner block ends the stream's life before the file is read back below.
        auto stream = HostRef<FileStream>::adopt(FileStream::open(name, kOpenWrite));
        ASSERT_TRUE(stream);
        int32 done = 0;
        EXPECT_EQ(stream->write("RIFF....WAVE", 12, &done), kResultOk);
        EXPECT_EQ(done, 12);
        int64 at = -1;
        EXPECT_EQ(stream->seek(4, kSeekSet, &at), kResultOk);
        EXPECT_EQ(at, 4);
        // Overwrites the four dots at positions 4 to 7, which leaves the position at 8 and the
        // length at 12.
        EXPECT_EQ(stream->write("abcd", 4, nullptr), kResultOk);
        EXPECT_EQ(stream->tell(&at), kResultOk);
        EXPECT_EQ(at, 8);
        EXPECT_EQ(stream->seek(0, kSeekEnd, &at), kResultOk);
        EXPECT_EQ(at, 12);
        EXPECT_EQ(stream->firstError(), 0);
        // From position 12 this would lead to -8. The refused move is also the first error the
        // stream records; the moves before it left firstError at 0.
        EXPECT_EQ(stream->seek(-20, kSeekCurrent, &at), kInvalidArgument);
        EXPECT_EQ(stream->firstError(), EINVAL);
        EXPECT_EQ(stream->extent(), 12) << "the bytes written again over the start count once";
    }
    EXPECT_EQ(ReadText(name), "RIFFabcdWAVE");
    auto reader = HostRef<FileStream>::adopt(FileStream::open(name, kOpenRead));
    ASSERT_TRUE(reader);
    char buffer[32];
    int32 done = 0;
    // Asking for more than the file holds is no failure: the call succeeds and done tells that 12
    // of the 32 bytes came.
    EXPECT_EQ(reader->read(buffer, 32, &done), kResultOk);
    EXPECT_EQ(done, 12);
    EXPECT_EQ(reader->write("x", 1, &done), kResultFailed);  // opened for reading only
    // done still held 12 from the read, so 0 shows that the failed write sets it too.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(FileStream::open(dir.File("missing/x"), kOpenWrite), nullptr);
    EXPECT_EQ(FileStream::open(name, 7), nullptr);
}

// /dev/null answers every move with 0: a header written again at the start still counts once.
TEST(FileStream, ADeviceWithoutPositionsKeepsTheLengthWritten) {
    auto null = HostRef<FileStream>::adopt(FileStream::open("/dev/null", kOpenWrite));
    ASSERT_TRUE(null);
    EXPECT_EQ(null->write("RIFF....WAVEdata", 16, nullptr), kResultOk);
    EXPECT_EQ(null->seek(0, kSeekSet, nullptr), kResultOk);
    EXPECT_EQ(null->write("RIFF", 4, nullptr), kResultOk);
    // Adding up the writes would give 20, and the device's own position would give 0; the furthest
    // byte written is at 16.
    EXPECT_EQ(null->extent(), 16);
}

TEST(FileStream, AFullDiskReportsTheShortWrite) {
    // Linux's /dev/full opens like any file but answers each write with ENOSPC, so the error path
    // runs without filling a disk.
    auto full = HostRef<FileStream>::adopt(FileStream::open("/dev/full", kOpenWrite));
    ASSERT_TRUE(full);
    // Starts at a value no write reports, so the 0 below must come from the call.
    int32 done = -1;
    EXPECT_EQ(full->write("data", 4, &done), kResultFailed);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(full->firstError(), ENOSPC) << "the cause stays known to the caller";
}

// A pipe has no position: asking for it fails but is no failure of the stream.
TEST(FileStream, AnAdoptedPipeTakesBytesWithoutAPosition) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The stream takes over the writing end; the test itself closes only the reading end.
    auto writer = HostRef<FileStream>::adopt(FileStream::adopt(ends[1]));
    ASSERT_TRUE(writer);
    int64 at = 0;
    EXPECT_NE(writer->tell(&at), kResultOk);
    EXPECT_EQ(writer->write("abc", 3, nullptr), kResultOk);
    // The failed tell above must not count here, or a caller that checks firstError at the end
    // would take an export into a pipe for a broken one.
    EXPECT_EQ(writer->firstError(), 0);
    // One byte more than is read, and zeroed, so the text ends after "abc".
    char back[4] = {};
    EXPECT_EQ(::read(ends[0], back, 3), 3);
    EXPECT_STREQ(back, "abc");
    ::close(ends[0]);
    // A negative descriptor, as a failed open returns, gives no stream.
    EXPECT_EQ(FileStream::adopt(-1), nullptr);
}

TEST(MemoryStream, WriteRewindReadAndCapacity) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    int32 done = 0;
    ASSERT_EQ(stream->write("chunk", 5, &done), kResultOk);
    int64 at = 0;
    // Position 8 lies past the 5 bytes written. The move is allowed, and the next write fills
    // positions 5 to 7 with zeros, which makes 9 bytes in all.
    ASSERT_EQ(stream->seek(8, kSeekSet, &at), kResultOk);
    ASSERT_EQ(stream->write("!", 1, &done), kResultOk);
    EXPECT_EQ(stream->bytes(), (std::vector<uint8>{'c', 'h', 'u', 'n', 'k', 0, 0, 0, '!'}));
    ASSERT_EQ(stream->seek(0, kSeekSet, &at), kResultOk);
    char back[16] = {};
    ASSERT_EQ(stream->read(back, 16, &done), kResultOk);
    EXPECT_EQ(done, 9);
    // The comparison stops at the first filled zero, so it covers only the first five bytes; the
    // count of 9 above covers the rest.
    EXPECT_STREQ(back, "chunk");

    // Leaves room for one byte after the 9 held. The next write stores "a", reports 1 and still
    // fails; the one after it finds no room and reports 0.
    stream->setCapacity(10);
    ASSERT_EQ(stream->seek(0, kSeekEnd, &at), kResultOk);
    EXPECT_EQ(stream->write("abc", 3, &done), kResultFailed);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(stream->write("abc", 3, &done), kResultFailed);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stream->bytes().size(), 10u);
    EXPECT_EQ(stream->write(nullptr, 3, &done), kInvalidArgument);
}

TEST(HostPath, CloneIsIndependentAndTextIsBounded) {
    auto path = HostRef<HostPath>::adopt(new HostPath("/music/mix.dts"));
    IHostPath* copy = nullptr;
    ASSERT_EQ(path->clone(&copy), kResultOk);
    // clone hands its caller a reference. adopt takes it over without adding another, hence the
    // count of 1 below.
    auto clone = HostRef<IHostPath>::adopt(copy);
    EXPECT_EQ(countOf(clone.get()), 1u);
    // Changing the copy must leave the original's text alone, which both getText calls below
    // check.
    clone->setText("/music/mixMonL.wav");
    char text[kHostPathTextSize];
    ASSERT_EQ(path->getText(text), kResultOk);
    EXPECT_STREQ(text, "/music/mix.dts");
    ASSERT_EQ(clone->getText(text), kResultOk);
    EXPECT_STREQ(text, "/music/mixMonL.wav");

    auto longPath = HostRef<HostPath>::adopt(new HostPath(std::string(3000, 'a')));
    // A text too long for the buffer is cut, not refused: kResultFalse tells of the cut, and 1023
    // of the 3000 characters arrive with a terminator after them.
    EXPECT_EQ(longPath->getText(text), kResultFalse);
    EXPECT_EQ(std::string(text).size(), 1023u);
}

TEST(HostFileOpener, OpensTheFileAPathNames) {
    TempDir dir;
    auto opener = HostRef<HostFileOpener>::adopt(new HostFileOpener());
    auto path = HostRef<HostPath>::adopt(new HostPath(dir.File("monitor.wav")));
    IHostStream* stream = nullptr;
    ASSERT_EQ(opener->openFile(path.get(), kOpenWrite, &stream), kResultOk);
    ASSERT_NE(stream, nullptr);
    int32 done = 0;
    EXPECT_EQ(stream->write("RIFF", 4, &done), kResultOk);
    // The opener's caller owns the stream. This release drops the last reference, and the file is
    // read only after that.
    EXPECT_EQ(stream->release(), 0u);
    EXPECT_EQ(ReadText(dir.File("monitor.wav")), "RIFF");

    auto nowhere = HostRef<HostPath>::adopt(new HostPath(dir.File("no/such/dir.wav")));
    // stream still holds the address of the object released above, so the null check shows that a
    // failed open clears it and leaves no stale pointer behind.
    EXPECT_EQ(opener->openFile(nowhere.get(), kOpenWrite, &stream), kResultFailed);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(opener->openFile(nullptr, kOpenWrite, &stream), kInvalidArgument);
}

TEST(HostAttributes, TypedValuesAreCopiedBothWays) {
    auto attributes = HostRef<HostAttributes>::adopt(new HostAttributes());
    auto preset = HostRef<MemoryStream>::adopt(new MemoryStream());
    attributes->setInteger("AudioSampleSize", 32);
    attributes->setFloat("AudioSampleRate", 48000.0);
    attributes->setText("FilePath", "/tmp/x.dts");
    attributes->setObject("DTSEncoderPreset", static_cast<IHostStream*>(preset.get()));
    // One reference is the test's and one the attributes', which keep the object alive for as long
    // as the entry stands.
    EXPECT_EQ(countOf(preset.get()), 2u);

    AttributeValue value;
    ASSERT_EQ(attributes->getValue("AudioSampleRate", &value), kResultOk);
    EXPECT_TRUE(value.isFloat());
    EXPECT_EQ(value.value.floating, 48000.0);
    // Empties the value before it is used again; for an object value, clear also gives back the
    // reference it holds.
    value.clear();
    ASSERT_EQ(attributes->getValue("DTSEncoderPreset", &value), kResultOk);
    // The value read out holds a reference of its own, the third beside those of the test and the
    // attributes.
    EXPECT_EQ(countOf(preset.get()), 3u);
    value.clear();
    // An absent name is an ordinary answer, kResultFalse, and differs from the error that a null
    // name gives.
    EXPECT_EQ(attributes->getValue("Monitor", &value), kResultFalse);
    EXPECT_EQ(attributes->getValue(nullptr, &value), kInvalidArgument);

    const AttributeValue monitor = AttributeValue::fromInteger(1);
    ASSERT_EQ(attributes->setValue("Monitor", &monitor, 0), kResultOk);
    EXPECT_EQ(attributes->integer("Monitor"), 1);
    // The typed getters do not convert: a rate stored as a float has no integer value, although
    // 48000.0 would fit one.
    EXPECT_EQ(attributes->integer("AudioSampleRate"), std::nullopt);
    EXPECT_EQ(attributes->text("FilePath"), "/tmp/x.dts");
    EXPECT_EQ(attributes->floating("AudioSampleRate"), 48000.0);
    attributes->remove("DTSEncoderPreset");
    // Only the test's reference is left, which also proves that the cleared value gave its own
    // back.
    EXPECT_EQ(countOf(preset.get()), 1u);
    EXPECT_EQ(attributes->object("DTSEncoderPreset"), nullptr);
}

TEST(HostContext, MakesTheHostObjectKindsAndRefusesOthers) {
    auto context = HostRef<HostContext>::adopt(new HostContext());
    struct Case {
        // The id passed to createHostObject; answers is the interface the new object must then
        // have. The two differ where the id names a kind of object, and are equal for the file
        // opener.
        const TUID* id;
        const TUID* answers;
    };
    for (const Case c : {Case{&kHostMemoryStreamKind, &kHostStreamIID}, Case{&kHostFileOpenerIID, &kHostFileOpenerIID},
                         Case{&kHostCheckboxParameterKind, &kHostParameterSetupIID},
                         Case{&kHostOptionListParameterKind, &kHostOptionListIID}}) {
        void* out = nullptr;
        ASSERT_EQ(context->createHostObject(c.id->data(), &out), kResultOk);
        auto* object = static_cast<FUnknown*>(out);
        void* iface = nullptr;
        EXPECT_EQ(object->queryInterface(c.answers->data(), &iface), kResultOk);
        // The query added a reference. Without this release the object's own release below would
        // answer 1, not 0.
        static_cast<FUnknown*>(iface)->release();
        EXPECT_EQ(object->release(), 0u);
    }
    void* out = &out;
    EXPECT_EQ(context->createHostObject(kHostSkinLoaderIID.data(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    // The loop above has already made a file opener, so the refusal that follows comes from this
    // call alone.
    context->refuse(kHostFileOpenerIID);
    EXPECT_EQ(context->createHostObject(kHostFileOpenerIID.data(), &out), kNoInterface);
    // Only successful creations count: the four of the loop, not the two refused ones.
    EXPECT_EQ(context->created(), 4);

    // A checkbox has no option list.
    ASSERT_EQ(context->createHostObject(kHostCheckboxParameterKind.data(), &out), kResultOk);
    // out carries the reference from the creation, and adopt makes the HostRef responsible for
    // releasing it.
    auto checkbox = HostRef<IHostParameter>::adopt(static_cast<IHostParameter*>(out));
    void* list = &list;
    EXPECT_EQ(checkbox->queryInterface(kHostOptionListIID.data(), &list), kNoInterface);
    EXPECT_EQ(checkbox->setValue(1), kResultOk);
    EXPECT_EQ(checkbox->getValue(), 1);
}
