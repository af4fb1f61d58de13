// Module lookup from several threads at once, as effects made on a host's export threads look up
// their own modules: one handle per module, whichever thread asked first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "win_module.h"

namespace {

const int kAnchor = 0;

// Addresses in this program, the C library and the maths library: modules not looked up before.
std::vector<const void*> addressesOfThreeModules() {
    return {&kAnchor, reinterpret_cast<const void*>(&std::getenv),
            reinterpret_cast<const void*>(static_cast<double (*)(double)>(&std::cbrt))};
}

std::vector<win::HMODULE> lookUp(const std::vector<const void*>& addresses) {
    std::vector<win::HMODULE> modules;
    for (const void* address : addresses)
        modules.push_back(win::moduleFromAddress(address));
    return modules;
}

TEST(WinModuleThreads, TwoThreadsLookingUpTheSameModulesAtOnceGetTheSameHandles) {
    const std::vector<const void*> addresses = addressesOfThreeModules();
    std::vector<win::HMODULE> first, second;
    std::thread a([&] { first = lookUp(addresses); });
    std::thread b([&] { second = lookUp(addresses); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(lookUp(addresses), first);
    for (win::HMODULE module : first)
        EXPECT_NE(module, nullptr);
}

}  // namespace
