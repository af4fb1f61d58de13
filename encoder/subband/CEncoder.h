// CEncoder: the frame coder of the subband encoder: stream planning, codebooks, channels and frame coding.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "CPrmCh.h"
#include "SBs_IO.h"

struct DTSEncConfig;
class CLFEch;
class CCmpCh;
class CScalarTable;
class CHuffCoder;
class CBlockCoder;

// Field widths of the frame header and primary audio coding header, in stream order (nHeaderBits).
enum HeaderField {
    HDR_SYNC_HI, HDR_SYNC_LO, HDR_FTYPE, HDR_SHORT, HDR_CPF, HDR_NBLKS, HDR_FSIZE, HDR_AMODE,
    HDR_SFREQ, HDR_RATE, HDR_FIXEDBIT, HDR_DYNF, HDR_TIMEF, HDR_AUXF, HDR_HDCD, HDR_EXT_AUDIO_ID,
    HDR_EXT_AUDIO, HDR_ASPF, HDR_LFF, HDR_HFLAG, HDR_HCRC, HDR_FILTS, HDR_VERNUM, HDR_CHIST,
    HDR_PCMR, HDR_SUMF, HDR_SUMS, HDR_DIALNORM, HDR_SUBFS, HDR_PCHS, HDR_SUBS, HDR_VQSUB,
    HDR_JOINX, HDR_THUFF, HDR_SHUFF, HDR_BHUFF,
    HDR_SEL1, HDR_SEL2, HDR_SEL3, HDR_SEL4, HDR_SEL5, HDR_SEL6, HDR_SEL7, HDR_SEL8, HDR_SEL9, HDR_SEL10,
    HDR_ADJ, HDR_AHCRC,
    HDR_FIELDS  // 48
};

// Field widths of the subframe side information, then the VQ index and the LFE sample (nSideBits).
enum SideField {
    SIDE_SSC, SIDE_PSC, SIDE_PMODE, SIDE_PVQ, SIDE_JOIN_SHUFF, SIDE_DCOEFF, SIDE_RANGE, SIDE_SICRC,
    SIDE_HFVQ, SIDE_LFE,
    SIDE_FIELDS  // 10
};

// Codebook data arrays (pBookData): the three side-information sets, then the sample sets by ABITS 1..10.
enum BookData {
    BOOK_TMODE, BOOK_ABITS, BOOK_SCALES,
    BOOK_Q3, BOOK_Q5, BOOK_Q7, BOOK_Q9, BOOK_Q13, BOOK_Q17, BOOK_Q25, BOOK_Q33, BOOK_Q65, BOOK_Q129,
    BOOK_DATA_COUNT  // 13
};

class CEncoder {
public:
    explicit CEncoder(DTSEncConfig* config);
    ~CEncoder();
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;

    // Configuration and frame planning.
    void ResetMembers();
    void SetupCD();
    void SetupDVDvideo(int nBitRate);

    // Codebooks.
    void InitCodeBooks();
    void FreeCodeBooks();

    // Channels and joint coding. ReleaseAudioChSubb undoes a completed SetupAudioChSubb
    // (the destructor calls it unless bNoChannels).
    void SetupAudioChSubb();
    void SetupJointCoding();
    void ReleaseAudioChSubb();

    // Frame layout.
    int32_t PackHeader();
    void PackSubFrames();

    // Bit allocation and quantisation.
    int32_t Quantize();
    int32_t MinimumAllocation();
    int32_t WaterFillSbFrm(int32_t budget);
    int32_t FrameBits();
    int32_t SideInfoBits();
    int32_t AbitsBits();
    int32_t AbitsBitsFixed();
    int32_t AbitsBitsHuff();
    int32_t TModeBits();
    int32_t TModeBitsFixed();
    int32_t TModeBitsHuff();
    int32_t ScaleBits();
    int32_t ScaleBitsFixed();
    int32_t ScaleBitsHuff();
    int32_t JointScaleBits();
    int32_t SampleBits();
    int32_t BitsLeft(int32_t avail);

