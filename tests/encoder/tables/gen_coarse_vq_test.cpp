// The committed coarse records are exactly what tools/gen_coarse_vq.py makes from the data files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestEnv.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened yields an empty string.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GenCoarseVq, CommittedRecordsAreUpToDate)
{
    ENCTEST_REQUIRE_TOOL("python3");
    // The four steps up lead from the file to tables, encoder, tests and then the root.
    const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    const enctest::ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path out = dir.path;
    // The generator writes into the scratch directory, so the committed file stays untouched.
    const std::string cmd =
        "python3 '" + (root / "tools" / "gen_coarse_vq.py").string() + "' --out '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(Slurp(out / "coarse_vq.cpp"), Slurp(root / "encoder" / "tables" / "coarse_vq.cpp"));
}

}  // namespace
