// The encoder's fault path: the message is complete on the stream before the tag leaves as char*.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "EncoderFault.h"

namespace {

// The tag that EncoderFail or CheckSIMDFlag threw, or "" when nothing was thrown.
template <typename Call>
std::string TagOf(Call call) {
    try {
        call();
    } catch (char* tag) {
        return tag;
    }
    return "";
}

TEST(EncoderFault, MessagePartsInOrderThenTheTag) {
    std::ostringstream msg;
    const std::string tag =
        TagOf([&] { EncoderFail(&msg, kConfigErrorTag, "\tAMODE=", -12, " rate ", 1509750, " bps\n"); });
    EXPECT_EQ(tag, "EncoderConfigError");
    EXPECT_EQ(msg.str(), "\tAMODE=-12 rate 1509750 bps\n");
    EXPECT_EQ(TagOf([] { EncoderFail(nullptr, kOutOfMemoryTag); }), "CMyMemory::AssignMem failed");
    EXPECT_EQ(TagOf([] { EncoderFail(nullptr, kRunTimeErrorTag, "no stream to write to\n"); }), "RunTimeError");
}

TEST(EncoderFault, SIMDFlagAcceptsZeroOneAndHundredOnly) {
    const struct {
        int32_t flag;
        bool accepted;
    } cases[] = {{0, true}, {1, true}, {100, true}, {-1, false}, {2, false}, {99, false}, {101, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        std::ostringstream msg;
        DTSEncConfig cfg{};
        cfg.pMsgStream = &msg;
        cfg.nProcSIMDSupport = c.flag;
        const std::string tag = TagOf([&] { CheckSIMDFlag(cfg, "bad flag\n", kQuantizerErrorTag); });
        EXPECT_EQ(tag, c.accepted ? "" : "RunTimeErrorr");
        EXPECT_EQ(msg.str(), c.accepted ? "" : "bad flag\n");
    }
}

}  // namespace
