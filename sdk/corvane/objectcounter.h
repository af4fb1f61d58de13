// The module's count of live factories, views and string results.
#pragma once

#include "corvanetypes.h"

namespace Corvane {

class ObjectCounter {
public:
    static void increment();
    static void decrement();
    static int32 count();
};

}  // namespace Corvane
