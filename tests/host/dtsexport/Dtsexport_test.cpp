// dtsexport as a user runs it: DTS files that the decoders play, whose stream is the effect's own
// output for the same settings, with true headers; monitor files, the bare .cpt stream, and a
// clear error with a non-zero exit for every refusal.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

#include "Decoders.h"
#include "E2eHarness.h"
#include "QpxEffectHost.h"
#include "presetbank.h"

namespace {

using effecthost::EffectLibrary;
using effecthost::HostedEffect;
using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::vector<float>>;

// One tone per file channel, in WAV order (L, R, C, LFE, SL, SR for 5.1).
constexpr double kTones[6] = {800, 1300, 500, 70, 2100, 3400};
// The effect input (C, L, R, SL, SR, LFE) of each WAV channel of 5.1 and of stereo.
const std::vector<int> kInputOf51 = {1, 2, 0, 5, 3, 4};
// A stereo file fills inputs 1 and 2 and nothing else. effectsOwnStream zeroes all six inputs
// before it copies, so the centre, the surrounds and the LFE get silence. Each index is a file
// channel and each value an effect input: file channel 1 (R) goes to input 2.
const std::vector<int> kInputOfStereo = {1, 2};

// Nothing checks the range, so at + 3 must lie inside b; the callers assert the file size first.
// The top byte is cast before its shift because a byte of 0x80 or more shifted by 24 does not fit
// a signed int. Example: the bytes 44 AC 00 00 give 0x44 + 0xAC00 = 44100.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The bytes widen to int for the shift and the cast narrows the result again, so 10 00 reads as
// 16. As with le32, the caller makes sure that at + 1 exists.
uint16_t le16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// File channels of tones, 0.3 full scale.
Rows tones(int channels, int rate, size_t frames) {
    // channels may be at most 6, the length of kTones. Each channel has a frequency of its own, so
    // a later check can tell which channel ended up where. The phase comes from the frame index
    // rather than from a running sum, so rounding does not add up over a long signal.
    Rows rows(static_cast<size_t>(channels), std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < frames; ++i)
            rows[c][i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * kTones[c] * double(i) / rate));
    return rows;
}

// With a speaker mask, a WAVE_FORMAT_EXTENSIBLE file that carries it; format, another form of file.
void writeWave(const std::string& path, const Rows& rows, int rate, uint32_t mask = 0,
               int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(rows.size());
    info.format = mask != 0 ? SF_FORMAT_WAVEX | SF_FORMAT_FLOAT : format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> interleaved(rows.size() * rows[0].size());
    for (size_t i = 0; i < rows[0].size(); ++i)
        for (size_t c = 0; c < rows.size(); ++c)
            interleaved[i * rows.size() + c] = rows[c][i];
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(rows[0].size())),
              static_cast<sf_count_t>(rows[0].size()));
    sf_close(file);
    if (mask != 0) {
        Bytes bytes = enctest::ReadBytes(path);
        const std::string fmt = "fmt ";
        const auto at =
            static_cast<size_t>(std::search(bytes.begin(), bytes.end(), fmt.begin(), fmt.end()) - bytes.begin());
        ASSERT_LT(at + 32, bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[at + 28 + i] = static_cast<uint8_t>(mask >> (8 * i));  // dwChannelMask, after the 8-byte chunk head
        e2e::WriteFile(path, bytes);
    }
}

// A short FLAC file whose stream information claims `frames` frames at 48 kHz: a known length
// without the audio.
void writeLongFlac(const std::string& path, unsigned long long frames) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // 4096 stereo frames of zeros are all the audio there is, however many frames the patched
    // header claims later.
    std::vector<float> silence(2 * 4096);
    sf_writef_float(file, silence.data(), 4096);
    sf_close(file);
    Bytes bytes = enctest::ReadBytes(path);
    // The patch below touches bytes 21 to 25, so the file has to be longer than that before it is
    // indexed.
    ASSERT_GT(bytes.size(), 26u);
    // The count is big-endian and starts in the low half of byte 21; the mask keeps the high half,
    // which belongs to the sample format. For 1200000000 frames, 0x47868C00, the low half becomes
    // 0 and bytes 22 to 25 become 47 86 8C 00. A count of 0 is FLAC's way of saying that the
    // length is unknown.
    bytes[21] = static_cast<uint8_t>((bytes[21] & 0xF0) | ((frames >> 32) & 0x0F));  // 36-bit total after the format
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = static_cast<uint8_t>(frames >> (24 - 8 * i));
    e2e::WriteFile(path, bytes);
}

// The samples of a mono WAVE file, full scale 1.0.
std::vector<float> readMono(const std::string& path) {
    SF_INFO info{};
    SNDFILE* wav = sf_open(path.c_str(), SFM_READ, &info);
    // A function that returns a value cannot use ASSERT, so a failed open is recorded here and the
    // empty vector below goes back to the caller, whose length checks then fail as well.
    EXPECT_NE(wav, nullptr) << path;
    if (wav == nullptr) {
        return {};
    }
    // The buffer is sized by the channel count the file really has, because sf_readf_float writes
    // whole frames. Should a file hold two channels, the read still fits and the doubled length
    // shows up in the caller's comparison.
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(wav, samples.data(), info.frames);
    sf_close(wav);
    return samples;
}

// status is the exit code, or -1 when the shell did not exit normally. messages holds what the
// command wrote to standard error, where the tests look for warnings, errors and the summary.
struct Result {
    int status;
    std::string messages;
};

// dtsexport run from the folder `from`, its standard output going to `out`; feed is shell text put
// before the command (a pipe into it, say).
Result runExport(const std::string& arguments, const e2e::TempDir& dir, const std::string& from = ".",
                 const std::string& out = "/dev/null", const std::string& feed = "") {
    const std::string err = dir.File("dtsexport.err");
    // The folder names are put in single quotes, but arguments goes in as it stands, so a caller
    // quotes its own paths. The redirections bind to dtsexport alone and not to the feed. In a
    // pipe the shell reports the status of the last command, so with "cat in.wav | " in front the
    // status is still that of the export.
    const int raw = std::system(("cd '" + from + "' && " + feed + std::string(DTSEXPORT_PATH) + " " + arguments +
                                 " 2> '" + err + "' > '" + out + "'")
                                    .c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, enctest::ReadText(err)};
}

// dtsexport run from the folder `from` with its standard output a pipe, whose bytes land in piped.
Result runIntoPipe(const std::string& arguments, const e2e::TempDir& dir, Bytes& piped, const std::string& from = ".") {
    const std::string err = dir.File("dtsexport.err");
    FILE* pipe = ::popen(
        ("cd '" + from + "' && " + std::string(DTSEXPORT_PATH) + " " + arguments + " 2> '" + err + "'").c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr)
        return {-1, ""};
    char buffer[65536];
    for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        piped.insert(piped.end(), buffer, buffer + got);
    const int raw = ::pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, enctest::ReadText(err)};
}

// Every file of the folder (but the messages of the command and of strace) with its bytes, or the
// mark of a folder.
std::map<std::string, Bytes> snapshot(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "dtsexport.err" && name != "strace.log") {
            files[name] = entry.is_regular_file() ? enctest::ReadBytes(entry.path().string()) : Bytes{'/'};
        }
    }
    return files;
}

// Names alone, for checks where the contents are meant to change but no extra file may appear.
// Unlike snapshot, this keeps dtsexport.err in the set.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A staged file is known by the ending ".part" after at least one other character. runFed polls
// this count to learn how far the export has come, and other tests expect it to be 0 afterwards.
size_t stagedFilesIn(const std::string& folder) {
    const auto names = namesIn(folder);
    return static_cast<size_t>(std::count_if(names.begin(), names.end(), [](const std::string& name) {
        return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
    }));
}

// The wait status is kept raw because the signal test must tell a process ended by a signal from
// one that exited with a code. It stays -1 when no process was started.
struct FedResult {
    int raw;  // as waitpid gives it
    std::string messages;
};

// Starts words (words[0] found on the PATH) with every signal at its default action and none
// blocked, as a background test run ignores SIGINT and SIGQUIT; its standard output goes to
// /dev/null, its messages to err. No core files: the signals that leave one are sent on purpose.
pid_t spawnWithDefaultSignals(std::vector<std::string> words, const std::string& err) {
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0) << argv[0];
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// The words that run dtsexport under strace with the given options; the trace goes where the
// options say (-o), else nowhere. The leak check of a sanitizer build cannot run under ptrace: the
// untraced exports make it. sanitizer adds options of a sanitizer build ("handle_segv=0").
std::vector<std::string> traced(const std::vector<std::string>& strace, const std::vector<std::string>& arguments,
                                const std::string& sanitizer = {}) {
    const char* const given = std::getenv("ASAN_OPTIONS");
    const std::string options = (given != nullptr && *given != '\0' ? given + std::string(":") : "") +
                                (sanitizer.empty() ? "" : sanitizer + ":");
    std::vector<std::string> words = {
        "strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=" + options + "detect_leaks=0"};
    words.insert(words.end(), strace.begin(), strace.end());
    words.push_back(DTSEXPORT_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// dtsexport (from the current folder) reading a FIFO that is fed the first half of input; once the
// export has staged `staged` files (in the folder stagedIn, else the current one), and so stands
// mid-export, midway(pid) runs, then the rest is fed. With strace options the export runs under
// strace (traced), and pid is strace's.
FedResult runFed(const std::vector<std::string>& arguments, const e2e::TempDir& dir, const Bytes& input, size_t staged,
                 const std::function<void(pid_t)>& midway, const std::vector<std::string>& strace = {},
                 const std::string& stagedIn = {}) {
    const std::string fifo = dir.File("feed.wav");
    const std::string err = dir.File("dtsexport.err");
    const std::string folder = stagedIn.empty() ? dir.File("") : stagedIn;
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> words = {fifo};
    words.insert(words.end(), arguments.begin(), arguments.end());
    if (strace.empty())
        words.insert(words.begin(), DTSEXPORT_PATH);
    else
        words = traced(strace, words);
    const pid_t pid = spawnWithDefaultSignals(words, err);
    int raw = -1;
    auto exited = [&] { return pid < 0 || ::waitpid(pid, &raw, WNOHANG) == pid; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);  // against a hang only
    auto waiting = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::chrono::steady_clock::now() < deadline;
    };
    const auto previous = std::signal(SIGPIPE, SIG_IGN);  // the export may end before it has read all
    int feed = -1;
    bool gone = false;
    while ((feed = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && !(gone = exited()) && waiting()) {
    }
    if (feed >= 0) {
        ::fcntl(feed, F_SETFL, 0);
        const size_t half = input.size() / 2;
        EXPECT_EQ(::write(feed, input.data(), half), static_cast<ssize_t>(half));
        while (stagedFilesIn(folder) < staged && !(gone = exited()) && waiting()) {
        }
        EXPECT_FALSE(gone) << "the export ended before it staged its files";
        EXPECT_EQ(stagedFilesIn(folder), staged);
        if (!gone)
            midway(pid);
        [[maybe_unused]] const ssize_t rest = ::write(feed, input.data() + half, input.size() - half);
        ::close(feed);
    }
    if (!gone && pid >= 0)
        ::waitpid(pid, &raw, 0);
    std::signal(SIGPIPE, previous);
    ::unlink(fifo.c_str());
    return {raw, enctest::ReadText(err)};
}

// words run from the current folder as spawnWithDefaultSignals starts them, to their end.
FedResult runToEnd(const std::vector<std::string>& words, const e2e::TempDir& dir) {
    const pid_t pid = spawnWithDefaultSignals(words, dir.File("dtsexport.err"));
    int raw = -1;
    if (pid >= 0)
        ::waitpid(pid, &raw, 0);
    return {raw, enctest::ReadText(dir.File("dtsexport.err"))};
}

FedResult runTraced(const std::vector<std::string>& strace, const std::vector<std::string>& arguments,
                    const e2e::TempDir& dir, const std::string& sanitizer = {}) {
    return runToEnd(traced(strace, arguments, sanitizer), dir);
}

// The lines of a trace of the export (strace -y: descriptors with their paths) for the calls named.
std::vector<std::string> traceOf(const std::string& calls, const std::vector<std::string>& arguments,
                                 const e2e::TempDir& dir) {
    const std::string log = dir.File("strace.log");
    const FedResult run = runTraced({"-y", "-o", log, "-e", "trace=" + calls}, arguments, dir);
    EXPECT_TRUE(WIFEXITED(run.raw) && WEXITSTATUS(run.raw) == 0) << run.messages;
    std::vector<std::string> lines;
    std::istringstream text(enctest::ReadText(log));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(line.find_first_not_of(' ', line.find(' '))));  // without the pid
    std::filesystem::remove(log);
    return lines;
}

// Which call of its kind (from 1, for strace's when=) the first traced call that mentions text is.
int ordinalOf(const std::string& call, const std::string& text, const std::vector<std::string>& arguments,
              const e2e::TempDir& dir) {
    int count = 0;
    for (const std::string& line : traceOf(call, arguments, dir)) {
        count += line.rfind(call + "(", 0) == 0 ? 1 : 0;
        if (line.find(text) != std::string::npos)
            return count;
    }
    ADD_FAILURE() << "no " << call << " mentions " << text;
    return 0;
}

// The files of an export of in.wav with monitor files and a saved preset, and its arguments.
const std::vector<std::string> kSetNames = {"out.dts", "outMonL.wav", "outMonR.wav", "bank.bin"};
const std::vector<std::string> kSetArguments = {"-q",        "in.wav",        "-o",      "out.dts",
                                                "--monitor", "--save-preset", "bank.bin"};

// Each file of the set holds a text of its own, as an earlier export's files would.
void writeEarlierSet(const e2e::TempDir& dir) {
    for (const std::string& name : kSetNames)
        std::ofstream(dir.File(name)) << "earlier " << name;
}

// The WAVE header the export wrote must describe the file as it is.
void expectTrueHeader(const Bytes& file, uint32_t rate) {
    // Checks a 44-byte WAVE header: the RIFF size at 4 counts all but the first 8 bytes, and the
    // data size at 40 all but the 44 of the header. Channels and bits must be 2 and 16 even for
    // 5.1 input, because the coded stream is carried as if it were stereo PCM. rate is the one the
    // header shows, which --use-441 lets differ from that of the stream.
    ASSERT_GT(file.size(), 44u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(le16(file, 22), 2);
    EXPECT_EQ(le32(file, 24), rate);
    EXPECT_EQ(le16(file, 34), 16);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(le32(file, 40), file.size() - 44);
}

// TaveloDTSEncoder driven as the handler drives it, with the bank the export used: its stream.
Bytes effectsOwnStream(const Bytes& bank, int rate, bool pad, const Rows& fileRows, const std::vector<int>& inputOf) {
    std::string error;
    auto library = EffectLibrary::load(TAVELO_DTS_ENCODER_PATH, &error);
    EXPECT_TRUE(library) << error;
    auto effect = HostedEffect::create(library);
    effect->open();
    effect->setSampleRate(44100);
    effect->vendorSpecific(QpxCode::VendorCallIndex, DTSEffectContract::VendorSelector::OrTi);
    effect->setChunk(bank, false);
    effect->setParameter(0, 0.0f);
    effect->setParameter(2, pad ? 1.0f : 0.0f);
    effect->setBlockSize(1024);
    effect->setSampleRate(static_cast<float>(rate));
    effect->setSpeakerArrangement(6, 1);
    effect->resume();
    Rows outputs(1, std::vector<float>(1024 * 136 / 4));
    Bytes stream;
    auto take = [&](int32_t done) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(outputs[0].data());
        stream.insert(stream.end(), bytes, bytes + std::max(done, 0));
    };
    const size_t frames = fileRows[0].size();
    for (size_t at = 0; at < frames; at += 1024) {
        const size_t n = std::min<size_t>(1024, frames - at);
        Rows run(6, std::vector<float>(n, 0.0f));
        for (size_t c = 0; c < fileRows.size(); ++c)
            std::copy(fileRows[c].begin() + at, fileRows[c].begin() + at + n, run[inputOf[c]].begin());
        int32_t done = 0;
        effect->processVariableIo(run, outputs, &done);
        take(done);
    }
    int32_t done = 0;
    effect->processVariableIo({}, outputs, &done);
    take(done);
    effect->suspend();
    effect->close();
    return stream;
}

// Both decoders play the stream without complaint and find each file channel's tone in its place.
void expectPlayed(const std::string& file, const e2e::TempDir& dir, int channels) {
    E2E_REQUIRE_TOOL("ffmpeg");
    E2E_REQUIRE_TOOL("dcadec");
    // Two independent decoders must agree, so a stream that only one of them tolerates does not
    // pass. Of the two, only dcadec is told the channel count; the check on the number of decoded
    // channels covers both.
    for (int decoder = 0; decoder < 2; ++decoder) {
        const e2e::Decoded d = decoder == 0 ? e2e::DecodeWithFfmpeg(file, dir.File(""))
                                            : e2e::DecodeWithDcadec(file, dir.File(""), channels);
        const char* name = decoder == 0 ? "ffmpeg" : "dcadec";
        EXPECT_EQ(enctest::WithoutX96Notes(d.log), "") << name;
        EXPECT_GT(d.frames, 0) << name;
        // This one stops the function, since the loop below indexes the decoded channels by the
        // expected count.
        ASSERT_EQ(static_cast<int>(d.pcm.size()), channels) << name;
        // The tone of file channel c must be loudest in decoded channel c. Two swapped channels
        // therefore fail even though every tone is present somewhere in the output.
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(e2e::LoudestChannel(d.pcm, kTones[c], d.sampleRate), c) << name << ": file channel " << c;
    }
}

struct ExportCase {
    int channels;
    int rate;
};

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// {6, 44100} becomes Surround51_44100. Any channel count other than 6 is called stereo.
std::string caseName(const ::testing::TestParamInfo<ExportCase>& info) {
    return (info.param.channels == 6 ? std::string("Surround51_") : std::string("Stereo_")) +
           std::to_string(info.param.rate);
}

class DtsexportExport : public ::testing::TestWithParam<ExportCase> {
protected:
    e2e::TempDir dir;
};

}  // namespace

