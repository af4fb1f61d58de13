// CEncoder construction: checks and completes the configuration, plans the stream, builds the tables.
#include "CEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>

#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"
#include "scalar_tables.h"

namespace {
// Turns the caller's stream settings into a complete frame plan: bit budgets, header codes,
// subband limits and lookup tables. The constructor runs PlanStream, InitCodeBooks and FinishPlan
// in that order, and the steps pass results to each other through members and the shared
// configuration record. The medium set-up fixes the budget in bits, from which the real rates, the
// reserves and the frame sizes are then derived. Several configuration fields are overwritten with
// corrected values or header codes, so a step's place in the order decides which meaning it reads.
// An unsupported setting ends construction with an exception.
constexpr int kPrimariesByAMODE[10] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5};
constexpr int kSelBooks[10] = {1, 3, 3, 3, 3, 7, 7, 7, 7, 7};
// Marks fields that a medium set-up may leave open. SetWordSize and SetReserves test for a
// negative value and fill in a default, so a real value of 0 still counts as set.
constexpr int kUnset = -1;

const IntTableRecord kFsRecord = {kFsCount, 0.0f, kFsValues};
const FloatTableRecord kRateRecord = {kRateCount, 0.0f, kRateValues};
const IntTableRecord kScale7Record = {kScale7Count, 0.0f, kScale7Values};
const IntTableRecord kScale6Record = {kScale6Count, 0.0f, kScale6Values};
const FloatTableRecord kJointScaleRecord = {kJointScaleCount, -6.0f, kJointScaleValues};
const IntTableRecord kQuarterBitsRecord = {kQuarterBitsCount, 0.0f, kQuarterBitsValues};
const FloatTableRecord kLosslessRecord = {kLosslessStepCount, 22.0f, kLosslessStepValues};
const FloatTableRecord kLossyRecord = {kLossyStepCount, 22.0f, kLossyStepValues};

bool IsCDRate(int fs)
{
    return fs == 44100 || fs == 88200;
}

// Must see the rate before RecomputeRates replaces it: 1509750 becomes 1506750 there, which
// matches no case and would reach LookupRATE unmapped.
int NominalRate(int nBitRate)
{
    switch (nBitRate) {
    case 754500: return 768000;
    case 1234800: return 1411200;
    case 1509750: return 1536000;
    default: return nBitRate;
    }
}

// Rounds up for a non-negative a and a positive b: 8048 bits in pairs of 16-bit words give (8048 +
// 31) / 32 = 252, not 251.
int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// Each reserve is a whole number of stream words: 16 of 14 bits, 2 of 16 bits or 4 of 24 bits.
int ReserveBits(int nWordBits)
{
    switch (nWordBits) {
    case 14: return 224;
    case 16: return 32;
    default: return 96;
    }
}
}  // namespace

CEncoder::CEncoder(DTSEncConfig* config)
{
    pConfig = config;
    // Comes before anything that can throw, because the cleanup in the catch block walks these
    // pointers.
    ResetMembers();
    bNoChannels = true;
    try {
        const int nNominalRate = PlanStream();
        InitCodeBooks();
        FinishPlan(nNominalRate);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the tables built
        // so far are released here before the exception goes on.
        FreeCodeBooks();
        DeleteScalarTables();
        bCtorFailed = true;
        Msg() << "\t\tDTSSubBandEnc: CEncoder Constuctor failed !\n";
        throw;
    }
    bCtorFailed = false;
}

CEncoder::~CEncoder()
{
    if (!bCtorFailed) {
        FreeCodeBooks();
        DeleteScalarTables();
    }
    // The constructor sets bNoChannels, so channels are released only if the flag has been cleared
    // since.
    if (!bNoChannels)
        ReleaseAudioChSubb();
}

