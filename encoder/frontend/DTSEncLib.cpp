// Entry points of the encoder library: stream open, block encoding, close with the configuration report.
#include "DTSEncLib.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <string>

#include "CDTSEncTimeDProc.h"
#include "EncoderFault.h"
#include "cpu_probe.h"

// The one open stream of the process, and the running frame number (never reset). Callers may be
// on any threads: the stream slot is taken and given back under gSlotLock, by the record that
// opens it, and only that record's calls (one thread at a time) encode, count frames and close.
CDTSEncTimeDProc* g_pTimeDProc = nullptr;
// DTSEncodeBlock increments this before use, so the first frame of the process is number 1 and a
// later stream continues the count.
int32_t g_nFrameNo = 0;

namespace {
std::mutex gSlotLock;
const DTSEncConfig* gpSlotOwner = nullptr;  // the record holding the slot, from the claim on

// Takes the slot for the record, or refuses when any stream holds it (one being built too).
void ClaimStreamSlot(DTSEncConfig* pConfig) {
    const std::lock_guard<std::mutex> lock(gSlotLock);
    if (gpSlotOwner != nullptr)
        EncoderFail(pConfig->pMsgStream, kStreamBusyTag,
                    "\t\tDTSEncInit: An encoder stream is already open; "
                    "close it with DTSEncClose before opening another !\n");
    gpSlotOwner = pConfig;
}

void FillStreamSlot(CDTSEncTimeDProc* pProc) {
    const std::lock_guard<std::mutex> lock(gSlotLock);
    g_pTimeDProc = pProc;
}

// The record's open processor; none for a record that does not hold the slot.
CDTSEncTimeDProc* OwnProcessor(const DTSEncConfig* pConfig) {
    const std::lock_guard<std::mutex> lock(gSlotLock);
    return pConfig != nullptr && pConfig == gpSlotOwner ? g_pTimeDProc : nullptr;
}

// Empties the slot when the record holds it; answers the processor to destroy.
CDTSEncTimeDProc* GiveBackStreamSlot(const DTSEncConfig* pConfig) {
    const std::lock_guard<std::mutex> lock(gSlotLock);
    if (pConfig == nullptr || pConfig != gpSlotOwner)
        return nullptr;
    CDTSEncTimeDProc* pProc = g_pTimeDProc;
    g_pTimeDProc = nullptr;
    gpSlotOwner = nullptr;
    return pProc;
}

const char* const kLibraryVersion = "2.1.1";
const char* const kLayoutNames[10] = {"1/0",
                                      "2/0 as dual mono",
                                      "2/0 as stereo",
                                      "2/0 as sum-difference",
                                      "2/0 as left right total",
                                      "3/0",
                                      "2/1",
                                      "3/1",
                                      "2/2",
                                      "3/2"};

bool DetectProcSIMDSupport() {
    return CpuHasSSE() && OsSupportsSSE();
}

const char* ModeName(const DTSEncConfig& c) {
    switch (c.nEncMode) {
    case 1: return "DTS autopilot";
    case 2: return c.nSampFreq == 44100 ? "DTS CD" : "DTS DVD";
    case 3: return "DTS BC";
    case 4: return "DTS EMD";
    case 5: return "DTS CSS";
    default: return "DTS special configuration:";
    }
}

void WriteBanner(std::ostream& out) {
    const char* const rule = "##########################################################\n";
    out << rule << "########   DTS Encoder Configuration File\t\t\t####\n"
        << "########   Using C++ Encoder Libraries Version " << kLibraryVersion << " \t####\n"
        << "########   Compiled on " << __DATE__ << " " << __TIME__ << "\t\t####\n"
        << rule << "\n";
}

void WriteLayout(std::ostream& out, const DTSEncConfig& c) {
    out << "Channel Layout           = ";
    if (c.AMODE >= 0 && c.AMODE <= 9)
        out << kLayoutNames[c.AMODE];
    else
        out << "\tInvalid channel layout: AMODE=" << c.AMODE << "\n";
    out << (c.nLFE != 0 ? "/.1\n" : " \n");
}

void WriteConfigReport(std::ostream& out, const DTSEncConfig& c) {
    WriteBanner(out);
    out << ModeName(c) << " Mode: \n"
        << "Input PCM Sampling Frequency = " << c.nSampFreq << " Hz\n"
        << "nPCMR                    = " << c.nPCMR << "\n"
        << "Total Bit Rate           = " << c.nBitRate << " bps\n"
        << "Frame Size               = " << c.nFrameSize << " samples\n"
        << "Pad zeros at end of frame= " << (c.nBitStreamMode == 0 ? "Yes" : "No") << " \n"
        << "Output Format            = " << (c.cByteOrder == 'i' ? "Intel\n" : "Motorola\n");
    WriteLayout(out, c);
    out << "Rear channel attenuation = " << (c.nRearAtten == 1 ? "3 " : "0 ") << "dB\n"
        << "ES                       = " << (c.nES == 1 ? "Yes" : "No") << "\n";
    if (c.nXCh > 0)
        out << "# of extended channels   = " << c.nXCh << "\n";
}

const char* const kReportName = "DTSEncLib.log";

// A name beside the report that no other stream is likely to pick at the same moment.
std::string TemporaryReportName(unsigned attempt) {
    auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        seed ^= static_cast<unsigned long long>(std::random_device{}()) << 16;
    } catch (...) {
        // the clock alone still differs from try to try
    }
    return std::string(kReportName) + "." + std::to_string(seed + attempt);
}