TEST_P(DtsexportExport, WritesTheEffectsOwnStreamInATrueHeaderThatTheDecodersPlay) {
    const ExportCase c = GetParam();
    // One and a half seconds: 72000 frames at 48 kHz, 66150 at 44.1 kHz. Neither is a multiple of
    // 1024, so the short last block is covered as well.
    const Rows input = tones(c.channels, c.rate, static_cast<size_t>(c.rate * 3 / 2));
    writeWave(dir.File("in.wav"), input, c.rate);
    const Result run = runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("out.dts") +
                                     "' --sample-rate keep --save-preset '" + dir.File("bank.bin") + "'",
                                 dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("realtime"), std::string::npos) << run.messages;
    const Bytes file = enctest::ReadBytes(dir.File("out.dts"));
    expectTrueHeader(file, static_cast<uint32_t>(c.rate));
    const Bytes stream(file.begin() + 44, file.end());
    // The reference encoder gets the very bank the export saved, so both run with the same
    // settings without this test repeating the defaults. The channel map must suit the layout of
    // the file, or the tones would enter the wrong inputs.
    const Bytes own = effectsOwnStream(enctest::ReadBytes(dir.File("bank.bin")), c.rate, true, input,
                                       c.channels == 6 ? kInputOf51 : kInputOfStereo);
    ASSERT_EQ(stream.size(), own.size());
    EXPECT_TRUE(stream == own) << "the export's stream differs from the effect's";
    // The decoders get the stream without its WAVE header, so this part tests the coded data by
    // itself; the header was checked above.
    e2e::WriteFile(dir.File("stream.dts"), stream);
    expectPlayed(dir.File("stream.dts"), dir, c.channels);
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndRates, DtsexportExport,
                         ::testing::Values(ExportCase{6, 44100}, ExportCase{6, 48000}, ExportCase{6, 96000},
                                           ExportCase{2, 44100}, ExportCase{2, 48000}, ExportCase{2, 88200},
                                           ExportCase{2, 96000}),
                         caseName);

class Dtsexport : public ::testing::Test {
protected:
    e2e::TempDir dir;
};

TEST_F(Dtsexport, MonitorFilesHoldOneCodedChannelEach) {
    const Rows input = tones(6, 48000, 3 * 4096);
    writeWave(dir.File("in.wav"), input, 48000);
    const Result run = runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("mix.dts") + "' --monitor", dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    const char* names[] = {"C", "L", "R", "SL", "SR", "LFE"};
    // For each name above, in the effect's input order, the file channel that feeds it; this is
    // kInputOf51 turned round. The C monitor must hold file channel 2, the 500 Hz tone, and the
    // LFE monitor file channel 3, the 70 Hz tone.
    const int fileChannelOf[] = {2, 0, 1, 4, 5, 3};
    for (int i = 0; i < 6; ++i) {
        // A monitor file takes the output's name without its ending, then "Mon" and the channel:
        // mix.dts gives mixMonC.wav.
        const std::string path = dir.File(std::string("mixMon") + names[i] + ".wav");
        const Bytes bytes = enctest::ReadBytes(path);
        ASSERT_GT(bytes.size(), 44u) << path;
        EXPECT_EQ(le32(bytes, 4), bytes.size() - 8) << path;
        EXPECT_EQ(le16(bytes, 22), 1) << path;
        EXPECT_EQ(le32(bytes, 24), 48000u) << path;
        EXPECT_EQ(le16(bytes, 34), 16) << path;
        EXPECT_EQ(le32(bytes, 40), bytes.size() - 44) << path;
        const std::vector<float> samples = readMono(path);
        const double own = e2e::ToneEnergy(samples, kTones[fileChannelOf[i]], 48000);
        for (int other = 0; other < 6; ++other) {
            if (other != fileChannelOf[i]) {
                // The channel's own tone must carry more than ten times the energy of each other
                // tone, which leaves room for coding noise but not for a mixed or swapped channel.
                EXPECT_GT(own, 10 * e2e::ToneEnergy(samples, kTones[other], 48000)) << path;
            }
        }
    }
}

// A monitor file is the input decoded, sample for sample: subtracting the input leaves only the
// coding noise, an impulse on the first sample is there, and the file ends with the input. (The
// LFE channel is coded at a fraction of the rate and is left out.)
TEST_F(Dtsexport, MonitorFilesLineUpWithTheInputSampleForSample) {
    struct Case {
        int channels;
        int rate;
        std::vector<std::string> names;  // of the monitor files, by WAV channel
    };
    const Case cases[] = {{2, 44100, {"L", "R"}}, {2, 48000, {"L", "R"}}, {6, 48000, {"L", "R", "C", "", "SL", "SR"}}};
    for (const Case& c : cases) {
        // 10000 frames is no multiple of the 1024-frame block, so a monitor file that ended with a
        // whole block instead of with the input would have the wrong length.
        Rows input = tones(c.channels, c.rate, 10000);
        for (auto& row : input) {
            // A sine starts at 0, so this 0.5 stands out on the very first sample: a monitor that
            // lost or delayed its start would show something near 0 there.
            row[0] = 0.5f;
        }
        writeWave(dir.File("in.wav"), input, c.rate);
        const Result run = runExport("-q in.wav -o null.dts --sample-rate keep --monitor", dir);
        ASSERT_EQ(run.status, 0) << run.messages;
        for (int channel = 0; channel < c.channels; ++channel) {
            const std::string& name = c.names[static_cast<size_t>(channel)];
            if (name.empty()) {
                continue;
            }
            const std::string at = "Mon" + name + " at " + std::to_string(c.rate) + " Hz";
            const std::vector<float> monitor = readMono(dir.File("nullMon" + name + ".wav"));
            const std::vector<float>& sent = input[static_cast<size_t>(channel)];
            ASSERT_EQ(monitor.size(), sent.size()) << at;
            EXPECT_NEAR(monitor[0], 0.5f, 0.05f) << at << ": the first sample";
            double residual = 0;
            double energy = 0;
            for (size_t i = 0; i < sent.size(); ++i) {
                residual += (monitor[i] - sent[i]) * (monitor[i] - sent[i]);
                energy += sent[i] * sent[i];
            }
            // The limit is tight enough to catch a shift by one sample. For a tone such a shift
            // leaves 4 * sin²(pi * f / rate) of the energy; the lowest tone tested, 500 Hz at 48
            // kHz, gives about 0.0043, over four times the 0.001 allowed.
            EXPECT_LT(residual, 1e-3 * energy) << at << ": the null test leaves more than coding noise";
        }
    }
}

TEST_F(Dtsexport, CptAt48kHzGivesTheBareUnpaddedStream) {
    const Rows input = tones(6, 48000, 3 * 4096);
    writeWave(dir.File("in.wav"), input, 48000);
    const Result run = runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("out.cpt") +
                                     "' --cpt --byte-order intel --save-preset '" + dir.File("bank.bin") + "'",
                                 dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    const Bytes file = enctest::ReadBytes(dir.File("out.cpt"));
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0xFE, 0x7F, 0x01, 0x80}));  // Intel order sync, no header
    // pad is false here, unlike in the test with headers, because the .cpt stream is expected
    // without padding; with true the reference would not match.
    const Bytes own = effectsOwnStream(enctest::ReadBytes(dir.File("bank.bin")), 48000, false, input, kInputOf51);
    EXPECT_TRUE(file == own);
    EXPECT_LT(file.size(), 4u * 16384) << "frames are not padded";
    expectPlayed(dir.File("out.cpt"), dir, 6);
}

TEST_F(Dtsexport, InputAtAnotherRateIsResampledToTheSettingsRate) {
    // The input is one second at 44.1 kHz while the option asks for 48 kHz. The header must then
    // show the new rate, and the tones must still be found at their own frequencies.
    writeWave(dir.File("in.wav"), tones(2, 44100, 44100), 44100);
    const Result run =
        runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("out.dts") + "' --sample-rate 48000", dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("resampling 44100 Hz to 48000 Hz"), std::string::npos) << run.messages;
    const Bytes file = enctest::ReadBytes(dir.File("out.dts"));
    expectTrueHeader(file, 48000);
    e2e::WriteFile(dir.File("stream.dts"), Bytes(file.begin() + 44, file.end()));
    expectPlayed(dir.File("stream.dts"), dir, 2);
}

TEST_F(Dtsexport, AnInterlockThatOverridesAnOptionSaysSo) {
    writeWave(dir.File("in.wav"), tones(2, 44100, 8192), 44100);
    const Result run =
        runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("out.dts") + "' --no-wave-header --use-441", dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("runs at 48000 Hz"), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("--no-wave-header overridden"), std::string::npos) << run.messages;
    // The header is written: no note may say the export runs without one.
    EXPECT_NE(run.messages.find("with --use-441 the export runs at 48000 Hz (its WAVE header says 44100 Hz)"),
              std::string::npos)
        << run.messages;
    EXPECT_EQ(run.messages.find("without a WAVE header"), std::string::npos) << run.messages;
    const Bytes file = enctest::ReadBytes(dir.File("out.dts"));
    expectTrueHeader(file, 44100);  // the 44.1 kHz header over a 48 kHz stream

    const Result cpt =
        runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("out.cpt") + "' --cpt --sample-rate 44100", dir);
    ASSERT_EQ(cpt.status, 0) << cpt.messages;
    EXPECT_NE(cpt.messages.find("runs at 48000 Hz"), std::string::npos) << cpt.messages;
    const Bytes bare = enctest::ReadBytes(dir.File("out.cpt"));
    EXPECT_EQ(Bytes(bare.begin(), bare.begin() + 4), (Bytes{0x7F, 0xFE, 0x80, 0x01}))
        << "a bare stream in Motorola order";

    // Keeping a 44.1 kHz rate follows the same rule as asking for it.
    const Result keep = runExport("in.wav -o kept.dts --no-wave-header --sample-rate keep", dir);
    ASSERT_EQ(keep.status, 0) << keep.messages;
    EXPECT_NE(keep.messages.find("runs at 48000 Hz"), std::string::npos) << keep.messages;
    EXPECT_NE(keep.messages.find("at 48000 Hz, layout"), std::string::npos) << keep.messages;
    const Bytes kept = enctest::ReadBytes(dir.File("kept.dts"));
    ASSERT_GE(kept.size(), 4u);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + 4), (Bytes{0x7F, 0xFE, 0x80, 0x01})) << "a bare 48 kHz stream";
}