// Nulls the pointers and zeroes the cost length, so that a failure half-way leaves null wherever
// nothing was built yet.
void CEncoder::ResetMembers()
{
    nAbitsCost = nullptr;
    fAbitsGain = nullptr;
    nAbitsCost96 = nullptr;
    fAbitsGain96 = nullptr;
    nAbitsCostLen = 0;
    for (CBlockCoder*& coder : pBlockCoder)
        coder = nullptr;
    for (CHuffCoder*& set : pQuantBooks)
        set = nullptr;
    for (int*& data : pBookData)
        data = nullptr;
    pTModeBooks = pAbitsBooks = pAbits96Books17 = pAbits96Books33 = pScaleBooks = nullptr;
    pQBitsTable = pJointScaleTable = nullptr;
    SBsIO.pScaleTable = SBsIO.pScaleTable96 = SBsIO.pStepTable = nullptr;
    for (CPrmCh*& ch : pPrmCh)
        ch = nullptr;
    pLFECh = nullptr;
    pCmpCh = nullptr;
}

std::ostream& CEncoder::Msg() const
{
    return *pConfig->pMsgStream;
}

// Above 48 kHz the input is halved in rate before coding, so a 512-sample frame at 96 kHz consumes
// 1024 input samples per channel.
int CEncoder::InFrameLength() const
{
    return pConfig->nSampFreq > 48000 ? 2 * pConfig->nFrameSize : pConfig->nFrameSize;
}

// Steps up to the budget of the frame: everything the codebooks do not depend on.
int CEncoder::PlanStream()
{
    // The first three steps must precede the medium set-up: it overwrites defaults such as
    // nX96Low, relies on a checked AMODE and corrects a bit rate that is already filled in.
    SetExtensionFlags();
    SetHeaderDefaults();
    CheckLayoutAndRate();
    SetupTargetMedium();
    const int nNominalRate = NominalRate(pConfig->nBitRate);
    RecomputeRates();
    // Follows RecomputeRates because the word size depends on the corrected rate, and precedes
    // SetReserves, which depends on the word size.
    SetWordSize();
    SetDialNorm();
    // Both limits are capped per channel here, after the set-up has settled VQSB and before
    // FinishPlan turns nTModeSubbands into a total.
    nPModeSubbands = std::min(nPModeSubbands, VQSB);
    nTModeSubbands = std::min(nTModeSubbands, VQSB);
    CheckLFE();
    CheckChannels();
    pConfig->nInFrameSize = InFrameLength();
    SetSubFrameLayout();
    SetReserves();
    // Counts one period as two stream words. SetFrameBytes later compares the result with the
    // frame length.
    nFramePeriods = CeilDiv(nTotalBits, 2 * nWordBits);
    return nNominalRate;  // the channel pointers stay as ResetMembers left them: null
}

// Steps after the codebooks: frame sizes, header codes, scalar tables and frame bytes.
void CEncoder::FinishPlan(int nNominalRate)
{
    SetFrameSize();
    nBlocksPerSubSubFrame = 2;
    fAllocFactor = SBsIO.nHuffAbits == 0 ? 1.0f : 1.2f;
    LookupSFREQ();
    LookupRATE(nNominalRate);
    SetPCMR();
    // Core kbit/s per primary channel, truncated: 754500 b/s over five channels gives 150 and is
    // low, over four it gives 188 and is not. BuildScalarTables picks table sizes and index widths
    // by this flag, so it must be set first.
    bLowRate = static_cast<int>(nCoreBitRate * 0.001 / pConfig->nPrmCh) < 154;
    BuildScalarTables();
    // Scales the costs in place from one subsubframe to the whole subframe, so this may run only
    // once per table. The factor is 2 for 512-sample frames and 4 for 1024.
    for (int k = 0; k < nAbitsCostLen; ++k)
        nAbitsCost[k] *= pConfig->nSubSubFrames;
    fChannelThreshold = 1.5f;
    // From here on the value is a total over the primary channels, such as 20 x 5 = 100, and can
    // no longer be compared with a subband number.
    nTModeSubbands *= pConfig->nPrmCh;
    SetExtensionSignalling();
    // Follows the bit rate and not nWordBits, since 14-bit stream words are delivered in 16-bit
    // words. SetFrameBytes needs the result.
    pConfig->nOutWordBits = pConfig->nBitRate > 1536000 ? 24 : 16;
    SetFrameBytes();
}

