// Entry points of the DTS encoder library and the configuration record they share with the caller.
#pragma once

#include <cstdint>
#include <ostream>

// Configuration and I/O record of one encoder stream. The caller fills the input fields;
// the library corrects some of them, writes the derived ones and publishes its buffers here.
struct DTSEncConfig {
    std::ostream* pMsgStream;   // every diagnostic message goes here; borrowed
    int32_t nProcSIMDSupport;   // 0 no SSE, 1 SSE, 100 accepted; set by DTSEncInit
    int32_t nEncMode;           // 2: CD or DVD-video chosen by the sampling rate
    int32_t nDialNorm;          // 0..31 from the caller, then the header's DIALNORM code
    int32_t nMonitor;           // 1: deliver the decoded signal in pMonBuf
    int32_t nSampFreq;          // input sampling rate in Hz
    int32_t nFrameSize;         // samples per channel of one frame at the coding rate
    int32_t nInFrameSize;       // input samples per channel consumed by one frame
    int32_t nBitRate;           // total bit rate, corrected to what the frames carry
    int32_t nPrmCh;             // primary channels, from AMODE
    int32_t nLFE;               // 0 none, 2 present
    int32_t AMODE;              // channel arrangement 0..9
    char cByteOrder;            // 'i' Intel, anything else Motorola
    int32_t nBitStreamMode;     // 0 frames padded to the PCM frame, 1 FSIZE bytes
    int32_t nRearAtten;         // 1: surround pair attenuated by 3 dB
    int32_t nPCMR;              // source resolution in bits, then the header's PCMR code
    int32_t nExtraCh;           // channels coded after the primary ones
    int32_t nXCh;               // extension (XCh) channels
    int32_t nES;                // ES matrix flag
    int32_t nPhaseShift;        // phase-shift option
    int32_t nOutWordBits;       // bits per stream word: 16 or 24
    int32_t nFramesPerBlock;    // frames per block
    int32_t nInStride;          // floats between the channel rows of pInBuf
    int32_t nBlockSamples;      // new samples per channel and block; row distance of pMonBuf
    int32_t nInputCh;           // channels the caller provides
    int32_t nFrameBytes;        // bytes of one coded frame as delivered
    float* pInBuf;              // where the caller writes each block; owned by the library
    float* pMonBuf;             // monitor PCM of the last block; owned by the library
    int32_t* pBitStream;        // coded words of the last block; owned by the library
    int32_t nSurrIdx[2];        // input rows of the left and right surround
    int32_t nFIRDelay;          // delay of the rate-halving filter in input samples
    int32_t nQMFPerfect;        // filter-bank prototype (header FILTS)
    int32_t nFrameWords;        // stream words per frame
    float* pChIn[8];            // this frame's input samples per channel row
    float* pChDec[8];           // this frame's rate-halved samples per channel row
    float* pChMon[8];           // this frame's monitor samples per channel row
    float* pSbIn[8][32];        // subband samples per coded channel and subband (from index 4)
    float* pSbRec[8][32];       // reconstructed subband samples, same layout
    float* pSb96In[8][64];      // extension subband arrays, allocated and cleared only
    float* pSb96Rec[8][64];     // reconstructed extension subbands
    int32_t* pFrameOut;         // where the frame encoder packs the current frame
    int32_t nSubFrameSize;      // samples per subframe
    int32_t nSubSubFrameSize;   // subband samples per subsubframe: 8
    int32_t nSubFrames;         // subframes per frame
    int32_t nSubSubFrames;      // subsubframes per subframe
    int32_t nScaleBits;         // width of a scale-factor index: 7 or 6
    int32_t nAbitsBits;         // width of a fixed-width bit-allocation index: 4 or 5
    int32_t nScaleBits96;       // scale-factor width of the 96 kHz extension
    int32_t nAbitsBits96;       // bit-allocation width of the 96 kHz extension
    int32_t nAbitsLimit96;      // constant 8 of the 96 kHz extension's bit counts
    float fInvSubSubFrameSize;  // 1 / nSubSubFrameSize
    float fInvSubSubFrames;     // 1 / nSubSubFrames
    int32_t nSelBooks[10];      // codebooks to choose from for ABITS 1..10
};

// One stream may be open in a process, whatever the threads: the record that opened it owns it,
// and only calls with that record (one thread at a time) reach it.
// Opens a stream: probes the processor, builds the encoder and publishes its buffers.
// Faults leave as exceptions (a char* text tag) after a message to pMsgStream; while another
// stream is open the tag is "EncoderStreamBusy".
void DTSEncInit(DTSEncConfig* pConfig);
// Encodes the block the caller wrote at pInBuf; nothing unless the record's stream is open.
void DTSEncEncodeBlock(DTSEncConfig* pConfig);
// Writes "DTSEncLib.log" and closes the record's stream, if it has one open.
void DTSEncClose(DTSEncConfig* pConfig);
