// The committed table sources are exactly what tools/gen_tables.py makes from the data files.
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

// A temporary folder, removed with everything in it however the test ends.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "gentables-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempDir()
    {
        if (!path.empty())
            fs::remove_all(path);
    }
};

bool HavePython()
{
    return std::system("python3 -c pass > /dev/null 2>&1") == 0;
}

TEST(GenTables, CommittedSourcesAreUpToDate)
{
    if (!HavePython()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true")
            FAIL() << "python3 is missing";
        GTEST_SKIP() << "python3 is missing";
    }
    const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    const TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path& out = dir.path;
    const std::string cmd = "python3 '" + (root / "tools" / "gen_tables.py").string() + "' --out '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* name : {"scalar_tables", "vq_tables", "huffman_tables", "qmf_tables"}) {
        for (const char* ext : {".h", ".cpp"}) {
            const std::string file = std::string(name) + ext;
            EXPECT_EQ(Slurp(out / file), Slurp(root / "encoder" / "tables" / file)) << file;
        }
    }
}

}  // namespace
