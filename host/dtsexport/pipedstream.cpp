// PipedStream: the read-ahead bytes, then the descriptor read in order; seeks reach only what is
// kept or lies ahead.
#include "pipedstream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr long long kNoEnd = 1LL << 62;  // the length libsndfile is told of a stream without one

// Up to n bytes, fewer only at the end of the stream or on an error.
long long readFully(int fd, uint8_t* out, long long n) {
    long long got = 0;
    while (got < n) {
        const ssize_t part = ::read(fd, out + got, static_cast<std::size_t>(n - got));
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part <= 0) {
            break;
        }
        got += part;
    }
    return got;
}

// The header is known once its data offset lies in the bytes, or the stream is of a kind whose
// audio this reader does not find.
bool headerKnown(const SoundHeader& header, std::size_t bytes) {
    const bool located = header.form == "WAVE" || header.form == "AIFF";
    return bytes >= 12 &&
           (!located || (header.dataOffset >= 0 && static_cast<std::size_t>(header.dataOffset) <= bytes));
}

}  // namespace

std::unique_ptr<PipedStream> PipedStream::open(const std::string& path, std::string& error) {
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<PipedStream> stream(new PipedStream(fd, !standardInput));
    if (!stream->readAhead(error)) {
        error = "cannot read '" + path + "': " + error;
        return nullptr;
    }
    return stream;
}

PipedStream::~PipedStream() {
    if (ownsFd) {
        ::close(fd);
    }
}

// Reads what the pipe offers, a piece at a time, so that a writer that pauses after its header is
// not waited for.
bool PipedStream::readAhead(std::string& error) {
    uint8_t piece[4096];
    while (ahead.size() < kSoundHeaderBytes) {
        const ssize_t got = ::read(fd, piece, std::min(sizeof piece, kSoundHeaderBytes - ahead.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        ahead.insert(ahead.end(), piece, piece + got);
        soundHeader = readSoundHeader(ahead);
        if (headerKnown(soundHeader, ahead.size())) {
            break;
        }
    }
    consumed = static_cast<long long>(ahead.size());
    return true;
}

// n bytes of the stream from position, from the kept bytes or the descriptor; what lies between is
// read and dropped, what was dropped is gone.
long long PipedStream::fetch(long long position, uint8_t* out, long long n) {
    const auto kept = static_cast<long long>(ahead.size());
    long long got = 0;
    if (position < kept) {
        got = std::min(n, kept - position);
        std::memcpy(out, ahead.data() + position, static_cast<std::size_t>(got));
        position += got;
    }
    if (got == n || position < consumed) {
        return got;
    }
    uint8_t skip[4096];
    while (consumed < position) {
        const long long part = readFully(fd, skip, std::min<long long>(sizeof skip, position - consumed));
        consumed += part;
        if (part == 0) {
            return got;
        }
    }
    const long long more = readFully(fd, out + got, n - got);
    consumed += more;
    return got + more;
}

SF_VIRTUAL_IO PipedStream::calls() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t {
        const View& part = *static_cast<View*>(user);
        return part.end < 0 ? kNoEnd : part.end - part.begin;
    };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        View& part = *static_cast<View*>(user);
        const long long length = part.end < 0 ? kNoEnd : part.end - part.begin;
        const long long to = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? part.at : length) + offset;
        if (to < 0) {
            return -1;
        }
        return part.at = to;
    };
    io.read = [](void* out, sf_count_t n, void* user) -> sf_count_t {
        View& part = *static_cast<View*>(user);
        const long long left = part.end < 0 ? n : std::clamp<long long>(part.end - part.begin - part.at, 0, n);
        const long long got = part.stream->fetch(part.begin + part.at, static_cast<uint8_t*>(out), left);
        part.at += got;
        return got;
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* user) -> sf_count_t { return static_cast<View*>(user)->at; };
    return io;
}

SNDFILE* PipedStream::openView(long long begin, long long end, SF_INFO& info) {
    SF_VIRTUAL_IO io = calls();  // libsndfile keeps a copy
    view = View{this, begin, end};
    return sf_open_virtual(&io, SFM_READ, &info, &view);
}

SNDFILE* PipedStream::openHeader(SF_INFO& info) {
    return openView(0, static_cast<long long>(ahead.size()), info);
}

SNDFILE* PipedStream::openAudio(SF_INFO& info) {
    const long long begin = soundHeader.dataOffset;
    return openView(begin, soundHeader.dataBytes < 0 ? -1 : begin + soundHeader.dataBytes, info);
}
