// Bridge from the time-domain processor to the subband encoder.
#include "DTSSubBandEnc.h"

#include "CEncoder.h"

CEncoder* DTSSubBandEncCreate(DTSEncConfig* pConfig) {
    return new CEncoder(pConfig);
}

void DTSSubBandEncSetup(CEncoder* pEncoder) {
    pEncoder->SetupAudioChSubb();
}

// The frame encoder has no result; 0 always.
int32_t DTSSubBandEncFrame(CEncoder* pEncoder, int32_t nFrameNo) {
    pEncoder->EncodeFrame(nFrameNo);
    return 0;
}

void DTSSubBandEncDelete(CEncoder* pEncoder) {
    delete pEncoder;
}
