// Second layer of the effect interface: requests 25 to 68 and the further host requests.
#pragma once

#include "EffectBase.h"

// Extends the base effect with hooks for the second range of requests and with wrappers for
// further host requests. A request enters through dispatch, which picks the hook, and the hook's
// result becomes the host's answer; the defaults let a derived class override just what it
// supports. The wrappers run in the opposite direction and rest on sendHost, so without a host the
// bool wrappers declared here give false and the integer ones 0. Both directions share the editor,
// the record's flags and the stored rate and block size with the base class.
class EffectBaseExt : public EffectBase {
public:
    EffectBaseExt(HostRequestFn host, int32_t programCount, int32_t parameterCount)
        : EffectBase(host, programCount, parameterCount) {}

    // A class that overrides this must pass on what it doesn't handle, or the requests of both
    // layers are lost.
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // The effect keeps ownership, so callers must not delete the result.
    virtual EditorBase* getEditor() { return editor_; }
    virtual intptr_t hostRequest6(intptr_t value) { return sendHost(HostOpcode::Op6, 0, value); }
    virtual HostTimeRecord* getTimeInfo(intptr_t value);
    virtual intptr_t hostRequest10(intptr_t value) { return sendHost(HostOpcode::Op10, 0, value); }
    virtual intptr_t handleOp25(void* ptr) { return 0; }
    virtual intptr_t hostRequest11() { return sendHost(HostOpcode::Op11); }
    virtual intptr_t hostRequest12() { return sendHost(HostOpcode::Op12); }
    // Unlike its bool neighbours, this default is true, so an effect that doesn't override it
    // answers 1.
    virtual bool handleOp26(int32_t index) { return true; }
    // The text comes from the host's ptr without a null check, so an override must test it before
    // reading.
    virtual bool setParameterFromText(int32_t index, char* text) { return false; }
    virtual intptr_t handleOp28() { return 1; }
    virtual bool handleOp29(intptr_t value, int32_t index, void* ptr) { return false; }
    virtual bool handleOp30(int32_t index) { return false; }
    virtual bool hostRequest13() { return sendHost(HostOpcode::Op13) > 0; }
    virtual bool hostRequest14() { return sendHost(HostOpcode::Op14) > 0; }
    virtual bool resizeWindow(int32_t width, int32_t height);
    // This asks the host and then returns the stored rate, which is the old one unless the host
    // calls back during the request.
    virtual float requestSampleRate();
    virtual int32_t requestBlockSize();
    virtual intptr_t hostRequest18() { return sendHost(HostOpcode::Op18); }
    virtual intptr_t hostRequest19() { return sendHost(HostOpcode::Op19); }
    virtual intptr_t hostRequest20(intptr_t) { return sendHost(HostOpcode::Op20); }
    virtual intptr_t hostRequest21(intptr_t) { return sendHost(HostOpcode::Op21); }
    // The host is answered 1 even with this empty default, so it cannot tell from the answer
    // whether anything was done.
    virtual void handleOp31(int32_t index, bool on) {}
    virtual void handleOp32(int32_t index, bool on) {}
    virtual bool handleOp33(int32_t index, void* ptr) { return false; }
    virtual bool handleOp34(int32_t index, void* ptr) { return false; }
    // The code is worked out from the record's flag on each call: after setKindCode2(true) it is
    // 2, otherwise 0.
    virtual int32_t getKindCode() { return (record_.flags & EffectFlags::KindCode2) ? 2 : 0; }
    virtual intptr_t hostRequest22() { return sendHost(HostOpcode::Op22); }
    virtual intptr_t hostRequest23() { return sendHost(HostOpcode::Op23); }
    virtual intptr_t hostRequest24() { return sendHost(HostOpcode::Op24); }
    virtual void setHostBit400(bool on) { setFlag(EffectFlags::HostBit400, on); }
    virtual void setHostBit800(bool on) { setFlag(EffectFlags::HostBit800, on); }
    virtual intptr_t handleOp36() { return 0; }
    virtual intptr_t handleOp37() { return 0; }
    virtual bool hostRequest26(void* ptr, intptr_t value, int32_t index);
    virtual bool hostRequest27(void* ptr, intptr_t value) { return sendHost(HostOpcode::Op27, 0, value, ptr) > 0; }
    virtual bool hostRequest25(void* ptr, intptr_t value, int32_t index);
    virtual bool hostRequest28() { return sendHost(HostOpcode::Op28) > 0; }
    virtual bool hostRequest29() { return sendHost(HostOpcode::Op29) > 0; }
    virtual bool handleOp38(void* ptr, intptr_t value, bool flag) { return false; }
    virtual bool handleOp39(void* ptr, intptr_t value) { return false; }
    virtual bool handleOp40(void* ptr, intptr_t value) { return false; }
    // The number travels in opt, with index and value at 0 and ptr null.
    virtual intptr_t hostRequest30(float opt) { return sendHost(HostOpcode::Op30, 0, 0, nullptr, opt); }
    virtual intptr_t hostRequest49() { return sendHost(HostOpcode::Op49); }
    virtual intptr_t hostRequest31() { return sendHost(HostOpcode::Op31); }
    virtual bool hostRequest32(void* ptr) { return sendHost(HostOpcode::Op32, 0, 0, ptr) > 0; }
    virtual bool hostRequest33(void* ptr) { return sendHost(HostOpcode::Op33, 0, 0, ptr) > 0; }
    virtual intptr_t hostRequest34() { return sendHost(HostOpcode::Op34); }
    virtual intptr_t hostRequest35(int32_t index, intptr_t value, void* ptr, float opt);
    virtual bool queryHostFeature(const char* text);
    virtual void setKindCode2(bool on) { setFlag(EffectFlags::KindCode2, on); }
    virtual void setHostBit200(bool on) { setFlag(EffectFlags::HostBit200, on); }
    virtual intptr_t hostRequest38() { return sendHost(HostOpcode::Op38); }
    virtual intptr_t hostRequest39(void* ptr) { return sendHost(HostOpcode::Op39, 0, 0, ptr); }
    virtual bool hostRequest40(void* ptr) { return sendHost(HostOpcode::Op40, 0, 0, ptr) > 0; }
    virtual intptr_t hostRequest41() { return sendHost(HostOpcode::Op41); }
    // Any nonzero answer counts as true, negative ones included, whereas hostRequest40 and others
    // here need an answer above 0.
    virtual bool hostRequest42() { return sendHost(HostOpcode::Op42) != 0; }
    // The record pointer is passed on as the host gave it, so an override must handle null.
    virtual bool processVariableIo(VariableIoRecord* io) { return false; }
    // Either pointer may be null, since dispatch casts both without a check. Returning false
    // answers 0.
    virtual bool setSpeakerArrangement(SpeakerArrangement* inputs, SpeakerArrangement* outputs) { return false; }
    // One call replaces both values, without going through the two separate setters.
    virtual void setBlockSizeAndSampleRate(int32_t frames, float rate);
    virtual bool handleOp44(bool on) { return false; }
    virtual bool handleOp45(void* ptr) { return false; }
    virtual bool handleOp46(void* ptr) { return false; }
    // The buffer is the host's, and its length is not passed along. An override must check for
    // null and return true once it has written the text, so that the host gets 1.
    virtual bool getVendorString(char* buffer) { return false; }
    virtual bool handleOp48(void* ptr) { return false; }
    virtual intptr_t handleOp49() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) { return 0; }
    virtual intptr_t handleOp51(char* capability) { return 0; }
    virtual intptr_t handleOp54() { return 0; }
    virtual bool handleOp55(int32_t index, intptr_t value) { return false; }
    virtual intptr_t handleOp52() { return 0; }
    virtual intptr_t handleOp53() { return 0; }
    virtual bool handleOp56(int32_t index, void* ptr) { return false; }
    // The dispatcher inverts this result, so the default false reaches the host as 1 and an
    // override returning true gives 0.
    virtual bool handleOp57() { return false; }
    virtual int32_t getInterfaceVersion() { return EffectInterfaceVersion; }
    virtual intptr_t handleOp62(int32_t index, void* ptr) { return 0; }
    // The default answer is -1, not the 0 its neighbours give, and it reaches the host unchanged.
    virtual intptr_t handleOp63(int32_t index, void* ptr) { return -1; }
    virtual intptr_t handleOp64(int32_t index, void* ptr) { return 0; }
    virtual bool handleOp65(int32_t index) { return false; }
    virtual bool handleOp66(int32_t index, void* ptr) { return false; }
    virtual bool handleOp67() { return false; }
    virtual bool handleOp68() { return false; }
    // Only the parameter's index is sent, not its value; automateParameter is what sends a value.
    virtual bool beginEdit(int32_t index) { return sendHost(HostOpcode::BeginEdit, index) != 0; }
    virtual bool endEdit(int32_t index) { return sendHost(HostOpcode::EndEdit, index) != 0; }
    virtual bool hostRequest45(void* ptr);

private:
    // Answers 0 when no editor is set, so the handlers above need no editor check for key
    // requests.
    intptr_t dispatchEditorKeys(EffectOpcode opcode, int32_t index, intptr_t value, float opt);
    intptr_t dispatchHandlers(EffectOpcode opcode, int32_t index, intptr_t value, void* ptr, float opt);
};