void CEncoder::SetExtensionFlags()
{
    DTSEncConfig& c = *pConfig;
    if (c.nES < 0 || c.nXCh < 0) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder():\n\tThe number of extended channels and the ES flag must not be negative !\n");
    }
    if (c.nES > 1)
        c.nES = 1;
    // The larger of the two and not the sum: one XCh channel with the ES flag set is still one
    // extra channel, while the flag alone also calls for one.
    c.nExtraCh = std::max(c.nXCh, c.nES);
    // A negative phase shift means the caller left it open; it becomes 1 with ES, and without ES
    // the option is forced off.
    if (c.nES > 0 && c.nPhaseShift < 0)
        c.nPhaseShift = 1;
    if (c.nES == 0)
        c.nPhaseShift = 0;
    if (c.AMODE < 8)
        c.nRearAtten = 0;
    bMatrixES = 0;
    for (int k = 0; k < 10; ++k)
        c.nSelBooks[k] = kSelBooks[k];
    c.nSubSubFrameSize = 8;
    c.nFrameSize = IsCDRate(c.nSampFreq) ? 1024 : 512;
}

void CEncoder::SetHeaderDefaults()
{
    CPF = DYNF = FixedBit = TIMEF = AUXF = HDCD = 0;
    HFLAG = 1;
    CHIST = 1;
    pConfig->nQMFPerfect = 0;
    // These stay negative unless a set-up assigns them, which is how later steps know to derive a
    // default.
    nJointStartExt = kUnset;
    nExtBudget = kUnset;
    fExtBudgetMin = kUnset;
    fExtBudgetMax = kUnset;
    nExtBudgetStep = 0;
    // The upper value is half the input rate. For 88200 Hz SetupCD later lowers nX96Low to 18000.
    nX96Low = nX96High = 0;
    if (pConfig->nSampFreq == 96000) {
        nX96Low = 20250;
        nX96High = 48000;
    } else if (pConfig->nSampFreq == 88200) {
        nX96Low = 18605;
        nX96High = 44100;
    }
}

void CEncoder::CheckLayoutAndRate()
{
    DTSEncConfig& c = *pConfig;
    if (c.AMODE == -1) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder()\n\tPlease Specify Channel Layout e.g., -l3/2/.1 for 5.1 case.\n");
    }
    // CheckChannels indexes a ten-entry table with AMODE, so nothing outside 0..9 may pass.
    if (c.AMODE < 0 || c.AMODE > 9) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder()\n\tChannel layout AMODE=", c.AMODE,
                    " is not supported: it must be between 0-9 !\n");
    }
    // A rate of 0 asks for a default, chosen by channel layout and then replaced by the single CD
    // rate at 44100 and 88200 Hz.
    if (c.nBitRate == 0) {
        if (c.nEncMode != 2) {
            EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                        "CEncoder::CEncoder()\n\tPlease Specify Desired Bit-rate i.e., 1536000 b/s\n");
        }
        c.nBitRate = c.AMODE <= 6 ? 754500 : 1509750;
        if (IsCDRate(c.nSampFreq))
            c.nBitRate = 1234800;
    }
    // Provisional: RecomputeRates replaces it with the rate that the core budget carries.
    nCoreBitRate = c.nSampFreq > 48000 ? static_cast<int>(std::floor(c.nBitRate * 0.85)) : c.nBitRate;
    nXChReserveBits = 0;
}

