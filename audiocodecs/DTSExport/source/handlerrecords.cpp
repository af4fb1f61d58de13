// Constant records, built before any code of the handler runs.
#include "handlerrecords.h"

#include <new>

#include "dtsfilehandler.h"

using namespace Corvane;

namespace {

// Describes the handler to the host through three constant records (file type, factory and class)
// and creates handler instances. Each record starts zeroed and is filled at compile time, and the
// accessors return references to static storage, so callers have nothing to free.
constexpr int32 kDTSFileHandlerReserved9 = 20;
constexpr int32 kManyInstances = 0x7FFFFFFF;
constexpr int32 kClassFlags = 4;

constexpr ClassInfoExRecord makeClassInfo() {
    ClassInfoExRecord record{};
    for (std::size_t i = 0; i < kDTSFileHandlerClassId.size(); ++i) {
        record.info.classId[i] = kDTSFileHandlerClassId[i];
    }
    record.info.cardinality = kManyInstances;
    return record;
}

// Leaves at least the last char of the field untouched, so the text ends in a zero only because
// the record was zeroed before. In a field of 4 chars "dts" fills 0 to 2 and char 3 stays zero; a
// longer text is cut to 3.
template <std::size_t N>
constexpr void copyText(char (&field)[N], const char* text) {
    for (std::size_t i = 0; i + 1 < N && text[i] != '\0'; ++i) {
        field[i] = text[i];
    }
}

constexpr FileTypeRecord kFileType = [] {
    FileTypeRecord record{};
    copyText(record.extension, "dts");
    copyText(record.name, "DTS File");
    return record;
}();

constexpr FactoryInfoRecord kFactoryInfo = [] {
    FactoryInfoRecord record{};
    copyText(record.vendor, "Tavelo Audio");
    copyText(record.url, "http://www.tavelo-audio.example");
    copyText(record.email, "mailto:support@tavelo-audio.example");
    return record;
}();

constexpr ClassInfoExRecord kClassInfo = [] {
    ClassInfoExRecord record = makeClassInfo();
    copyText(record.info.category, "AudioFileHandler");
    copyText(record.info.name, "DTS File Handler");
    record.classFlags = kClassFlags;
    copyText(record.version, "1.0.2.187");
    copyText(record.sdkVersion, "1.0");
    return record;
}();

}  // namespace

const FileTypeRecord& handlerFileType() {
    return kFileType;
}

const FactoryInfoRecord& handlerFactoryInfo() {
    return kFactoryInfo;
}

const ClassInfoExRecord& dtsFileHandlerClassInfo() {
    return kClassInfo;
}

FUnknown* createDTSFileHandler(void* /*context*/) {
    // kFileType lives as long as the module, so the handler can refer to it at any time. Null is
    // returned when memory runs out.
    auto* handler = new (std::nothrow) DTSFileHandler(kFileType, kDTSFileHandlerReserved9);
    return handler != nullptr ? static_cast<IAudioFileHandler*>(handler) : nullptr;
}
