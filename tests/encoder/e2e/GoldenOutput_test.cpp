// Golden outputs: SHA-256 of the stream words and of the monitor samples for every rate, layout class,
// bit rate, word form and byte order, on short deterministic signals. Any change to the coded result
// shows here; a change on purpose updates the table in its own commit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DTSEncLib.h"
#include "Sha256.h"
#include "StreamConfig.h"
#include "TestEnv.h"

namespace {

// One encoder configuration, copied field by field into DTSEncConfig by Encode. The name is the
// key into kGolden and also becomes the gtest parameter name, so it must be unique and hold
// letters, digits or underscores.
struct GoldenSetup {
    const char* name;
    int32_t rate, bitRate, amode, lfe, xch;
    char byteOrder;
    int32_t bitStreamMode, rearAtten;
};

// 44.1/88.2 kHz streams take the 14-bit word form, the others 16-bit words.
const GoldenSetup kSetups[] = {
    {"Dvd51Full", 48000, 1509750, 9, 2, 0, 'i', 0, 0},      {"Dvd51FullRearAtten", 48000, 1509750, 9, 2, 0, 'm', 1, 1},
    {"Dvd51Half", 48000, 754500, 9, 2, 0, 'm', 1, 0},       {"Dvd51FullXch", 48000, 1509750, 9, 2, 1, 'i', 1, 0},
    {"Dvd51HalfXch", 48000, 754500, 9, 2, 1, 'm', 0, 0},    {"Dvd31Full", 48000, 1509750, 7, 0, 0, 'i', 0, 0},
    {"DvdStereoFull", 48000, 1509750, 2, 0, 0, 'i', 1, 0},  {"DvdStereoHalf", 48000, 754500, 2, 0, 0, 'm', 0, 0},
    {"DvdMonoHalf", 48000, 754500, 0, 0, 0, 'm', 0, 0},     {"Cd51", 44100, 1234800, 9, 2, 0, 'm', 0, 0},
    {"CdStereo", 44100, 1234800, 2, 0, 0, 'i', 0, 0},       {"Cd88Stereo", 88200, 1234800, 2, 0, 0, 'i', 0, 0},
    {"Dvd96StereoHalf", 96000, 754500, 2, 0, 0, 'm', 1, 0}, {"Dvd96Surround", 96000, 1509750, 9, 2, 0, 'i', 0, 0},
};

enum class Signal { Music, Transients, Sparse };
// The result is pasted behind "Signal::" in the printed table row, so it must spell the enumerator
// exactly. Any value but the first two comes out as Sparse: a new signal needs a branch here as
// well as a case in Source::Next.
const char* Name(Signal s) {
    return s == Signal::Music ? "Music" : s == Signal::Transients ? "Transients" : "Sparse";
}

// The expected digests for one pair of setup and signal, which together form the lookup key.
struct Golden {
    const char* setup;
    Signal signal;
    const char* stream;   // SHA-256 of every stream word of every block, as 4 little-endian bytes
    const char* monitor;  // SHA-256 of every monitor sample of every block, as float bits
};

// Three rows per setup, one for each signal. For the 88.2 and 96 kHz setups the monitor digest
// does not vary with the signal, so there the stream digest alone tells the three inputs apart.
const Golden kGolden[] = {
    {"Dvd51Full", Signal::Music, "42dcbc127688e752d5a11f25a73824d6f8760a16da436e8db90f5f2a34cfd1f5",
     "4953c41f9115175c99ce41d95acdc6bc1ac9f274905f5b66a0fe85e25eecd0f9"},
    {"Dvd51Full", Signal::Transients, "555f1f06febeb9574e667c3eb1075623a106b39efb4a202210bddc0f9cc9e98e",
     "a2eff3eb12e1994452d9fce492a74cb89d80addcc7262c183e67e0657342aff4"},
    {"Dvd51Full", Signal::Sparse, "a0cb4a308ae5b39783b0fb77b293ab11f8b271feca075b6e88b0d17d51b6a6d0",
     "c8899c67f5fc6eada53e705a5beb2d5288c32930cc0063c90b0a83562c2513a9"},
    {"Dvd51FullRearAtten", Signal::Music, "f53f0aa5ad208a2be8cb9a6fa6a820929fd20496464b5ae1e4376dba201b6346",
     "65056c023f8b127e6c8af8427cb520ea30066f3a8c4744f069fb9c0e4be26e70"},
    {"Dvd51FullRearAtten", Signal::Transients, "d02ec3b78d58bd144f3ca148cfbac8d6a5c0d7bb140869ce1aa7597ef9e26879",
     "c512f789e33a5d25cc513b945624cb3783677dc4e1db55b9bcc7fdd894618d3e"},
    {"Dvd51FullRearAtten", Signal::Sparse, "e113df3a769772d0470bd7b07cc98c3cf9cda7e9cd5c8ab0ea1ff5cb0717393c",
     "c8899c67f5fc6eada53e705a5beb2d5288c32930cc0063c90b0a83562c2513a9"},
    {"Dvd51Half", Signal::Music, "505feb7e38ca97b7271949218f5cff5e89a95711a083e68d5bd3d4b4ca5ca8b4",
     "efcff2409ea292beed9f222967b4fd2c539b847e3171a734f6746c1ce3ac142b"},
    {"Dvd51Half", Signal::Transients, "4728837086d15ebb48c0f0162d58483024c81022139bc662b00e8392677aba02",
     "b951bafad34ac5db5ef35be3569116aca9a147fdb567f79193958622a2d332df"},
    {"Dvd51Half", Signal::Sparse, "628bee8944acf927a7ef384a12b944cb15ad65321374f4c799706a8be0cda409",
     "d861306558d1114d9c6abda242b6e6c38eae601ea23022c7d1d876d4c7cd1007"},
    {"Dvd51FullXch", Signal::Music, "1318efa79c730c97ece06277895c109de30bc41d699aa5a0d1d2912bb65565d9",
     "4279beaeca3f21246aac618866aef865b6b2aeb8a538e4145dd0fc7d95144193"},
    {"Dvd51FullXch", Signal::Transients, "1e75d7ca49b6edd1f6296cf6803155dc5c0a6611363ca9d8eaa960fbc6eb7db4",
     "3f4966120c09de84d2b675068e1a8d491564310585763f9916a6fe0747631915"},
    {"Dvd51FullXch", Signal::Sparse, "ad43ec48dd8df26aa5da50f4f2ca5e8337c4e88433abdd8895efdb985ce813c6",
     "f222a453f74bfc00807854e2a6263d563b3710b293f7d6db4d0d78982180c923"},
    {"Dvd51HalfXch", Signal::Music, "9977b9686cad201429fdb61b0aa7b66d774246868f761f444972efc22e2e7235",
     "bd639d21cd4b7b820122c1d842e2ccdb1163df285be398a330f4f7d4e6fa200f"},
    {"Dvd51HalfXch", Signal::Transients, "e9808841495ba277982a004f76b8ed1d99f66835325889a977317bc537bdc608",
     "2e056dca333ebd4fd2b8fb7824067108acac969fdc2c0c0a07b69bda99f7cd82"},
    {"Dvd51HalfXch", Signal::Sparse, "37f1efafeae68b3bc702af159af17740e60fb19eeca6768747a7cb36de14ba39",
     "8710f8d178a266230771001699cbdc17f29127f60c38b16b24f1c08786d3f22f"},
    {"Dvd31Full", Signal::Music, "28e2bb80596f0425473f1d0ba2185b2a504770fc0a9148aa29445d1f8e866873",
     "2b94f81e583ea5c0ccd1608893664c339c75940fb4ff4f0057f81ea5cf7fb989"},
    {"Dvd31Full", Signal::Transients, "9b548ce1fb0875128cf72863c2355708de4eaf7b170676419cdccd13c6b2e1cf",
     "553f827f43a6caa7edae8747495ae1e8b3d6798c0b9b213b93619e44d4b5d884"},
    {"Dvd31Full", Signal::Sparse, "2f6711a615efbbdefabafcce1ca74ac85caf366f5400dc19b48116d87718f758",
     "a66047adf2d024e0958fb44e3ca43585f12bfa5e27f58721153eb7be519eacfe"},
    {"DvdStereoFull", Signal::Music, "13b2726678a6b96e855d762b814547a83b3cc39b609b398150d78548aa41d12f",
     "c52fe878af4abedbcb2efba295c653fa4b88bb27af4e47672b6b0bf7aaeb3c75"},
    {"DvdStereoFull", Signal::Transients, "a8d077ce0cb8490534211029b86d7d607276eb6f8e3543d92f3c6871140d321f",
     "b2ae3e626a038a680f943d7b10b2228ef3d57d6f7b1bca3bcf9147c4bdd87f62"},
    {"DvdStereoFull", Signal::Sparse, "246310bcf0c5b7be5166f5215eb381634015b520a753eba86348f827912cd4e4",
     "108291d86c7b4138bf0b3b03d726c032e2cc9c481c184576828caccaa5eeb85b"},
    {"DvdStereoHalf", Signal::Music, "e7cc7ed21f8f75d26247eccd0f0510a41efdbe93c95bf6714d8ec9c1a06671b7",
     "b98029acb90cb801b6f4157ad8a2f2cdbf2401fcde496d9e2b93d5c0ffc1b838"},
    {"DvdStereoHalf", Signal::Transients, "eb588a7d383c4e7929f12738890cd450dbe1d199028c124e5ab6454f7cf38af4",
     "be8eedd7cb700f6852141ed91a74cc9d2186036e93bcf356413b452e01ec018e"},
    {"DvdStereoHalf", Signal::Sparse, "e35567a1b4c628ab0d97f46d0fc4ca8c5151ffd3c8d09264d8e0bc2e70c62639",
     "6fd9995c94c69391e984b67854d949b2b81c7f366d29853deb449956101510ad"},
    {"DvdMonoHalf", Signal::Music, "2e4c73e8a9586106e0cfa2a00afee656e055fc70638f9df2855c84e6d2520e11",
     "7c05a87270dca4e4d2567169f2d54ce7b2d3f82b3f3b6f3caa91eb77e0c611fd"},
    {"DvdMonoHalf", Signal::Transients, "1eb96a2ec9e5cdf2e1b47654bc7a7240eaabdfbc2b7b47c72ab4a1ba20674a3f",
     "9ba23ed55de0f35b48f35cbce7041e91cf861056c39cd19b546c4f1b5c61b7dc"},
    {"DvdMonoHalf", Signal::Sparse, "8c6b5683f98bddda5aaba590b7b4c9018ca0168b6456d6011705e9a3f32a88ef",
     "e7d395ffeea2c2bb1ccd7b3a2655cc539ca2101c973f20dd664503c4534ecdb0"},
    {"Cd51", Signal::Music, "ee50b3c2e80e7a252a9056aef4f1cb9a62def9f0f70cdd24fc5b04d6ad4dab87",
     "641e257860120d2fecb030514fc9a255d25ad1c9111870cf1c47f34009a20068"},
    {"Cd51", Signal::Transients, "341f1c7fd8b5a3c009968f046d2ab570fb8e9462cb76be2a9dace6c0af2b8c24",
     "a77e19de24517b5edc72bfdab0f2777f0e4e4be0092992184a660a039379536a"},
    {"Cd51", Signal::Sparse, "26861b5ae39aedd7d15e8e504da103d382d21d544293cdba77b495145b668689",
     "988f6faa5a3678ddeccd7825a595d092aeb6bd389e6dff034a0bfb2c746b5d80"},
    {"CdStereo", Signal::Music, "301781378ec3fcfce5fb58f1977572407d8dea56c8ea52056b0d87fc0cdb6559",
     "a03c3481b4bee76d785762d6638916d34aff97cd2f9241e0d8409c2c5ab0771e"},
    {"CdStereo", Signal::Transients, "b332e14a8ebe00a1275fb15a4e85fc740663b34f1dc715905dc23037037c71a0",
     "2a580a2f502b36b39ead6e12510a77c9ab62c0916d770898e9c00a410ca8cdb5"},
    {"CdStereo", Signal::Sparse, "092067176e9c3b47a2f8f77368cacd35a238d25b7cfcebd30263eab46e0e9a09",
     "5c8ba2a6bf89fde2a15e9f073e4713774b7cf0de53229585a6903123fecd0836"},
    {"Cd88Stereo", Signal::Music, "5fcbd4369496248fbe9ffc6043228cedcfb583dd4781c826813ee4097a1f1c8d",
     "8a39d2abd3999ab73c34db2476849cddf303ce389b35826850f9a700589b4a90"},
    {"Cd88Stereo", Signal::Transients, "8b420351f658f56f9322302c9edf1a6693916df542e485c6a8f1aaf6bced79be",
     "8a39d2abd3999ab73c34db2476849cddf303ce389b35826850f9a700589b4a90"},
    {"Cd88Stereo", Signal::Sparse, "716776c3ab4ac6122cc135d611a282bed8b3e86d58ebb8e55e98536419ea9d92",
     "8a39d2abd3999ab73c34db2476849cddf303ce389b35826850f9a700589b4a90"},
    {"Dvd96StereoHalf", Signal::Music, "20991a2285a825a9e1c8465422b5221f3ee0255c26a9bb48c3526df9bd365c53",
     "8a39d2abd3999ab73c34db2476849cddf303ce389b35826850f9a700589b4a90"},
    {"Dvd96StereoHalf", Signal::Transients, "22d15c0bbd388000f2277a69c59f3928571eee6e821a007602a9794a2d52838a",
     "8a39d2abd3999ab73c34db2476849cddf303ce389b35826850f9a700589b4a90"},
    {"Dvd96StereoHalf", Signal::Sparse, "8e2ee90463d6a842cc603efc8008a09d735d7f3d4398918f63ae18cbbbc69e8f",
     "8a39d2abd3999ab73c34db2476849cddf303ce389b35826850f9a700589b4a90"},
    {"Dvd96Surround", Signal::Music, "2469f2e92ad8565e14ab04559832e5c848b890eb835fd08d12dfcea94b47e685",
     "599c1bb5ffd4b87229a81958f33f1060821cd01cd7aa7ccafa0d862f4522f3f6"},
    {"Dvd96Surround", Signal::Transients, "4bc492732e0144d014f8ced70abf4b1960b6fba11db0288facb868abcef9f654",
     "599c1bb5ffd4b87229a81958f33f1060821cd01cd7aa7ccafa0d862f4522f3f6"},
    {"Dvd96Surround", Signal::Sparse, "3a6579a48b292242bced0a030584527e84a5a54206b208d2fd857eca26254526",
     "599c1bb5ffd4b87229a81958f33f1060821cd01cd7aa7ccafa0d862f4522f3f6"},
};

// Each digest in the table covers this many blocks, so another value invalidates all of them.
constexpr int kBlocks = 4;

// A deterministic source built from exact arithmetic only (no libm), so every build makes the same input.
class Source {
public:
    // Gives each row three oscillators, each starting at 1 + 0i. The step angles are near 1, 3 and
    // 5 times a base that grows with the row, slightly detuned: row 0 gets 0.0123, 0.0380 and
    // 0.0637. An lfeRow of -1 matches no row.
    Source(Signal s, int rows, int lfeRow) : sig(s), lfe(lfeRow), osc(rows) {
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < 3; ++k) {
                const double w = 0.0123 * (r + 1) * (2 * k + 1) + 0.0011 * k;  // radians per sample, < 0.3
                // The last two values are the short Taylor series of cos w and sin w. The squared
                // length of this step is 1 - w^4/12 + w^6/36, a little under 1 for the angles
                // used, so a tone slowly fades and cannot grow.
                osc[r].push_back({1.0, 0.0, 1.0 - w * w / 2, w - w * w * w / 6});
            }
    }
    // Each call moves the three oscillators of its row on by one sample and draws once from the
    // generator that all rows share, whatever the signal. The result therefore depends on the
    // order of calls: ask for each row once per sample, rows in a fixed order. n does not seek; it
    // merely places the bursts of Transients.
    float Next(int row, int64_t n) {
        double tones = 0.0;
        for (Osc& o : osc[row]) {
            // A complex multiplication of (re, im) by (c, s). The new real part waits in a local
            // because the next line still needs the old one.
            const double re = o.re * o.c - o.im * o.s;
            o.im = o.re * o.s + o.im * o.c;
            o.re = re;
            tones += o.im;
        }
        // Dropping the low 8 bits, which repeat with short periods in a generator modulo 2^32,
        // leaves a 24-bit number; the result lies in [-0.5, 0.5). The draw is made even where the
        // signal ignores it.
        const double noise = (double(Lcg() >> 8) / double(1 << 24) - 0.5);
        switch (sig) {
        // 8388608 is 2^23, so a value of 1.0 maps to the full scale of signed 24-bit samples.
        // Three tones at 0.15 and noise of at most 0.025 stay below 0.475 of that. The LFE row
        // gets the tones without the noise.
        case Signal::Music: return float((0.15 * tones + (row == lfe ? 0.0 : 0.05 * noise)) * 8388608.0);
        case Signal::Transients: {
            // Time runs in stretches of 1500 samples and every third one is loud: samples 3000 to
            // 4499, then 7500 to 8999. The noise is 400 times stronger there than in between.
            const bool burst = (n / 1500) % 3 == 2;
            return float((burst ? 0.8 : 0.002) * noise * 8388608.0);
        }
        default:  // one quiet tone in the first row, silence elsewhere
            return row == 0 ? float(0.01 * osc[row][0].im * 8388608.0) : 0.0f;
        }
    }

private:
    // The current point (re, im) and the fixed rotation (c, s) applied to it once per sample.
    struct Osc {
        double re, im, c, s;
    };
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on every
    // platform.
    uint32_t Lcg() { return state = state * 1664525u + 1013904223u; }
    Signal sig;
    int lfe;
    std::vector<std::vector<Osc>> osc;
    // A fixed seed gives two Source objects with equal arguments the same samples, which the test
    // without monitor relies on when it encodes twice.
    uint32_t state = 12345;
};

