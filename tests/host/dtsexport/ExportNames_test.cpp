// dtsexport's names: each followed to what it reaches (a file at the end of its links, dangling
// ones too; a descriptor of this process; a device), and two that meet refused with both named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestEnv.h"
#include "exportnames.h"
#include "exportfailure.h"

namespace {

using Kind = NameReach::Kind;
using Use = ExportNames::Use;

// The reach is left empty because refusal passes on only the role, path, use and mayReplace; add
// works the reach out itself.
ExportNames::Name named(const std::string& role, const std::string& path, Use use, const std::string& mayReplace = "") {
    return {role, path, {}, use, mayReplace};
}

// The tests give most names relative to the current directory, so they hold only while that is the
// directory work.File points into.
class ExportNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pipe comes first because the target of pipe.out below contains the number of its
        // write end.
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The temporary stream closes at the end of this statement, so the file exists with its
        // bytes before the hard link is made to it.
        std::ofstream(work.File("song.dts")) << "earlier";
        std::filesystem::create_directories(work.File("sub"));
        std::filesystem::create_symlink("song.dts", work.File("alias.dts"));
        // No step creates new.dts. A symbolic link can be made without its target, and the tests
        // need names that end at a file still to be written.
        std::filesystem::create_symlink("new.dts", work.File("dangling.bank"));
        // A relative target counts from the link's own directory, not the current one. From sub,
        // "../new.dts" becomes "sub/../new.dts", which is the same place dangling.bank reaches.
        std::filesystem::create_symlink("../new.dts", work.File("sub/up.bank"));
        std::filesystem::create_symlink("dangling.bank", work.File("chain.bank"));
        // A hard link has no target to follow: hard.dts and song.dts differ as paths even when
        // fully resolved, and only the identity of the file shows that they are one.
        std::filesystem::create_hard_link(work.File("song.dts"), work.File("hard.dts"));
        std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), work.File("pipe.out"));
        std::filesystem::create_symlink("/dev/stdout", work.File("mystdout"));
        // No test opens the other end of this FIFO, so a blocking open of it while a name is
        // resolved would hang the test.
        ASSERT_EQ(::mkfifo(work.File("fifo").c_str(), 0600), 0);
    }
    void TearDown() override {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }

    // The message two names are refused with, empty when both are taken.
    static std::string refusal(const ExportNames::Name& first, const ExportNames::Name& second) {
        // A new set for each pair, so names taken in one case cannot collide with those of the
        // next.
        ExportNames names;
        try {
            // The first name has nothing before it to replace, so its mayReplace is not passed on;
            // only that of the second counts.
            names.add(first.role, first.path, first.use);
            names.add(second.role, second.path, second.use, second.mayReplace);
        } catch (const ExportFailure& failure) {
            // A non-fatal check, so a wrong status is reported and the message still reaches the
            // caller.
            EXPECT_EQ(failure.status, kExportUsage);
            return failure.message;
        }
        return {};
    }

    enctest::WorkDir work;
    // The -1 values matter if SetUp fails early: TearDown runs even then, and closing -1 merely
    // fails instead of closing a descriptor in use.
    int pipeEnds[2] = {-1, -1};
};

