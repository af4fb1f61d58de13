// The committed cipher tables are exactly what tools/gen_skin_tables.py makes from the data file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestEnv.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so line endings count in the comparison. A file that can't be opened gives
// an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GenSkinTables, CommittedSourcesAreUpToDate) {
    ENCTEST_REQUIRE_TOOL("python3");
    // Three steps up from this source: tests/gui, then tests, then the root of the tree.
    const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path();
    const enctest::ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string cmd =
        "python3 '" + (root / "tools" / "gen_skin_tables.py").string() + "' --out '" + dir.path + "'";
    // The generator writes into the scratch directory, so the committed files stay untouched
    // whatever the outcome.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* file : {"cast256_sboxes.h", "cast256_sboxes.cpp"})
        EXPECT_EQ(slurp(fs::path(dir.path) / file), slurp(root / "gui" / "skin" / file)) << file;
}

}  // namespace