// With the monitor off, the monitor member is the digest of an empty message and says nothing
// about the encoder.
struct Digests {
    std::string stream, monitor;
};

// Splits the value by shifts, so the digest does not depend on the byte order of the host:
// 0x01020304 is hashed as 04 03 02 01.
void PutLe(enctest::Sha256& h, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    h.Update(b, 4);
}

// Runs one whole encoder session: fill the record, initialise, feed kBlocks blocks while hashing
// what each one yields, close. Sizes and buffer pointers are taken from cfg after DTSEncInit.
Digests Encode(const GoldenSetup& s, Signal sig, int32_t monitor = 1) {
    enctest::WorkDir dir;  // the library's report goes here
    // The record is handed the address of this stream, so it is kept alive past DTSEncClose.
    std::ostringstream msg;
    DTSEncConfig cfg{};
    // The helper comes first so that the fields set below have the last word.
    enctest::FillMode2Record(cfg, &msg, s.rate, s.bitRate, s.amode, s.lfe);
    cfg.nMonitor = monitor;
    cfg.cByteOrder = s.byteOrder;
    cfg.nBitStreamMode = s.bitStreamMode;
    cfg.nRearAtten = s.rearAtten;
    cfg.nXCh = s.xch;
    cfg.nInputCh = enctest::InputChannels(s.amode, s.lfe, s.xch);
    DTSEncInit(&cfg);
    const int rows = cfg.nInputCh;
    // The LFE row sits directly behind the primary channels, so their count is its index.
    Source src(sig, rows, s.lfe ? enctest::PrimaryChannels(s.amode) : -1);
    enctest::Sha256 stream, mon;
    for (int b = 0; b < kBlocks; ++b) {
        // Samples form the outer loop and rows the inner one, although each row is contiguous in
        // the buffer. Swapping the loops would hand the shared noise draws to other samples and
        // change the digests. The time index runs on across blocks, so tones and bursts continue
        // at each boundary.
        for (int i = 0; i < cfg.nBlockSamples; ++i)
            for (int r = 0; r < rows; ++r)
                cfg.pInBuf[r * cfg.nInStride + i] = src.Next(r, int64_t(b) * cfg.nBlockSamples + i);
        DTSEncEncodeBlock(&cfg);
        // The words are read from the start of the buffer after each block, so they have to be
        // hashed before the next block is encoded.
        for (int w = 0; w < cfg.nFramesPerBlock * cfg.nFrameWords; ++w)
            PutLe(stream, static_cast<uint32_t>(cfg.pBitStream[w]));
        // The LFE adds a single row whatever its nonzero value: a setting of 2 still counts as
        // one.
        const int monRows = cfg.nPrmCh + (cfg.nLFE > 0 ? 1 : 0);
        // The test on monitor sits in the loop condition, so pMonBuf is not read when the monitor
        // is off. The rows are hashed as one contiguous run, without a stride.
        for (int k = 0; monitor == 1 && k < monRows * cfg.nBlockSamples; ++k) {
            uint32_t bits;
            // Hashing the bits makes the check exact: even 0.0 and -0.0 give different digests.
            // The copy avoids reading a float through an integer pointer.
            std::memcpy(&bits, cfg.pMonBuf + k, 4);
            PutLe(mon, bits);
        }
    }
    DTSEncClose(&cfg);
    return {stream.HexDigest(), mon.HexDigest()};
}

