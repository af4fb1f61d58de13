// Entry points of the encoder library: stream open, block encoding, close with the configuration report.
#include "DTSEncLib.h"

#include <fstream>
#include <new>

#include "CDTSEncTimeDProc.h"
#include "EncoderFault.h"
#include "cpu_probe.h"

// The one open stream of the process, and the running frame number (never reset).
CDTSEncTimeDProc* g_pTimeDProc = nullptr;
// DTSEncodeBlock increments this before use, so the first frame of the process is number 1 and a
// later stream continues the count.
int32_t g_nFrameNo = 0;

namespace {
const char* const kLibraryVersion = "2.1.1";
// Indexed directly by AMODE, so the order matters and WriteLayout must check the range first.
const char* const kLayoutNames[10] = {
    "1/0", "2/0 as dual mono", "2/0 as stereo", "2/0 as sum-difference", "2/0 as left right total",
    "3/0", "2/1", "3/1", "2/2", "3/2"};

bool DetectProcSIMDSupport()
{
    return CpuHasSSE() && OsSupportsSSE();
}

const char* ModeName(const DTSEncConfig& c)
{
    switch (c.nEncMode) {
    case 1: return "DTS autopilot";
    // Mode 2 is named after the sampling rate: 44100 Hz is reported as CD, any other rate as DVD.
    case 2: return c.nSampFreq == 44100 ? "DTS CD" : "DTS DVD";
    case 3: return "DTS BC";
    case 4: return "DTS EMD";
    case 5: return "DTS CSS";
    default: return "DTS special configuration:";
    }
}

void WriteBanner(std::ostream& out)
{
    const char* const rule = "##########################################################\n";
    out << rule << "########   DTS Encoder Configuration File\t\t\t####\n"
        << "########   Using C++ Encoder Libraries Version " << kLibraryVersion << " \t####\n"
        << "########   Compiled on " << __DATE__ << " " << __TIME__ << "\t\t####\n"
        << rule << "\n";
}

void WriteLayout(std::ostream& out, const DTSEncConfig& c)
{
    out << "Channel Layout           = ";
    // An AMODE outside 0 to 9 is printed as a number instead of indexing the table; the LFE suffix
    // follows either way.
    if (c.AMODE >= 0 && c.AMODE <= 9)
        out << kLayoutNames[c.AMODE];
    else
        out << "\tInvalid channel layout: AMODE=" << c.AMODE << "\n";
    out << (c.nLFE != 0 ? "/.1\n" : " \n");
}

// "DTSEncLib.log" in the current directory; a file that cannot be opened loses the report.
void WriteConfigReport(const DTSEncConfig& c)
{
    // Truncating means each close replaces the report of the previous one.
    std::ofstream out("DTSEncLib.log", std::ios::out | std::ios::trunc);
    if (!out)
        return;
    WriteBanner(out);
    out << ModeName(c) << " Mode: \n"
        << "Input PCM Sampling Frequency = " << c.nSampFreq << " Hz\n"
        << "nPCMR                    = " << c.nPCMR << "\n"
        << "Total Bit Rate           = " << c.nBitRate << " bps\n"
        << "Frame Size               = " << c.nFrameSize << " samples\n"
        << "Pad zeros at end of frame= " << (c.nBitStreamMode == 0 ? "Yes" : "No") << " \n"
        << "Output Format            = " << (c.cByteOrder == 'i' ? "Intel\n" : "Motorola\n");
    WriteLayout(out, c);
    // Prints the setting itself; DTSEncodeBlock applies the attenuation only for AMODE 8 and
    // above.
    out << "Rear channel attenuation = " << (c.nRearAtten == 1 ? "3 " : "0 ") << "dB\n"
        << "ES                       = " << (c.nES == 1 ? "Yes" : "No") << "\n";
    if (c.nXCh > 0)
        out << "# of extended channels   = " << c.nXCh << "\n";
}

// The processor object itself may not fit; that fails like any other allocation.
CDTSEncTimeDProc* CreateProcessor(DTSEncConfig* pConfig)
{
    try {
        return new CDTSEncTimeDProc(pConfig);
    } catch (const std::bad_alloc&) {
        // Turns bad_alloc into the library's own tag, so callers need only one kind of catch. Tags
        // thrown by the constructor are not bad_alloc and pass through unchanged.
        EncoderFail(nullptr, kOutOfMemoryTag);
    }
}
}  // namespace

void DTSEncInit(DTSEncConfig* pConfig)
{
    // Without a record or stream there is nowhere to write a message, so only the tag is thrown.
    if (pConfig == nullptr || pConfig->pMsgStream == nullptr)
        EncoderFail(nullptr, kConfigErrorTag);
    // Checked before the record is changed, so a refused second open leaves the running stream as
    // it was.
    if (g_pTimeDProc != nullptr)
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "\t\tDTSEncInit: An encoder stream is already open; "
                    "close it with DTSEncClose before opening another !\n");
    // Replaces whatever the caller stored, and gives a value that CheckSIMDFlag accepts.
    pConfig->nProcSIMDSupport = DetectProcSIMDSupport() ? 1 : 0;
    // If this throws, the global stays null and another open can be tried.
    g_pTimeDProc = CreateProcessor(pConfig);
    // These pointers belong to the processor and dangle after DTSEncClose; pMonBuf is null unless
    // nMonitor is 1.
    pConfig->pInBuf = g_pTimeDProc->GetInBuf();
    pConfig->pMonBuf = g_pTimeDProc->GetMonBuf();
    pConfig->pBitStream = g_pTimeDProc->GetBitStream();
}

void DTSEncEncodeBlock(DTSEncConfig* pConfig)
{
    // Without an open stream the call does nothing and reports nothing.
    if (g_pTimeDProc != nullptr)
        g_pTimeDProc->DTSEncodeBlock(pConfig);
}

void DTSEncClose(DTSEncConfig* pConfig)
{
    // A null record skips the report but still closes the stream.
    if (pConfig != nullptr)
        WriteConfigReport(*pConfig);
    // The record given at open must still exist here, because the destructor may write to its
    // message stream.
    delete g_pTimeDProc;
    // Lets DTSEncInit open a new stream and makes a second close harmless to the processor.
    g_pTimeDProc = nullptr;
}
