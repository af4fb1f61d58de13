// The piped stream as libsndfile reads it through its virtual I/O: a seek never leaves the start of
// its window, and reads give the stream's own bytes, from the read-ahead and past it alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "pipedstream.h"

namespace {

// Byte i of the stream.
uint8_t byteAt(long long i) {
    return static_cast<uint8_t>(i % 251);
}

// A stream of bytes that are no sound file: the read-ahead stops at its first piece.
std::unique_ptr<PipedStream> openPattern(const enctest::ScratchDir& scratch, long long bytes) {
    const std::string path = scratch.File("pattern.bin");
    std::ofstream out(path, std::ios::binary);
    for (long long i = 0; i < bytes; ++i)
        out.put(static_cast<char>(byteAt(i)));
    out.close();
    std::string error;
    auto stream = PipedStream::open(path, error);
    EXPECT_TRUE(stream) << error;
    return stream;
}

TEST(PipedStream, ASeekBeforeTheStartOfItsWindowIsRefusedAndLeavesThePosition) {
    enctest::ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const auto stream = openPattern(scratch, 100000);
    ASSERT_TRUE(stream);
    SF_VIRTUAL_IO io = PipedStream::calls();
    struct Seek {
        sf_count_t offset;
        int whence;
        sf_count_t answer;  // and the position after it, but for -1, which leaves it
    };
    struct Case {
        long long begin;
        long long end;  // below 0: no end
        std::vector<Seek> seeks;
    };
    // Each window's last position is read from, in the order of the stream: a pipe gives its bytes once.
    const Case cases[] = {
        {0, -1, {{-1, SEEK_SET, -1}, {10, SEEK_SET, 10}, {-11, SEEK_CUR, -1}, {-10, SEEK_CUR, 0}, {-1, SEEK_CUR, -1}}},
        {100,
         5000,
         {{-1, SEEK_SET, -1},
          {-4901, SEEK_END, -1},
          {-4900, SEEK_END, 0},
          {3000, SEEK_CUR, 3000},
          {-3001, SEEK_CUR, -1},
          {-16, SEEK_END, 4884}}},
        {4090, -1, {{-4091, SEEK_CUR, -1}, {-1LL << 40, SEEK_SET, -1}, {1000, SEEK_SET, 1000}, {-1001, SEEK_CUR, -1}}},
    };
    for (const Case& c : cases) {
        PipedStream::View view{stream.get(), c.begin, c.end};
        for (const Seek& seek : c.seeks) {
            const sf_count_t before = io.tell(&view);
            const std::string at = "window from " + std::to_string(c.begin) + ", at " + std::to_string(before) +
                                   ": seek " + std::to_string(seek.offset) + " whence " + std::to_string(seek.whence);
            EXPECT_EQ(io.seek(seek.offset, seek.whence, &view), seek.answer) << at;
            EXPECT_EQ(io.tell(&view), seek.answer < 0 ? before : seek.answer) << at;
        }
        const sf_count_t position = io.tell(&view);
        uint8_t bytes[16] = {};
        ASSERT_EQ(io.read(bytes, sizeof bytes, &view), static_cast<sf_count_t>(sizeof bytes)) << c.begin;
        for (size_t i = 0; i < sizeof bytes; ++i)
            EXPECT_EQ(bytes[i], byteAt(c.begin + position + static_cast<long long>(i))) << c.begin << ", byte " << i;
    }
}

}  // namespace