TEST_F(Dtsexport, ALayoutThatCodesAChannelTheInputLacksSaysSo) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    const Result run = runExport("'" + dir.File("in.wav") + "' -o '" + dir.File("out.dts") + "' --layout 3/0", dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("the input has no C channel: layout 3/0 codes it as silence"), std::string::npos)
        << run.messages;
    EXPECT_EQ(run.messages.find("no L channel"), std::string::npos) << run.messages;
    EXPECT_EQ(run.messages.find("leaves out"), std::string::npos) << run.messages;
    writeWave(dir.File("in50.wav"), tones(5, 48000, 4096), 48000);
    const Result noLfe = runExport("in50.wav -o lfe.dts --layout 3/2 --lfe", dir);
    ASSERT_EQ(noLfe.status, 0) << noLfe.messages;
    EXPECT_NE(noLfe.messages.find("the input has no LFE channel: layout 3/2+LFE codes it as silence"),
              std::string::npos)
        << noLfe.messages;

    writeWave(dir.File("in51.wav"), tones(6, 48000, 4096), 48000);
    const Result narrow = runExport("in51.wav -o narrow.dts --layout 2/0", dir);
    ASSERT_EQ(narrow.status, 0) << narrow.messages;
    EXPECT_NE(narrow.messages.find("layout 2/0+LFE leaves out the input's C, SL, SR channels"), std::string::npos)
        << narrow.messages;
    const Result mono = runExport("in.wav -o mono.dts --layout 1/0", dir);
    EXPECT_EQ(mono.status, 2) << mono.messages;
    EXPECT_NE(mono.messages.find("error: layout 1/0 codes none of the input's channels (L, R): the export would be "
                                 "silent; use --layout 2/0"),
              std::string::npos)
        << mono.messages;
    EXPECT_FALSE(std::filesystem::exists(dir.File("mono.dts")));
}

// A mono input under a layout without a centre is coded in the front pair, as players play a mono
// file on two speakers: the decoders find it in both L and R, at every rate (at 88.2 kHz, whose one
// layout is 2/0, without asking). A layout with a centre codes it there, as before.
TEST_F(Dtsexport, AMonoInputUnderALayoutWithoutACentreIsCodedInBothFrontChannels) {
    E2E_REQUIRE_TOOL("ffmpeg");
    struct Case {
        int rate;
        std::string options;
        std::string layout;
    };
    const Case cases[] = {{48000, "--layout 2/0", "2/0"},
                          {48000, "--layout 2/2 --monitor", "2/2"},
                          {44100, "--layout 2/1", "2/1"},
                          {88200, "--sample-rate keep", "2/0"},
                          {96000, "--sample-rate keep --layout 2/0", "2/0"}};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.rate) + " Hz, " + c.options;
        const Rows input = tones(1, c.rate, static_cast<size_t>(c.rate / 4));
        writeWave(dir.File("mono.wav"), input, c.rate);
        const Result run = runExport("mono.wav -o out.dts " + c.options, dir);
        ASSERT_EQ(run.status, 0) << at << "\n" << run.messages;
        EXPECT_NE(run.messages.find("layout " + c.layout +
                                    " has no C channel: the input's one channel is coded as L "
                                    "and R"),
                  std::string::npos)
            << at << "\n"
            << run.messages;
        EXPECT_EQ(run.messages.find("leaves out"), std::string::npos) << at << "\n" << run.messages;
        EXPECT_EQ(run.messages.find("no L channel"), std::string::npos) << at << "\n" << run.messages;
        EXPECT_EQ(run.messages.find("no R channel"), std::string::npos) << at << "\n" << run.messages;
        const e2e::Decoded d = e2e::DecodeWithFfmpeg(dir.File("out.dts"), dir.File(""));
        ASSERT_GE(d.pcm.size(), 2u) << at << "\n" << d.log;
        // Above 48 kHz the decoders play the core at half the rate: half the samples, a quarter of the sum.
        const double scale = std::pow(static_cast<double>(d.sampleRate) / c.rate, 2);
        const double sent = 8388608.0 * 8388608.0 * e2e::ToneEnergy(input[0], kTones[0], c.rate) * scale;
        for (size_t channel = 0; channel < 2; ++channel) {
            EXPECT_GT(e2e::ToneEnergy(d.pcm[channel], kTones[0], d.sampleRate), 0.7 * sent)
                << at << ": channel " << channel;
        }
        if (c.options.find("--monitor") != std::string::npos) {
            for (const char* name : {"outMonL.wav", "outMonR.wav"}) {
                const std::vector<float> monitor = readMono(dir.File(name));
                EXPECT_GT(8388608.0 * 8388608.0 * e2e::ToneEnergy(monitor, kTones[0], c.rate), 0.7 * sent) << name;
            }
        }
    }
    const Result centre = runExport("mono.wav -o centre.dts --layout 3/0", dir);
    ASSERT_EQ(centre.status, 0) << centre.messages;
    EXPECT_EQ(centre.messages.find("has no C channel"), std::string::npos) << centre.messages;
    EXPECT_NE(centre.messages.find("the input has no L channel: layout 3/0 codes it as silence"), std::string::npos)
        << centre.messages;
}

TEST_F(Dtsexport, APresetCarriesTheEffectSettingsToTheNextExport) {
    writeWave(dir.File("in.wav"), tones(6, 48000, 8192), 48000);
    const std::string in = "'" + dir.File("in.wav") + "'";
    const Result first = runExport(in + " -o '" + dir.File("a.dts") +
                                       "' --layout 2/2 --no-lfe --byte-order intel --rate 754500 "
                                       "--surround-atten --save-preset '" +
                                       dir.File("p.bin") + "'",
                                   dir);
    ASSERT_EQ(first.status, 0) << first.messages;
    const Result second = runExport(in + " -o '" + dir.File("b.dts") + "' --preset '" + dir.File("p.bin") +
                                        "' --save-preset '" + dir.File("q.bin") + "'",
                                    dir);
    ASSERT_EQ(second.status, 0) << second.messages;
    EXPECT_NE(second.messages.find("layout 2/2, 754500 bit/s"), std::string::npos) << second.messages;
    EXPECT_EQ(enctest::ReadBytes(dir.File("q.bin")), enctest::ReadBytes(dir.File("p.bin")));
    const Bytes file = enctest::ReadBytes(dir.File("b.dts"));
    ASSERT_GT(file.size(), 48u);
    EXPECT_EQ(Bytes(file.begin() + 44, file.begin() + 48), (Bytes{0xFE, 0x7F, 0x01, 0x80}));
    EXPECT_TRUE(file == enctest::ReadBytes(dir.File("a.dts")));

    std::ofstream(dir.File("junk.bin")) << "not a bank";
    const Result junk = runExport(in + " -o '" + dir.File("c.dts") + "' --preset '" + dir.File("junk.bin") + "'", dir);
    EXPECT_NE(junk.status, 0);
    EXPECT_NE(junk.messages.find("junk.bin' is 10 bytes; a bank of the DTS effect is 920"), std::string::npos)
        << junk.messages;
}

// A bank whose first program holds a value that names no setting (not finite, out of range or
// between settings) is refused by that value, before anything is written.
TEST_F(Dtsexport, APresetThatNamesNoSettingIsRefusedByItsValue) {
    writeWave(dir.File("in.wav"), tones(6, 48000, 4096), 48000);
    ASSERT_EQ(runExport("-q in.wav -o first.dts --save-preset bank.bin", dir).status, 0);
    PresetBank good;
    ASSERT_TRUE(good.assign(enctest::ReadBytes(dir.File("bank.bin"))));
    struct Case {
        int which;
        float value;
        std::string message;
    };
    const Case cases[] = {
        {DTSEffectContract::Parameter::CodingMode, std::nanf(""),
         "holds nan for \"Audio Coding Mode\", which takes 0 to 8"},
        {DTSEffectContract::Parameter::CodingMode, 9, "holds 9 for \"Audio Coding Mode\", which takes 0 to 8"},
        {DTSEffectContract::Parameter::DataRate, 3, "holds 3 for \"Data Rate\", which takes 0 to 2"},
        {DTSEffectContract::Parameter::Lfe, 0.5f, "holds 0.5 for \"LFE\", which takes 0 or 1"},
        {DTSEffectContract::Parameter::Lfe, 1.0000001f, "holds 1.00000012 for \"LFE\", which takes 0 or 1"},
        {DTSEffectContract::Parameter::ByteMode, -1, "holds -1 for \"ByteMode\", which takes 0 or 1"},
        {DTSEffectContract::Parameter::Preview, INFINITY, "holds inf for \"Preview\", which takes 0 or 1"},
    };
    std::filesystem::remove(dir.File("first.dts"));
    for (const Case& c : cases) {
        PresetBank bank = good;
        bank.setValue(c.which, c.value);
        e2e::WriteFile(dir.File("bad.bin"), bank.bytes());
        const auto before = snapshot(dir.File(""));
        const Result run = runExport("-q in.wav -o out.dts --preset bad.bin", dir);
        EXPECT_EQ(run.status, 2) << c.message << "\n" << run.messages;
        EXPECT_NE(run.messages.find("the preset 'bad.bin' is no usable bank of the DTS effect: its first program " +
                                    c.message),
                  std::string::npos)
            << run.messages;
        EXPECT_TRUE(snapshot(dir.File("")) == before) << c.message << ": a file was written";
    }
    Bytes noise(DTSEffectContract::Bank::Bytes);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<uint8_t>(i * 151 + 17);
    }
    e2e::WriteFile(dir.File("noise.bin"), noise);
    const Result run = runExport("in.wav -o out.dts --preset noise.bin", dir);
    EXPECT_EQ(run.status, 2) << run.messages;
    EXPECT_NE(run.messages.find("no usable bank"), std::string::npos) << run.messages;
}

// The editor and a preset may name dual mono or LT+RT, which have no --layout: each has its
// monitor files, and the export says which it coded.
TEST_F(Dtsexport, DualMonoAndLtRtFromAPresetGetTheirMonitorFiles) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 6000), 48000);
    ASSERT_EQ(runExport("-q in.wav -o first.dts --save-preset bank.bin", dir).status, 0);
    struct Case {
        float codingIndex;
        std::string layout;
        std::vector<std::string> monitors;
    };
    // The coding index is set in the bank directly, as no option reaches these modes: 1 must be
    // reported as A+B and 3 as LT+RT, each with monitor files named after its two channels.
    const Case cases[] = {{1, "A+B", {"A", "B"}}, {3, "LT+RT", {"LT", "RT"}}};
    for (const Case& c : cases) {
        PresetBank bank;
        ASSERT_TRUE(bank.assign(enctest::ReadBytes(dir.File("bank.bin"))));
        bank.setValue(DTSEffectContract::Parameter::CodingMode, c.codingIndex);
        e2e::WriteFile(dir.File("mode.bin"), bank.bytes());
        const Result run = runExport("in.wav -o out.dts --monitor --preset mode.bin", dir);
        ASSERT_EQ(run.status, 0) << run.messages;
        EXPECT_NE(run.messages.find("layout " + c.layout + ", "), std::string::npos) << run.messages;
        EXPECT_EQ(run.messages.find("leaves out"), std::string::npos) << run.messages;
        for (const std::string& name : c.monitors) {
            // The monitors end with the input even for a length of 6000, which does not fill a
            // whole number of blocks.
            EXPECT_EQ(readMono(dir.File("outMon" + name + ".wav")).size(), 6000u) << c.layout << ": " << name;
        }
    }
}

// The stream runs about 480 samples behind its input (above 48 kHz twice that and the rate-halving
// filter's 128); a burst that ends the input must come back whole from a decoder, whatever the
// length, with or without monitor files, and in the monitor files too, which end with the input
// (above 48 kHz they are silent).
TEST_F(Dtsexport, TheLastSamplesOfTheInputReachTheStreamAndTheMonitorFiles) {
    E2E_REQUIRE_TOOL("ffmpeg");
    constexpr double kBurst = 2000;
    // 240 frames are 5 ms at 48 kHz, ten periods of the 2000 Hz burst. That is shorter than the
    // delay of the stream, so an encoder that stopped with its last input frame would lose the
    // burst entirely.
    constexpr size_t kBurstFrames = 240;
    struct Case {
        int rate;
        size_t frames;
    };
    // The lengths sit at the edges where a tail gets lost: multiples of 4096 and lengths just
    // below them, and lengths that reach such a multiple once the delay is added. 3616 + 480 is
    // 4096 and 7712 + 480 is 8192; at 88.2 kHz the delay is 2 * 480 + 128 = 1088, and 15295 + 1088
    // is one short of 16384.
    const Case cases[] = {{44100, 3616}, {44100, 4095},  {44100, 12288}, {48000, 4096}, {48000, 7712}, {48000, 12287},
                          {88200, 8191}, {88200, 15295}, {88200, 16384}, {96000, 8192}, {96000, 16382}};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames";
        Rows input(2, std::vector<float>(c.frames, 0.0f));
        for (size_t i = c.frames - kBurstFrames; i < c.frames; ++i) {
            input[0][i] = input[1][i] =
                0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * kBurst * double(i) / c.rate));
        }
        writeWave(dir.File("in.wav"), input, c.rate);
        const Result run = runExport("-q in.wav -o out.dts --sample-rate keep --monitor", dir);
        ASSERT_EQ(run.status, 0) << run.messages;
        // The same export without monitor files; the two outputs must be equal byte for byte, so
        // asking for monitors may not change how the tail is flushed.
        ASSERT_EQ(runExport("-q in.wav -o plain.dts --sample-rate keep", dir).status, 0);
        const Bytes file = enctest::ReadBytes(dir.File("out.dts"));
        EXPECT_TRUE(file == enctest::ReadBytes(dir.File("plain.dts"))) << at << ": the monitors changed the stream";
        ASSERT_GT(file.size(), 44u);
        e2e::WriteFile(dir.File("stream.dts"), Bytes(file.begin() + 44, file.end()));
        const e2e::Decoded d = e2e::DecodeWithFfmpeg(dir.File("stream.dts"), dir.File(""));
        ASSERT_EQ(d.pcm.size(), 2u) << d.log;
        // Above 48 kHz the decoders play the core at half the rate: half the samples, a quarter of the sum.
        const double sent = 8388608.0 * 8388608.0 * e2e::ToneEnergy(input[0], kBurst, c.rate);
        // The energy goes with the square of the length, so at 96 kHz decoded at 48 kHz the factor
        // is 0.5² = 0.25. At 44.1 and 48 kHz it is 1. The factor 8388608, 2 to the power of 23,
        // brings the input's full scale of 1.0 to that of the decoded samples, squared because
        // energy is compared.
        const double scale = std::pow(static_cast<double>(d.sampleRate) / c.rate, 2);
        // Because of that square, 0.7 allows little loss: if 40 of the 240 frames were missing,
        // about (200 / 240)² = 0.69 would remain and the check would fail.
        EXPECT_GT(e2e::ToneEnergy(d.pcm[0], kBurst, d.sampleRate), 0.7 * scale * sent) << at;
        for (const char* name : {"outMonL.wav", "outMonR.wav"}) {
            const std::vector<float> monitor = readMono(dir.File(name));
            EXPECT_EQ(monitor.size(), c.frames) << name << ", " << at;
            // Above 48 kHz only the length of the monitors is checked, as there is no burst in
            // them to measure.
            if (c.rate <= 48000) {
                const double monitored = 8388608.0 * 8388608.0 * e2e::ToneEnergy(monitor, kBurst, c.rate);
                EXPECT_GT(monitored, 0.7 * sent) << name << ", " << at;
            }
        }
    }
}

