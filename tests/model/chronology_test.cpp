// The chronology reader: the cut to the run's years, what it ignores, and the
// errors for rows the run needs but the file lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daily_test_files.h"
#include "model/chronology.h"
#include "rtl/errors.h"

namespace tolvik {
namespace {

using testing::ScratchFolder;

// One "year index" row per year, the index being year / 1000 (1950 -> 1.95).
std::string rows(int from, int to) {
    // Writes each row as the year, two spaces, then year / 1000, a point and year % 1000, ended by
    // CR LF; for example 1951 gives "1951  1.951\r\n".
    std::string text;
    for (int y = from; y <= to; ++y)
        text += std::to_string(y) + "  " + std::to_string(y / 1000) + "." + std::to_string(y % 1000) + "\r\n";
    return text;
}

// Each case reads one file and checks that cells 1 to span hold consecutive years starting at the
// run's first year. The cells listed for the case are then checked by their year.
TEST(Chronology, CutsToTheRunsYears) {
    struct Case {
        const char* name;
        std::string text;
        int32_t first, last;
        // Pairs of (year, index); a pair's cell is found as year - first + 1, so cell 1 holds the
        // first year.
        std::vector<std::pair<int32_t, double>> cells; // from cell 1
    };
    const Case cases[] = {
        // Cells after the cut keep the rows as read: cell 7 is the file's 7th row.
        {"rows 1948-1960, run 1950-1955", rows(1948, 1960), 1950, 1955,
         {{1950, 1.95}, {1951, 1.951}, {1955, 1.955}, {1954, 1.954}, {1960, 1.96}}},
        {"first year equals the last", rows(1948, 1960), 1952, 1952, {{1952, 1.952}}},
        {"first year present twice: the later row", "1950 0.5\r\n1951 0.6\r\n1950 0.7\r\n1951 0.8\r\n1952 0.9\r\n",
         1950, 1952, {{1950, 0.7}, {1951, 0.8}, {1952, 0.9}}},
        {"third column, blank lines, trailing blanks and empty lines",
         "\r\n1950 0.5 12\r\n\r\n   \r\n1951\t0.6 13 more\r\n1952 0.7\r\n   \r\n\r\n\r\n", 1950, 1952,
         {{1950, 0.5}, {1951, 0.6}, {1952, 0.7}}},
        {"no line end after the last row", "1950 0.5\n1951 0.6", 1950, 1951, {{1950, 0.5}, {1951, 0.6}}},
        {"a year alone takes the next line's first number", "1950\r\n0.5 junk\r\n1951 0.6\r\n", 1950, 1951,
         {{1950, 0.5}, {1951, 0.6}}},
        {"centuries of rows", rows(1700, 1999), 1950, 1960, {{1950, 1.95}, {1960, 1.96}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        INTEGER100 YEAR;
        REAL100 GR;
        READING(dir.write("site.crn", c.text), c.first, c.last, YEAR, GR);
        // Number of cells the cut fills: 1955 - 1950 + 1 = 6 for the first case.
        const int span = c.last - c.first + 1;
        for (int i = 1; i <= span; ++i) EXPECT_EQ(YEAR[i], c.first + i - 1) << i;
        // The first case is checked cell by cell because its cells past the cut do not follow year
        // - first + 1. Cells 1 to 6 hold 1950 to 1955, while cells 7 to 13 keep the file's rows 7
        // to 13, which are 1954 to 1960.
        if (std::string(c.name).rfind("rows 1948", 0) == 0) {
            EXPECT_EQ(GR[1], 1.95);
            EXPECT_EQ(GR[2], 1.951);
            EXPECT_EQ(GR[6], 1.955);
            EXPECT_EQ(YEAR[7], 1954);
            EXPECT_EQ(GR[7], 1.954);
            EXPECT_EQ(YEAR[13], 1960);
            // The file has only 13 rows, so cell 14 was never written and reads 0.
            EXPECT_EQ(YEAR[14], 0);
        } else {
            for (const auto& [year, index] : c.cells) {
                const int i = year - c.first + 1;
                EXPECT_EQ(YEAR[i], year);
                EXPECT_EQ(GR[i], index) << year;
            }
        }
    }
}

// With the last year before the first, nothing is cut and no error is raised: cell 1 keeps the
// file's first row, 1948.
TEST(Chronology, LastYearBeforeTheFirstLeavesTheRowsAsRead) {
    ScratchFolder dir;
    INTEGER100 YEAR;
    REAL100 GR;
    READING(dir.write("site.crn", rows(1948, 1960)), 1955, 1950, YEAR, GR);
    EXPECT_EQ(YEAR[1], 1948);
    EXPECT_EQ(YEAR[13], 1960);
}

// Each case must raise rtl::Exception. Its message must quote the file path in double quotes and
// name the year it lacks. It mentions "order" only for the cases flagged `order`.
TEST(Chronology, MissingYearsOfTheRunAreErrorsNamingYearAndFile) {
    struct Case {
        const char* name;
        std::string text;
        int32_t first, last;
        std::string year_named;
        // True when the message must speak of row order.
        bool order;
    };
    const Case cases[] = {
        {"first year missing", rows(1951, 1960), 1950, 1955, "1950", false},
        {"empty file", "", 1950, 1955, "1950", false},
        {"last year not after the first", rows(1950, 1955), 1950, 1957, "1956", false},
        {"last year only before the first", rows(1948, 1951) + rows(1950, 1953), 1950, 1955, "1954", false},
        {"gap in the cut", rows(1950, 1951) + rows(1953, 1960), 1950, 1955, "1952", false},
        {"rows out of order", "1950 1\r\n1952 1\r\n1951 1\r\n1953 1\r\n", 1950, 1953, "1951", true},
        {"a year repeated", "1950 1\r\n1951 1\r\n1951 1\r\n1952 1\r\n", 1950, 1952, "1952", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        const std::string file = dir.write("site.crn", c.text);
        INTEGER100 YEAR;
        REAL100 GR;
        try {
            READING(file, c.first, c.last, YEAR, GR);
            // Reached only when READING returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            const std::string m = e.message();
            EXPECT_NE(m.find("\"" + file + "\""), std::string::npos) << m;
            EXPECT_NE(m.find(c.year_named), std::string::npos) << m;
            EXPECT_EQ(m.find("order") != std::string::npos, c.order) << m;
            // The kind reported is the base name "Exception" itself.
            EXPECT_EQ(e.kind(), "Exception");
        }
    }
}

// Each case must raise rtl::EInOutError with the code it lists: 2 for a file that does not exist,
// 106 for a year or index that is not a valid number.
TEST(Chronology, UnreadableFilesRaiseTheInputOutputError) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        int code;
    };
    const Case cases[] = {
        {"missing file", nullptr, 2},
        {"year not an integer", "1950 0.5\r\n19x1 0.6\r\n", 106},
        {"year with a point", "1950.0 0.5\r\n", 106},
        {"index with a comma", "1950 0,5\r\n", 106},
        {"year holding a control character", "1950\x01 0.5\r\n", 106},
        {"year without its index at the end", "1950 0.5\r\n1951\r\n", 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        // A case without text uses a path in the scratch folder that is never written.
        const std::string file = c.text ? dir.write("site.crn", c.text) : dir.file("none.crn");
        INTEGER100 YEAR;
        REAL100 GR;
        try {
            // The run covers only 1950, yet a bad row after 1950 still raises the error, so every
            // row of the file is parsed.
            READING(file, 1950, 1950, YEAR, GR);
            ADD_FAILURE() << "no error";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }
}

} // namespace
} // namespace tolvik
