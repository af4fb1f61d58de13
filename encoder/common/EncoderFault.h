// The encoder library's one way to fail: the message on the caller's stream, then a thrown text tag.
#pragma once

#include <cstdint>
#include <ostream>

#include "DTSEncLib.h"

// The tags, thrown as non-constant character pointers (callers catch char*).
inline constexpr const char* kConfigErrorTag = "EncoderConfigError";           // the configuration cannot be served
inline constexpr const char* kStreamBusyTag = "EncoderStreamBusy";             // another stream of the process is open
inline constexpr const char* kRunTimeErrorTag = "RunTimeError";                // a fault while encoding a block
inline constexpr const char* kQuantizerErrorTag = "RunTimeErrorr";             // the quantiser's own spelling
inline constexpr const char* kOutOfMemoryTag = "CMyMemory::AssignMem failed";  // thrown without a message

// Writes the message parts in order to pMsgStream (when there is one), then throws the tag.
template <typename... Parts>
[[noreturn]] void EncoderFail(std::ostream* pMsgStream, const char* pTag, const Parts&... parts) {
    if constexpr (sizeof...(parts) > 0) {
        if (pMsgStream != nullptr)
            (*pMsgStream << ... << parts);
    }
    throw const_cast<char*>(pTag);
}

// nProcSIMDSupport must be 0, 1 or 100 (all three run the same arithmetic); another value fails.
inline void CheckSIMDFlag(const DTSEncConfig& cfg, const char* pMessage, const char* pTag) {
    const int32_t nFlag = cfg.nProcSIMDSupport;
    if (nFlag != 0 && nFlag != 1 && nFlag != 100)
        EncoderFail(cfg.pMsgStream, pTag, pMessage);
}