TEST_F(Dtsexport, TheDemoSignalNeedsNoInput) {
    // With no input named the export supplies its own signal, and the header is expected at 48
    // kHz. A missing input is therefore no error, unlike an input that is named and cannot be
    // read.
    const Result run = runExport("-q -o '" + dir.File("demo.dts") + "'", dir);
    ASSERT_EQ(run.status, 0) << run.messages;
    const Bytes file = enctest::ReadBytes(dir.File("demo.dts"));
    expectTrueHeader(file, 48000);
}

TEST_F(Dtsexport, EveryRefusalEndsWithAClearErrorAndNoCompleteFile) {
    writeWave(dir.File("in22.wav"), tones(2, 22050, 4096), 22050);
    writeWave(dir.File("in88.wav"), tones(6, 88200, 4096), 88200);
    writeWave(dir.File("in96.wav"), tones(6, 96000, 8192), 96000);
    writeWave(dir.File("in48.wav"), tones(2, 48000, 4096), 48000);
    std::filesystem::create_directories(dir.File("lonely"));
    std::filesystem::copy_file(DTS_EXPORT_HANDLER_PATH, dir.File("lonely/DTSExportHandler.so"));
    std::filesystem::create_directories(dir.File("broken"));
    std::filesystem::copy_file(DTS_EXPORT_HANDLER_PATH, dir.File("broken/DTSExportHandler.so"));
    std::ofstream(dir.File("broken/TaveloDTSEncoder.so")) << "not a library";
    std::filesystem::create_directories(dir.File("noentry"));
    std::filesystem::copy_file(DTS_EXPORT_HANDLER_PATH, dir.File("noentry/DTSExportHandler.so"));
    std::filesystem::copy_file(NO_ENTRY_LIBRARY_PATH, dir.File("noentry/TaveloDTSEncoder.so"));
    writeWave(dir.File("empty.wav"), Rows(2), 48000);
    writeWave(dir.File("sides.wav"), tones(3, 48000, 4096), 48000, 0x8 | 0x200 | 0x400);    // LFE, SL, SR
    writeWave(dir.File("top.wav"), tones(3, 48000, 4096), 48000, 0x800 | 0x1000 | 0x4000);  // overhead only
    // Sample rates in a header that libsndfile refuses.
    for (const auto& [name, rate] : {std::pair<std::string, uint32_t>{"rate0.wav", 0}, {"rate4e9.wav", 4000000000u}}) {
        Bytes bytes = enctest::ReadBytes(dir.File("in48.wav"));
        const std::string fmt = "fmt ";
        const auto at =
            static_cast<size_t>(std::search(bytes.begin(), bytes.end(), fmt.begin(), fmt.end()) - bytes.begin());
        ASSERT_LT(at + 16, bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[at + 12 + i] = static_cast<uint8_t>(rate >> (8 * i));
        e2e::WriteFile(dir.File(name), bytes);
    }
    e2e::WriteFile(dir.File("small.bank"), Bytes(8, 0));
    writeLongFlac(dir.File("long.flac"), 1200000000);
    const std::string in48 = "'" + dir.File("in48.wav") + "'";
    const std::string out = " -o '" + dir.File("out.dts") + "'";
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"--layout 4/1", 2, "unknown layout"},
        {"--rate 384000", 2, "unknown data rate"},
        {in48 + " " + in48, 2, "more than one input"},
        {"'" + dir.File("missing.wav") + "'" + out, 1, "cannot read"},
        {"'" + dir.File("in22.wav") + "' --sample-rate keep" + out, 2, "22050 Hz cannot be kept"},
        {"'" + dir.File("in88.wav") + "' --sample-rate keep" + out, 2, "88.2 kHz codes the 2/0 layout only"},
        {in48 + " --rate 1234800" + out, 2, "DTS CD rate"},
        {"'" + dir.File("in96.wav") + "' --sample-rate keep --rate 754500" + out, 2,
         "DTS at 96000 Hz and 754500 bit/s codes two channels at most (asked for 3/2); use --rate 1509750 or --layout 2/0"},
        {in48 + " --rate", 2, "option '--rate' needs an argument"},
        {in48 + " --layout", 2, "option '--layout' needs an argument"},
        {in48 + " --monitor=1", 2, "option '--monitor' takes no argument"},
        {in48 + " --s 1", 2, "option '--s' is ambiguous: it may be --sample-rate, --surround-atten or --save-preset"},
        {in48 + " -o", 2, "option -o needs an argument"},
        {in48 + out + " --preset '" + dir.File("lonely") + "'", 2,
         "the preset '" + dir.File("lonely") + "' is a folder, not an effect bank"},
        {in48 + out + " --handler '" + dir.File("lonely/DTSExportHandler.so") + "'", 1, "could not be loaded"},
        {in48 + out + " --handler '" + dir.File("broken/DTSExportHandler.so") + "'", 1, "could not be loaded"},
        {in48 + out + " --handler '" + dir.File("noentry/DTSExportHandler.so") + "'", 1, "could not be loaded"},
        {in48 + " -o /dev/full", 1, "writing the output '/dev/full' failed: the disk is full"},
        {"'" + dir.File("empty.wav") + "'" + out, 1, "no audio in"},
        {"'" + dir.File("sides.wav") + "' --layout 2/0 --no-lfe" + out, 2,
         "layout 2/0 codes none of the input's channels (SL, SR, LFE): the export would be silent; use --layout 2/2 "
         "--lfe"},
        {in48 + out + " --preset '" + dir.File("missing.bank") + "'", 2,
         "cannot read the preset '" + dir.File("missing.bank") + "': No such file or directory"},
        {in48 + out + " --preset '" + dir.File("in48.wav") + "/bank'", 2, "bank': Not a directory"},
        {in48 + out + " --preset '" + dir.File("small.bank") + "'", 2,
         "the preset '" + dir.File("small.bank") + "' is 8 bytes; a bank of the DTS effect is 920"},
        {in48 + " -o /proc/version", 1,
         ::geteuid() == 0
             ? "cannot write the output '/proc/version': the new file that is to replace it cannot be made "
               "in '/proc': No such file or directory"
             : "cannot write the output '/proc/version': Permission denied"},
        {"'" + dir.File("rate0.wav") + "'" + out, 1,
         "cannot read '" + dir.File("rate0.wav") + "': its header gives a sample rate of 0 Hz"},
        {"- < '" + dir.File("rate0.wav") + "'" + out, 1, "cannot read '-': its header gives a sample rate of 0 Hz"},
        {"'" + dir.File("rate4e9.wav") + "'" + out, 1, "its header gives a sample rate of 4000000000 Hz"},
        {"'" + dir.File("top.wav") + "'" + out, 2,
         "none of the input's channels has a place among C, L, R, SL, SR, LFE: the export would be silent"},
        {"'" + dir.File("long.flac") + "'" + out, 2,
         "do not fit in a WAVE file (4 GiB at most): export without the header"},
        {in48 + " -o -", 2, "-o - writes a bare stream only"},
        {in48 + " -o - --cpt --save-preset -", 2, "would both write to standard output"},
        {in48 + " -o - --cpt --monitor", 2, "--monitor names its files after the output: it needs an output file"},
        {in48 + " -o /dev/null --monitor", 2, "--monitor names its files after the output: it needs an output file"},
        {in48 + " -o '" + dir.File("no/such/folder/out.dts") + "'", 1, "cannot write"},
        {in48 + " -o " + in48, 2, "overwrite the input"},
        {in48 + out + " --preset /dev/zero", 2, "too large to be an effect bank"},
        {"''" + out, 2, "the input's name is empty"},
        {in48 + " -o ''", 2, "-o/--output needs a file name, not an empty one"},
        {in48 + out + " --preset ''", 2, "--preset needs a file name"},
        {in48 + out + " --save-preset ''", 2, "--save-preset needs a file name"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.File("out.dts"));
        const Result run = runExport(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.arguments << "\n" << run.messages;
        if (std::filesystem::exists(dir.File("out.dts"))) {
            const Bytes file = enctest::ReadBytes(dir.File("out.dts"));
            EXPECT_TRUE(file.size() < 44 || le32(file, 40) == 0) << c.arguments << ": a header that claims a stream";
        }
    }
}

// Under a limit of its address space the export ends saying it had not enough memory, wherever the
// memory ran out (the encoder's set-up, the handler's buffers, the command's own reading), never a
// refusal of its settings or an abort; with a limit a little higher it exports.
TEST_F(Dtsexport, AnExportShortOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here leaves";
#endif
    writeWave(dir.File("in.wav"), tones(6, 48000, 4800), 48000);
    for (const std::string monitor : {"", " --monitor"}) {
        int shortOfMemory = 0;
        int exported = 0;
        for (int kib = 4000; kib < 200000 && exported == 0; kib += 200) {
            const Result run = runExport("in.wav -o out.dts" + monitor, dir, ".", "/dev/null",
                                         "ulimit -v " + std::to_string(kib) + " && ");
            const std::string at = std::to_string(kib) + " KiB" + monitor + ": " + run.messages;
            if (run.status == 0) {
                ++exported;
            } else if (run.messages.find("error while loading shared libraries") == std::string::npos) {
                EXPECT_EQ(run.status, 1) << at;
                EXPECT_NE(run.messages.find("dtsexport: error: not enough memory"), std::string::npos) << at;
                shortOfMemory +=
                    run.messages.find("not enough memory for the export (48000 Hz, layout 3/2+LFE") != std::string::npos
                        ? 1
                        : 0;
            }
        }
        EXPECT_EQ(exported, 1) << monitor;
        EXPECT_GT(shortOfMemory, 0) << monitor << ": the encoder's set-up never ran short";
    }
}

// Another name of the input file (a "./" path, a symbolic link) must not let the output truncate it.
TEST_F(Dtsexport, AnOutputThatIsTheInputUnderAnotherNameIsRefused) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    std::filesystem::create_symlink(dir.File("in.wav"), dir.File("alias.wav"));
    const Bytes before = enctest::ReadBytes(dir.File("in.wav"));
    // None of these paths equals "in.wav" as text, so the export has to find out which file a path
    // leads to; comparing the names would let the output truncate the input.
    for (const std::string& output : {std::string("./in.wav"), dir.File("sub/../in.wav"), dir.File("alias.wav")}) {
        // The path through "sub/.." resolves only if the folder sub exists.
        std::filesystem::create_directories(dir.File("sub"));
        const Result run = runExport("in.wav -o '" + output + "'", dir);
        EXPECT_EQ(run.status, 2) << output << "\n" << run.messages;
        EXPECT_NE(run.messages.find("overwrite the input"), std::string::npos) << output << "\n" << run.messages;
        EXPECT_TRUE(enctest::ReadBytes(dir.File("in.wav")) == before) << output << ": the input was changed";
    }
    // Now the input bears the name that a monitor file of out.dts would get. The output itself is
    // harmless here, so the check has to cover the names made from it too.
    std::filesystem::rename(dir.File("in.wav"), dir.File("outMonL.wav"));
    const Result monitored = runExport("outMonL.wav -o out.dts --monitor", dir);
    EXPECT_EQ(monitored.status, 2) << monitored.messages;
    EXPECT_TRUE(enctest::ReadBytes(dir.File("outMonL.wav")) == before) << "a monitor file wrote over the input";
}

// A file the export writes (the output, a monitor file, the saved preset, the encoder's report)
// may not be another file the command names: refused before anything is written.
TEST_F(Dtsexport, AnOptionPathThatNamesAnotherFileOfTheExportIsRefusedBeforeAnythingIsWritten) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    ASSERT_EQ(runExport("-q in.wav -o first.dts --save-preset bank.bin", dir).status, 0);
    std::filesystem::copy_file(dir.File("in.wav"), dir.File("DTSEncLib.log"),
                               std::filesystem::copy_options::overwrite_existing);  // an input of that name
    std::ofstream(dir.File("out.dts")) << "an earlier export";
    std::filesystem::create_symlink("out.dts", dir.File("outlink.bin"));
    std::filesystem::create_symlink("song.dts", dir.File("song.bank"));  // dangling: the export would make it
    std::filesystem::create_symlink("x.dts", dir.File("xMonR.wav"));
    std::filesystem::create_directories(dir.File("sub"));
    std::filesystem::create_symlink("../song.dts", dir.File("sub/up.bank"));
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"in.wav -o song.dts --save-preset song.bank",
         "the output 'song.dts' and the preset to save 'song.bank' are one file"},
        {"in.wav -o sub/../song.dts --save-preset sub/up.bank", "are one file"},
        {"in.wav -o x.dts --monitor", "the output 'x.dts' and the monitor file '"},
        {"in.wav -o - --cpt --save-preset /dev/stdout",
         "the output '-' and the preset to save '/dev/stdout' would both write to standard output"},
        {"in.wav -o /proc/self/fd/1 --cpt --save-preset -", "would both write to standard output"},
        {"- -o out.dts --preset -", "the input '-' and the preset '-' would both read standard input"},
        {"in.wav -o out.dts --save-preset in.wav", "the preset to save 'in.wav' would overwrite the input 'in.wav'"},
        {"in.wav -o out.dts --save-preset ./out.dts",
         "the output 'out.dts' and the preset to save './out.dts' are one file"},
        {"in.wav -o out.dts --monitor --save-preset outMonR.wav", "are one file"},
        {"in.wav -o out.dts --save-preset DTSEncLib.log", "and the encoder's report 'DTSEncLib.log' are one file"},
        {"in.wav -o out.dts --save-preset outlink.bin",
         "the output 'out.dts' and the preset to save 'outlink.bin' are one file"},
        {"in.wav -o bank.bin --preset bank.bin", "the output 'bank.bin' would overwrite the preset 'bank.bin'"},
        {"in.wav -o DTSEncLib.log", "the output 'DTSEncLib.log' and the encoder's report 'DTSEncLib.log' are one file"},
        {"DTSEncLib.log -o out.dts", "the encoder's report 'DTSEncLib.log' would overwrite the input 'DTSEncLib.log'"},
    };
    const auto before = snapshot(dir.File(""));
    for (const Case& c : cases) {
        const Result run = runExport(c.arguments, dir);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.arguments << "\n" << run.messages;
        EXPECT_TRUE(snapshot(dir.File("")) == before) << c.arguments << ": a file was written";
    }
}

