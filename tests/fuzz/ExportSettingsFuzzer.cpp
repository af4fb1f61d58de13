// Fuzz target: the export handler's stored settings read back from the host's attribute list
// (DTSExportSettings::load), each key absent or of any type, the preset a memory stream, another
// object, or a stream whose answers come from the input; the real effect behind the settings. What
// load keeps must survive a store, a load into new settings and a second store unchanged.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DTSEncoderEffect.h"
#include "EffectEntry.h"
#include "FuzzInput.h"
#include "attributevalue.h"
#include "dtsencoderprocessplug.h"
#include "dtsexportsettings.h"
#include "effecthosting.h"
#include "handlerrecords.h"
#include "interfaceids.h"
#include "ipluginterfaces.h"
#include "hostattributes.h"
#include "hostcontext.h"
#include "hoststreams.h"
#include "qpxeffect.h"

using namespace Corvane;
using modulehost::HostAttributes;

namespace {

// The keys fill may set. AudioSampleFormat, AudioFrameFormat and AudioByteOrder appear in
// StoredIntegers but not here, so the first load finds them absent in every run.
const char* const Keys[] = {"DTSEncoderPreset", "AudioSampleRate",  "Monitor",        "AddWaveHeader",
                            "AddCptExtension",  "Use441SampleRate", "AudioSampleSize"};
// Read back as integers by expectSame. The sample rate and the preset are missing here because
// they are compared as a double and as bytes.
const char* const StoredIntegers[] = {"Monitor",         "AddWaveHeader",     "AddCptExtension",  "Use441SampleRate",
                                      "AudioSampleSize", "AudioSampleFormat", "AudioFrameFormat", "AudioByteOrder"};
// For an int64 table, choose takes its raw values through i32, so they stay in the 32-bit range.
// Anything wider can only come from a table entry.
constexpr int64 Integers[] = {0, 1, 2, -1, 44100, 48000};
constexpr double Floats[] = {44100.0, 48000.0, 96000.0, 0.0, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                             44100.9};
// 1 << 31 is one more than the largest int32, and 1 << 40 has all its low 32 bits zero, so a
// reader that narrows the size sees a negative number or 0.
constexpr int64 EndAnswers[] = {-2, 0, -1, int64{1} << 31, int64{1} << 40, 1};  // -2: the stream's size
constexpr tresult Results[] = {kResultOk, kResultFalse, kResultFailed};
// Added to the true byte count in read: with 2 bytes given and an offset of 1, the reader is told
// 3.
constexpr int32 DoneOffsets[] = {0, 1, -1, 1 << 20, -(1 << 20)};
constexpr size_t MaxText = 40;

// A host stream whose seek and read answers come from the input: the size it claims, result
// codes, and byte counts that need not match what it gave.
class ScriptedStream : public FObject, public IHostStream {
public:
    // The bytes are moved into data before the body runs, so the -2 case can take the real size
    // from data. The reader is used only here, so the stream's answers are fixed from then on.
    ScriptedStream(std::vector<uint8> bytes, FuzzInput& in) : data(std::move(bytes)) {
        const int64 end = in.choose(EndAnswers);
        endAnswer = end == -2 ? static_cast<int64>(data.size()) : end;
        seekResult = in.choose(Results);
        readResult = in.choose(Results);
        doneOffset = in.choose(DoneOffsets);
    }

    // The interface pointer is handed out as IHostStream because the class has two bases. Other
    // ids, and a null out, go to the base class.
    tresult queryInterface(const uint8 iid[16], void** out) override {
        if (out != nullptr && isSameTUID(iid, kHostStreamIID))
            return answerInterface(static_cast<IHostStream*>(this), out);
        return FObject::queryInterface(iid, out);
    }
    // addRef and release forward to FObject, so references taken through either base share one
    // count.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Gives what is left, up to size. With 10 bytes, position 8 and size 5, available is 2 and n
    // is 2. Past the end or for a negative size n is 0. The bytes are copied and the position
    // moves even when readResult reports a failure.
    tresult read(void* buffer, int32 size, int32* done) override {
        const int64 available = std::max<int64>(0, static_cast<int64>(data.size()) - position);
        const int64 n = std::clamp<int64>(size, 0, available);
        if (buffer != nullptr && n > 0)
            std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
        position += n;
        // The sum is made in 64 bits and clamped, so a large raw offset cannot wrap when it is
        // narrowed to int32.
        if (done != nullptr)
            *done = static_cast<int32>(std::clamp<int64>(n + doneOffset, INT32_MIN, INT32_MAX));
        return readResult;
    }
    tresult write(const void*, int32, int32* done) override {
        if (done != nullptr)
            *done = 0;
        return kResultFailed;
    }
    // The position moves whatever seekResult says. For kSeekEnd the answer is endAnswer and not
    // the position: with 100 bytes and an answer of 1 << 40, the stream stands at 100, which is
    // also what tell reports.
    tresult seek(int64 to, int32 mode, int64* result) override {
        position = mode == kSeekEnd ? static_cast<int64>(data.size()) + to : mode == kSeekCurrent ? position + to : to;
        if (result != nullptr)
            *result = mode == kSeekEnd ? endAnswer : position;
        return seekResult;
    }
    tresult tell(int64* at) override {
        if (at != nullptr)
            *at = position;
        return kResultOk;
    }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; its life ends
    // through release.
    ~ScriptedStream() override = default;