// Throwing on an unknown name makes a renamed setup fail its test at once. The reference returned
// points into the static table and stays valid.
const GoldenSetup& SetupNamed(const std::string& name) {
    for (const GoldenSetup& s : kSetups)
        if (name == s.name)
            return s;
    throw std::runtime_error("no setup " + name);
}

class GoldenOutput : public testing::TestWithParam<GoldenSetup> {};

// Encodes the setup once per signal and compares both digests with the table. The checks are
// non-fatal, so a single run prints the current rows for all signals that differ.
TEST_P(GoldenOutput, StreamAndMonitorKeepTheirDigests) {
    const GoldenSetup& s = GetParam();
    for (Signal sig : {Signal::Music, Signal::Transients, Signal::Sparse}) {
        SCOPED_TRACE(Name(sig));
        const Digests d = Encode(s, sig);
        const Golden* g = nullptr;
        // Comparing through std::string matches the text and not the pointers. The scan does not
        // stop at a hit, so with duplicate rows the last one counts.
        for (const Golden& e : kGolden)
            if (s.name == std::string(e.setup) && e.signal == sig)
                g = &e;
        // Laid out like a row of kGolden, ready to paste into the table.
        const std::string line = std::string("    {\"") + s.name + "\", Signal::" + Name(sig) + ", \"" + d.stream +
                                 "\",\n     \"" + d.monitor + "\"},";
        if (g == nullptr) {
            // A missing row is a failure and not a skip, so a new setup cannot pass before its
            // digests are recorded.
            ADD_FAILURE() << "no golden entry; today's:\n" << line;
            continue;
        }
        EXPECT_EQ(d.stream, g->stream) << line;
        EXPECT_EQ(d.monitor, g->monitor) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, GoldenOutput, testing::ValuesIn(kSetups),
                         [](const testing::TestParamInfo<GoldenSetup>& i) { return std::string(i.param.name); });

// The monitor is a by-product: switching it off leaves the stream as it is.
TEST(GoldenOutputMonitorOff, StreamIsTheSameWithoutMonitor) {
    // One multichannel setup in 16-bit words and one stereo setup in the 14-bit form.
    for (const char* name : {"Dvd51Full", "CdStereo"}) {
        SCOPED_TRACE(name);
        const GoldenSetup& s = SetupNamed(name);
        EXPECT_EQ(Encode(s, Signal::Music, 0).stream, Encode(s, Signal::Music, 1).stream);
    }
}

// Checks the hash helper by itself, so that a digest mismatch above can be put down to the
// encoder's output and not to the hashing.
TEST(GoldenOutputDigest, Sha256OfKnownMessages) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : cases) {
        enctest::Sha256 h;
        // Two updates per message test that a partial block is carried over: 1000 bytes go in as
        // 500 + 500, and 500 leaves 52 bytes beyond seven 64-byte blocks. The 56-byte message also
        // leaves no room for the padding and length in its first block, which forces a second one.
        h.Update(c.text.data(), c.text.size() / 2);
        h.Update(c.text.data() + c.text.size() / 2, c.text.size() - c.text.size() / 2);
        EXPECT_EQ(h.HexDigest(), c.digest) << c.text.size() << " bytes";
    }
}

}  // namespace
