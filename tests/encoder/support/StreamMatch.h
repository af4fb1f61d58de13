// Test check: a parsed stream carries every decision held by the encoder's channel objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CEncoder.h"
#include "CPrmCh.h"
#include "CSB.h"
#include "DTSEncLib.h"
#include "DtsFrameParser.h"

namespace enctest {

// One subband of subframe s: prediction, then the VQ index, or the allocation with its scales and samples.
inline void ExpectSubbandMatches(const DTSEncConfig& cfg, const CSB& b, const dtsparse::SubbandData& d, int s,
                                 bool vq) {
    ASSERT_EQ(d.pmode, b.nPMode[s]);
    if (b.nPMode[s]) {
        EXPECT_EQ(d.pvq, b.nPVQ[s]);
    }
    if (vq) {
        EXPECT_EQ(d.scale[0], b.nScaleIdx[s][0]);
        EXPECT_EQ(d.hfvq, b.nHFVQ[s]);
        return;
    }
    ASSERT_EQ(d.abits, b.nAbits[s]);
    if (b.nAbits[s] == 0) {
        EXPECT_TRUE(d.samples.empty());
        return;
    }
    EXPECT_EQ(d.tmode, b.nTMode[s]);
    if (cfg.nSubSubFrames == 1) {
        EXPECT_EQ(d.tmode, 0) << "one subsubframe carries no transient position";
    }
    EXPECT_EQ(d.scale[0], b.nScaleIdx[s][0]);
    if (b.nTMode[s] > 0) {
        EXPECT_EQ(d.scale[1], b.nScaleIdx[s][1]);
    }
    const int n = cfg.nSubSubFrames * cfg.nSubSubFrameSize;
    ASSERT_EQ(static_cast<int>(d.samples.size()), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(d.samples[i], b.nQuant[s * n + i]) << "sample " << i;
}

// The coding header of one channel: subbands, joint source, codebook choices and adjustments.
inline void ExpectChannelHeaderMatches(const DTSEncConfig& cfg, const CPrmCh& c, const dtsparse::ChannelHeader& h) {
    ASSERT_EQ(h.ActiveSubbands(), c.nSUBS);
    ASSERT_EQ(h.VqStart(), c.nVQSUB);
    EXPECT_EQ(h.joinx, c.nJOINX);
    EXPECT_EQ(h.thuff, c.nTHUFF);
    EXPECT_EQ(h.shuff, c.nSHUFF);
    EXPECT_EQ(h.bhuff, c.nBHUFF);
    for (int a = 0; a < 10; ++a) {
        EXPECT_EQ(h.sel[a], c.nSEL[a]) << "SEL " << a + 1;
        if (c.nSEL[a] < cfg.nSelBooks[a]) {
            EXPECT_EQ(h.adj[a], c.nADJ[a]) << "ADJ " << a + 1;
        }
    }
}

// Every field the parser reads back carries the value the encoder holds for the stream of channels
// [first, first + st.ch.size()): the core stream from 0, the XCh stream from 5.
inline void ExpectStreamMatches(const CEncoder& e, const dtsparse::Stream& st, int first) {
    const DTSEncConfig& cfg = *e.pConfig;
    ASSERT_EQ(st.subframes.size(), static_cast<size_t>(cfg.nSubFrames));
    for (size_t k = 0; k < st.ch.size(); ++k) {
        const CPrmCh& c = *e.pPrmCh[first + k];
        SCOPED_TRACE("channel " + std::to_string(first + k));
        ExpectChannelHeaderMatches(cfg, c, st.ch[k]);
        if (testing::Test::HasFatalFailure())
            return;
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            const dtsparse::ChannelSubframe& sf = st.subframes[s].ch[k];
            for (int sb = 0; sb < c.nSUBS; ++sb) {
                SCOPED_TRACE("subframe " + std::to_string(s) + " subband " + std::to_string(sb));
                ExpectSubbandMatches(cfg, *c.pSB[sb], sf.sb[sb], s, sb >= c.nVQSUB);
            }
            if (c.nJOINX > 0) {
                EXPECT_EQ(sf.joinShuff, c.nJoinShuff[s]);
                const CPrmCh& src = *e.pPrmCh[c.nJOINX - 1];
                for (int sb = c.nSUBS; sb < src.nSUBS; ++sb)
                    EXPECT_EQ(sf.sb[sb].joinScale, c.pSB[sb]->nJoinScale[s]) << "joint subband " << sb;
            }
        }
    }
}

}  // namespace enctest
