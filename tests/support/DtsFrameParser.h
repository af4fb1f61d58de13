// DtsFrameParser: reads back the fields of one DTS core frame (and its XCh stream) for tests.
// It recovers the values the encoder decided (ABITS, scale indexes, TMODE, PMODE/PVQ, VQ
// indexes, quantised samples, LFE samples); it reconstructs no audio. Faults throw DtsParseError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dtsparse {

class DtsParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The core frame header, raw field values as transmitted.
struct FrameHeader {
    int ftype = 0, shortSamples = 0, cpf = 0, nblks = 0, fsize = 0, amode = 0, sfreq = 0, rate = 0;
    int fixedBit = 0, dynf = 0, timef = 0, auxf = 0, hdcd = 0, extAudioId = 0, extAudio = 0;
    int aspf = 0, lff = 0, hflag = 0, hcrc = -1, filts = 0, vernum = 0, chist = 0, pcmr = 0;
    int sumf = 0, sums = 0, dialnorm = 0;
};

// One channel's entries of an audio coding header, raw field values.
struct ChannelHeader {
    int subs = 0, vqsub = 0, joinx = 0, thuff = 0, shuff = 0, bhuff = 0;
    int sel[10] = {};
    int adj[10] = {};  // -1 where no ADJ field was sent
    int ActiveSubbands() const { return subs + 2; }
    int VqStart() const { return vqsub + 1; }
};

// What one subband of one channel carries in one subframe.
struct SubbandData {
    int pmode = 0, pvq = -1, abits = 0, tmode = 0;
    int scale[2] = {-1, -1};   // scale-factor indexes (-1: not sent)
    int joinScale = 0;         // joint intensity scale index v (-64..64), joint subbands only
    int hfvq = -1;             // high-frequency VQ index, VQ subbands only
    std::vector<int> samples;  // quantiser indexes of the subframe, subsubframe by subsubframe
};

struct ChannelSubframe {
    int joinShuff = -1;
    std::vector<SubbandData> sb = std::vector<SubbandData>(32);
};

struct Subframe {
    int ssc = 0, psc = 0;  // raw fields (core stream); subsubframes = ssc + 1
    int range = -1;        // dynamic range field, when DYNF
    std::vector<ChannelSubframe> ch;
    std::vector<int> lfeSamples;
    int lfeScale = -1;
};

// The coding header and subframes of one stream (the core, or the XCh stream).
struct Stream {
    int subfs = 0, pchs = 0;
    int ahcrc = -1;
    std::vector<ChannelHeader> ch;
    std::vector<Subframe> subframes;
    int startBit = 0, endBit = 0;  // stream bits from the frame start: first field, end of last
};

struct Frame {
    FrameHeader hdr;
    Stream core;
    bool hasXch = false;
    int xchFsize = 0, xchAmode = 0;  // raw XChFSIZE and AMODE of the XCh header
    Stream xch;
    int wordBits = 16;                  // stream bits per word
    int totalBits = 0;                  // stream bits handed to the parser
    bool upperBitsSignExtended = true;  // every word's bits above the stream bits repeat its top bit
    bool paddingZero = true;            // every bit between and behind the streams is zero
};

// Parses one frame from one stream word per int32, in the low bits: 14 stream bits per word in
// the 14-bit form, else `wordBits` (16 or 24).
Frame ParseFrame(const int32_t* words, size_t nWords, bool form14, int wordBits = 16);
// Parses one frame from bytes of 16-bit words; the sync tells the word form and the byte order.
Frame ParseFrameBytes(const uint8_t* bytes, size_t nBytes);

// Bits of a Huffman code of a standard's codebook, for tests that pack such fields. `set` is one of
// "tmode", "bitalloc", "scales", "quant3" ... "quant129"; symbol as the codebook indexes it.
struct HuffCode {
    int length;
    uint32_t code;
};
HuffCode StandardHuffCode(const std::string& set, int book, int symbol);

}  // namespace dtsparse
