// DTSExportSettings: parameters, interlocks, store and load of the export's settings.
#include "dtsexportsettings.h"

#include <cstring>

#include "attributereader.h"
#include "attributevalue.h"
#include "dtsencoderprocess.h"
#include "ihostservices.h"
#include "interfaceids.h"
#include "modulestate.h"
#include "qpxeditorview.h"

using namespace Corvane;

namespace {

// Set while the interlocks run, so that the changes they make do not run them again.
bool gInterlocksRunning = false;

void storeInteger(IHostAttributes* attributes, const char* key, int64 number) {
    const AttributeValue value = AttributeValue::fromInteger(number);
    attributes->setValue(key, &value, 0);
}

}  // namespace

// Takes over the caller's reference to the process, which the destructor releases; a null process
// is allowed and leaves the parameters working alone. The 44.1 kHz header checkbox exists only
// when it is offered, so later code must cope with its absence.
DTSExportSettings::DTSExportSettings(DTSEncoderProcess* encoderProcess)
    : AudioCodecSettings(gHostContext.load()), process(encoderProcess) {
    parameters().addCheckbox(kMonitor, "Monitor");
    parameters().addCheckbox(kAddWaveHeader, "AddWaveHeader");
    if (offer44kHeader) {
        parameters().addCheckbox(kUse441SampleRate, "Use441SampleRate");
    }
    parameters().addSampleRateList();
    parameters().addCheckbox(kAddCptExtension, "AddCptExtension");
    settleStartingValues();
}

// The host's parameters start at values of its own (0 for all makes 44.1 kHz without a header):
// the interlocks hold from the start, and the effect is told the rate they give.
void DTSExportSettings::settleStartingValues() {
    if (!hasAllParameters()) {
        return;
    }
    applyInterlocks(kNoTag);
    // Only 48 kHz needs telling, as DTSEncoderProcessPlug announces 44100 Hz when it is
    // constructed.
    if (process != nullptr && at48k()) {
        process->setSampleRate(48000.0f);
    }
}

DTSExportSettings::~DTSExportSettings() {
    if (editorView != nullptr) {
        // The host may still hold the view after this object is gone. It must let go of the effect
        // before the process is released, because the effect is deleted with the process.
        static_cast<QpxEditorView*>(editorView)->detachEffect();
        editorView->release();
    }
    if (process != nullptr) {
        process->release();
    }
}

bool DTSExportSettings::hasAllParameters() const {
    auto& list = const_cast<DTSExportSettings*>(this)->parameters();
    // Relies on the tags from kMonitor to kAddCptExtension being consecutive. Only the 44.1 kHz
    // header may be missing, and only when it is not offered.
    for (int32 tag = kMonitor; tag <= kAddCptExtension; ++tag) {
        if (list.findByTag(tag) == nullptr && (tag != kUse441SampleRate || offer44kHeader)) {
            return false;
        }
    }
    return true;
}

int32 DTSExportSettings::value(int32 tag) {
    IHostParameter* parameter = parameters().findByTag(tag);
    // A parameter that does not exist reads as 0, so the interlocks see an unoffered 44.1 kHz
    // header as off; set ignores it in the same way.
    return parameter != nullptr ? parameter->getValue() : 0;
}

void DTSExportSettings::set(int32 tag, int32 newValue) {
    if (IHostParameter* parameter = parameters().findByTag(tag)) {
        parameter->setValue(newValue);
    }
}

tresult DTSExportSettings::store(IHostAttributes* attributes) {
    IHostStream* preset = createMemoryStream();
    if (preset == nullptr || attributes == nullptr) {
        if (preset != nullptr) {
            preset->release();
        }
        return kResultFailed;
    }
    if (process != nullptr) {
        // The result is not checked. If nothing was written the preset is stored as an empty
        // stream, which readState refuses on load, leaving the effect's state alone.
        process->writeState(preset);
    }
    const AttributeValue presetValue = AttributeValue::fromObject(preset);
    // Gives up the reference from createMemoryStream; from here on presetValue has to keep the
    // stream alive.
    preset->release();
    attributes->setValue("DTSEncoderPreset", &presetValue, 0);
    storeInteger(attributes, "Monitor", isOn(kMonitor) ? 1 : 0);
    storeInteger(attributes, "AddWaveHeader", isOn(kAddWaveHeader) ? 1 : 0);
    storeInteger(attributes, "AddCptExtension", isOn(kAddCptExtension) ? 1 : 0);
    if (offer44kHeader) {
        storeInteger(attributes, "Use441SampleRate", isOn(kUse441SampleRate) ? 1 : 0);
    }
    const AttributeValue rate = AttributeValue::fromFloat(at48k() ? 48000.0 : 44100.0);
    attributes->setValue("AudioSampleRate", &rate, 0);
    // This and the three values below are the same for every export, whatever the parameters say,
    // and load does not read them back.
    storeInteger(attributes, "AudioSampleSize", 32);
    storeInteger(attributes, "AudioSampleFormat", 2);
    storeInteger(attributes, "AudioFrameFormat", 0);
    storeInteger(attributes, "AudioByteOrder", 0);
    return kResultOk;
}