void CEncoder::SetupTargetMedium()
{
    DTSEncConfig& c = *pConfig;
    if (c.nEncMode != 2) {
        // Only mode 2 supplies every coding parameter; the other modes leave the frame undefined.
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder():\n\tEncoder mode ", c.nEncMode,
                    " is not supported: only mode 2 (DTS on CD or DVD-video) is.\n");
    }
    const int fs = c.nSampFreq;
    if (fs == 48000 || fs == 96000) {
        // Each requested rate ends as one of two: 1536000 becomes 1509750, while 1000000 itself
        // still falls to 754500. SetupDVDvideo and NominalRate match these exact numbers.
        const int rate = c.nBitRate > 1000000 ? 1509750 : 754500;
        if (rate != c.nBitRate)
            Msg() << "CEncoder::CEncoder():\n\tChanging bit rate to " << rate
                  << " b/s as the closest \n\tto one of two valid bit-rates for DTS on DVDv\n";
        c.nBitRate = rate;
        SetupDVDvideo(c.nBitRate);
    } else if (IsCDRate(fs)) {
        if (c.nBitRate != 1234800)
            Msg() << "CEncoder::CEncoder():\n\tChanging bit rate to 1234800 b/s as the only valid bit-rate for DTS on CDs\n";
        c.nBitRate = 1234800;
        if (fs == 88200 && c.AMODE != 2) {
            EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                        "CEncoder::CEncoder():\n\tDTS CD @88.2 kHz allows 2.0 channel configuration only.\n");
        }
        SetupCD();
    } else {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "\nSampling frequency of ", fs, " Hz is not supported by either CD or DVD.\n");
    }
}

void CEncoder::SetupCD()
{
    DTSEncConfig& c = *pConfig;
    c.nFrameSize = 1024;
    ASPF = 1;
    nWordBits = 14;
    const bool b5ch = c.AMODE == 9;
    nSubbands = b5ch ? 29 : 32;
    VQSB = b5ch ? 29 : 32;
    nPModeSubbands = b5ch ? 25 : 32;
    nJointStartFront = nJointStartSurround = 32;
    nTModeSubbands = 20;
    SUMF = SUMS = 0;
    bHuffAbits = bHuffTMode = bHuffScales = 0;
    SBsIO.nHuffAbits = 0;
    // A unit is one delivered byte, which carries 7 stream bits in the 14-bit form, so 4096 units
    // hold 28672 bits.
    int coreUnits = 4 * c.nFrameSize;
    int extUnits = 0;
    if (c.nSampFreq == 88200) {
        c.AMODE = 2;
        nX96Low = 18000;
        coreUnits = static_cast<int>(4096 * 0.83);
        // Taking the remainder keeps the sum exact despite the truncation above: 3399 core units
        // and 697 extension units make 4096.
        extUnits = 4096 - coreUnits;
        nExtBudgetStep = 8;
        fExtBudgetMin = 4096 * 1.36f;
        fExtBudgetMax = 8192;
    }
    const int bitsPerUnit = nWordBits / 2;
    nCoreBits = coreUnits * bitsPerUnit;
    nExtBits = extUnits * bitsPerUnit;
    nTotalBits = nCoreBits + nExtBits;
}

