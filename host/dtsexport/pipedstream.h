// A pipe, a device or standard input, read once: its header read ahead and kept, then the audio as
// it comes, each offered to libsndfile's virtual I/O.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "soundheader.h"

class PipedStream {
public:
    // Reads until the header is known (up to 64 KiB, or the end of the stream); null with error set
    // when the stream cannot be opened or read. "-" is standard input.
    static std::unique_ptr<PipedStream> open(const std::string& path, std::string& error);
    ~PipedStream();
    PipedStream(const PipedStream&) = delete;
    PipedStream& operator=(const PipedStream&) = delete;

    const SoundHeader& header() const { return soundHeader; }
    // libsndfile over the bytes read ahead, as a file that ends with them.
    SNDFILE* openHeader(SF_INFO& info);
    // libsndfile reading info's raw format from the header's data offset, to the end of the data
    // the header gives or, when it gives none, to the end of the stream.
    SNDFILE* openAudio(SF_INFO& info);

    // A window of the stream as libsndfile sees it: from begin, up to end (below 0: no end).
    struct View {
        PipedStream* stream;
        long long begin;
        long long end;
        long long at = 0;
    };
    // The virtual I/O libsndfile is given, its user data a View: a seek before the window's start
    // answers -1 and leaves the position; a read gives what is kept or lies ahead.
    static SF_VIRTUAL_IO calls();

private:
    PipedStream(int descriptor, bool owned) : fd(descriptor), ownsFd(owned) {}
    bool readAhead(std::string& error);
    long long fetch(long long position, uint8_t* out, long long n);
    SNDFILE* openView(long long begin, long long end, SF_INFO& info);

    int fd;
    bool ownsFd;
    std::vector<uint8_t> ahead;  // the stream's first bytes
    long long consumed = 0;      // bytes taken from fd
    SoundHeader soundHeader;
    View view{this, 0, 0};
};
