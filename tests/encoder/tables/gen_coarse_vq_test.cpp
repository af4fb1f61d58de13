// The committed coarse records are exactly what tools/gen_coarse_vq.py makes from the data files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GenCoarseVq, CommittedRecordsAreUpToDate)
{
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true")
            FAIL() << "python3 is missing";
        GTEST_SKIP() << "python3 is missing";
    }
    const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    std::string pattern = (fs::temp_directory_path() / "gencoarse-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path out = pattern;
    const std::string cmd =
        "python3 '" + (root / "tools" / "gen_coarse_vq.py").string() + "' --out '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(Slurp(out / "coarse_vq.cpp"), Slurp(root / "encoder" / "tables" / "coarse_vq.cpp"));
    fs::remove_all(out);
}

}  // namespace
