// An outside caller of the installed library: encodes one block of a stereo tone at 48 kHz and checks
// that each frame starts with the stream's sync word.
#include <DTSEncLib.h>

#include <cmath>
#include <cstdio>
#include <sstream>

int main() {
    std::ostringstream messages;
    DTSEncConfig config{};
    config.pMsgStream = &messages;
    config.nEncMode = 2;
    config.nDialNorm = 31;
    config.nSampFreq = 48000;
    config.nBitRate = 1509750;
    config.AMODE = 2;
    config.cByteOrder = 'm';
    config.nPCMR = 24;
    config.nInputCh = 2;
    try {
        DTSEncInit(&config);
        for (int row = 0; row < config.nInputCh; ++row) {
            for (int i = 0; i < config.nBlockSamples; ++i) {
                config.pInBuf[row * config.nInStride + i] = 1e6f * std::sin(0.05f * static_cast<float>(i));
            }
        }
        DTSEncEncodeBlock(&config);
    } catch (const char* tag) {
        std::fprintf(stderr, "encoder fault %s:\n%s", tag, messages.str().c_str());
        return 1;
    }
    int synced = 0;
    for (int frame = 0; frame < config.nFramesPerBlock; ++frame) {
        const int32_t* words = config.pBitStream + frame * config.nFrameWords;
        synced += (words[0] & 0xFFFF) == 0x7FFE && (words[1] & 0xFFFF) == 0x8001;  // 16-bit words, sign-extended
    }
    DTSEncClose(&config);
    std::printf("%d of %d frames start with the sync word\n", synced, config.nFramesPerBlock);
    return config.nFramesPerBlock > 0 && synced == config.nFramesPerBlock ? 0 : 1;
}
