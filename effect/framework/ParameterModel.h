// The table of an effect's parameters: values, ranges, texts, data blocks and change tracking.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Pairs a plain record for each parameter with the class that owns the records and their data
// blocks. Access comes in three forms: set writes, get reads, and take reads and lowers the change
// mark. A value can be handled as plain, in the parameter's own units, or normalised over its
// minimum and maximum. The methods that write, read, mark or define are virtual, while range
// conversion and most queries are fixed.
struct ParameterRecord {
    int32_t index = -1;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.1f;
    char name[64] = {};
    char label[64] = {};
    int32_t styleClass = -1;
    int32_t notify = 1;
    // At 4 the value is the float in the record; above 4 the model allocates a block of this many
    // bytes.
    int32_t valueSize = 4;
    int32_t trackCount = 0;
    float defaultValue = 0.0f;
    // Starts at 1, so a newly defined parameter counts as news to its first reader.
    int32_t changed = 1;
    // Derived from the range on definition, as is stepCount; changing minimum or maximum alone
    // would leave both stale.
    float scale = 1.0f;
    float stepCount = 100.0f;
    int32_t controlTag = -1;
};

class ParameterModel {
public:
    explicit ParameterModel(int32_t count);
    virtual ~ParameterModel() = default;
    ParameterModel(const ParameterModel&) = delete;
    ParameterModel& operator=(const ParameterModel&) = delete;

    virtual void setValue(int32_t index, float plain);
    virtual float takeValue(int32_t index);
    virtual float getValue(int32_t index);
    virtual void setNormalized(int32_t index, float normalized);
    virtual float takeNormalized(int32_t index);
    virtual float getNormalized(int32_t index);
    virtual void setData(int32_t index, const void* source, int32_t size, int32_t base);
    virtual void takeData(int32_t index, void* destination, int32_t size, int32_t base);
    virtual void getData(int32_t index, void* destination, int32_t size, int32_t base);
    virtual void markChanged(int32_t index);
    virtual void clearChanged(int32_t index);
    virtual void defineParameter(int32_t index, float defaultValue, float minimum, float maximum, float step,
                                 const char* label, const char* name, int32_t styleClass, int32_t notify,
                                 int32_t valueSize);
    virtual void defineParameterRecord(ParameterRecord record);

    bool isChanged(int32_t index) const;
    void clearAllChanged();
    void resetChanged();
    float normalize(int32_t index, float plain) const;
    float denormalize(int32_t index, float normalized) const;
    float getDefaultNormalized(int32_t index) const;
    void redefineParameters(const ParameterRecord* records, int32_t n, bool keepValues);
    bool isData(int32_t index) const;
    int32_t valueSize(int32_t index) const;
    void setControlTag(int32_t index, int32_t tag);
    int32_t getTrackCount(int32_t index) const;
    int32_t getStyleClass(int32_t index) const;
    float getStepCount(int32_t index) const;

    int32_t count() const { return count_; }
    int32_t changedCount() const;
    // The record of a parameter, or null for a bad index.
    const ParameterRecord* record(int32_t index) const;

    // The editor sets these on its thread and the effect reads them while it processes.
    std::atomic<bool> editorTouched{true};
    std::atomic<int16_t> editorUpdateDepth{0};
    std::atomic<int16_t> programLoadDepth{0};

private:
    bool valid(int32_t index) const { return index >= 0 && index < count_; }
    // Does no range check, so valid must have passed first.
    bool notifies(int32_t index) const { return records_[static_cast<size_t>(index)].notify != 0; }
    uint8_t* blockAt(int32_t index, int32_t& size, int32_t base) const;

    using Lock = std::lock_guard<std::recursive_mutex>;

    // A host sets values from any thread (automation on its audio thread, programs, chunks and the
    // editor on its user-interface thread) while the processor takes them on the audio thread:
    // values, change marks, the changed count and the data blocks are used under this lock, so that
    // a take and its clearing of the mark are one step and a set after it marks the value again.
    mutable std::recursive_mutex values_;
    // Declared before the two vectors because the constructor sizes both from it.
    int32_t count_;
    std::vector<ParameterRecord> records_;
    std::vector<std::unique_ptr<uint8_t[]>> storage_;
    int32_t changedCount_ = 0;
};
