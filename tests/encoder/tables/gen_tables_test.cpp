// The committed table sources are exactly what the generators in tools/ make from the data files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "TestEnv.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs tools/<script> into a scratch directory; each of the files must equal encoder/tables/<file>.
void ExpectGeneratorReproduces(const std::string& script, std::initializer_list<std::string> files) {
    ENCTEST_REQUIRE_TOOL("python3");
    const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    const enctest::ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path out = dir.path;
    const std::string cmd = "python3 '" + (root / "tools" / script).string() + "' --out '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const std::string& file : files)
        EXPECT_EQ(Slurp(out / file), Slurp(root / "encoder" / "tables" / file)) << file;
}

TEST(GenTables, CommittedSourcesAreUpToDate) {
    ExpectGeneratorReproduces(
        "gen_tables.py", {"scalar_tables.h", "scalar_tables.cpp", "vq_tables.h", "vq_tables.cpp", "huffman_tables.h",
                          "huffman_tables.cpp", "qmf_tables.h", "qmf_tables.cpp"});
}

TEST(GenCoarseVq, CommittedRecordsAreUpToDate) {
    ExpectGeneratorReproduces("gen_coarse_vq.py", {"coarse_vq.cpp"});
}

}  // namespace