// The report replaces a link of its name instead of writing through it, and exports running at
// once in one folder leave one whole report.
TEST_F(Dtsexport, TheEncodersReportIsAlwaysOneWholeFileOfItsOwn) {
    writeWave(dir.File("in.wav"), tones(6, 48000, 4096), 48000);
    std::ofstream(dir.File("victim.txt")) << "keep";
    std::filesystem::create_symlink("victim.txt", dir.File("DTSEncLib.log"));
    ASSERT_EQ(runExport("-q in.wav -o linked.dts", dir).status, 0);
    EXPECT_EQ(enctest::ReadText(dir.File("victim.txt")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("DTSEncLib.log")));

    // Eight different layouts, so the reports differ in content and pieces of two of them mixed in
    // one file would show.
    const char* const layouts[] = {"1/0", "2/0", "3/0", "2/1", "3/1", "2/2", "3/2", "3/2 --lfe"};
    std::string all;
    for (int i = 0; i < 8; ++i) {
        all += std::string(DTSEXPORT_PATH) + " -q in.wav -o at" + std::to_string(i) + ".dts --layout " + layouts[i] +
               " & ";
    }
    // The wait holds the shell until all eight background exports have ended; without it the
    // report would be read while some were still writing.
    ASSERT_EQ(std::system(("cd '" + dir.File("") + "' && " + all + "wait").c_str()), 0);
    const std::string report = enctest::ReadText(dir.File("DTSEncLib.log"));
    // The first and the last place of the heading are the same, so it does not occur twice. With
    // the count of 16 lines below, this rules out reports that were appended or interleaved.
    EXPECT_EQ(report.find("DTS Encoder Configuration File"), report.rfind("DTS Encoder Configuration File")) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 16) << report;
    EXPECT_NE(report.find("\nES                       = No\n"), std::string::npos) << report;
    for (const auto& [name, bytes] : snapshot(dir.File(""))) {
        EXPECT_TRUE(name == "DTSEncLib.log" || name.find(".dts") != std::string::npos ||
                    name.find(".wav") != std::string::npos || name == "victim.txt")
            << "left behind: " << name;
    }
    EXPECT_EQ(stagedFilesIn(dir.File("")), 0u);
}

// Every monitor file must fit the handler's path text and be writable, or the export is refused
// by the file's name before it starts.
TEST_F(Dtsexport, AMonitorFileThatCannotBeWrittenIsNamedAndNothingIsWritten) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    std::string deep = dir.File("d");
    while (deep.size() < 1100) {
        deep += "/" + std::string(200, 'd');
    }
    std::filesystem::create_directories(deep);
    std::filesystem::create_directories(dir.File("folder/outMonL.wav"));
    std::filesystem::create_directories(dir.File("locked"));
    std::ofstream(dir.File("locked/outMonR.wav")) << "read-only";
    std::filesystem::permissions(dir.File("locked/outMonR.wav"), std::filesystem::perms::owner_read);
    struct Case {
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("folder"), "cannot write the monitor file '" + dir.File("folder/outMonL.wav") + "': Is a directory"},
        // Run from that folder: the name given is short, its absolute path is what is too long.
        {deep, "the monitor file '" + deep + "/outMonL.wav' has an absolute path of " +
                   std::to_string(deep.size() + 12) + " characters; the export handler takes 1023 at most"},
    };
    for (const Case& c : cases) {
        const auto before = snapshot(c.folder);
        const Result run = runExport("'" + dir.File("in.wav") + "' -o out.dts --monitor", dir, c.folder);
        EXPECT_NE(run.status, 0) << c.folder;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
        EXPECT_TRUE(snapshot(c.folder) == before) << c.folder << ": a file was written";
    }
    if (::geteuid() != 0) {  // root writes any file
        const Result run = runExport("'" + dir.File("in.wav") + "' -o out.dts --monitor", dir, dir.File("locked"));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.messages.find("cannot write the monitor file '" + dir.File("locked/outMonR.wav") +
                                    "': Permission denied"),
                  std::string::npos)
            << run.messages;
        EXPECT_FALSE(std::filesystem::exists(dir.File("locked/out.dts")));
    }
}

// A file cut short says so, with both counts, and its audio is still exported; a file whose
// length is not said is not cut short.
TEST_F(Dtsexport, AFileCutShortIsExportedWithAWarningOfBothCounts) {
    for (const int format : {SF_FORMAT_WAV, SF_FORMAT_AIFF}) {
        const std::string name = format == SF_FORMAT_WAV ? "cut.wav" : "cut.aiff";
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = format | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(dir.File(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const Rows rows = tones(2, 48000, 48000);
        std::vector<float> interleaved(2 * 48000);
        for (size_t i = 0; i < 48000; ++i)
            interleaved[2 * i] = interleaved[2 * i + 1] = rows[0][i];
        sf_writef_float(file, interleaved.data(), 48000);
        sf_close(file);
        const auto size = std::filesystem::file_size(dir.File(name));
        // A frame is two 16-bit samples, 4 bytes, so 43011 * 4 = 172044 bytes come off the end and
        // 4989 frames remain. The header is not touched and still says 48000.
        std::filesystem::resize_file(dir.File(name), size - (48000 - 4989) * 4);
        const Result run = runExport("-q " + name + " -o cut.dts", dir);
        EXPECT_EQ(run.status, 0) << run.messages;
        EXPECT_NE(run.messages.find("'" + name + "' is cut short: its header says 48000 frames, 4989 were read"),
                  std::string::npos)
            << run.messages;
    }
    writeWave(dir.File("whole.wav"), tones(2, 48000, 4096), 48000);
    // The counterpart: a complete file must cause no warning at all, or the message above would
    // mean nothing.
    EXPECT_EQ(runExport("-q whole.wav -o whole.dts", dir).messages.find("warning"), std::string::npos);
    // A FLAC stream written to a pipe leaves its length unsaid: no promise, so nothing is cut short.
    writeLongFlac(dir.File("unsaid.flac"), 0);
    const Result unsaid = runExport("unsaid.flac -o unsaid.dts", dir);
    EXPECT_EQ(unsaid.status, 0) << unsaid.messages;
    EXPECT_NE(unsaid.messages.find(": 4096 frames"), std::string::npos) << unsaid.messages;
    EXPECT_EQ(unsaid.messages.find("warning"), std::string::npos) << unsaid.messages;
}

// A standard descriptor the shell closed is no file of the export: with standard error closed, the
// warning printed mid-export goes nowhere instead of into the stream, and with standard output
// closed "-" is refused rather than written into a file that took its number.
TEST_F(Dtsexport, ADescriptorTheShellClosedTakesNoneOfTheExportsBytes) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 8192), 48000);
    Bytes cut = enctest::ReadBytes(dir.File("in.wav"));
    cut.resize(cut.size() - 4096 * 4);  // the header promises more than the pipe brings: a warning
    e2e::WriteFile(dir.File("cut.wav"), cut);
    ASSERT_NE(runExport("-q - -o open.dts", dir, ".", "/dev/null", "cat cut.wav | ").messages.find("cut short"),
              std::string::npos);
    const std::string command = std::string("cat cut.wav | ") + DTSEXPORT_PATH;
    EXPECT_EQ(std::system((command + " -q - -o closed.dts 2>&-").c_str()), 0);
    EXPECT_TRUE(enctest::ReadBytes(dir.File("closed.dts")) == enctest::ReadBytes(dir.File("open.dts")));
    const int raw =
        std::system((command + " --no-wave-header - -o - >&- 2> '" + dir.File("dtsexport.err") + "'").c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_NE(enctest::ReadText(dir.File("dtsexport.err")).find("Bad file descriptor"), std::string::npos)
        << enctest::ReadText(dir.File("dtsexport.err"));
}

// A pipe is read once, and the length its header gives is no promise: every frame arrives with no
// warning, whether the header tells the length, more than is sent, or that it is not known.
TEST_F(Dtsexport, PipedInputIsReadWholeAndItsHeaderPromisesNothing) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 48000), 48000);
    ASSERT_EQ(runExport("-q in.wav -o file.dts", dir).status, 0);
    const Bytes whole = enctest::ReadBytes(dir.File("in.wav"));
    const std::string tag = "data";
    // The data chunk is searched for and not assumed at byte 36, since a float WAVE file can carry
    // other chunks ahead of it.
    const size_t data =
        static_cast<size_t>(std::search(whole.begin(), whole.end(), tag.begin(), tag.end()) - whole.begin());
    // The tag and its size field take 8 bytes. A tag that was not found gives the end of the file,
    // which this check catches before the size is overwritten.
    ASSERT_LT(data + 8, whole.size());
    // Two false sizes: 0xFFFFFFFF for a length that is not known, and 0x7FFFF000 for one that is
    // far more than the 48000 frames sent.
    for (const auto& [name, size] :
         {std::pair<std::string, uint32_t>{"unknown.wav", 0xFFFFFFFFu}, {"claims.wav", 0x7FFFF000u}}) {
        Bytes streamed = whole;
        for (int i = 0; i < 4; ++i) {
            streamed[4 + i] = 0xFF;  // the RIFF size a streaming writer cannot know
            streamed[data + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        e2e::WriteFile(dir.File(name), streamed);
    }
    ASSERT_EQ(::mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);
    for (const std::string name : {"in.wav", "unknown.wav", "claims.wav"}) {
        for (const bool fifo : {false, true}) {
            // The FIFO's writer runs in the background because opening a FIFO waits for the other
            // end: in the foreground cat would block and the export would never start. An ordinary
            // pipe goes to standard input and is named "-".
            const std::string feed = fifo ? "{ cat " + name + " > fifo.wav & } && " : "cat " + name + " | ";
            const Result run =
                runExport(std::string(fifo ? "fifo.wav" : "-") + " -o out.dts", dir, ".", "/dev/null", feed);
            EXPECT_EQ(run.status, 0) << feed << "\n" << run.messages;
            EXPECT_NE(run.messages.find(": 48000 frames"), std::string::npos) << feed << "\n" << run.messages;
            EXPECT_EQ(run.messages.find("warning"), std::string::npos) << feed << "\n" << run.messages;
            // The same bytes as from the plain file show that no frame was lost, repeated or
            // added, which the frame count in the message alone would not prove.
            EXPECT_TRUE(enctest::ReadBytes(dir.File("out.dts")) == enctest::ReadBytes(dir.File("file.dts"))) << feed;
        }
    }
}

// A pipe is read to its end when its header's length is a placeholder (0 here), and so is a file
// (libsndfile alone reads none of it); to the length it gives when that is true: a trailing chunk
// is no audio, a stream cut short is warned of as a file is. RF64 and a converted rate give what
// the same audio gives from a file.
TEST_F(Dtsexport, APipeGivesTheFramesAFileOfTheSameAudioGives) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 48000), 48000);
    writeWave(dir.File("in441.wav"), tones(2, 44100, 13230), 44100);
    const Bytes whole = enctest::ReadBytes(dir.File("in.wav"));
    const std::string tag = "data";
    const auto data =
        static_cast<size_t>(std::search(whole.begin(), whole.end(), tag.begin(), tag.end()) - whole.begin());
    ASSERT_LT(data + 8, whole.size());
    auto put32 = [](Bytes& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    Bytes zero = whole;
    put32(zero, 4, 0xFFFFFFFF);
    put32(zero, data + 4, 0);
    e2e::WriteFile(dir.File("zero.wav"), zero);
    Bytes trailer = whole;
    const std::string list = std::string("LIST") + '\x0c' + std::string(3, '\0') + "INFOjunkjunk";
    trailer.insert(trailer.end(), list.begin(), list.end());
    put32(trailer, 4, static_cast<uint32_t>(trailer.size() - 8));
    e2e::WriteFile(dir.File("trailer.wav"), trailer);
    // RF64: the sizes in a ds64 chunk before the format, the data chunk's own left at 0xFFFFFFFF.
    const std::string ds64 = std::string("RF64\xFF\xFF\xFF\xFFWAVEds64") + '\x1c' + std::string(3 + 28, '\0');
    Bytes rf64(ds64.begin(), ds64.end());
    rf64.reserve(whole.size() + ds64.size());
    put32(rf64, 20, static_cast<uint32_t>(whole.size() + 36 - 8));
    put32(rf64, 28, le32(whole, data + 4));
    put32(rf64, 36, 48000);
    rf64.insert(rf64.end(), whole.begin() + 12, whole.end());
    put32(rf64, data + 36 + 4, 0xFFFFFFFF);
    e2e::WriteFile(dir.File("rf64.wav"), rf64);
    e2e::WriteFile(dir.File("cut.wav"), Bytes(whole.begin(), whole.begin() + static_cast<long>(data + 8 + 8 * 10000)));
    struct Case {
        std::string piped;
        std::string file;  // the same audio from a file
        std::string arguments;
        std::string warning;
    };
    const Case cases[] = {
        {"zero.wav", "in.wav", "", ""},
        {"zero.wav", "zero.wav", "", ""},
        {"trailer.wav", "in.wav", "", ""},
        {"rf64.wav", "in.wav", "", ""},
        {"rf64.wav", "rf64.wav", "", ""},
        {"cut.wav", "cut.wav", "", "'-' is cut short: its header says 48000 frames, 10000 were read"},
        {"in441.wav", "in441.wav", " --sample-rate 48000", ""},
    };
    for (const Case& c : cases) {
        const Result file = runExport(c.file + " -o file.dts" + c.arguments, dir);
        const Result piped = runExport("- -o piped.dts" + c.arguments, dir, ".", "/dev/null", "cat " + c.piped + " | ");
        EXPECT_EQ(piped.status, 0) << c.piped << "\n" << piped.messages;
        EXPECT_EQ(file.status, 0) << c.file << "\n" << file.messages;
        EXPECT_EQ(file.messages.find(": 0 frames"), std::string::npos) << c.file << "\n" << file.messages;
        EXPECT_TRUE(enctest::ReadBytes(dir.File("piped.dts")) == enctest::ReadBytes(dir.File("file.dts")))
            << c.piped << " against " << c.file << "\n"
            << piped.messages << file.messages;
        if (c.warning.empty())
            EXPECT_EQ(piped.messages.find("warning"), std::string::npos) << c.piped << "\n" << piped.messages;
        else
            EXPECT_NE(piped.messages.find(c.warning), std::string::npos) << c.piped << "\n" << piped.messages;
    }
}