// Any rate other than 754500 takes the high-rate branch, so the caller must already have reduced
// the rate to one of the two valid values.
void CEncoder::SetupDVDvideo(int nBitRate)
{
    DTSEncConfig& c = *pConfig;
    c.nFrameSize = 512;
    nWordBits = 16;
    CPF = 0;
    ASPF = 1;
    VQSB = 28;
    const bool bHighRate = c.nSampFreq > 48000;
    int coreBytes = 0;
    if (nBitRate == 754500) {
        if (bHighRate && c.AMODE > 4) {
            EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                        "\nCEncoder::SetupDVDvideo():\n", "\tThis bit rate of ", 754500,
                        " bps is valid only for max 2 channels @96kHz on DVD.\n");
        }
        nJointStartFront = nJointStartSurround = 32;
        if (nJointStartExt < 0)
            nJointStartExt = 12;
        // Sets the limits for the layout first; the block for sampling rates above 48 kHz then
        // overrides them, so the order matters.
        SetHalfRateLayout();
        coreBytes = 1006;
        if (bHighRate) {
            VQSB = nSubbands = 32;
            nTModeSubbands = 20;
            nPModeSubbands = 32;
            coreBytes = 855;
            fExtBudgetMin = 965.76f;
            fExtBudgetMax = 1750.44f;
            nExtBudgetStep = 8;
        }
    } else {
        nSubbands = 32;
        nJointStartFront = nJointStartSurround = nJointStartExt = 32;
        nTModeSubbands = 20;
        if (c.AMODE >= 5) {
            nPModeSubbands = 15;
        } else {
            nPModeSubbands = 32;
            VQSB = 32;
        }
        coreBytes = 2009;
        if (bHighRate) {
            VQSB = 32;
            nPModeSubbands = 32;
            nExtBudgetStep = 8;
            const bool bFewChannels = c.AMODE < 5;
            coreBytes = bFewChannels ? 1647 : 1707;
            fExtBudgetMin = bFewChannels ? 2892.96f : 1928.64f;
            fExtBudgetMax = bFewChannels ? 4018.0f : 3495.66f;
        }
    }
    SUMF = SUMS = 0;
    bHuffAbits = bHuffTMode = bHuffScales = 0;
    SBsIO.nHuffAbits = 0;
    // The whole frame, which at 48 kHz must equal coreBytes so that the extension gets 0 bits. At
    // 96 kHz and the high rate with AMODE below 5, 2009 - 1647 = 362 bytes go to the extension.
    const int frameBytes = nBitRate == 754500 ? 1006 : 2009;
    nCoreBits = coreBytes * 8;
    nExtBits = (frameBytes - coreBytes) * 8;
    nTotalBits = frameBytes * 8;
    nExtBudget = nExtBits;
}

// Subbands of the 754500 bit/s DVD-video set-up by channel layout.
void CEncoder::SetHalfRateLayout()
{
    const int amode = pConfig->AMODE;
    if (amode == 9) {
        VQSB = 20; nSubbands = 26; nTModeSubbands = 1; nPModeSubbands = 20;
    } else if (amode >= 7) {
        VQSB = 25; nSubbands = 28; nTModeSubbands = 10; nPModeSubbands = 20;
    } else if (amode >= 5) {
        VQSB = 32; nSubbands = 32; nTModeSubbands = 15; nPModeSubbands = 25;
    } else {
        VQSB = 32; nSubbands = 32; nTModeSubbands = 20; nPModeSubbands = 28;
    }
}

// The rates that the set-up's frame budget really carries.
void CEncoder::RecomputeRates()
{
    // 64-bit arithmetic is needed: at 88200 Hz the product 28672 x 88200 is about 2.53 billion and
    // overflows 32 bits. The reserves are not yet subtracted at this point, so they count towards
    // the rates.
    const int64_t fs = pConfig->nSampFreq;
    const int64_t L = InFrameLength();
    nCoreBitRate = static_cast<int>(nCoreBits * fs / L);
    pConfig->nBitRate = static_cast<int>(nTotalBits * fs / L);
}

void CEncoder::SetWordSize()
{
    if (pConfig->nBitRate > 1536000)
        nWordBits = 24;
    if (nWordBits == 14)
        pConfig->nBitStreamMode = 0;  // the 14-bit form is always padded to the PCM frame
    if (nJointStartExt < 0)
        nJointStartExt = 32;
    if (pConfig->nSampFreq > 48000) {
        SUMF = SUMS = 0;
        pConfig->nQMFPerfect = 0;
    }
}