tresult DTSExportSettings::load(IHostAttributes* attributes) {
    if (attributes == nullptr) {
        return kResultOk;
    }
    if (auto* preset =
            static_cast<IHostStream*>(queryAttributeObject(attributes, "DTSEncoderPreset", kHostStreamIID))) {
        // The preset goes in before the stored rate, so the rate sent below is the last word to
        // the effect.
        if (process != nullptr) {
            process->readState(preset);
        }
        preset->release();
    }
    AttributeValue rate;
    if (attributes->getValue("AudioSampleRate", &rate) == kResultOk) {
        // A stored value that is no rate at all counts as 0.
        const double stored = rate.isFloat() ? rate.value.floating : 0.0;
        // NaN fails both comparisons and becomes 0 like a negative or huge number, which keeps the
        // conversion to int64 within range.
        const double hz = stored >= 0.0 && stored <= 1.0e7 ? stored : 0.0;
        if (process != nullptr) {
            process->setSampleRate(static_cast<float>(hz));
        }
        const auto whole = static_cast<int64>(hz);
        // The fraction is cut off first: 48000.4 selects entry 1, while 96000 leaves the list as
        // it is.
        if (whole == 44100 || whole == 48000) {
            set(kSampleRate, whole == 48000 ? 1 : 0);
        }
    }
    loadFlag(attributes, "Monitor", kMonitor);
    loadFlag(attributes, "AddWaveHeader", kAddWaveHeader);
    loadFlag(attributes, "AddCptExtension", kAddCptExtension);
    if (offer44kHeader) {
        loadFlag(attributes, "Use441SampleRate", kUse441SampleRate);
    }
    return kResultOk;
}

// An absent key leaves the parameter at its present value, unlike readFlagAttribute, which would
// report false. A key that holds something other than an integer switches the parameter off.
void DTSExportSettings::loadFlag(IHostAttributes* attributes, const char* key, int32 tag) {
    AttributeValue present;
    if (attributes->getValue(key, &present) == kResultOk) {
        set(tag, present.isInteger() && present.value.integer != 0 ? 1 : 0);
    }
}

tresult DTSExportSettings::parameterChanged(FUnknown* /*source*/, int32 tag) {
    // Switching the header off at 44.1 kHz moves the rate to 48 kHz. This has to happen before the
    // interlocks, which would otherwise find 44.1 kHz and switch the header on again.
    if (tag == kAddWaveHeader && !isOn(kAddWaveHeader) && !at48k()) {
        set(kSampleRate, 1);
    }
    applyInterlocks(tag);
    if (process != nullptr && tag == kSampleRate) {
        process->setSampleRate(at48k() ? 48000.0f : 44100.0f);
    }
    if (process != nullptr && tag == kAddCptExtension) {
        // Read after the interlocks, which may have undone the change: .cpt switched on at 44.1
        // kHz is set back to 0 there, so padding with zero is turned on.
        process->setPadWithZero(value(kAddCptExtension) < 1);
    }
    return kResultOk;
}

// At 44.1 kHz a header is always written and neither the 44.1 kHz header nor .cpt is on; .cpt
// stays on only at 48 kHz without a header, the 44.1 kHz header only at 48 kHz with one.
void DTSExportSettings::applyInterlocks(int32 tag) {
    // The flag belongs to the file, not to the object, so it holds back the interlocks of every
    // settings object while one of them runs.
    if (gInterlocksRunning) {
        return;
    }
    gInterlocksRunning = true;
    // Read before anything is changed, whereas the 44.1 kHz header is read after the .cpt branch
    // may have cleared it. Switching .cpt on at 48 kHz with both others on thus clears those two
    // and keeps .cpt.
    const bool cpt = isOn(kAddCptExtension);
    if (tag == kAddCptExtension && cpt) {
        set(kAddWaveHeader, 0);
        set(kUse441SampleRate, 0);
    }
    const bool rate44k = !at48k();
    bool use441 = isOn(kUse441SampleRate);
    // The option just switched on wins where the rate allows it: at 48 kHz the 44.1 kHz header
    // brings the wave header with it, and the last step then drops .cpt. At 44.1 kHz it is cleared
    // again below.
    if (tag == kUse441SampleRate && use441) {
        set(kAddWaveHeader, 1);
    }
    if (rate44k) {
        set(kAddWaveHeader, 1);
    }
    const bool header = isOn(kAddWaveHeader);
    if (use441 && (!header || rate44k)) {
        set(kUse441SampleRate, 0);
        use441 = false;
    }
    if (cpt && (header || use441 || rate44k)) {
        set(kAddCptExtension, 0);
    }
    gInterlocksRunning = false;
}

tresult DTSExportSettings::testCondition(const char* name) {
    // The condition depends only on whether the 44.1 kHz header is offered, not on the current
    // state of any checkbox. A null or unfamiliar name gives kResultFalse.
    return name != nullptr && std::strcmp(name, "asWaveFile") == 0 && offer44kHeader ? kResultOk : kResultFalse;
}

tresult DTSExportSettings::createView(const char* name, void* unused, IPlugView** out) {
    if (out != nullptr && process != nullptr && name != nullptr && std::strcmp(name, "EncoderView") == 0) {
        // One editor view is made on first demand and shared by later calls. Its initial reference
        // stays with this object until the destructor, and each caller gets one of its own. If the
        // view cannot be made, the base class answers instead.
        if (editorView == nullptr) {
            editorView = process->createEditorView();
        }
        if (editorView != nullptr) {
            editorView->addRef();
            *out = editorView;
            return kResultOk;
        }
    }
    return AudioCodecSettings::createView(name, unused, out);
}
