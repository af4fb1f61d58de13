// The committed table sources are exactly what the generators in tools/ make from the data files.
#include <gtest/gtest.h>

#include "GeneratorCheck.h"

namespace {

TEST(GenTables, CommittedSourcesAreUpToDate) {
    enctest::ExpectGeneratorReproduces("gen_tables.py", "encoder/tables",
                                       {"scalar_tables.h", "scalar_tables.cpp", "vq_tables.h", "vq_tables.cpp",
                                        "huffman_tables.h", "huffman_tables.cpp", "qmf_tables.h", "qmf_tables.cpp"});
}

TEST(GenCoarseVq, CommittedRecordsAreUpToDate) {
    enctest::ExpectGeneratorReproduces("gen_coarse_vq.py", "encoder/tables", {"coarse_vq.cpp"});
}

}  // namespace
