// Test fixture: the handler's effect library is the fake one, reset for every test, and every
// instance must be gone (and the library freed) when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeEffectControl.h"
#include "effecthosting.h"

class FakeEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFakeEffectControl = FakeEffectControl{};
        useLibrary("FakeDtsEffect");
    }
    void TearDown() override {
        EXPECT_EQ(gFakeEffectControl.live, 0);
        EXPECT_EQ(gEffectModule.openInstances, 0);
        EXPECT_EQ(gEffectModule.handle, nullptr);
        useLibrary("TaveloDTSEncoder");
    }
    static void useLibrary(const char* name) { std::strncpy(gEffectModule.name, name, sizeof gEffectModule.name - 1); }
    static FakeEffectControl& fake() { return gFakeEffectControl; }
    // The opcodes the fake received, in order.
    static std::vector<int32_t> opcodes() {
        std::vector<int32_t> list;
        for (const FakeRequest& request : gFakeEffectControl.log) {
            list.push_back(request.opcode);
        }
        return list;
    }
    static std::vector<const FakeRequest*> requestsOf(EffectOpcode opcode) {
        std::vector<const FakeRequest*> list;
        for (const FakeRequest& request : gFakeEffectControl.log) {
            if (request.opcode == static_cast<int32_t>(opcode)) {
                list.push_back(&request);
            }
        }
        return list;
    }
};

inline constexpr int32_t op(EffectOpcode opcode) {
    return static_cast<int32_t>(opcode);
}
