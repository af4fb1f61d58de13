// Every operation of the interfaces shared with the host stands at its table position.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ihostservices.h"
#include "ipluginterfaces.h"
#include "stringresult.h"

using namespace Corvane;

namespace {

// The table position of a virtual operation, read from its member pointer (Itanium C++ ABI: the
// pointer word of a virtual member is 1 + the byte offset of its slot).
template <typename Member>
std::ptrdiff_t slotOf(Member member) {
    // Mirrors the two words of a member pointer, so the slot can be read without an object or a
    // call.
    struct Representation {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    } representation{};
    // Stops the build where a member pointer has another size, since the copy below would then
    // read the wrong bytes.
    static_assert(sizeof(Member) == sizeof(Representation));
    std::memcpy(&representation, &member, sizeof representation);
    // The low bit marks a virtual member; a plain member would hold a function address, from which
    // no slot can be worked out.
    EXPECT_EQ(representation.pointer % 2, 1) << "not a virtual operation";
    // With 8-byte pointers, slot 3 lies at offset 24 and is stored as 25, and (25 - 1) / 8 gives 3
    // again.
    return (representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Carries the name along with both positions, so a failure in a long table says which operation
// moved.
struct Slot {
    std::string name;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
};

// Builds the label from the same tokens that select the member, so the name in a message cannot
// differ from the operation checked.
#define SLOT(Interface, operation, position)                                \
    Slot {                                                                  \
#Interface "::" #operation, slotOf(&Interface::operation), position \
    }

// Uses a check that does not stop the test, so one run reports every displaced operation.
void expectSlots(const std::vector<Slot>& slots) {
    for (const Slot& slot : slots) {
        EXPECT_EQ(slot.actual, slot.expected) << slot.name;
    }
}

}  // namespace

// The three root operations fill slots 0 to 2, which is why an interface derived directly from the
// root starts its own at 3.
TEST(InterfaceSlots, RootInterface) {
    expectSlots({SLOT(FUnknown, queryInterface, 0), SLOT(FUnknown, addRef, 1), SLOT(FUnknown, release, 2),
                 SLOT(IStringResult, setText, 3)});
}

// Positions go on through inheritance: the second factory interface adds its operation at 7, after
// 3 to 6 of the first. Reserved operations hold a place as well; dropping reserved7 would shift
// createSettings from 8 to 7, and a caller using the old table would reach the wrong function.
TEST(InterfaceSlots, PluginInterfaces) {
    expectSlots({
        SLOT(IPluginFactory, readFactoryInfo, 3),
        SLOT(IPluginFactory, classCount, 4),
        SLOT(IPluginFactory, readClassInfo, 5),
        SLOT(IPluginFactory, createObject, 6),
        SLOT(IPluginFactory2, readClassInfoEx, 7),
        SLOT(IPluginBase, connectHost, 3),
        SLOT(IPluginBase, disconnectHost, 4),
        SLOT(IAudioFileHandler, getFileType, 5),
        SLOT(IAudioFileHandler, createEncoder, 6),
        SLOT(IAudioFileHandler, reserved7, 7),
        SLOT(IAudioFileHandler, createSettings, 8),
        SLOT(IAudioFileHandler, reserved9, 9),
        SLOT(IAudioEncoder, open, 3),
        SLOT(IAudioEncoder, reserved4, 4),
        SLOT(IAudioEncoder, write, 5),
        SLOT(IAudioEncoder, close, 6),
        SLOT(IAudioCodecSettings, store, 3),
        SLOT(IAudioCodecSettings, load, 4),
        SLOT(IPlugController, findParameter, 3),
        SLOT(IPlugController, parameterChanged, 4),
        SLOT(IPlugController2, testCondition, 3),
        SLOT(IViewBuilder, createView, 3),
        SLOT(IPlugView, reserved3, 3),
        SLOT(IPlugView, attachToParent, 4),
        SLOT(IPlugView, detachFromParent, 5),
        SLOT(IPlugView, reserved8, 8),
        SLOT(IPlugView, getViewRect, 9),
        SLOT(IPlugView, setViewRect, 10),
        SLOT(IPlugView, reserved14, 14),
    });
}

// Only selected operations are listed, so gaps between the numbers are positions this test does
// not check. A late one such as setFlags at 35 still notices an operation added or removed ahead
// of it.
TEST(InterfaceSlots, HostInterfaces) {
    expectSlots({
        SLOT(IHostContext, createHostObject, 3),
        SLOT(IHostAttributes, getValue, 4),
        SLOT(IHostAttributes, setValue, 5),
        SLOT(IHostStream, read, 3),
        SLOT(IHostStream, write, 4),
        SLOT(IHostStream, seek, 5),
        SLOT(IHostStream, tell, 6),
        SLOT(IHostPath, setText, 5),
        SLOT(IHostPath, clone, 14),
        SLOT(IHostPath, getText, 17),
        SLOT(IHostFileOpener, openFile, 3),
        SLOT(IHostSkinLoader, loadSkin, 4),
        SLOT(IHostSkinLoader, createTemplateView, 10),
        SLOT(IHostParameter, getValue, 5),
        SLOT(IHostParameter, setValue, 6),
        SLOT(IHostParameter, setController, 9),
        SLOT(IHostParameter, getTag, 11),
        SLOT(IHostParameter, initOptionList, 18),
        SLOT(IHostParameter, initCheckbox, 19),
        SLOT(IHostOptionList, setEntries, 4),
        SLOT(IHostParameterSetup, setDefaultNormalized, 32),
        SLOT(IHostParameterSetup, setFlags, 35),
    });
}

// An interface is one table pointer and nothing else; a data member would change the object's
// layout for both sides.
TEST(InterfaceSlots, InterfacesCarryNoDataButTheirTable) {
    EXPECT_EQ(sizeof(IHostParameterSetup), sizeof(void*));
    EXPECT_EQ(sizeof(IPlugView), sizeof(void*));
    EXPECT_EQ(sizeof(IAudioFileHandler), sizeof(void*));
}
