// Bridge from the time-domain processor to the subband encoder.
#pragma once

#include <cstdint>

struct DTSEncConfig;
class CEncoder;

// Creates the encoder on the record; its constructor validates and completes the configuration.
CEncoder* DTSSubBandEncCreate(DTSEncConfig* pConfig);
// Creates the channel and subband coders and binds them to the record's subband arrays.
void DTSSubBandEncSetup(CEncoder* pEncoder);
// Encodes one frame with the running frame number.
int32_t DTSSubBandEncFrame(CEncoder* pEncoder, int32_t nFrameNo);
// Destroys the encoder; nothing for null.
void DTSSubBandEncDelete(CEncoder* pEncoder);
