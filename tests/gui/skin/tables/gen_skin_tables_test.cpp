// The committed cipher tables are exactly what tools/gen_skin_tables.py makes from the data file.
#include <gtest/gtest.h>

#include "GeneratorCheck.h"

namespace {

TEST(GenSkinTables, CommittedSourcesAreUpToDate) {
    enctest::ExpectGeneratorReproduces("gen_skin_tables.py", "gui/skin/tables",
                                       {"cast256_sboxes.h", "cast256_sboxes.cpp"});
}

}  // namespace
