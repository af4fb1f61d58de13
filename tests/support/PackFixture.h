// Test fixture of the frame layout: an encoder with hand-made channels and a frame slot, and a
// filler of random side information and samples within the ranges the stream can carry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "CCmpCh.h"
#include "CEncoder.h"
#include "CLFEch.h"
#include "CPrmCh.h"
#include "CSB.h"
#include "DTSEncLib.h"
#include "DtsFrameParser.h"
#include "StreamConfig.h"

namespace packtest {

constexpr int kBlockHalfRange[7] = {1, 2, 3, 4, 6, 8, 12};

struct StreamSetup {
    int fs;
    int rate;
    int amode;
    int lfe;
    int xch = 0;
};

// A CEncoder with channels made by the test (not by the channel set-up) and a frame slot of its own.
class PackedEncoder {
public:
    explicit PackedEncoder(const StreamSetup& s) {
        std::memset(&cfg, 0, sizeof cfg);
        enctest::FillMode2Record(cfg, &msg, s.fs, s.rate, s.amode, s.lfe);
        cfg.nBitStreamMode = 1;
        cfg.nXCh = s.xch;
        cfg.nInputCh = enctest::InputChannels(s.amode, s.lfe, s.xch);
        enc = std::make_unique<CEncoder>(&cfg);
        sbStore.assign(2 * 8 * 32 * 132, 0.0f);
        for (int ch = 0; ch < 8; ++ch) {
            for (int sb = 0; sb < 32; ++sb) {
                cfg.pSbIn[ch][sb] = &sbStore[(2 * (ch * 32 + sb)) * 132];
                cfg.pSbRec[ch][sb] = &sbStore[(2 * (ch * 32 + sb) + 1) * 132];
            }
        }
        CreateChannels();
        cfg.nFrameWords = cfg.nFrameBytes / 2;
        slot.assign(cfg.nFrameWords, 0x7777);
        enc->pCmpCh->nBufWords = cfg.nFrameWords;
        enc->pCmpCh->pWords = slot.data();
    }

    // The coding objects that the channel set-up would create; the test owns them, so the encoder
    // (which still counts as having no channels) leaves them alone.
    void CreateChannels() {
        for (int ch = 0; ch < cfg.nPrmCh + cfg.nXCh; ++ch)
            enc->pPrmCh[ch] = new CPrmCh(enc->nX96Low, enc->nX96High, enc->fChannelThreshold, &cfg, enc->PrmChsIO);
        enc->pLFECh = new CLFEch(&cfg);
        enc->pCmpCh = new CCmpCh(enc->nWordBits, &cfg);
    }

    PackedEncoder(const PackedEncoder&) = delete;
    PackedEncoder& operator=(const PackedEncoder&) = delete;

    ~PackedEncoder() {
        for (CPrmCh*& c : enc->pPrmCh) {
            delete c;
            c = nullptr;
        }
        delete enc->pLFECh;
        delete enc->pCmpCh;
        enc->pLFECh = nullptr;
        enc->pCmpCh = nullptr;
    }

    int Channels() const { return cfg.nPrmCh + cfg.nXCh; }
    int Samples() const { return cfg.nSubSubFrames * cfg.nSubSubFrameSize; }
    bool Form14() const { return enc->nWordBits == 14; }

    // Packs the frame as the frame driver does: the core stream, then the XCh stream.
    void Pack() {
        const int primaries = cfg.nPrmCh;
        if (cfg.nXCh > 0)
            cfg.nPrmCh = 5;
        enc->nXChStartCh = 0;
        enc->PackHeader();
        enc->PackSubFrames();
        if (cfg.nXCh > 0) {
            enc->nXChStartCh = 5;
            cfg.nPrmCh = 5 + cfg.nXCh;
            xchStart = enc->PackHeader();
            enc->PackSubFrames();
            enc->nXChStartCh = 0;
        }
        enc->pCmpCh->ZeroTail();
        cfg.nPrmCh = primaries;
    }

    dtsparse::Frame Parse() const { return dtsparse::ParseFrame(slot.data(), slot.size(), Form14()); }

    // The delivered frame: the low 16 bits of every slot, most significant byte first.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        for (int32_t w : slot) {
            out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>(w & 0xFF));
        }
        return out;
    }

    std::ostringstream msg;
    DTSEncConfig cfg;
    std::vector<float> sbStore;
    std::unique_ptr<CEncoder> enc;
    std::vector<int32_t> slot;
    int32_t xchStart = -1;
};

// Random side information and samples within the ranges the stream can carry.
class FrameFiller {
public:
    FrameFiller(PackedEncoder& p, unsigned seed) : pe(p), rng(seed) {}

    int Uniform(int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); }

    void Channel(int ch, int subs, int vqsub, int minAbits, int maxAbits) {
        CPrmCh& c = *pe.enc->pPrmCh[ch];
        c.nSUBS = subs;
        c.nVQSUB = vqsub;
        const int maxScale = (pe.cfg.nScaleBits == 7) ? 124 : 62;
        for (int sb = 0; sb < subs; ++sb) {
            CSB& b = *c.pSB[sb];
            for (int s = 0; s < pe.cfg.nSubFrames; ++s) {
                b.nPMode[s] = Uniform(0, 3) == 0;
                b.nPVQ[s] = Uniform(0, 4095);
                b.nAbits[s] = (sb < vqsub) ? Abits(minAbits, maxAbits) : 0;
                b.nTMode[s] = (b.nAbits[s] > 0) ? Uniform(0, pe.cfg.nSubSubFrames - 1) : 0;
                b.nScaleIdx[s][0] = Uniform(0, maxScale);
                b.nScaleIdx[s][1] = Uniform(0, maxScale);
                b.nHFVQ[s] = Uniform(0, 1023);
                Samples(b, s);
            }
        }
    }

    void Lfe() {
        CLFEch& l = *pe.enc->pLFECh;
        const int n = pe.cfg.nSubFrames * l.nLfePerSub;
        for (int i = 0; i < n; ++i)
            l.pLfeBuf[i] = static_cast<float>(Uniform(-1280, 1270)) * 0.1f;
        l.pLfeBuf[0] = 127.0f;
        l.pLfeBuf[1] = -128.0f;
        for (int s = 0; s < pe.cfg.nSubFrames; ++s)
            l.pLfeScaleBuf[s] = Uniform(0, 124);
    }

private:
    int Abits(int lo, int hi) {
        // Mostly block codes, now and then a wide linear code.
        if (hi >= 8 && Uniform(0, 9) == 0)
            return Uniform(std::max(lo, 8), hi);
        return Uniform(lo, std::min(hi, 9));
    }

    void Samples(CSB& b, int s) {
        const int a = b.nAbits[s];
        const int n = pe.Samples();
        for (int i = 0; i < n; ++i) {
            int q = 0;
            if (a >= 1 && a <= 7)
                q = Uniform(-kBlockHalfRange[a - 1], kBlockHalfRange[a - 1]);
            else if (a > 7)
                q = Uniform(-(1 << (a - 4)), (1 << (a - 4)) - 1);
            b.nQuant[s * n + i] = q;
        }
    }

    PackedEncoder& pe;
    std::mt19937 rng;
};

}  // namespace packtest