void CEncoder::SetDialNorm()
{
    DTSEncConfig& c = *pConfig;
    if (c.nDialNorm < 0 || c.nDialNorm > 31) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder()\n\tDialog normalisation parameter must be between 0-31 !\n");
    }
    // Splits the value 0..31 into a version number and a four-bit code: a caller's 4 gives 27,
    // hence VERNUM 6 and code 11. The code replaces the caller's value, so a record used for
    // another stream needs nDialNorm set again.
    const int v = 31 - c.nDialNorm;
    VERNUM = v < 16 ? 7 : 6;
    c.nDialNorm = v < 16 ? v : v - 16;
}

void CEncoder::CheckLFE()
{
    if (pConfig->nLFE == 1) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "\nCEncoder::CEncoder:\n", "\tLFE flag is set to one which indicates 128 interpolation.\n",
                    "\tBut this is not enabled for now.\n");
    }
}

// Depends on nPrmCh and nExtraCh as they stand, so the result drops when CheckChannels clears the
// extra channels.
int CEncoder::ExpectedInputs() const
{
    const DTSEncConfig& c = *pConfig;
    return c.nPrmCh + (c.nLFE != 0 ? 1 : 0) + c.nExtraCh;
}

void CEncoder::WriteChannelCounts(int n) const
{
    Msg() << "\tEncoder is configured to expect " << n
          << (pConfig->nLFE != 0 ? " channels (primary+LFE);\n" : " channels; \n")
          << "\tInput audio files provide " << pConfig->nInputCh << " channels;\n";
}

void CEncoder::CheckChannels()
{
    DTSEncConfig& c = *pConfig;
    c.nPrmCh = kPrimariesByAMODE[c.AMODE];
    if (c.nInputCh < ExpectedInputs()) {
        Msg() << "CEncoder::CEncoder():\n";
        // The one shortage that is accepted: five primaries with ES requested but no XCh, and
        // exactly the primary and LFE inputs supplied. With LFE that is 6 inputs where 7 were
        // expected.
        const bool bMatrix = c.nPrmCh == 5 && c.nES == 1 && c.nXCh == 0 &&
                             c.nInputCh == c.nPrmCh + (c.nLFE != 0 ? 1 : 0);
        if (!bMatrix) {
            WriteChannelCounts(ExpectedInputs());
            EncoderFail(pConfig->pMsgStream, kConfigErrorTag, "\tThis is a configuration error !\n");
        }
        // Clearing these brings the expected count down to the inputs supplied, so the checks
        // below pass; bMatrixES keeps the ES request alive for SetPCMR.
        c.nES = 0;
        c.nExtraCh = 0;
        c.nPhaseShift = 0;
        bMatrixES = 1;
        Msg() << "\tEncoder is configured to expect the left and right total surround mix i.e.,\n"
              << "\tit is assumed that the extended surround channels are already mixed into  \n"
              << "\tthe left and right surround channels and provided in the corresponding \n\tinput files !\n"
              << "\tThe encoded bit stream will have the ES flag set and the encoder \n"
              << "\twill NOT perform any additional mixing on these channels.\n";
    }
    if (c.nInputCh > ExpectedInputs()) {
        Msg() << "CEncoder::CEncoder():\n";
        WriteChannelCounts(ExpectedInputs());
        Msg() << "\tThe extra channels will not be used --- this is a warning !\n";
    }
    if (c.nExtraCh > 0 && c.AMODE != 9) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder():\n",
                    "\tThere must exist 5 primary channels before  \n\tthe Extended channels can be considered.\n");
    }
    // Five primaries, LFE and two extra channels just fit; a third extra channel makes 9 and is
    // refused.
    if (ExpectedInputs() > 8) {
        // Channel rows, subband arrays and channel slots hold 8 channels.
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag, "CEncoder::CEncoder():\n\tEncoder is configured to expect ",
                    ExpectedInputs(), " channels;\n\tAt most 8 channels (primary+LFE+extended) are supported !\n");
    }
}