TEST_F(ExportNamesTest, ANameIsFollowedToWhatItWrites) {
    const std::string pipeWrite = std::to_string(pipeEnds[1]);
    struct Case {
        std::string path;
        Use use;
        Kind kind;
        std::string end;  // for a file
        int descriptor;   // for a descriptor
    };
    const Case cases[] = {
        {"song.dts", Use::Written, Kind::File, "song.dts", -1},
        {"alias.dts", Use::Written, Kind::File, "song.dts", -1},
        {"chain.bank", Use::Written, Kind::File, "new.dts", -1},
        {"sub/up.bank", Use::Written, Kind::File, "sub/../new.dts", -1},
        {"alias.dts", Use::WrittenByItsName, Kind::File, "alias.dts", -1},  // the library replaces the link
        {"-", Use::Written, Kind::Descriptor, "", STDOUT_FILENO},
        {"-", Use::Read, Kind::Descriptor, "", STDIN_FILENO},
        {"/dev/stdout", Use::Written, Kind::Descriptor, "", STDOUT_FILENO},
        {"mystdout", Use::Written, Kind::Descriptor, "", STDOUT_FILENO},
        {"/dev/fd/" + pipeWrite, Use::Written, Kind::Descriptor, "", pipeEnds[1]},
        {"pipe.out", Use::Written, Kind::Descriptor, "", pipeEnds[1]},
        {"/proc/" + std::to_string(::getpid()) + "/fd/" + pipeWrite, Use::Written, Kind::Descriptor, "", pipeEnds[1]},
        {"/dev/null", Use::Written, Kind::Device, "/dev/null", -1},
        {"fifo", Use::Written, Kind::Device, "fifo", -1},
        {"/proc/self/exe", Use::Written, Kind::Device, "/proc/self/exe", -1},  // a process link, no descriptor
    };
    for (const Case& c : cases) {
        // The error must be 0 for dangling names too: chain.bank goes through dangling.bank to
        // new.dts, and a missing file at the end is a valid place to write.
        const NameReach reach = resolveName(c.path, c.use);
        EXPECT_EQ(reach.kind, c.kind) << c.path;
        EXPECT_EQ(reach.error, 0) << c.path;
        // The kind decides which field counts. Descriptor rows leave the end blank and it is not
        // compared; files and devices are compared by their end.
        if (c.kind == Kind::Descriptor)
            EXPECT_EQ(reach.descriptor, c.descriptor) << c.path;
        else
            EXPECT_EQ(reach.end, c.end) << c.path;
    }
    std::filesystem::create_symlink("loop.a", work.File("loop.b"));
    std::filesystem::create_symlink("loop.b", work.File("loop.a"));
    // Each link leads to the other, so following them must stop with an error and not run on for
    // ever.
    EXPECT_EQ(resolveName("loop.a", Use::Written).error, ELOOP);
}

TEST_F(ExportNamesTest, TwoNamesThatReachOnePlaceAreRefusedByBoth) {
    const std::string pipeWrite = "/dev/fd/" + std::to_string(pipeEnds[1]);
    int sockets[2] = {-1, -1};  // one end read and written, as a remote command's input and output
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    // The copy has a number of its own but reaches the same socket, so the last case reads and
    // writes one place through two names and must still be taken.
    const int copy = ::dup(sockets[0]);
    const std::string socketEnd = "/dev/fd/" + std::to_string(sockets[0]);
    const std::string socketCopy = "/dev/fd/" + std::to_string(copy);
    struct Case {
        ExportNames::Name first;
        ExportNames::Name second;
        std::string message;  // empty: both are taken
    };
    // The second name of a pair is the one that meets the refusal. Two written names on one file
    // "are one file", while a written name on a read one "would overwrite" it, unless mayReplace
    // holds the role of the first, as with the preset alias.dts and the saved song.dts.
    const Case cases[] = {
        {named("the output", "new.dts", Use::Written), named("the preset to save", "dangling.bank", Use::Written),
         "the output 'new.dts' and the preset to save 'dangling.bank' are one file"},
        {named("the output", "new.dts", Use::Written), named("the monitor file", "chain.bank", Use::Written),
         "are one file"},
        {named("the output", work.File("new.dts"), Use::Written),
         named("the preset to save", "sub/up.bank", Use::Written), "are one file"},
        {named("the input", "song.dts", Use::Read), named("the output", "./sub/../alias.dts", Use::Written),
         "the output './sub/../alias.dts' would overwrite the input 'song.dts'"},
        {named("the input", "song.dts", Use::Read), named("the output", "hard.dts", Use::Written),
         "would overwrite the input"},
        {named("the output", "-", Use::Written), named("the preset to save", "/dev/stdout", Use::Written),
         "the output '-' and the preset to save '/dev/stdout' would both write to standard output"},
        {named("the output", "mystdout", Use::Written), named("the preset to save", "-", Use::Written),
         "would both write to standard output"},
        {named("the output", pipeWrite, Use::Written), named("the preset to save", "pipe.out", Use::Written),
         "would both write to one stream"},
        {named("the input", "-", Use::Read), named("the preset", "/dev/stdin", Use::Read),
         "the input '-' and the preset '/dev/stdin' would both read standard input"},
        {named("the input", "fifo", Use::Read), named("the preset", "fifo", Use::Read), "would both read one stream"},
        {named("the output", "song.dts", Use::Written),
         named("the encoder's report", "./song.dts", Use::WrittenByItsName), "are one file"},
        // Taken: a file read twice, a device written twice, a link the library replaces, and the
        // preset replaced by the one saved, which is staged once the preset has been read.
        {named("the input", "song.dts", Use::Read), named("the preset", "alias.dts", Use::Read), ""},
        {named("the output", "/dev/null", Use::Written), named("the preset to save", "/dev/null", Use::Written), ""},
        {named("the output", "song.dts", Use::Written),
         named("the encoder's report", "alias.dts", Use::WrittenByItsName), ""},
        {named("the preset", "alias.dts", Use::Read),
         named("the preset to save", "song.dts", Use::Written, "the preset"), ""},
        {named("the preset", "/dev/stdin", Use::Read),
         named("the preset to save", "/dev/stdin", Use::Written, "the preset"),
         "would overwrite the preset"},  // a descriptor is not staged: it would be written as it is
        {named("the output", "-", Use::Written), named("the input", "-", Use::Read), ""},
        {named("the input", socketEnd, Use::Read), named("the output", socketCopy, Use::Written), ""},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(c.first, c.second);
        // An empty message needs a comparison of its own, since a search for an empty string
        // succeeds in any text and would hide a refusal.
        if (c.message.empty())
            EXPECT_EQ(message, "") << c.first.path << " / " << c.second.path;
        else
            EXPECT_NE(message.find(c.message), std::string::npos)
                << c.first.path << " / " << c.second.path << ": " << message;
    }
    for (const int descriptor : {sockets[0], sockets[1], copy})
        ::close(descriptor);
}

