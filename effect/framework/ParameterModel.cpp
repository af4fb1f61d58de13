// The table of an effect's parameters: values, ranges, texts, data blocks and change tracking.
#include "ParameterModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "HostInput.h"

// Holds one record per parameter index and, for values larger than four bytes, a separate byte
// block at the same index. Writes through setValue or setData raise a change mark when the
// record's notify is set, and the take methods read and then lower that mark, so a reader can poll
// for news. Normalised values pass through normalize and denormalize, which rely on the scale and
// stepCount worked out by defineParameterRecord. A negative count gives an empty model in which no
// index is valid.
ParameterModel::ParameterModel(int32_t count)
    : count_(std::max(count, 0)), records_(static_cast<size_t>(count_)), storage_(static_cast<size_t>(count_)) {}

const ParameterRecord* ParameterModel::record(int32_t index) const {
    return valid(index) ? &records_[static_cast<size_t>(index)] : nullptr;
}

void ParameterModel::setValue(int32_t index, float plain) {
    Lock lock(values_);
    if (!valid(index))
        return;
    records_[static_cast<size_t>(index)].value = plain;
    if (notifies(index))
        markChanged(index);
}

float ParameterModel::getValue(int32_t index) {
    Lock lock(values_);
    return valid(index) ? records_[static_cast<size_t>(index)].value : 0.0f;
}

float ParameterModel::takeValue(int32_t index) {
    Lock lock(values_);
    if (!valid(index))
        return 0.0f;
    float value = getValue(index);
    if (notifies(index))
        clearChanged(index);
    return value;
}

void ParameterModel::setNormalized(int32_t index, float normalized) {
    if (valid(index))
        setValue(index, denormalize(index, normalized));
}

float ParameterModel::getNormalized(int32_t index) {
    return valid(index) ? normalize(index, getValue(index)) : 0.0f;
}

float ParameterModel::takeNormalized(int32_t index) {
    return valid(index) ? normalize(index, takeValue(index)) : 0.0f;
}

// The part of a data block that an access may touch; null when there is none.
uint8_t* ParameterModel::blockAt(int32_t index, int32_t& size, int32_t base) const {
    // Parameters of four bytes or fewer have no block, so data calls on them copy nothing.
    if (!valid(index) || !storage_[static_cast<size_t>(index)])
        return nullptr;
    int32_t blockSize = valueSize(index);
    if (base < 0 || base >= blockSize)
        return nullptr;
    // Size is passed by reference and comes back as the length to copy. Zero asks for the whole
    // block and is then cut to what follows base: with a block of 16 and base 12, size becomes 16
    // and then 4. A negative size ends in null.
    if (size == 0)
        size = blockSize;
    size = std::min(size, blockSize - base);
    return size > 0 ? storage_[static_cast<size_t>(index)].get() + base : nullptr;
}

void ParameterModel::setData(int32_t index, const void* source, int32_t size, int32_t base) {
    Lock lock(values_);
    uint8_t* block = blockAt(index, size, base);
    if (!block || !source)
        return;
    std::memcpy(block, source, static_cast<size_t>(size));
    if (notifies(index))
        markChanged(index);
}

void ParameterModel::getData(int32_t index, void* destination, int32_t size, int32_t base) {
    Lock lock(values_);
    uint8_t* block = blockAt(index, size, base);
    if (block && destination)
        std::memcpy(destination, block, static_cast<size_t>(size));
}

void ParameterModel::takeData(int32_t index, void* destination, int32_t size, int32_t base) {
    Lock lock(values_);
    if (!valid(index))
        return;
    getData(index, destination, size, base);
    if (notifies(index))
        clearChanged(index);
}

void ParameterModel::markChanged(int32_t index) {
    Lock lock(values_);
    if (!valid(index) || records_[static_cast<size_t>(index)].changed)
        return;
    records_[static_cast<size_t>(index)].changed = 1;
    ++changedCount_;
}

void ParameterModel::clearChanged(int32_t index) {
    Lock lock(values_);
    if (!valid(index) || !records_[static_cast<size_t>(index)].changed)
        return;
    records_[static_cast<size_t>(index)].changed = 0;
    if (changedCount_ > 0)
        --changedCount_;
}

int32_t ParameterModel::changedCount() const {
    Lock lock(values_);
    return changedCount_;
}

bool ParameterModel::isChanged(int32_t index) const {
    Lock lock(values_);
    return valid(index) && records_[static_cast<size_t>(index)].changed != 0;
}

void ParameterModel::clearAllChanged() {
    Lock lock(values_);
    for (int32_t i = 0; i < count_; ++i)
        clearChanged(i);
    changedCount_ = 0;
}

void ParameterModel::resetChanged() {
    Lock lock(values_);
    clearAllChanged();
    for (int32_t i = 0; i < count_; ++i)
        if (notifies(i))
            markChanged(i);
}

