// The plug-in framework's programs: the program store, its chunk forms and the default bank.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "EffectChunk.h"
#include "HostInput.h"
#include "PluginEffect.h"

namespace {

// Keeps the effect's programs as bytes in the program store and moves them to and from the live
// parameter model. buildPrograms lays out the store from the model's value sizes, so the
// parameters must be defined before it runs. storeProgram and loadProgram are the two directions,
// and setProgram joins them so that edits to the outgoing program are kept. Chunks use the store's
// own bytes: getChunk refreshes the current program and hands out a pointer, while setChunk
// overwrites the bytes and reloads. A default bank in hexadecimal text takes the same route
// through setChunk.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two characters per byte; false when a character is no hexadecimal digit.
bool decodeHex(const char* text, std::vector<uint8_t>& bytes) {
    // The size of bytes sets how much is read, so the text must hold twice as many characters.
    // "3F" gives 3 * 16 + 15 = 63.
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

}  // namespace

void PluginEffect::buildPrograms() {
    if (!parameterModel_)
        return;
    // The store never covers more parameters than the model has: 16 requested with 10 defined
    // gives 10.
    int32_t stored = std::min(programs_.storedParameterCount(), parameterModel_->count());
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < stored; ++i)
        sizes.push_back(parameterModel_->valueSize(i));
    programs_.build(sizes);
    for (int32_t p = 0; p < programs_.programCount(); ++p) {
        // Each program starts as a snapshot of the model's present values.
        storeProgram(p);
        std::snprintf(programs_.name(p), EffectChunk::NameLength, "Init %d", p + 1);
    }
    // Comes after the loop because a default bank replaces both the values and the names written
    // there.
    loadDefaultBank();
    if (editor_)
        setProgram(0);
}

void PluginEffect::storeProgram(int32_t program) {
    if (!parameterModel_ || !programs_.validProgram(program))
        return;
    for (int32_t i = 0; i < programs_.storedParameterCount(); ++i) {
        uint8_t* slot = programs_.value(program, i);
        if (parameterModel_->isData(i)) {
            parameterModel_->getData(i, slot, programs_.valueSize(i), 0);
            // The swap works on the copy in the slot, so the model's own block keeps its byte
            // order.
            swapBytes32Array(slot, programs_.valueSize(i));
        } else {
            // The slot gets a normalised value for host parameters and a plain one for the rest,
            // the same split loadableValue uses for its limits.
            EffectChunk::storeFloat(slot, getParameter(i));
        }
    }
}

// A stored value that is not finite gives the default; one outside its range is clamped.
float PluginEffect::loadableValue(int32_t index, float stored) const {
    const ParameterRecord* r = parameterModel_->record(index);
    bool normalised = index < hostParameterCount_;
    // Sorting the limits lets a reversed range work: a minimum of 10 and a maximum of -10 give low
    // -10 and high 10.
    float low = normalised ? 0.0f : std::fmin(r->minimum, r->maximum);
    float high = normalised ? 1.0f : std::fmax(r->minimum, r->maximum);
    // This must come before the clamp, because fmax returns its other operand for NaN and would
    // quietly turn it into low.
    if (!std::isfinite(stored))
        return normalised ? parameterModel_->getDefaultNormalized(index) : r->defaultValue;
    return std::fmin(std::fmax(stored, low), high);
}

void PluginEffect::loadProgram(int32_t program) {
    if (!parameterModel_ || !programs_.validProgram(program))
        return;
    ++parameterModel_->programLoadDepth;
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < programs_.storedParameterCount(); ++i) {
        const uint8_t* slot = programs_.value(program, i);
        int32_t size = programs_.valueSize(i);
        if (parameterModel_->isData(i)) {
            // The bytes are swapped in a copy, since swapping them in the slot would alter the
            // stored program.
            data.assign(slot, slot + size);
            swapBytes32Array(data.data(), size);
            parameterModel_->setData(i, data.data(), size, 0);
            if (editor_)
                editor_->programParameterLoaded(i, data.data(), size, 0);
        } else {
            // Going through setParameter rounds host values to their steps and tells the editor,
            // just as a host change would.
            setParameter(i, loadableValue(i, EffectChunk::loadFloat(slot)));
        }
    }
    if (parameterModel_->programLoadDepth > 0)
        --parameterModel_->programLoadDepth;
}

void PluginEffect::setProgram(int32_t program) {
    if (!programs_.validProgram(program))
        return;
    // Edits live only in the model until this call, so storing must come before loading. Choosing
    // the current program again stores it and loads it back.
    storeProgram(currentProgram_);
    loadProgram(program);
    currentProgram_ = program;
}

void PluginEffect::setProgramName(char* text) {
    if (text && programs_.validProgram(currentProgram_))
        HostInput::copyText(programs_.name(currentProgram_), EffectChunk::NameLength, text);
}

void PluginEffect::getProgramName(char* buffer) {
    getProgramNameByIndex(buffer, currentProgram_);
}

void PluginEffect::getProgramNameByIndex(char* buffer, int32_t program) {
    HostInput::copyText(buffer, HostInput::NameLength, programs_.validProgram(program) ? programs_.name(program) : "");
}

int32_t PluginEffect::getChunk(void** data, bool isProgram) {
    if (!data)
        return 0;
    *data = nullptr;
    if (!programs_.validProgram(currentProgram_))
        return 0;
    // Brings the current program up to date first; the other programs hold what was last stored or
    // loaded into them. The pointer handed out refers to the store's memory, so the caller must
    // not free it.
    storeProgram(currentProgram_);
    *data = isProgram ? programs_.program(currentProgram_) : programs_.bank();
    return isProgram ? programs_.programSize() : programs_.bankSize();
}

// A longer chunk is cut to the store, a shorter one replaces only its own length.
int32_t PluginEffect::setChunk(void* data, int32_t size, bool isProgram) {
    if (!data || size < 0 || !programs_.validProgram(currentProgram_))
        return 0;
    uint8_t* target = isProgram ? programs_.program(currentProgram_) : programs_.bank();
    int32_t capacity = isProgram ? programs_.programSize() : programs_.bankSize();
    std::memcpy(target, data, static_cast<size_t>(std::min(size, capacity)));
    // The copied bytes may contain names without an end, and later readers treat them as C
    // strings.
    programs_.terminateNames();
    // Only the current program reaches the model now; the others are read when they are chosen.
    loadProgram(currentProgram_);
    return 0;
}

void PluginEffect::loadDefaultBank() {
    const char* text = defaultBankText();
    // The text must have exactly two digits for each byte of the bank; with any other length the
    // programs stay as they are.
    if (!text || !programs_.built() || std::strlen(text) != 2 * static_cast<size_t>(programs_.bankSize()))
        return;
    std::vector<uint8_t> bank(static_cast<size_t>(programs_.bankSize()));
    // Decoding goes into a separate buffer, so one bad digit leaves the store untouched.
    if (decodeHex(text, bank))
        setChunk(bank.data(), programs_.bankSize(), false);
}
