// The example case shipped in examples/site: the generator still writes
// exactly those files, and tolvik_console runs on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "examples/synthetic_site.h"
#include "run_console.h"

namespace {

namespace fs = std::filesystem;
using console_test::ReadFile;

const fs::path kSite = fs::path(TOLVIK_SOURCE_DIR) / "examples" / "site";

// Files of a folder, relative, leaving out a result folder of an earlier run.
std::set<std::string> FilesOf(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(e.path(), folder).generic_string();
        if (relative.rfind("parameters new result", 0) == 0) continue;
        if (e.is_regular_file()) files.insert(relative);
    }
    return files;
}

TEST(Example, GeneratorWritesExactlyTheShippedFiles) {
    console_test::TempFolder temp;
    tolvik::examples::WriteCase(temp.path(), tolvik::examples::Case{});
    const std::set<std::string> shipped = FilesOf(kSite);
    ASSERT_EQ(FilesOf(temp.path()), shipped);
    EXPECT_EQ(shipped.size(), 8u) << "parameter file, chronology and six climate files";
    for (const std::string& file : shipped) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadFile(temp.path() / file), ReadFile(kSite / file));
    }
}

TEST(Example, ConsoleRunsTheShippedCase) {
    console_test::TempFolder temp;
    fs::copy(kSite, temp.path(), fs::copy_options::recursive);
    fs::remove_all(temp.path() / "parameters new result");
    const console_test::Result r = console_test::Run(TOLVIK_CONSOLE_EXE, temp.path(), {});
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    const fs::path result = temp.path() / "parameters new result";
    // 1991 to 1996 with the leap years 1992 and 1996: 2192 days and a header.
    const std::string daily = ReadFile(result / "spruce rate 1991 - 1996.dat");
    EXPECT_EQ(std::count(daily.begin(), daily.end(), '\n'), 1 + 4 * 365 + 2 * 366);
    const std::string yearly = ReadFile(result / "spruce 1991 - 1996.dat");
    EXPECT_EQ(std::count(yearly.begin(), yearly.end(), '\n'), 7 + 6);
}

} // namespace