void ParameterModel::defineParameter(int32_t index, float defaultValue, float minimum, float maximum, float step,
                                     const char* label, const char* name, int32_t styleClass, int32_t notify,
                                     int32_t valueSize) {
    // Fields that are not set here keep the record's initialisers, so defining a parameter again
    // through this method returns trackCount to 0 and controlTag to -1. The scale and stepCount
    // are filled in by defineParameterRecord.
    ParameterRecord record;
    record.index = index;
    record.value = defaultValue;
    record.defaultValue = defaultValue;
    record.minimum = minimum;
    record.maximum = maximum;
    record.step = step;
    HostInput::copyText(record.label, sizeof record.label, label);
    HostInput::copyText(record.name, sizeof record.name, name);
    record.styleClass = styleClass;
    record.notify = notify;
    record.valueSize = valueSize;
    defineParameterRecord(record);
}

// A record with an index outside the model has no place and is ignored; an empty range gets
// scale 0, so that normalised values of such a parameter are 0 and it always denormalises to its minimum.
void ParameterModel::defineParameterRecord(ParameterRecord record) {
    Lock lock(values_);
    if (!valid(record.index))
        return;
    auto slot = static_cast<size_t>(record.index);
    float range = record.maximum - record.minimum;
    record.scale = range != 0.0f ? 1.0f / range : 0.0f;
    record.stepCount = record.step > 0.0f ? range / record.step : 0.0f;
    record.name[sizeof record.name - 1] = '\0';
    record.label[sizeof record.label - 1] = '\0';
    records_[slot] = record;
    storage_[slot].reset();
    if (record.valueSize > 4)
        storage_[slot] = std::make_unique<uint8_t[]>(static_cast<size_t>(record.valueSize));
    if (record.notify)
        ++changedCount_;
}

float ParameterModel::normalize(int32_t index, float plain) const {
    if (!valid(index))
        return 0.0f;
    const ParameterRecord& r = records_[static_cast<size_t>(index)];
    // Nothing is clamped here: a plain value outside the range gives a result outside 0 to 1.
    return (plain - r.minimum) * r.scale;
}

float ParameterModel::denormalize(int32_t index, float normalized) const {
    if (!valid(index))
        return 0.0f;
    const ParameterRecord& r = records_[static_cast<size_t>(index)];
    // A continuous parameter, an empty range and a reversed range all take this linear path.
    if (r.stepCount <= 0.0f)
        return r.minimum + (r.maximum - r.minimum) * normalized;
    // Rounds to the nearest step: for 0 to 10 in steps of 2, stepCount is 5, and 0.33 gives
    // floor(1.65 + 0.5) = 2 steps, so 4.
    float v = std::floor(normalized * r.stepCount + 0.5f) * r.step + r.minimum;
    // A result closer to zero than one step becomes exactly 0, which removes rounding residue on a
    // grid that passes through zero.
    return std::fabs(v) < r.step ? 0.0f : v;
}

float ParameterModel::getDefaultNormalized(int32_t index) const {
    return valid(index) ? normalize(index, records_[static_cast<size_t>(index)].defaultValue) : 0.0f;
}

void ParameterModel::redefineParameters(const ParameterRecord* records, int32_t n, bool keepValues) {
    Lock lock(values_);
    if (!records)
        return;
    for (int32_t i = 0; i < std::min(n, count_); ++i) {
        ParameterRecord record = records[i];
        if (!keepValues || !valid(record.index)) {
            defineParameterRecord(record);
            continue;
        }
        record.value = takeValue(record.index);
        int32_t size = valueSize(record.index);
        std::vector<uint8_t> saved(static_cast<size_t>(size));
        takeData(record.index, saved.data(), size, 0);
        bool hadData = storage_[static_cast<size_t>(record.index)] != nullptr;
        defineParameterRecord(record);
        if (hadData)
            setData(record.index, saved.data(), size, 0);
    }
}

bool ParameterModel::isData(int32_t index) const {
    return valid(index) && records_[static_cast<size_t>(index)].valueSize != 4;
}

int32_t ParameterModel::valueSize(int32_t index) const {
    return valid(index) ? std::max(records_[static_cast<size_t>(index)].valueSize, 0) : 0;
}

void ParameterModel::setControlTag(int32_t index, int32_t tag) {
    if (valid(index))
        records_[static_cast<size_t>(index)].controlTag = tag;
}

int32_t ParameterModel::getTrackCount(int32_t index) const {
    // The -1 tells a bad index from a parameter whose track count is 0.
    return valid(index) ? records_[static_cast<size_t>(index)].trackCount : -1;
}

int32_t ParameterModel::getStyleClass(int32_t index) const {
    return valid(index) ? records_[static_cast<size_t>(index)].styleClass : -1;
}

float ParameterModel::getStepCount(int32_t index) const {
    return valid(index) ? records_[static_cast<size_t>(index)].stepCount : 0.0f;
}