void CEncoder::SetSubFrameLayout()
{
    DTSEncConfig& c = *pConfig;
    // A 512-sample frame gives 16 samples per subband and 2 subsubframes; a 1024-sample frame
    // gives 32 and 4. With a single subframe, the subframe is the whole frame.
    SBsIO.nSbSamples = c.nFrameSize / 32;
    c.nSubFrames = 1;
    c.nSubSubFrames = SBsIO.nSbSamples / 8;
    c.nSubFrameSize = c.nFrameSize / c.nSubFrames;
    nHalfSubSubFrames = c.nSubSubFrames / 2;
    c.fInvSubSubFrameSize = 0.125f;
    c.fInvSubSubFrames = 1.0f / static_cast<float>(c.nSubSubFrames);
}

void CEncoder::SetReserves()
{
    nXChReserveBits = pConfig->nXCh > 0 ? ReserveBits(nWordBits) : 0;
    nX96ReserveBits = pConfig->nSampFreq > 48000 ? ReserveBits(nWordBits) : 0;
    nCoreBits -= nXChReserveBits;
    nExtBits -= nX96ReserveBits;
    // An unset budget takes nExtBits, from which the reserve is already gone; a set one still
    // contains it. Either way it is subtracted once: 1208 bits at 96 kHz and 754500 b/s become
    // 1176.
    nExtBudget = nExtBudget < 0 ? nExtBits : nExtBudget - nX96ReserveBits;
    fExtBudgetMin = fExtBudgetMin < 0 ? static_cast<float>(nExtBits) : fExtBudgetMin - static_cast<float>(nX96ReserveBits);
    fExtBudgetMax = fExtBudgetMax < 0 ? static_cast<float>(nExtBits) : fExtBudgetMax - static_cast<float>(nX96ReserveBits);
}

void CEncoder::SetFrameSize()
{
    nFSIZE = CeilDiv(nTotalBits, 8);
    const int fs = pConfig->nSampFreq;
    // The DVD-video frame sizes are fixed, so the high-rate budget of 2009 bytes is carried in a
    // frame of 2013. CD frames keep their computed 3584 bytes.
    if (fs == 48000 || fs == 96000)
        nFSIZE = nFSIZE <= 1006 ? 1006 : 2013;
    nFSIZE96 = fs > 48000 ? CeilDiv(nExtBits, 8) : 0;
}

void CEncoder::LookupSFREQ()
{
    // The code describes the rate after halving, so 96000 is looked up as 48000.
    const int fs = pConfig->nSampFreq > 48000 ? pConfig->nSampFreq / 2 : pConfig->nSampFreq;
    const auto table = std::make_unique<CScalarTable>(kFsRecord, pConfig);
    nSFREQ = table->FindInt(fs);
    if (table->bError) {
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder(): FsTbl Table Lookup Error\n\t", "Sampling frequency of ", pConfig->nSampFreq,
                    " Hz not supported\n");
    }
}

void CEncoder::LookupRATE(int nNominalRate)
{
    const auto table = std::make_unique<CScalarTable>(kRateRecord, pConfig);
    // The search is in kbit/s, hence the factor 0.001. A miss only warns and falls back to code
    // 29, unlike the sampling-rate lookup, which throws.
    nRATE = table->FindFloat(static_cast<float>(nNominalRate * 0.001));
    if (table->bError) {
        Msg() << "Warning From CEncoder::CEncoder():\n" << "\t" << pConfig->nBitRate
              << " kbps is a not a standard bit rate.\n";
        nRATE = 29;
    }
}

void CEncoder::SetPCMR()
{
    DTSEncConfig& c = *pConfig;
    // Saves the resolution in bits before the switch replaces nPCMR with its header code.
    nPCMBits = c.nPCMR;
    // The matrix case has cleared nES, so bMatrixES must count as well. Note that at 24 bits the
    // ES code, 5, is the lower of the pair, unlike at 16 and 20 bits.
    const bool bES = c.nES != 0 || bMatrixES != 0;
    switch (c.nPCMR) {
    case 16: c.nPCMR = bES ? 1 : 0; break;
    case 20: c.nPCMR = bES ? 3 : 2; break;
    case 24: c.nPCMR = bES ? 5 : 6; break;
    default:
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncoder():\n\n", "PCM resolution of ", c.nPCMR, " bits per sample not supported\n");
    }
}