// Standard output closed by the shell is taken by the next file opened: it is no output.
TEST_F(ExportNamesTest, AStandardDescriptorClosedAtTheStartIsNoneOfTheFilesOpenedSince) {
    // Text still buffered for standard output has to go out while descriptor 1 is the real one.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    // This is the last check that may leave the test before the descriptor is restored; a return
    // after the close would leave the process without standard output.
    ASSERT_GE(saved, 0);
    ::close(STDOUT_FILENO);
    // Declared outside the block so that it can be checked after standard output is back, where a
    // failure can be printed.
    NameReach reach;
    {
        // This has to stand between the close and the open: only here is descriptor 1 closed when
        // the set is made.
        ExportNames names;
        // An open takes the lowest free number, so with 0 in use it gets 1.
        const int input = ::open(work.File("song.dts").c_str(), O_RDONLY);  // takes descriptor 1
        reach = names.add("the output", "/dev/stdout", Use::Written).reach;
        ::close(input);
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(reach.kind, Kind::Descriptor);
    // The kind is still a descriptor, so a caller has to look at the error as well to know that
    // the name cannot be used.
    EXPECT_EQ(reach.error, EBADF);
}

// A header is written again over its start at the end: a descriptor or device must let the export
// seek back, and one open for appending would put it after the stream.
TEST_F(ExportNamesTest, AHeaderIsRefusedWhereItCannotBeWrittenAgain) {
    // The two regular files differ in the append flag alone, so the flag and not the file type
    // decides. With O_APPEND each write goes to the end, whatever position was sought before.
    const int appending = ::open(work.File("all.dts").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int plain = ::open(work.File("one.dts").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(appending, 0);
    ASSERT_GE(plain, 0);
    struct Case {
        std::string path;
        std::string refusal;
    };
    // An empty refusal means the header can be rewritten. That includes new.dts, which does not
    // exist yet, and /dev/null, a device that accepts a seek, unlike the pipe and the FIFO.
    const Case cases[] = {
        {"/dev/fd/" + std::to_string(pipeEnds[1]), "is a pipe"},
        {"/dev/fd/" + std::to_string(appending), "is open for appending (>>)"},
        {"fifo", "is a pipe"},
        {"/dev/fd/" + std::to_string(plain), ""},
        {"/dev/null", ""},
        {"new.dts", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerRefusal(resolveName(c.path, Use::Written)), c.refusal) << c.path;
    ::close(appending);
    ::close(plain);
}

}  // namespace