    // Frame driver.
    void EncodeFrame(int32_t frameNo);
    void EncodeCore(int32_t frameNo);

    // Frame analysis passes.
    void SumDiff();
    void JointIntensity();
    void TransientAnalysis(int32_t maxCount);
    void Prediction(int32_t maxCount);
    void EncodeHighFreqVQ();
    void Reconstruct();
    void UndoSumDiff();

    // ---- members, in storage order ----
    bool bCtorFailed;          // the constructor failed and already released codebooks and tables
    bool bNoChannels;          // no channel objects are owned
    DTSEncConfig* pConfig;     // not owned
    CPrmCh* pPrmCh[8];         // primary channels in AMODE order, then the extension channels
    CLFEch* pLFECh;
    CCmpCh* pCmpCh;
    int nFramePeriods;         // sample periods of two stream words that one frame fills
    int nFSIZE;                // bytes per coded frame (FSIZE + 1)
    int nBlocksPerSubSubFrame; // 2 blocks of 4 samples per subsubframe; kept in the record, read by nothing
    int nCoreBits;
    int nExtBits;
    int nTotalBits;
    int nChSUBS[8];            // active subbands per coded channel
    int nChVQSUB[8];           // first VQ (or joint) subband per coded channel
    int nFSIZE96;              // bytes of the frequency-extension part above 48 kHz
    int nSFREQ;
    int nRATE;
    int nCoreBitRate;
    int bLowRate;              // core rate per primary channel below 154 kbit/s
    int nWordBits;             // 14, 16 or 24
    int nPCMBits;              // source resolution as configured; kept in the record, read by nothing
    int EXT_AUDIO;
    int EXT_AUDIO_ID;
    int ASPF;
    int HFLAG;
    int VERNUM;
    int CHIST;
    int SUMF;
    int SUMS;
    int nSubbands;             // active subbands of every channel (SUBS + 2)
    int VQSB;                  // first subband coded by high-frequency VQ
    int nJointStartFront;      // first joint intensity subband; 32 is off
    int nJointStartSurround;
    int nJointStartExt;
    int nExtBudget;
    int nExtBudgetStep;        // 0 or 8 from the set-ups; kept in the record, read by nothing
    int CPF;
    int DYNF;
    int FixedBit;              // the header bit after RATE
    int TIMEF;
    int AUXF;
    int HDCD;
    int bMatrixES;             // ES flag for a matrix-encoded 5.1 source
    float fExtBudgetMin;
    float fExtBudgetMax;
    float fFrameLevel;         // rate-control state of the frame driver
    float fLevelWeight;
    int nHeaderBits[HDR_FIELDS];  // field widths of the headers
    int nSideBits[SIDE_FIELDS];   // field widths of the subframe side information
    PrmChs_IO PrmChsIO;        // what all channels share
    SBs_IO SBsIO;              // what every subband reads
    float fAllocFactor;        // multiplier of the water-filling budget
    float fChannelThreshold;   // 1.5, handed to every CPrmCh
    CScalarTable* pQBitsTable;      // quarter bits per sample by ABITS
    CScalarTable* pJointScaleTable; // joint intensity scales
    int bHuffAbits;
    int bHuffTMode;
    int bHuffScales;
    int nTModeSubbands;        // subbands of the transient search (times the primaries after construction)
    int nPModeSubbands;        // subbands of ADPCM prediction
    // Codebooks (owned).
    int* nAbitsCost;           // [26] bits one ABITS step costs per subband and subframe
    int nAbitsCostLen;         // 26
    double* fAbitsGain;        // [26] power factor of one ABITS step
    int* nAbitsCost96;         // [27] the frequency extension's versions
    double* fAbitsGain96;      // [27]
    CBlockCoder* pBlockCoder[7];   // block codes of ABITS 1..7
    CHuffCoder* pQuantBooks[10];   // quantiser-index sets of ABITS 1..10
    int* pBookData[BOOK_DATA_COUNT];
    CHuffCoder* pTModeBooks;
    CHuffCoder* pAbitsBooks;
    CHuffCoder* pAbits96Books17;   // frequency-extension ABITS sets on the 17- and 33-level data
    CHuffCoder* pAbits96Books33;
    CHuffCoder* pScaleBooks;
    int nXChReserveBits;       // bits per frame kept back for the XCh stream
    int nX96ReserveBits;       // bits per frame kept back for the frequency extension
    int nX96Low;               // edges in Hz of the frequency-extension band
    int nX96High;
    int nHalfSubSubFrames;     // nSubSubFrames / 2; kept in the record, read by nothing

