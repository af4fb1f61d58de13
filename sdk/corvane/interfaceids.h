// Identifiers of the plug-in and host interfaces and of the host object kinds.
#pragma once

#include "corvanetypes.h"

namespace Corvane {

// Factory and plug-in interfaces; each pair answers the same interface pointer.
inline constexpr TUID kPluginFactoryIID = makeTUID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
// CPluginFactory answers this and the identifier above with the same IPluginFactory2 pointer,
// which works because that interface extends IPluginFactory.
inline constexpr TUID kPluginFactory2IID = makeTUID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr TUID kAudioFileHandlerIID = makeTUID(0x64328F78, 0xB6AB4DDE, 0xAB7ADC88, 0x31E65A1B);
inline constexpr TUID kPluginBaseIID = makeTUID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr TUID kAudioEncoderIID = makeTUID(0xB62E97AA, 0xE66146FA, 0x84F469C0, 0xB78934F8);
inline constexpr TUID kAudioCodecSettingsIID = makeTUID(0x14FF54EC, 0x92324F54, 0x0889374F, 0xD3C021D0);
inline constexpr TUID kPlugControllerIID = makeTUID(0x0466B781, 0xA08611D5, 0xBECC00A0, 0xC9A636BC);
inline constexpr TUID kPlugController2IID = makeTUID(0x4C9BD1A4, 0x68FB4D77, 0x8DEDCCF9, 0x4F01415D);
inline constexpr TUID kViewBuilderIID = makeTUID(0x53D29FE8, 0xED00400B, 0x9E6D4DD8, 0x0444B116);
// CPluginView answers this one, besides the FUnknown identifier.
inline constexpr TUID kPlugViewIID = makeTUID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr TUID kStringResultIID = makeTUID(0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8);

// Host interfaces and the kinds of object the host context creates.
inline constexpr TUID kHostContextIID = makeTUID(0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B);
inline constexpr TUID kHostStreamIID = makeTUID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr TUID kHostPathIID = makeTUID(0x6A5B5808, 0x6DF24D23, 0x9BE7B86E, 0x0540D4BC);
inline constexpr TUID kHostFileOpenerIID = makeTUID(0xE75C4FCC, 0x3E32494D, 0x85F22763, 0x851CEED4);
inline constexpr TUID kHostMemoryStreamKind = makeTUID(0x0E7533ED, 0x80DA4E2B, 0x9DC36529, 0xC304A5DF);
inline constexpr TUID kHostSkinLoaderIID = makeTUID(0x31554188, 0x3023454A, 0xA3CCDDFA, 0xEB024D1B);
// Passed to createHostObject as a kind of object; the result is used directly as an
// IHostParameter.
inline constexpr TUID kHostCheckboxParameterKind = makeTUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307);
// Also a kind for createHostObject. The entries are set through a second interface of the same
// object, queried with the next identifier.
inline constexpr TUID kHostOptionListParameterKind = makeTUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74);
// Queried on an option list parameter to reach setEntries; the reference obtained is released
// right after use.
inline constexpr TUID kHostOptionListIID = makeTUID(0xDF8E5839, 0x0F8549C9, 0x90CF0650, 0x359F5176);
// Queried on both checkbox and option list parameters to set flags and, for checkboxes, the
// default value. A parameter that does not answer it is still kept, just without those settings.
inline constexpr TUID kHostParameterSetupIID = makeTUID(0x5220E2C6, 0x4521450E, 0xAF2381AF, 0x28BD2208);

}  // namespace Corvane