void CEncoder::BuildScalarTables()
{
    DTSEncConfig& c = *pConfig;
    // Table and index width must change together, so the same flag selects both.
    SBsIO.pScaleTable = new CScalarTable(bLowRate ? kScale6Record : kScale7Record, pConfig);
    c.nScaleBits = bLowRate ? 6 : 7;
    SBsIO.pScaleTable96 = new CScalarTable(kScale6Record, pConfig);
    c.nScaleBits96 = 6;
    pJointScaleTable = new CScalarTable(kJointScaleRecord, pConfig);
    pQBitsTable = new CScalarTable(kQuarterBitsRecord, pConfig);
    // The table is cut to what the index can address: 16 entries for 4 bits, 25 for 5 bits.
    pQBitsTable->nCount = bLowRate ? 16 : 25;
    c.nAbitsBits = bLowRate ? 4 : 5;
    c.nAbitsLimit96 = 8;
    const bool bWide96 = c.nSampFreq == 88200 ||
                         (c.nSampFreq == 96000 && c.nBitRate > 1000000 && c.AMODE <= 4);
    c.nAbitsBits96 = bWide96 ? 4 : 3;
    // Needs nRATE, so LookupRATE must have run; only code 31 selects the lossless steps.
    SBsIO.pStepTable = new CScalarTable(nRATE == 31 ? kLosslessRecord : kLossyRecord, pConfig);
}

void CEncoder::DeleteScalarTables()
{
    delete SBsIO.pScaleTable;
    delete SBsIO.pScaleTable96;
    delete pJointScaleTable;
    delete pQBitsTable;
    delete SBsIO.pStepTable;
    // Nulling after deletion makes a repeated call harmless, since deleting a null pointer does
    // nothing.
    SBsIO.pScaleTable = SBsIO.pScaleTable96 = SBsIO.pStepTable = nullptr;
    pJointScaleTable = pQBitsTable = nullptr;
}

void CEncoder::SetExtensionSignalling()
{
    const DTSEncConfig& c = *pConfig;
    // Above 48 kHz an extension is always signalled, and XCh only changes its ID from 2 to 3. At
    // lower rates the ID stays 0 and XCh alone sets the flag.
    if (c.nSampFreq > 48000) {
        EXT_AUDIO = 1;
        EXT_AUDIO_ID = c.nXCh > 0 ? 3 : 2;
    } else {
        EXT_AUDIO_ID = 0;
        EXT_AUDIO = c.nXCh > 0 ? 1 : 0;
    }
}

void CEncoder::SetFrameBytes()
{
    DTSEncConfig& c = *pConfig;
    if (c.nBitStreamMode == 0) {
        // Two words per sample period: 16-bit output gives 2048 bytes for 512 samples. Above 48
        // kHz the longer input length is used only when the coded frame needs more periods than
        // nFrameSize.
        const int L = (c.nSampFreq > 48000 && nFramePeriods > c.nFrameSize) ? c.nInFrameSize : c.nFrameSize;
        c.nFrameBytes = (c.nOutWordBits / 8) * 2 * L;
    } else if (c.nBitStreamMode == 1) {
        // Delivers the frame without padding to the PCM length. The 14-bit form does not come
        // here, because SetWordSize forces it to mode 0.
        c.nFrameBytes = nFSIZE;
    } else {
        // Later buffer sizes come from nFrameBytes, so an unknown mode cannot go on.
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "\nCEncoder():\n", "\tInvalid bit stream mode ", c.nBitStreamMode, "\n");
    }
}