// libsndfile reads FLAC, CAF and GSM 6.10 from a file only: from a pipe each is refused by name
// before anything is written.
TEST_F(Dtsexport, AFormatReadFromAFileOnlyIsRefusedFromAPipeByName) {
    const Rows mono = tones(1, 8000, 8000);
    const std::pair<std::string, int> formats[] = {{"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                   {"in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
                                                   {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610}};
    const std::string messages[] = {"'-' is a FLAC stream, which is read from a file only",
                                    "'-' is a CAF stream, which is read from a file only",
                                    "'-' holds GSM 6.10 audio, which is read from a file only"};
    for (size_t i = 0; i < std::size(formats); ++i) {
        writeWave(dir.File(formats[i].first), mono, 8000, 0, formats[i].second);
        ASSERT_EQ(runExport(formats[i].first + " -o file.dts", dir).status, 0) << formats[i].first;
        const Result piped = runExport("- -o piped.dts", dir, ".", "/dev/null", "cat " + formats[i].first + " | ");
        EXPECT_EQ(piped.status, 1) << formats[i].first << "\n" << piped.messages;
        EXPECT_NE(piped.messages.find(messages[i]), std::string::npos) << piped.messages;
        EXPECT_FALSE(std::filesystem::exists(dir.File("piped.dts")));
    }
}

// A lone channel is the mono channel and a pair is L and R whatever their speaker mask says: the
// decoders hear them, and a note says where they went.
TEST_F(Dtsexport, ALoneChannelOrAPairIsCodedWhateverItsMaskSays) {
    writeWave(dir.File("left.wav"), tones(1, 48000, 24000), 48000, 0x1);
    writeWave(dir.File("back.wav"), tones(2, 48000, 24000), 48000, 0x30);
    const std::pair<std::string, int> cases[] = {{"left", 1}, {"back", 2}};
    for (const auto& [name, channels] : cases) {
        const Result run = runExport(name + ".wav -o " + name + ".dts", dir);
        ASSERT_EQ(run.status, 0) << run.messages;
        EXPECT_NE(run.messages.find("by its channel map) "), std::string::npos) << run.messages;
        expectPlayed(dir.File(name + ".dts"), dir, channels);
        const e2e::Decoded decoded = e2e::DecodeWithFfmpeg(dir.File(name + ".dts"), dir.File(""));
        for (const std::vector<float>& channel : decoded.pcm)
            EXPECT_GT(e2e::Peak(channel, 0, channel.size()), 0.2) << name;
    }
}

// Outputs take their names only when the export succeeded: a late failure leaves the files that
// were there, and nothing else.
TEST_F(Dtsexport, AFailedExportLeavesTheFilesThatWereThere) {
    SF_INFO info{};
    info.samplerate = 1;  // the rate converter refuses it at the first read
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* slow = sf_open(dir.File("slow.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(slow, nullptr);
    std::vector<float> frames(2 * 8, 0.1f);
    sf_writef_float(slow, frames.data(), 8);
    sf_close(slow);
    // Each of the four files the export is to write already exists with a text of its own, so both
    // a replaced and a deleted file show in the comparison.
    for (const char* name : {"out.dts", "outMonL.wav", "outMonR.wav", "bank.bin"})
        std::ofstream(dir.File(name)) << "earlier " << name;
    const auto before = snapshot(dir.File(""));
    const Result run = runExport("slow.wav -o out.dts --monitor --save-preset bank.bin", dir);
    EXPECT_EQ(run.status, 1) << run.messages;
    EXPECT_NE(run.messages.find("reading the input failed"), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("no file was changed"), std::string::npos) << run.messages;
    auto after = snapshot(dir.File(""));
    // The encoder's report is not one of the requested outputs and may appear even though the
    // export failed, so it is taken out before comparing.
    after.erase("DTSEncLib.log");
    EXPECT_TRUE(after == before) << "an earlier file was changed or a new one left behind";
}

// A signal whose default action ends the process, sent mid-export, removes the staged files and
// ends the export with that signal; the files that were there stay as they were.
TEST_F(Dtsexport, ASignalMidExportRemovesTheStagedFilesAndEndsWithIt) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 96000), 48000);
    const Bytes input = enctest::ReadBytes(dir.File("in.wav"));
    for (const char* name : {"out.dts", "outMonL.wav", "bank.bin"})
        std::ofstream(dir.File(name)) << "earlier " << name;
    ASSERT_EQ(runExport("-q in.wav -o first.dts", dir).status, 0);  // the encoder's report is there too
    const auto before = snapshot(dir.File(""));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU,
                             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGABRT, SIGTRAP, SIGRTMIN, SIGRTMAX}) {
        const FedResult run = runFed({"-o", "out.dts", "--monitor", "--save-preset", "bank.bin"}, dir, input, 4,
                                     [signal](pid_t pid) { ::kill(pid, signal); });
        EXPECT_TRUE(WIFSIGNALED(run.raw) && WTERMSIG(run.raw) == signal) << strsignal(signal) << "\n" << run.messages;
        auto after = snapshot(dir.File(""));
        EXPECT_TRUE(after == before) << strsignal(signal) << ": a file was changed or left behind";
    }
}

// A file-size limit (ulimit -f) ends the export with SIGXFSZ, or, where that signal is ignored,
// fails its write with EFBIG: either way the staged files go and the files that were there stay.
TEST_F(Dtsexport, AFileSizeLimitLeavesTheFilesThatWereThere) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 96000), 48000);
    writeEarlierSet(dir);
    const auto before = snapshot(dir.File(""));
    const std::string command =
        std::string("exec ") + DTSEXPORT_PATH + " -q in.wav -o out.dts --monitor --save-preset bank.bin";
    for (const bool ignored : {false, true}) {
        const std::string limit = "ulimit -f 200; " + std::string(ignored ? "trap '' XFSZ; " : "");
        const FedResult run = runToEnd({"sh", "-c", limit + command}, dir);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(run.raw) && WEXITSTATUS(run.raw) == 1) << run.messages;
            EXPECT_NE(run.messages.find("writing the output 'out.dts' failed: File too large: no file was changed"),
                      std::string::npos)
                << run.messages;
        } else {
            EXPECT_TRUE(WIFSIGNALED(run.raw) && WTERMSIG(run.raw) == SIGXFSZ) << run.messages;
        }
        auto after = snapshot(dir.File(""));
        after.erase("DTSEncLib.log");  // the library reports the stream it closed
        EXPECT_TRUE(after == before) << limit << ": a file was changed or left behind";
        for (const auto& [name, bytes] : after)
            if (before.count(name) == 0)
                std::filesystem::remove(dir.File(name));  // each case on its own
    }
}

// A signal while the files take their names, or while the library writes its report, waits for
// them: the set is every old file or every new one, nothing is left beside them, and the export
// then ends with the signal.
TEST_F(Dtsexport, ASignalDuringTheCommitLeavesEveryOldFileOrEveryNewOne) {
    E2E_REQUIRE_TOOL("strace");
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    auto setOf = [&] {
        std::map<std::string, Bytes> set;
        for (const std::string& name : kSetNames)
            set[name] = enctest::ReadBytes(dir.File(name));
        return set;
    };
    ASSERT_EQ(runTraced({}, kSetArguments, dir).raw, 0);
    const auto newSet = setOf();
    const auto namesLeft = namesIn(dir.File(""));
    // The library creates its report and renames it over DTSEncLib.log; then the commit's four
    // renames, made in the folder the files were staged in.
    std::vector<std::string> injections = {
        "openat:signal=SIGINT:when=" + std::to_string(ordinalOf("openat", "DTSEncLib.log.", kSetArguments, dir)),
        "rename:signal=SIGINT:when=1"};
    for (int rename = 1; rename <= 4; ++rename)
        injections.push_back("renameat:signal=SIGINT:when=" + std::to_string(rename));
    for (const std::string& inject : injections) {
        writeEarlierSet(dir);
        const auto oldSet = setOf();
        const FedResult run = runTraced({"-e", "inject=" + inject}, kSetArguments, dir);
        EXPECT_TRUE(WIFSIGNALED(run.raw) && WTERMSIG(run.raw) == SIGINT) << inject << "\n" << run.messages;
        const auto set = setOf();
        EXPECT_TRUE(set == oldSet || set == newSet) << inject << ": a set of old and new files";
        EXPECT_EQ(namesIn(dir.File("")), namesLeft) << inject;
        for (const std::string& name : namesIn(dir.File("")))
            if (namesLeft.count(name) == 0)
                std::filesystem::remove(dir.File(name));  // each case on its own
    }
}

// A fault (SIGSEGV, sent here at the commit's first rename) is never held: it ends the export at
// once, before the next file takes its name, and the staged files go with it. A sanitizer build
// leaves the signal to the export's own handler.
TEST_F(Dtsexport, AFaultDuringTheCommitEndsTheExportBeforeTheNextRename) {
    E2E_REQUIRE_TOOL("strace");
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    writeEarlierSet(dir);
    const FedResult run =
        runTraced({"-e", "inject=renameat:signal=SIGSEGV:when=1"}, kSetArguments, dir, "handle_segv=0");
    EXPECT_TRUE(WIFSIGNALED(run.raw) && WTERMSIG(run.raw) == SIGSEGV) << run.raw << "\n" << run.messages;
    expectTrueHeader(enctest::ReadBytes(dir.File("out.dts")), 48000);  // the first rename was made
    for (const std::string name : {"outMonL.wav", "outMonR.wav", "bank.bin"})
        EXPECT_TRUE(enctest::ReadText(dir.File(name)) == "earlier " + name) << name << " was renamed after the fault";
    EXPECT_EQ(stagedFilesIn(dir.File("")), 0u);
}

// Each staged file reaches the disk (its fsync, and a close that succeeds) before it takes its
// name, and the folder after the renames. A failure before the renames leaves every old file; one
// after them is an error too.
TEST_F(Dtsexport, EveryFileReachesTheDiskBeforeItTakesItsName) {
    E2E_REQUIRE_TOOL("strace");
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    auto stagedName = [](const std::string& line) {
        const size_t at = line.find(".dtsexport-");
        return at == std::string::npos ? std::string() : line.substr(at, line.find(".part", at) + 5 - at);
    };
    const std::string folder = "<" + std::filesystem::canonical(dir.File("")).string() + ">";
    std::set<std::string> synced;
    size_t renamed = 0;
    bool folderSynced = false;
    for (const std::string& line : traceOf("fsync,renameat", kSetArguments, dir)) {
        const std::string staged = stagedName(line);
        if (line.rfind("fsync(", 0) == 0 && !staged.empty()) {
            synced.insert(staged);
        } else if (line.rfind("renameat(", 0) == 0 && !staged.empty()) {
            EXPECT_EQ(synced.count(staged), 1u) << "renamed before it was synced: " << line;
            ++renamed;
        } else if (line.rfind("fsync(", 0) == 0 && line.find(folder) != std::string::npos) {
            folderSynced = renamed == 4;
        }
    }
    EXPECT_EQ(renamed, 4u);
    EXPECT_TRUE(folderSynced) << "the folder was not synced after the renames";

    const std::string atClose = std::to_string(ordinalOf("close", ".dtsexport-", kSetArguments, dir));
    writeEarlierSet(dir);
    const auto before = snapshot(dir.File(""));
    struct Case {
        std::string inject;
        std::string message;
    };
    const Case failures[] = {
        {"fsync:error=EIO", "cannot write the output 'out.dts' to the disk: Input/output error: no file was changed"},
        {"fsync:error=ENOSPC:when=3", "outMonR.wav' to the disk: the disk is full: no file was changed"},
        {"close:error=EIO:when=" + atClose,
         "cannot write the output 'out.dts' to the disk: Input/output error: no file was changed"},
    };
    for (const Case& c : failures) {
        const FedResult run = runTraced({"-e", "inject=" + c.inject}, kSetArguments, dir);
        EXPECT_TRUE(WIFEXITED(run.raw) && WEXITSTATUS(run.raw) == 1) << c.inject << "\n" << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.inject << "\n" << run.messages;
        EXPECT_TRUE(snapshot(dir.File("")) == before) << c.inject << ": a file was changed or left behind";
    }
    // The folder's sync: a failure is an error, while a file system that cannot sync a folder
    // (EINVAL) has nothing more to keep.
    const Case folderSyncs[] = {
        {"fsync:error=EIO:when=5", "syncing the folder '.' failed: Input/output error: the new files are in place"},
        {"fsync:error=EINVAL:when=5", ""},
    };
    for (const Case& c : folderSyncs) {
        const FedResult late = runTraced({"-e", "inject=" + c.inject}, kSetArguments, dir);
        EXPECT_TRUE(WIFEXITED(late.raw) && WEXITSTATUS(late.raw) == (c.message.empty() ? 0 : 1)) << c.inject << "\n"
                                                                                                 << late.messages;
        EXPECT_NE(late.messages.find(c.message.empty() ? "frames" : c.message), std::string::npos) << c.inject << "\n"
                                                                                                   << late.messages;
        EXPECT_EQ(std::filesystem::file_size(dir.File("bank.bin")), 920u) << c.inject;
        writeEarlierSet(dir);
    }
}