    std::vector<uint8> data;
    int64 position = 0;
    int64 endAnswer = 0;
    tresult seekResult = kResultOk;
    tresult readResult = kResultOk;
    int32 doneOffset = 0;
};

// The host side, made once: a context the handler is connected to.
void connectHandler() {
    // A static local, so the lambda runs on the first call only. Neither the handler nor the
    // context is released here; both last as long as the process.
    static IAudioFileHandler* handler = [] {
        auto* h = static_cast<IAudioFileHandler*>(createDTSFileHandler(nullptr));
        require(h != nullptr, "no handler");
        auto* context = new modulehost::HostContext();
        require(h->connectHost(static_cast<IHostContext*>(context)) == kResultOk, "the handler refused the host");
        return h;
    }();
    (void)handler;
}

// What DTSFileHandler::createSettings makes, with the effect linked in rather than loaded.
DTSExportSettings* makeSettings() {
    // The record must get its Open call before it is wrapped. The instance count is raised by hand
    // here, once for each settings object made. The target later releases only the settings, not
    // the plug, effect or record inside them.
    EffectRecord* record = startEffect(handleHostRequest, createEffectInstance);
    require(record != nullptr, "the entry gave no effect");
    record->dispatcher(record, static_cast<int32_t>(EffectOpcode::Open), 0, 0, nullptr, 0.0f);
    ++gEffectModule.openInstances;
    auto* settings = new DTSExportSettings(new DTSEncoderProcessPlug(new QpxEffect(record)));
    require(settings->hasAllParameters(), "the settings lack a parameter");
    return settings;
}

// Returns an object with one reference, which the caller must give back. The length is read first,
// at most 65535, and bytes cuts it to what the input still has. The third kind reads these bytes
// too, but drops them.
FUnknown* makeObject(FuzzInput& in, uint8_t kind) {
    std::vector<uint8> bytes = in.bytes(in.u16());
    if (kind == 0) {
        auto* stream = new modulehost::MemoryStream();
        stream->write(bytes.data(), static_cast<int32>(bytes.size()), nullptr);
        return static_cast<IHostStream*>(stream);
    }
    if (kind == 1)
        return static_cast<IHostStream*>(new ScriptedStream(std::move(bytes), in));
    return static_cast<IHostAttributes*>(new HostAttributes());  // an object that is no stream
}

// Values 5 and 6 both fall to the default, so objects get two of the seven choices; a byte of 13
// gives 6, an object. Once the input has run out, byte gives 0 and the remaining keys stay absent.
void fill(HostAttributes& list, FuzzInput& in) {
    for (const char* key : Keys) {
        switch (in.byte() % 7) {
        case 0: break;
        case 1: list.setInteger(key, in.choose(Integers)); break;
        case 2: list.setFloat(key, in.choose(Floats)); break;
        case 3: list.setText(key, in.text(MaxText).c_str()); break;
        case 4: {
            // A value of the object type whose pointer is null, which is a different case from an
            // absent key.
            const AttributeValue none = AttributeValue::fromObject(nullptr);
            list.setValue(key, &none, 0);
            break;
        }
        default: {
            FUnknown* object = makeObject(in, in.byte() % 3);
            list.setObject(key, object);
            // Gives back the creator's reference; from here the object lives on what the list
            // holds.
            object->release();
        }
        }
    }
}

// Call this only on lists that store wrote. The static_cast to MemoryStream checks nothing, and a
// list made by fill may hold a ScriptedStream under the same key.
std::vector<uint8> presetBytes(HostAttributes& list) {
    FUnknown* object = list.object("DTSEncoderPreset");
    require(object != nullptr, "store wrote no preset");
    void* stream = nullptr;
    require(object->queryInterface(kHostStreamIID.data(), &stream) == kResultOk, "the stored preset is no stream");
    auto* memory = static_cast<modulehost::MemoryStream*>(static_cast<IHostStream*>(stream));
    // Copied before the release, which gives back the reference queryInterface added. The pointer
    // from object() is not released, as it is only borrowed.
    std::vector<uint8> bytes = memory->bytes();
    memory->release();
    return bytes;
}

// The caller owns the returned list and must release it.
HostAttributes* stored(DTSExportSettings& settings) {
    auto* list = new HostAttributes();
    require(settings.store(list) == kResultOk, "store failed");
    return list;
}

void expectSame(HostAttributes& first, HostAttributes& second) {
    for (const char* key : StoredIntegers)
        require(first.integer(key) == second.integer(key), "a stored flag changed");
    // A NaN is unequal to itself, so this also fails if load keeps a NaN rate and store writes it
    // out.
    require(first.floating("AudioSampleRate") == second.floating("AudioSampleRate"), "the stored rate changed");
    require(presetBytes(first) == presetBytes(second), "the stored preset changed");
}

}  // namespace

// The data goes from list to settings, to first, to again, to second. The comparison is between
// first and second, not with list, because load may drop or replace what the input held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    connectHandler();
    FuzzInput in(data, size);
    auto* list = new HostAttributes();
    fill(*list, in);
    DTSExportSettings* settings = makeSettings();
    require(settings->load(list) == kResultOk, "load failed");
    HostAttributes* first = stored(*settings);
    DTSExportSettings* again = makeSettings();
    // The result is not checked here; values lost in this load show up as a difference in
    // expectSame.
    again->load(first);
    HostAttributes* second = stored(*again);
    expectSame(*first, *second);
    for (FUnknown* object : {static_cast<FUnknown*>(static_cast<IHostAttributes*>(second)),
                             static_cast<FUnknown*>(static_cast<IHostAttributes*>(first)),
                             static_cast<FUnknown*>(static_cast<IHostAttributes*>(list))})
        object->release();
    again->release();
    settings->release();
    return 0;
}
