// Effect hosting: loading and sharing the effect library, the host requests, QpxEffect's
// exception boundary, chunk copies and the editor view, against the fake effect library.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeEffectFixture.h"
#include "qpxeditorview.h"
#include "qpxeffect.h"
#include "qpxpreset.h"
#include "win_module.h"
#include "modulestate.h"

using namespace Corvane;

namespace {

// Opens effect records and wraps them in QpxEffect, then judges the outcome by three things: the
// fake's request log, the handle and instance count in gEffectModule, and the global time record.
// The libraries are looked for beside the module behind gModuleHandle, so this helper cuts that
// module's path after its last slash and adds the name and .so. The tests delete the effects they
// open, because closing the last instance is what empties the module handle. The preset test
// stands apart and needs no library.
std::string libraryPath(const char* name) {
    char own[4096] = {};
    win::GetModuleFileNameA(gModuleHandle, own, sizeof own);
    std::string path(own);
    return path.substr(0, path.find_last_of('/') + 1) + name + ".so";
}

// Whether the loader holds the library, without loading it.
bool isLoaded(const char* name) {
    // RTLD_NOLOAD gives a handle only when the library is already resident. That handle counts as
    // a reference, so without the dlclose the probe itself would keep the library loaded.
    void* handle = dlopen(libraryPath(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// Answers null when no record could be opened, so callers assert before using it. The caller owns
// the effect, and deleting it also closes the record.
QpxEffect* openEffect() {
    EffectRecord* record = openEffectInstance();
    return record != nullptr ? new QpxEffect(record) : nullptr;
}

using EffectHosting = FakeEffectTest;

}  // namespace

TEST_F(EffectHosting, HostAnswersVersionAndTimeWithOrWithoutARecordAndZeroOtherwise) {
    EXPECT_EQ(handleHostRequest(nullptr, static_cast<int32_t>(HostOpcode::GetHostVersion), 0, 0, nullptr, 0), 2400);
    EXPECT_EQ(handleHostRequest(nullptr, static_cast<int32_t>(HostOpcode::GetTimeInfo), 0, 0, nullptr, 0),
              reinterpret_cast<intptr_t>(&gHostTimeRecord));
    for (HostOpcode other : {HostOpcode::ParameterChanged, HostOpcode::Idle, HostOpcode::BeginEdit}) {
        EXPECT_EQ(handleHostRequest(nullptr, static_cast<int32_t>(other), 0, 0, nullptr, 0), 0);
    }
    QpxEffect* effect = openEffect();
    ASSERT_NE(effect, nullptr);
    // The record points back to its QpxEffect through hostData, so the requests below come from a
    // record that has an owner, unlike the null ones above.
    EXPECT_EQ(effect->record()->hostData, effect);
    EXPECT_EQ(handleHostRequest(effect->record(), static_cast<int32_t>(HostOpcode::GetHostVersion), 0, 0, nullptr, 0),
              2400);
    EXPECT_EQ(handleHostRequest(effect->record(), static_cast<int32_t>(HostOpcode::BeginEdit), 3, 0, nullptr, 0), 0);
    delete effect;
}

TEST_F(EffectHosting, EveryInstanceResetsTheSharedTimeRecord) {
    // A pattern that matches no expected field makes whatever the reset leaves untouched show up
    // in the memcmp; memory that was already zero could hide it.
    std::memset(&gHostTimeRecord, 0x5A, sizeof gHostTimeRecord);
    QpxEffect* effect = openEffect();
    ASSERT_NE(effect, nullptr);
    HostTimeRecord expected{};
    expected.sampleRate = 44100.0;
    expected.timeKind = 3;
    expected.flags = 0x4000;
    EXPECT_EQ(std::memcmp(&gHostTimeRecord, &expected, sizeof expected), 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&gHostTimeRecord);
    // These two bytes pin the layout as well as the values: timeKind has its low byte at offset
    // 76, and 0x4000 in little-endian order is 00 40, so a 0x40 at offset 85 puts the start of
    // flags at 84.
    EXPECT_EQ(bytes[76], 3);
    EXPECT_EQ(bytes[85], 0x40);
    delete effect;
}

TEST_F(EffectHosting, OpenOnCreationCloseOnDestructionAndTheLibraryLivesWithItsInstances) {
    QpxEffect* first = openEffect();
    QpxEffect* second = openEffect();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(opcodes(), (std::vector<int32_t>{op(EffectOpcode::Open), op(EffectOpcode::Open)}));
    EXPECT_EQ(gEffectModule.openInstances, 2);
    EXPECT_FALSE(loadEffectLibrary());  // already loaded
    delete first;
    // One instance is still open, so the count is 1 and the library has to stay; unloading it here
    // would take away the code that the second effect runs on.
    EXPECT_TRUE(isLoaded("FakeDtsEffect"));
    EXPECT_NE(gEffectModule.handle, nullptr);
    delete second;
    EXPECT_EQ(opcodes().back(), op(EffectOpcode::Close));
    EXPECT_EQ(gEffectModule.handle, nullptr);  // freed (whether the loader unmaps it is its own affair)
}

// The path of a record whose QpxEffect could not be made: closed and counted down all the same.
TEST_F(EffectHosting, ARecordClosedWithoutAQpxEffectCountsDownLikeOne) {
    QpxEffect* effect = openEffect();
    EffectRecord* bare = openEffectInstance();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(bare, nullptr);
    // Closing the bare record sends Close and takes the count from 2 to 1 with no QpxEffect
    // involved. The handle stays for the other instance.
    closeEffectInstance(bare);
    EXPECT_EQ(opcodes().back(), op(EffectOpcode::Close));
    EXPECT_EQ(gEffectModule.openInstances, 1);
    EXPECT_NE(gEffectModule.handle, nullptr);
    delete effect;
    EXPECT_EQ(gEffectModule.handle, nullptr);
}

TEST_F(EffectHosting, AFailedEntryFreesTheLibraryOnlyWhenNoOtherInstanceIsOpen) {
    QpxEffect* open = openEffect();
    ASSERT_NE(open, nullptr);
    // From here on the entry gives no record. While one instance is open, the failure must leave
    // both the handle and the count of 1 alone. After the delete the library has to be loaded
    // again for the second try, and that failed try must free it itself, as no instance is left
    // whose closing would.
    fake().nullEntry = true;
    EXPECT_EQ(openEffectInstance(), nullptr);
    EXPECT_NE(gEffectModule.handle, nullptr);
    EXPECT_EQ(gEffectModule.openInstances, 1);
    delete open;
    EXPECT_EQ(openEffectInstance(), nullptr);
    EXPECT_EQ(gEffectModule.handle, nullptr);
}

TEST_F(EffectHosting, MissingLibraryOrEntryGivesNoInstance) {
    // The second name covers the later failure: the library is found but has no entry, so a handle
    // already obtained has to be given back, which isLoaded() confirms.
    for (const char* name : {"NoSuchEffect", "FakeNoEntry"}) {
        useLibrary(name);
        EXPECT_EQ(openEffectInstance(), nullptr) << name;
        EXPECT_EQ(gEffectModule.handle, nullptr) << name;
        EXPECT_FALSE(isLoaded(name)) << name;
    }
}

TEST_F(EffectHosting, AThrowingRequestAnswersZeroAndIsRecorded) {
    QpxEffect* effect = openEffect();
    ASSERT_NE(effect, nullptr);
    fake().throwOnResume = true;
    // The exception stops inside dispatch(): the caller sees a plain zero, and only faulted()
    // tells it apart from an effect that answered zero.
    EXPECT_EQ(effect->dispatch(EffectOpcode::SuspendResume, 0, 1), 0);
    EXPECT_TRUE(effect->faulted());
    EXPECT_EQ(effect->faultText(), "EncoderConfigError");
    // Cleared by hand, so that the false below shows that the next request left no fault of its
    // own.
    effect->clearFault();
    EXPECT_EQ(effect->dispatch(EffectOpcode::GetInterfaceVersion), 2200);
    EXPECT_FALSE(effect->faulted());
    delete effect;
}

TEST(QpxPresetCopy, KeepsBoundedCopiesOnly) {
    // One byte beyond the limit, so that even the oversized case names memory that exists.
    std::vector<uint8_t> source(QpxPreset::kMaxSize + 1, 0xAB);
    struct Case {
        int32_t size;
        bool taken;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{920, true}, Case{QpxPreset::kMaxSize, true},
                         Case{-1, false}, Case{QpxPreset::kMaxSize + 1, false}}) {
        QpxPreset preset;
        // Four bytes go in first to show that a refused copy empties the preset: after -1 the size
        // is 0 and the data null, not the old four bytes. Size 0 is accepted, yet leaves the data
        // null too.
        ASSERT_TRUE(preset.assign(4, source.data()));
        EXPECT_EQ(preset.assign(c.size, source.data()), c.taken) << c.size;
        EXPECT_EQ(preset.size(), c.taken ? c.size : 0) << c.size;
        EXPECT_EQ(preset.data() != nullptr, c.taken && c.size > 0) << c.size;
    }
    QpxPreset preset;
    const uint8_t first[3] = {1, 2, 3};
    const uint8_t second[3] = {7, 8, 9};
    ASSERT_TRUE(preset.assign(3, first));
    ASSERT_TRUE(preset.assign(3, second));
    EXPECT_EQ(std::memcmp(preset.data(), second, 3), 0);
    EXPECT_FALSE(preset.assign(3, nullptr));
}

TEST_F(EffectHosting, EditorViewTakesTheEditorSizeAndOpensItOnce) {
    for (bool withEditor : {false, true}) {
        fake().withEditor = withEditor;
        QpxEffect* effect = openEffect();
        ASSERT_NE(effect, nullptr);
        auto* view = new QpxEditorView(effect);
        ViewRect rect{};
        view->getViewRect(&rect);
        const ViewRect expected = withEditor ? ViewRect{0, 0, 300, 100} : ViewRect{0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(&rect, &expected, sizeof rect), 0) << withEditor;
        int parentA = 0;
        int parentB = 0;
        view->attachToParent(&parentA, nullptr);
        // A second attach changes the parent but must not open the editor again, so two calls
        // leave one EditorOpen in the log, with or without an editor.
        view->attachToParent(&parentB, nullptr);
        EXPECT_EQ(view->getParent(), &parentB);
        const auto opens = requestsOf(EffectOpcode::EditorOpen);
        ASSERT_EQ(opens.size(), 1u);
        fake().clearLog();
        // Gives back the reference from the view's creation, which ends the view and sends
        // EditorClose. It comes before the effect is deleted because that request still goes
        // through the effect.
        view->release();
        EXPECT_EQ(opcodes(), std::vector<int32_t>{op(EffectOpcode::EditorClose)});
        delete effect;
        fake().clearLog();
    }
}

TEST_F(EffectHosting, AnEditorViewThatOutlivesItsEffectNoLongerReachesIt) {
    QpxEffect* effect = openEffect();
    ASSERT_NE(effect, nullptr);
    auto* view = new QpxEditorView(effect);
    // Has to come before the delete; the view would otherwise keep a pointer to a dead effect and
    // send it EditorOpen and EditorClose.
    view->detachEffect();
    delete effect;
    // Drops the Close that the delete has just logged, so that the empty log at the end speaks for
    // the view alone.
    fake().clearLog();
    int parent = 0;
    EXPECT_EQ(view->attachToParent(&parent, nullptr), kResultOk);
    view->release();
    EXPECT_TRUE(fake().log.empty());
}
