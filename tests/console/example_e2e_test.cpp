// The example case shipped in examples/site: the generator still writes
// exactly those files, the window's spruce.par holds the parameters of the
// console's "parameters new.par", and tolvik_console runs on them and writes
// exactly the two tables kept in expected/example (copies of a run of the
// console; when a change of the output is intended, run the console in a
// copy of the site and copy the two tables from its "parameters new result"
// folder there). The window's run of the example is checked with the main
// window's tests, against the README.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "examples/synthetic_site.h"
#include "model/parameters.h"
#include "model/state.h"
#include "run_console.h"
#include "tests/model/run_fixture.h"

namespace {

namespace fs = std::filesystem;
using tolvik::testing::read_file;

const fs::path kSite = fs::path(TOLVIK_SOURCE_DIR) / "examples" / "site";
const fs::path kExpected = fs::path(TOLVIK_SOURCE_DIR) / "tests" / "console" / "expected" / "example";

// Files of a folder, relative, leaving out the result folders of earlier
// runs (the console's and the window's).
std::set<std::string> FilesOf(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(e.path(), folder).generic_string();
        if (relative.rfind("parameters new result/", 0) == 0 || relative.rfind("spruce result/", 0) == 0) continue;
        if (e.is_regular_file()) files.insert(relative);
    }
    return files;
}

// Empty when the two texts are equal, else where they first differ: the line
// number and both lines (a whole table in a failure message would bury the
// difference).
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    std::size_t line = 1, start = 0;
    const std::size_t common = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < common && expected[i] == actual[i]; ++i) {
        if (expected[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    auto line_at = [start](const std::string& text) {
        if (start >= text.size()) return std::string("(end of file)");
        const std::size_t end = text.find('\n', start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    };
    return "first difference in line " + std::to_string(line) + "\n  expected: " + line_at(expected) +
           "\n  actual:   " + line_at(actual) + "\n  sizes " + std::to_string(expected.size()) + " and " +
           std::to_string(actual.size()) + " bytes";
}

TEST(Example, GeneratorWritesExactlyTheShippedFiles) {
    tolvik::testing::TempFolder temp;
    tolvik::examples::WriteCase(temp.path(), tolvik::examples::Case{});
    const std::set<std::string> shipped = FilesOf(kSite);
    ASSERT_EQ(FilesOf(temp.path()), shipped);
    EXPECT_EQ(shipped.size(), 9u) << "two parameter files, chronology and six climate files";
    EXPECT_EQ(shipped.count("spruce.par"), 1u);
    for (const std::string& file : shipped) {
        SCOPED_TRACE(file);
        EXPECT_EQ(read_file(temp.path() / file), read_file(kSite / file));
    }
}

// The window reads spruce.par and not the console's file; both give the same
// parameter set and description, and the console's four run lines after line
// 3 are all that tells the two files apart.
TEST(Example, TheWindowsParameterFileHoldsTheConsolesParameters) {
    tolvik::ModelState s;
    tolvik::PARAMETER_SET window_set{}, console_set{}, misread{};
    tolvik::CONSOLE_RUN_LINES run;
    ASSERT_TRUE(tolvik::READ_PARAMETER_FILE(s, (kSite / "spruce.par").string(), window_set));
    const std::string window_description = s.FILT;
    ASSERT_TRUE(tolvik::READ_PARAMETER_FILE(s, (kSite / "parameters new.par").string(), console_set, nullptr, &run));
    EXPECT_EQ(s.FILT, window_description);
    EXPECT_FALSE(window_description.empty());
    EXPECT_FALSE(tolvik::READ_PARAMETER_FILE(s, (kSite / "parameters new.par").string(), misread))
        << "the console's file is not one the window can read";

    int cells = 0;
    for (const tolvik::ParameterBlock& b : tolvik::kParameterBlocks)
        for (int i = 1; i <= b.cells; ++i, ++cells) {
            const tolvik::Cell cell{b.vector, i};
            EXPECT_EQ(tolvik::CellValue(window_set, cell), tolvik::CellValue(console_set, cell)) << b.name << i;
        }
    EXPECT_EQ(cells, 101);
    EXPECT_EQ(window_set.P[13], 600); // a value of the example, not a zero of both
    EXPECT_EQ(run.PATH, "climate/spruce1991.cli");
    EXPECT_EQ(run.FILENAME_4, "spruce.crn");
    EXPECT_EQ(run.LAT, 62.5);
    EXPECT_EQ(run.ENDYEAR, 1996);

    std::vector<std::string> console_lines = tolvik::testing::lines_of(read_file(kSite / "parameters new.par"));
    const std::vector<std::string> window_lines = tolvik::testing::lines_of(read_file(kSite / "spruce.par"));
    ASSERT_EQ(console_lines.size(), 114u);
    EXPECT_EQ(window_lines.size(), 110u);
    console_lines.erase(console_lines.begin() + 3, console_lines.begin() + 7);
    EXPECT_EQ(console_lines, window_lines);
}

TEST(Example, ConsoleRunsTheShippedCase) {
    tolvik::testing::TempFolder temp;
    fs::copy(kSite, temp.path(), fs::copy_options::recursive);
    fs::remove_all(temp.path() / "parameters new result");
    const console_test::Result r = console_test::Run(TOLVIK_CONSOLE_EXE, temp.path(), {});
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    const fs::path result = temp.path() / "parameters new result";
    // 1991 to 1996 with the leap years 1992 and 1996: 2192 days and a header.
    const std::string daily = read_file(result / "spruce rate 1991 - 1996.dat");
    EXPECT_EQ(std::count(daily.begin(), daily.end(), '\n'), 1 + 4 * 365 + 2 * 366);
    const std::string yearly = read_file(result / "spruce 1991 - 1996.dat");
    EXPECT_EQ(std::count(yearly.begin(), yearly.end(), '\n'), 7 + 6);

    // Both tables byte for byte as kept beside this test.
    for (const char* table : {"spruce rate 1991 - 1996.dat", "spruce 1991 - 1996.dat"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(fs::exists(kExpected / table));
        EXPECT_EQ(FirstDifference(read_file(kExpected / table), read_file(result / table)), "");
    }
}

} // namespace