// Two exports to one name commit one after the other: however their renames fall, the files left
// are one export's whole set, and each export's summary counts its own stream.
TEST_F(Dtsexport, TwoExportsToOneNameLeaveOneExportsWholeSet) {
    E2E_REQUIRE_TOOL("strace");
    writeWave(dir.File("a.wav"), tones(2, 48000, 9000), 48000);
    writeWave(dir.File("b.wav"), tones(2, 48000, 30000), 48000);
    std::filesystem::create_directories(dir.File("alone"));
    const char* const parts[] = {".dts", "MonL.wav", "MonR.wav"};
    auto setOf = [&](const std::string& stem) {
        std::map<std::string, Bytes> set;
        for (const char* part : parts)
            set[part] = enctest::ReadBytes(dir.File(stem + part));
        return set;
    };
    for (const char* name : {"a", "b"})
        ASSERT_EQ(runExport(std::string("-q ") + name + ".wav -o alone/" + name + ".dts --monitor", dir).status, 0);
    const auto setA = setOf("alone/a");
    const auto setB = setOf("alone/b");
    // B stands mid-export while A, its renames slowed, begins its commit; then B ends and commits.
    pid_t a = -1;
    const FedResult b =
        runFed({"-o", "out.dts", "--monitor"}, dir, enctest::ReadBytes(dir.File("b.wav")), 3, [&](pid_t) {
            a = spawnWithDefaultSignals(
                traced({"-e", "inject=rename,renameat:delay_exit=0.5s"}, {"a.wav", "-o", "out.dts", "--monitor"}),
                dir.File("a.err"));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // against a hang
            while (!(std::filesystem::exists(dir.File("out.dts")) &&
                     enctest::ReadBytes(dir.File("out.dts")) == setA.at(".dts")) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    int rawA = -1;
    ASSERT_GT(a, 0);
    ::waitpid(a, &rawA, 0);
    const std::string messagesA = enctest::ReadText(dir.File("a.err"));
    EXPECT_EQ(rawA, 0) << messagesA;
    EXPECT_EQ(b.raw, 0) << b.messages;
    const auto left = setOf("out");
    EXPECT_TRUE(left == setA || left == setB) << "the files left are of both exports";
    EXPECT_NE(messagesA.find(std::to_string(setA.at(".dts").size()) + " bytes"), std::string::npos) << messagesA;
    EXPECT_NE(b.messages.find(std::to_string(setB.at(".dts").size()) + " bytes"), std::string::npos) << b.messages;
    EXPECT_EQ(stagedFilesIn(dir.File("")), 0u);
}

// When a file cannot take its name at the end (a folder made there during the export), the error
// tells which files took theirs and which were left as they were; a signal that arrives during those
// renames waits until that is said, then ends the export.
TEST_F(Dtsexport, AFailedRenameAtTheEndSaysWhichFilesAreInPlace) {
    E2E_REQUIRE_TOOL("strace");
    writeWave(dir.File("in.wav"), tones(2, 48000, 96000), 48000);
    // The library's report takes its name first (rename), then the output (renameat, in its folder).
    const std::vector<std::string> signalAtTheOutput = {"-e", "inject=renameat:signal=SIGTERM:when=1"};
    for (const bool signalled : {false, true}) {
        for (const char* name : {"out.dts", "bank.bin"})
            std::ofstream(dir.File(name)) << "earlier " << name;
        std::filesystem::remove(dir.File("outMonL.wav"));
        std::filesystem::remove(dir.File("outMonR.wav"));
        const FedResult run = runFed(
            {"-o", "out.dts", "--monitor", "--save-preset", "bank.bin"}, dir, enctest::ReadBytes(dir.File("in.wav")), 4,
            [&](pid_t) { std::filesystem::create_directory(dir.File("outMonR.wav")); },
            signalled ? signalAtTheOutput : std::vector<std::string>{});
        if (signalled) {
            EXPECT_TRUE(WIFSIGNALED(run.raw) && WTERMSIG(run.raw) == SIGTERM) << run.messages;
        } else {
            ASSERT_TRUE(WIFEXITED(run.raw));
            EXPECT_EQ(WEXITSTATUS(run.raw), 1) << run.messages;
        }
        for (const std::string text :
             {"cannot put the monitor file '", "outMonR.wav' in place: Is a directory",
              "; in place: the output 'out.dts', the monitor file '",
              "outMonL.wav'; left as they were: the monitor file '", "outMonR.wav', the preset to save 'bank.bin'\n"})
            EXPECT_NE(run.messages.find(text), std::string::npos) << signalled << ": " << text << "\n" << run.messages;
        EXPECT_EQ(run.messages.find("incomplete"), std::string::npos) << run.messages;
        expectTrueHeader(enctest::ReadBytes(dir.File("out.dts")), 48000);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("outMonL.wav")));
        EXPECT_EQ(enctest::ReadText(dir.File("bank.bin")), "earlier bank.bin");
        EXPECT_EQ(stagedFilesIn(dir.File("")), 0u);
        std::filesystem::remove(dir.File("outMonR.wav"));
    }
}

// A staged file is made, renamed and removed in the folder it was made in, wherever that went: a
// folder moved during the export (its name left empty, or given to a link elsewhere) keeps no staged
// file after the failure or a signal, and the error says that it moved; one that cannot be removed
// there is named where it is. A name that still leads to the folder (a link to where it went) takes
// the files.
TEST_F(Dtsexport, StagedFilesGoFromTheirFolderWhereverItWent) {
    E2E_REQUIRE_TOOL("strace");
    writeWave(dir.File("in.wav"), tones(2, 48000, 96000), 48000);
    const Bytes input = enctest::ReadBytes(dir.File("in.wav"));
    const std::string moved =
        "error: the folder 'od' was moved, removed or replaced during the export: no file was changed";
    auto moveAway = [&] { std::filesystem::rename(dir.File("od"), dir.File("od2")); };
    auto linkIn = [&](const char* target) { std::filesystem::create_directory_symlink(target, dir.File("od")); };
    struct Case {
        std::string what;
        std::function<void()> midway;
        int signal;  // sent after midway, or 0
        std::vector<std::string> strace;
        std::string message;  // in the error; empty when the export succeeds or ends by the signal
        size_t left;          // staged files left in od2
    };
    const Case cases[] = {
        {"moved", moveAway, 0, {}, moved, 0},
        {"moved, a link elsewhere in its place",
         [&] {
             moveAway();
             std::filesystem::create_directory(dir.File("od3"));
             linkIn("od3");
         },
         0,
         {},
         moved,
         0},
        {"moved, then SIGTERM", moveAway, SIGTERM, {}, "", 0},
        {"moved, its staged files cannot be removed",
         moveAway,
         0,
         {"-e", "inject=unlinkat:error=EACCES"},
         moved + "; cannot remove the staged files '",
         3},
        {"moved, a link to where it went in its place",
         [&] {
             moveAway();
             linkIn("od2");
         },
         0,
         {},
         "",
         0},
    };
    for (const Case& c : cases) {
        for (const char* name : {"od", "od2", "od3"})
            std::filesystem::remove_all(dir.File(name));
        std::filesystem::create_directory(dir.File("od"));
        std::ofstream(dir.File("od/out.dts")) << "earlier";
        const FedResult run = runFed(
            {"-o", "od/out.dts", "--monitor"}, dir, input, 3,
            [&](pid_t pid) {
                c.midway();
                if (c.signal != 0)
                    ::kill(pid, c.signal);
            },
            c.strace, dir.File("od"));
        const std::string od2 = std::filesystem::canonical(dir.File("od2")).string();
        if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(run.raw) && WTERMSIG(run.raw) == c.signal) << c.what << "\n" << run.messages;
        } else {
            ASSERT_TRUE(WIFEXITED(run.raw)) << c.what;
            EXPECT_EQ(WEXITSTATUS(run.raw), c.message.empty() ? 0 : 1) << c.what << "\n" << run.messages;
            EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.what << "\n" << run.messages;
        }
        EXPECT_EQ(stagedFilesIn(od2), c.left) << c.what;
        if (c.left != 0) {
            for (const std::string& name : namesIn(od2)) {
                if (name.rfind(".dtsexport-", 0) == 0) {
                    EXPECT_NE(run.messages.find("'" + od2 + "/" + name + "'"), std::string::npos)
                        << c.what << ": " << name << " is not named\n"
                        << run.messages;
                }
            }
            EXPECT_NE(run.messages.find("': Permission denied\n"), std::string::npos) << run.messages;
        }
        if (std::filesystem::exists(dir.File("od3"))) {
            EXPECT_EQ(namesIn(dir.File("od3")), std::set<std::string>{}) << c.what;
        }
        if (c.message.empty() && c.signal == 0) {
            expectTrueHeader(enctest::ReadBytes(od2 + "/out.dts"), 48000);
            EXPECT_EQ(namesIn(od2), (std::set<std::string>{"out.dts", "outMonL.wav", "outMonR.wav"})) << c.what;
        } else {
            EXPECT_EQ(enctest::ReadText(od2 + "/out.dts"), "earlier") << c.what;
        }
    }
}