// The report is written to a new file beside "DTSEncLib.log" (in the current directory) and then
// takes its name: readers never see half a report, streams closing at once never splice theirs,
// and a link of that name is replaced, not followed. A report that cannot be written is lost.
void PublishConfigReport(const DTSEncConfig& c) {
    std::ostringstream report;
    WriteConfigReport(report, c);
    const std::string text = report.str();
    std::string temporary;
    std::FILE* file = nullptr;
    for (unsigned attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
        temporary = TemporaryReportName(attempt);
        file = std::fopen(temporary.c_str(), "wx");  // never an existing file or link
        if (file == nullptr && errno != EEXIST)
            return;
    }
    if (file == nullptr)
        return;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), kReportName) != 0)
        std::remove(temporary.c_str());
}

// The processor object itself may not fit; that fails like any other allocation.
CDTSEncTimeDProc* CreateProcessor(DTSEncConfig* pConfig) {
    try {
        return new CDTSEncTimeDProc(pConfig);
    } catch (const std::bad_alloc&) {
        EncoderFail(nullptr, kOutOfMemoryTag);
    }
}
}  // namespace

void DTSEncInit(DTSEncConfig* pConfig) {
    if (pConfig == nullptr || pConfig->pMsgStream == nullptr)
        EncoderFail(nullptr, kConfigErrorTag);
    ClaimStreamSlot(pConfig);
    CDTSEncTimeDProc* pProc = nullptr;
    try {
        pConfig->nProcSIMDSupport = DetectProcSIMDSupport() ? 1 : 0;
        pProc = CreateProcessor(pConfig);
    } catch (...) {
        GiveBackStreamSlot(pConfig);
        throw;
    }
    FillStreamSlot(pProc);
    pConfig->pInBuf = pProc->GetInBuf();
    pConfig->pMonBuf = pProc->GetMonBuf();
    pConfig->pBitStream = pProc->GetBitStream();
}

void DTSEncEncodeBlock(DTSEncConfig* pConfig) {
    if (CDTSEncTimeDProc* pProc = OwnProcessor(pConfig))
        pProc->DTSEncodeBlock(pConfig);
}

void DTSEncClose(DTSEncConfig* pConfig) {
    if (pConfig != nullptr)
        PublishConfigReport(*pConfig);
    delete GiveBackStreamSlot(pConfig);
}
