// Test support: regenerating committed sources into a scratch folder and comparing them.
#include "GeneratorCheck.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "Decoders.h"
#include "TestEnv.h"

namespace enctest {

void ExpectGeneratorReproduces(const std::string& script, const std::string& committedDir,
                               std::initializer_list<std::string> files) {
    ENCTEST_REQUIRE_TOOL("python3");
    namespace fs = std::filesystem;
    const fs::path root = fs::path(DTS_SOURCE_ROOT);
    const ScratchDir dir;
    // A failed ASSERT returns from this function only; the calling test continues.
    ASSERT_FALSE(dir.path.empty());
    const std::string cmd = "python3 '" + (root / "tools" / script).string() + "' --out '" + dir.path + "'";
    // The comparison runs only if the script succeeded, since missing output would otherwise show
    // up as differences.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // EXPECT lets the loop go on, so one run names every file that differs.
    for (const std::string& file : files)
        EXPECT_EQ(ReadText((fs::path(dir.path) / file).string()), ReadText((root / committedDir / file).string()))
            << file;
}

}  // namespace enctest