// A replaced file keeps its access list (ACL) and its user attributes, as cp -a keeps them, and
// takes no list from its folder's default. Where the file system refuses them, the new file is no
// more open than the old one was (group bits that were only the list's mask do not become the
// group's: its entry within the mask does) and a warning says what was lost.
TEST_F(Dtsexport, AReplacedFileKeepsItsAccessListAndItsUserAttributes) {
    for (const char* tool : {"setfacl", "getfacl", "setfattr", "getfattr", "strace"})
        E2E_REQUIRE_TOOL(tool);
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    auto shown = [&](const std::string& command) {
        EXPECT_EQ(std::system((command + " song.dts > shown.txt").c_str()), 0) << command;
        return enctest::ReadText(dir.File("shown.txt"));
    };
    const std::string lost = "warning: the output 'song.dts' loses ";
    const std::vector<std::string> losses = {
        lost + "the attribute 'user.origin' of the file it replaces (Operation not supported)\n",
        lost +
            "the access list (ACL) of the file it replaces (Operation not supported): the users and groups it "
            "named have no access to the new file\n"};
    const std::vector<std::string> refused = {"-e", "inject=fsetxattr:error=EOPNOTSUPP"};
    struct Case {
        std::string entries;  // setfacl -m, on a file of mode 600
        std::vector<std::string> strace;
        std::string list;       // getfacl after the export
        mode_t mode;            // after the export
        std::string attribute;  // getfattr after the export
    };
    const Case cases[] = {
        {"u:1001:rw",
         {},
         "user::rw-\nuser:1001:rw-\ngroup::---\nmask::rw-\nother::---\n\n",
         0660,
         "user.origin=\"studio\"\n"},
        {"u:1001:rw", refused, "user::rw-\ngroup::---\nother::---\n\n", 0600, ""},
        {"u:1001:rw,g::r", refused, "user::rw-\ngroup::r--\nother::---\n\n", 0640, ""},
        {"", {}, "user::rw-\ngroup::---\nother::---\n\n", 0600, "user.origin=\"studio\"\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.File("song.dts")) << "earlier";
        ASSERT_EQ(::chmod(dir.File("song.dts").c_str(), 0600), 0);
        // Every new file in the folder takes a list that names another user.
        const std::string prepare = "setfacl -d -m u:1002:rwx . && setfacl -b song.dts && " +
                                    (c.entries.empty() ? "" : "setfacl -m " + c.entries + " song.dts && ") +
                                    "setfattr -n user.origin -v studio song.dts";
        if (std::system(prepare.c_str()) != 0) {
            if (enctest::InCI())
                FAIL() << "the scratch folder's file system takes no access list or no user attribute (CI=true)";
            GTEST_SKIP() << "the scratch folder's file system takes no access list or no user attribute";
        }
        const std::vector<std::string> arguments = {"-q", "in.wav", "-o", "song.dts"};
        std::vector<std::string> words = {DTSEXPORT_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const FedResult run = c.strace.empty() ? runToEnd(words, dir) : runTraced(c.strace, arguments, dir);
        EXPECT_EQ(run.raw, 0) << c.entries << "\n" << run.messages;
        expectTrueHeader(enctest::ReadBytes(dir.File("song.dts")), 48000);
        EXPECT_EQ(shown("getfacl --omit-header --numeric"), c.list) << c.entries;
        struct stat info {};
        ASSERT_EQ(::stat(dir.File("song.dts").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.entries;
        const std::string attributes = shown("getfattr --dump --match='^user\\.'");
        EXPECT_EQ(attributes.substr(attributes.find('\n') + 1), c.attribute + (c.attribute.empty() ? "" : "\n"))
            << c.entries;
        for (const std::string& loss : losses)
            EXPECT_EQ(run.messages.find(loss) != std::string::npos, !c.strace.empty()) << loss << run.messages;
    }
}

// A link to a file is written through and a link to a descriptor (/proc/self/fd/1) writes to it:
// the links stay, nothing appears beside them, and a file that was there keeps its permissions.
TEST_F(Dtsexport, ALinkIsWrittenThroughAndAReplacedFileKeepsItsPermissions) {
    using std::filesystem::perms;
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    ASSERT_EQ(runExport("-q in.wav -o file.dts --no-wave-header --save-preset file.bin", dir).status, 0);
    std::filesystem::create_directories(dir.File("t"));
    for (const char* name : {"t/out.dts", "t/bank.bin", "own.dts"})
        std::ofstream(dir.File(name)) << "earlier";
    std::filesystem::permissions(dir.File("t/out.dts"), perms::owner_read | perms::owner_write);
    std::filesystem::permissions(dir.File("t/bank.bin"), perms::owner_read | perms::owner_write | perms::group_read);
    std::filesystem::permissions(dir.File("own.dts"), perms::owner_read | perms::owner_write);
    std::filesystem::create_symlink("t/out.dts", dir.File("out.dts"));
    std::filesystem::create_symlink(dir.File("t/bank.bin"), dir.File("bank.bin"));
    std::filesystem::create_symlink("/proc/self/fd/1", dir.File("mystdout"));
    const auto names = namesIn(dir.File(""));
    auto modeOf = [&](const char* name) { return std::filesystem::status(dir.File(name)).permissions(); };

    ASSERT_EQ(runExport("-q in.wav -o out.dts --no-wave-header --save-preset bank.bin", dir).status, 0);
    ASSERT_EQ(runExport("-q in.wav -o own.dts --no-wave-header", dir).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out.dts")) && std::filesystem::is_symlink(dir.File("bank.bin")));
    EXPECT_TRUE(enctest::ReadBytes(dir.File("t/out.dts")) == enctest::ReadBytes(dir.File("file.dts")));
    EXPECT_TRUE(enctest::ReadBytes(dir.File("t/bank.bin")) == enctest::ReadBytes(dir.File("file.bin")));
    EXPECT_TRUE(enctest::ReadBytes(dir.File("own.dts")) == enctest::ReadBytes(dir.File("file.dts")));
    EXPECT_EQ(modeOf("t/out.dts"), perms::owner_read | perms::owner_write);
    EXPECT_EQ(modeOf("t/bank.bin"), perms::owner_read | perms::owner_write | perms::group_read);
    EXPECT_EQ(modeOf("own.dts"), perms::owner_read | perms::owner_write);
    EXPECT_EQ(namesIn(dir.File("t")), (std::set<std::string>{"out.dts", "bank.bin"}));

    // Through a pipe, which has no name to stage beside.
    Bytes stream;
    const Result streamed = runIntoPipe("-q in.wav -o mystdout --no-wave-header", dir, stream);
    EXPECT_EQ(streamed.status, 0) << streamed.messages;
    EXPECT_TRUE(stream == enctest::ReadBytes(dir.File("file.dts")));
    Bytes bank;
    const Result banked = runIntoPipe("-q in.wav -o other.dts --save-preset mystdout", dir, bank);
    EXPECT_EQ(banked.status, 0) << banked.messages;
    EXPECT_TRUE(bank == enctest::ReadBytes(dir.File("file.bin")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("mystdout")));
    auto expected = names;
    expected.insert("other.dts");
    EXPECT_EQ(namesIn(dir.File("")), expected);
}

// A name that leads to a descriptor of the process (/dev/stdout, /proc/self/fd/1) writes to that
// descriptor as "-" does: it is not opened again, so what the shell opened with ">>" is appended to,
// and one it opened with ">" takes a header that is written again where it began.
TEST_F(Dtsexport, ANameOfAnOpenDescriptorWritesToItAsTheDashDoes) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    ASSERT_EQ(runExport("-q in.wav -o bare.dts --no-wave-header", dir).status, 0);
    ASSERT_EQ(runExport("-q in.wav -o header.dts", dir).status, 0);
    const Bytes bare = enctest::ReadBytes(dir.File("bare.dts"));
    for (const std::string name : {"/dev/stdout", "/proc/self/fd/1"}) {
        Bytes piped;
        const Result run = runIntoPipe("-q in.wav --no-wave-header -o " + name, dir, piped);
        EXPECT_EQ(run.status, 0) << name << "\n" << run.messages;
        EXPECT_TRUE(piped == bare) << name;
    }
    std::ofstream(dir.File("all.dts")) << "earlier";
    const std::string append =
        std::string(DTSEXPORT_PATH) + " -q in.wav --no-wave-header -o /dev/stdout >> all.dts 2> dtsexport.err";
    ASSERT_EQ(std::system(("cd '" + dir.File("") + "' && " + append).c_str()), 0);
    Bytes expected = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    expected.insert(expected.end(), bare.begin(), bare.end());
    EXPECT_TRUE(enctest::ReadBytes(dir.File("all.dts")) == expected) << "the earlier bytes were not kept";
    const Result header = runExport("-q in.wav -o /dev/stdout", dir, ".", dir.File("stdout.dts"));
    EXPECT_EQ(header.status, 0) << header.messages;
    EXPECT_TRUE(enctest::ReadBytes(dir.File("stdout.dts")) == enctest::ReadBytes(dir.File("header.dts")));
    expectPlayed(dir.File("stdout.dts"), dir, 2);
}

// The header is written again over its start at the end: where that cannot be (a pipe, a FIFO, a
// descriptor open for appending) the export is refused before it encodes, and nothing is written.
TEST_F(Dtsexport, AHeaderWhereItCannotBeWrittenAgainIsRefusedBeforeTheEncoding) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    ASSERT_EQ(::mkfifo(dir.File("fifo.dts").c_str(), 0600), 0);
    std::ofstream(dir.File("all.dts")) << "earlier";
    auto expectRefused = [&](const Result& run, const std::string& cause) {
        EXPECT_EQ(run.status, 2) << cause << "\n" << run.messages;
        EXPECT_NE(run.messages.find(cause + ": a WAVE header needs a file to seek in"), std::string::npos)
            << run.messages;
        EXPECT_EQ(run.messages.find("frames"), std::string::npos) << cause << ": it encoded first";
        EXPECT_EQ(enctest::ReadText(dir.File("all.dts")), "earlier") << cause;
    };
    Bytes piped;
    expectRefused(runIntoPipe("-q in.wav -o /dev/stdout", dir, piped), "the output '/dev/stdout' is a pipe");
    EXPECT_TRUE(piped.empty());
    const std::string command = std::string(DTSEXPORT_PATH) + " -q in.wav -o /dev/stdout >> all.dts 2> dtsexport.err";
    const int raw = std::system(("cd '" + dir.File("") + "' && " + command).c_str());
    expectRefused({WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, enctest::ReadText(dir.File("dtsexport.err"))},
                  "the output '/dev/stdout' is open for appending (>>)");
    const Result fifo = runExport("-q in.wav -o fifo.dts", dir, ".", "/dev/null", "{ cat fifo.dts > piped.out & } && ");
    // The reader still waiting on the FIFO is let go.
    for (int tries = 0; tries < 200; ++tries) {
        const int writer = ::open(dir.File("fifo.dts").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    expectRefused(fifo, "the output 'fifo.dts' is a pipe");
}

// What cannot lose anything is taken: the preset replaced by the bank saved (it was read whole
// before), a preset read from standard input, and a device written by two names.
TEST_F(Dtsexport, APresetMayBeReplacedByTheBankSavedOrReadFromStandardInput) {
    writeWave(dir.File("in.wav"), tones(6, 48000, 4096), 48000);
    ASSERT_EQ(runExport("-q in.wav -o first.dts --layout 2/2 --save-preset mine.bank", dir).status, 0);
    const Bytes first = enctest::ReadBytes(dir.File("mine.bank"));
    const Result replaced =
        runExport("-q in.wav -o a.dts --preset mine.bank --layout 3/0 --save-preset mine.bank", dir);
    EXPECT_EQ(replaced.status, 0) << replaced.messages;
    EXPECT_NE(replaced.messages.find("layout 3/0"), std::string::npos) << replaced.messages;
    EXPECT_EQ(enctest::ReadBytes(dir.File("mine.bank")).size(), first.size());
    EXPECT_FALSE(enctest::ReadBytes(dir.File("mine.bank")) == first) << "the bank saved did not replace the preset";
    EXPECT_EQ(stagedFilesIn(dir.File("")), 0u);
    ASSERT_EQ(runExport("-q in.wav -o b.dts --preset mine.bank", dir).status, 0);
    const Result fromInput = runExport("-q in.wav -o c.dts --preset -", dir, ".", "/dev/null", "cat mine.bank | ");
    EXPECT_EQ(fromInput.status, 0) << fromInput.messages;
    EXPECT_NE(fromInput.messages.find("layout 3/0"), std::string::npos) << fromInput.messages;
    EXPECT_TRUE(enctest::ReadBytes(dir.File("c.dts")) == enctest::ReadBytes(dir.File("b.dts")));
    const Result devices = runExport("-q in.wav -o /dev/null --save-preset /dev/null", dir);
    EXPECT_EQ(devices.status, 0) << devices.messages;
}

// Root replacing a user's file gives the new file back to its owner and group; a user may not
// replace another user's file in a sticky folder, which is said before the encoding rather than by
// the rename after it.
TEST_F(Dtsexport, AReplacedFileKeepsItsOwnerAndAStickyFolderKeepsOthersFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "it takes root to hand a file to another user";
    E2E_REQUIRE_TOOL("setpriv");
    constexpr uid_t kNobody = 65534;
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    std::ofstream(dir.File("theirs.dts")) << "earlier";
    ASSERT_EQ(::chown(dir.File("theirs.dts").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(dir.File("theirs.dts").c_str(), 0600), 0);
    const Result replaced = runExport("-q in.wav -o theirs.dts", dir);
    EXPECT_EQ(replaced.status, 0) << replaced.messages;
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("theirs.dts").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    expectTrueHeader(enctest::ReadBytes(dir.File("theirs.dts")), 48000);

    ASSERT_EQ(::chmod(dir.File("").c_str(), 0755), 0);
    const std::string shared = dir.File("shared");
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::filesystem::copy_file(dir.File("in.wav"), shared + "/in.wav");
    std::ofstream(shared + "/root.dts") << "earlier";
    ASSERT_EQ(::chmod((shared + "/root.dts").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((shared + "/in.wav").c_str(), 0644), 0);
    const Result refused = runExport("in.wav -o root.dts", dir, shared, "/dev/null",
                                     "setpriv --reuid=65534 --regid=65534 --clear-groups ");
    EXPECT_EQ(refused.status, 1) << refused.messages;
    EXPECT_NE(refused.messages.find("cannot write the output 'root.dts': it belongs to another user in a sticky "
                                    "folder, where only its owner may replace it"),
              std::string::npos)
        << refused.messages;
    EXPECT_EQ(refused.messages.find("frames"), std::string::npos) << "it encoded first\n" << refused.messages;
    EXPECT_EQ(enctest::ReadText(shared + "/root.dts"), "earlier");
    EXPECT_EQ(stagedFilesIn(shared), 0u);
}

// The staged name has a length of its own: an output or preset name as long as the file system
// takes is written.
TEST_F(Dtsexport, TheLongestNamesTheFileSystemTakesAreWritten) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    // 251 letters and the 4 of the ending make 255 characters, the longest name common file
    // systems take. Adding ".part" to it would need 260, so the staged file cannot simply extend
    // the final name.
    const std::string output = std::string(251, 'o') + ".dts";
    const std::string preset = std::string(251, 'p') + ".bin";
    std::ofstream(dir.File(preset)) << "earlier";
    const Result run = runExport("-q in.wav -o " + output + " --save-preset " + preset, dir);
    EXPECT_EQ(run.status, 0) << run.messages;
    expectTrueHeader(enctest::ReadBytes(dir.File(output)), 48000);
    // The earlier text was 7 bytes long, so a size of 920 shows that the bank replaced it.
    EXPECT_EQ(std::filesystem::file_size(dir.File(preset)), 920u);
    EXPECT_EQ(stagedFilesIn(dir.File("")), 0u);
}

// A name longer than the file system takes (the output's, a monitor file's made from it, the
// preset's) is refused before the encoding, with every earlier file as it was.
TEST_F(Dtsexport, ANameTheFileSystemRefusesIsRefusedBeforeAnythingIsReplaced) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 4096), 48000);
    // This name itself is 255 characters and valid, but "MonL.wav" in place of ".dts" makes 251 +
    // 8 = 259. Only the monitor files are too long, and the output must be left alone all the
    // same.
    const std::string longest = std::string(251, 'm') + ".dts";  // its monitor names run past 255
    struct Case {
        std::string arguments;
        std::string refused;
    };
    // 252 + 4 is 256, one character more than allowed. The second and third cases pair a bad name
    // with a good output, which must not be replaced before the bad one is noticed.
    const Case cases[] = {
        {"-o " + std::string(252, 'o') + ".dts", "the output 'ooo"},
        {"-o out.dts --save-preset " + std::string(252, 'p') + ".bin", "the preset to save 'ppp"},
        {"-o " + longest + " --monitor", "the monitor file '"},
    };
    for (const char* name : {"out.dts", longest.c_str()})
        std::ofstream(dir.File(name)) << "earlier " << name;
    ASSERT_EQ(runExport("-q in.wav -o first.dts", dir).status, 0);  // the encoder's report is there too
    const auto before = snapshot(dir.File(""));
    for (const Case& c : cases) {
        const Result run = runExport("-q in.wav " + c.arguments, dir);
        EXPECT_EQ(run.status, 1) << c.refused << "\n" << run.messages;
        EXPECT_NE(run.messages.find("cannot write " + c.refused), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find("File name too long"), std::string::npos) << run.messages;
        EXPECT_TRUE(snapshot(dir.File("")) == before) << c.refused << ": a file was changed or left behind";
    }
}

// "-o -" writes the bare stream to standard output, byte for byte what a file would hold.
TEST_F(Dtsexport, ADashWritesTheBareStreamToStandardOutput) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    const Result piped = runExport("-q in.wav -o - --no-wave-header", dir, ".", dir.File("piped.dts"));
    ASSERT_EQ(piped.status, 0) << piped.messages;
    ASSERT_EQ(runExport("-q in.wav -o file.dts --no-wave-header", dir).status, 0);
    EXPECT_TRUE(enctest::ReadBytes(dir.File("piped.dts")) == enctest::ReadBytes(dir.File("file.dts")));
    // The dash must be taken as standard output and not as the name of a file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("-")));
}

// A device written with a header (its start written again at the end) is summed up with the bytes
// a file of the same export holds.
TEST_F(Dtsexport, TheSummaryOfADeviceCountsTheBytesOfTheStream) {
    writeWave(dir.File("in.wav"), tones(2, 48000, 9000), 48000);
    // Run without -q because the byte count is read from the summary. /dev/null has no size to ask
    // for, so the export has to count; adding the header written a second time would make the
    // number too large.
    const Result device = runExport("in.wav -o /dev/null", dir);
    const Result file = runExport("in.wav -o file.dts", dir);
    ASSERT_EQ(device.status, 0) << device.messages;
    ASSERT_EQ(file.status, 0) << file.messages;
    const std::string bytes = std::to_string(std::filesystem::file_size(dir.File("file.dts"))) + " bytes";
    EXPECT_NE(device.messages.find(bytes), std::string::npos) << device.messages << "expected " << bytes;
    EXPECT_NE(file.messages.find(bytes), std::string::npos) << file.messages;
}

TEST_F(Dtsexport, HelpAndVersionAnswerAndExitZero) {
    EXPECT_EQ(runExport("--help", dir).status, 0);
    EXPECT_EQ(runExport("--version", dir).status, 0);
    // An unknown option gives 2, the same status as the other requests that are refused before any
    // work.
    EXPECT_EQ(runExport("--bogus", dir).status, 2);
}

TEST_F(Dtsexport, HelpOrVersionThatCannotBeWrittenFails) {
    for (const char* option : {"--help", "--version"}) {
        const Result run = runExport(option, dir, ".", "/dev/full");
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_NE(run.messages.find("cannot write to standard output: No space left on device"), std::string::npos)
            << option << "\n"
            << run.messages;
    }
}