    // ---- members of the channel set-up and the frame passes ----
    int nXChStartCh;           // first channel of the stream being packed: 0, or 5 for XCh
    int nAvailBits;            // bits the allocation may spend on ABITS, samples and ADJ

private:
    // Steps of the constructor.
    int PlanStream();
    void FinishPlan(int nNominalRate);
    std::ostream& Msg() const;
    int InFrameLength() const;
    int ExpectedInputs() const;
    void WriteChannelCounts(int n) const;
    void SetExtensionFlags();
    void SetHeaderDefaults();
    void CheckLayoutAndRate();
    void SetupTargetMedium();
    void SetHalfRateLayout();
    void RecomputeRates();
    void SetWordSize();
    void SetDialNorm();
    void CheckLFE();
    void CheckChannels();
    void SetSubFrameLayout();
    void SetReserves();
    void SetFrameSize();
    void LookupSFREQ();
    void LookupRATE(int nNominalRate);
    void SetPCMR();
    void BuildScalarTables();
    void DeleteScalarTables();
    void SetExtensionSignalling();
    void SetFrameBytes();
    // Steps of InitCodeBooks.
    void InitStepTables();
    void InitHuffmanSets();

public:
    // ---- working storage and steps of the allocation, the channel set-up and the frame driver ----
    // Fixed arrays, so that no frame allocates: up to 8 channels x 32 subbands x 4 subframes.
    int32_t nMinAbitsRec[8][32][4];  // minimum ABITS of each subband and subframe this frame
    float fWaterValue[8 * 32];       // water-filling working list: remaining power per entry
    CSB* pWaterSb[8 * 32];           // the subband of each entry

    // Set-up steps.
    void CreateChannels();
    void WireSubbands();
    void ChooseMinAbitsTable();
    void CheckMinimumBitRate();
    void LinkJointPair(int ch, int src, int start);
    void LinkFrontPair();
    void LinkSurroundPair();
    void CheckJointSources();
    // Allocation steps.
    const int32_t* MinimumTable() const;
    int MaxAbits() const;
    int CollectWaterList();
    int32_t FillSubFrame(int s, int nEntries, int32_t left, int& hitsLeft);
    int32_t FineTune(int32_t left);
    int32_t RaisePasses(int32_t left, int limit);
    int32_t LowerPasses(int32_t left, int& limit);
    bool MoveLimitToVQ(int& limit);
    void DropPrediction(CSB& sb, int s, int nSb);
    void UpdateHistory();
    int32_t StreamSideBits();
    int32_t SubFrameSideBits(int s);
    int32_t HuffSampleBits(CPrmCh& c, int a);
    // Frame driver steps.
    void UpdateExtBudget();
    void AnalyseFrame();
    int32_t ScanEnd() const;
    int32_t RemoveCoreAlias(int32_t frameNo, int32_t left, int& repacks);
    void Close96kRegion();
    int32_t PackXChStream(int32_t frameNo, int32_t left, int& repacks);
    bool AddAliasScale(int firstCh);
    int32_t DropXChPrediction();
    void CheckBits(int32_t left);
    void MonitorPasses();
};
