// Climate input: file names and leap years, missing values, tenths, the usable
// span, the correction, and what a malformed or short file gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daily_test_files.h"
#include "model/climate.h"
#include "rtl/errors.h"
#include "rtl/textfile.h"

namespace tolvik {
namespace {

using testing::ScratchFolder;

TEST(ClimateNames, FolderStemYearAndNextYearsFile) {
    struct Case {
        std::string path, folder, stem;
        int32_t leap;
    };
    const Case cases[] = {
        {"D:\\sites\\birch1950.cli", "D:\\sites\\", "birch1950", 365},
        {"birch1952.cli", "", "birch1952", 366},
        {"D:\\birch1950\\birch1950.cli", "D:\\birch1950\\", "birch1950", 365},
        {"/data/sites/oak2000.cli", "/data/sites/", "oak2000", 366},
        {"C:/w\\x/pine1900.txt", "C:/w\\x/", "pine1900", 365},
        {"/w/elm2100.cli", "/w/", "elm2100", 365},
    };
    for (const Case& c : cases) {
        std::string folder = "x", stem = "x";
        NOOF(c.path, folder, stem);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(stem, c.stem) << c.path;
        ModelState s;
        L_Y(s, c.path);
        EXPECT_EQ(s.LEAP_YEAR, c.leap) << c.path;
    }
    EXPECT_EQ(CLIMATE_FILE_NAME("D:\\sites\\", "birch", 1951), "D:/sites/birch1951.cli");
    EXPECT_EQ(CLIMATE_FILE_NAME("clim/", "birch", 1951), "clim/birch1951.cli");
    EXPECT_EQ(CLIMATE_FILE_NAME("", "birch", 1952), "birch1952.cli");
}

TEST(ClimateNames, YearThatIsNoNumberIsAConversionError) {
    ModelState s;
    s.LEAP_YEAR = 365;
    try {
        L_Y(s, "/w/birchABCD.cli");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.message(), "\"ABCD\" is an invalid integer");
    }
    EXPECT_EQ(s.LEAP_YEAR, 365);
    EXPECT_THROW(L_Y(s, ".cli"), rtl::EConvertError);
}

// A climate file: one "day month year precipitation temperature" line per
// entry, values in tenths as text.
struct Day {
    std::string prec, temp;
};
std::string climate_text(const std::vector<Day>& days, int year) {
    std::string text;
    int n = 0;
    for (const Day& d : days) {
        ++n;
        text += std::to_string((n - 1) % 28 + 1) + " " + std::to_string((n - 1) / 31 + 1) + " " +
                std::to_string(year) + " " + d.prec + " " + d.temp + "\r\n";
    }
    return text;
}
std::vector<Day> plain_year(int days, const char* temp = "100", const char* prec = "20") {
    return std::vector<Day>(static_cast<std::size_t>(days), Day{prec, temp});
}

ARRAY30 no_correction() {
    ARRAY30 P;
    P[26] = 1, P[27] = 0, P[28] = 1, P[29] = 0;
    return P;
}

struct Read {
    bool usable = false;
    ARRAY366 TEMP, PREC;
    int32_t M = -1, NU = -1;
};
Read read_climate(const std::string& file, const ARRAY30& P, bool correction = true) {
    ModelState s;
    Read r;
    r.usable = INPCLI(s, file, P, r.TEMP, r.PREC, r.M, r.NU, correction);
    return r;
}

TEST(ClimateFile, MissingValuesTenthsAndTheCorrection) {
    ScratchFolder dir;
    std::vector<Day> days = plain_year(365);
    days[7].temp = "52";        // day 8
    days[8].temp = "48";        // day 9
    days[9].temp = "-9999";     // day 10: (52 + 48) / 2 = 50
    days[10].temp = "-9999.0";  // day 11: (50 + 48) / 2 = 49
    days[11].temp = "-9998";    // day 12: a reading, not missing
    days[12].prec = "-9999";    // day 13: no precipitation
    days[13].prec = "-5";       // day 14
    days[13].temp = "-5";
    days[14] = Day{"12", "-153"};
    const std::string file = dir.write("birch1950.cli", climate_text(days, 1950));

    Read r = read_climate(file, no_correction());
    ASSERT_TRUE(r.usable);
    EXPECT_EQ(r.M, 365);
    EXPECT_EQ(r.NU, 0);
    EXPECT_DOUBLE_EQ(r.TEMP[10], 5.0);
    EXPECT_DOUBLE_EQ(r.TEMP[11], 4.9);
    EXPECT_DOUBLE_EQ(r.TEMP[12], -999.8);
    EXPECT_EQ(r.PREC[13], 0);
    EXPECT_EQ(r.PREC[14], 0);       // below 0 after the correction 1, 0, 1, 0
    EXPECT_DOUBLE_EQ(r.TEMP[14], -0.5);
    EXPECT_DOUBLE_EQ(r.PREC[15], 1.2);
    EXPECT_DOUBLE_EQ(r.TEMP[15], -15.3);

    // A missing precipitation ends as P[29] when P[29] > 0.
    ARRAY30 P = no_correction();
    P[29] = 0.5;
    r = read_climate(file, P);
    EXPECT_EQ(r.PREC[13], 0.5);
    EXPECT_DOUBLE_EQ(r.PREC[1], 2.5);
    // P[26] = 0: every temperature of the span is P[27].
    P = no_correction();
    P[26] = 0, P[27] = 3;
    r = read_climate(file, P);
    for (int i = 1; i <= 365; ++i) ASSERT_EQ(r.TEMP[i], 3) << i;
    // Without the correction (console): P[26]..P[29] have no effect, a
    // precipitation below 0 still becomes 0.
    P[26] = 2, P[27] = 5, P[28] = 3, P[29] = 4;
    r = read_climate(file, P, false);
    EXPECT_DOUBLE_EQ(r.TEMP[1], 10.0);
    EXPECT_DOUBLE_EQ(r.PREC[1], 2.0);
    EXPECT_EQ(r.PREC[14], 0);
    EXPECT_DOUBLE_EQ(r.TEMP[14], -0.5);
}

TEST(ClimateFile, MissingTemperatureOnTheFirstTwoDays) {
    struct Case {
        const char* name;
        std::vector<const char*> temps; // days 1-4, the rest 100
        std::vector<double> expected;   // days 1-4
    };
    const Case cases[] = {
        {"day 1 takes the first later reading", {"-9999", "-9999", "30", "-9999"}, {3.0, 3.0, 3.0, 3.0}},
        {"day 1 from day 2", {"-9999", "20", "40", "60"}, {2.0, 2.0, 4.0, 6.0}},
        {"day 2 takes day 1", {"40", "-9999", "-9999", "10"}, {4.0, 4.0, 4.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        std::vector<Day> days = plain_year(365);
        for (std::size_t i = 0; i < c.temps.size(); ++i) days[i].temp = c.temps[i];
        Read r = read_climate(dir.write("x1950.cli", climate_text(days, 1950)), no_correction());
        for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(r.TEMP[i], c.expected[i - 1]) << i;
    }
}

TEST(ClimateFile, MalformedFieldsCountAsMissingAndTheDaysStayAligned) {
    ScratchFolder dir;
    std::vector<Day> days = plain_year(365);
    days[4] = Day{"1,2", "70"};           // day 5: precipitation malformed
    days[5] = Day{"30", "50"};            // day 6
    days[6] = Day{"40", "abc"};           // day 7: temperature malformed -> (70 + 50) / 2
    days[7] = Day{"2\x01" "5", "90"};      // day 8: a control character belongs to the field
    std::string text = climate_text(days, 1950);
    // Day 9's date holds a decimal point; its values still count.
    const std::string day9 = "9 1 1950 20 100\r\n";
    const std::size_t at = text.find(day9);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, day9.size(), "9.0 1 1950 77 88 and a remark\r\n");
    Read r = read_climate(dir.write("x1950.cli", text), no_correction());
    EXPECT_EQ(r.PREC[5], 0);
    EXPECT_DOUBLE_EQ(r.TEMP[5], 7.0);
    EXPECT_DOUBLE_EQ(r.PREC[6], 3.0);
    EXPECT_DOUBLE_EQ(r.TEMP[7], 6.0);
    EXPECT_DOUBLE_EQ(r.PREC[7], 4.0);
    EXPECT_EQ(r.PREC[8], 0);
    EXPECT_DOUBLE_EQ(r.TEMP[8], 9.0);
    EXPECT_DOUBLE_EQ(r.PREC[9], 7.7);
    EXPECT_DOUBLE_EQ(r.TEMP[9], 8.8);
    EXPECT_DOUBLE_EQ(r.TEMP[10], 10.0);
    EXPECT_DOUBLE_EQ(r.TEMP[365], 10.0);
    EXPECT_FALSE(rtl::io_error_pending());
}

TEST(ClimateFile, FileSavedAsUtf16YieldsNoNumbers) {
    // Every field of the file holds NUL bytes, so none is a number: the year
    // has no usable day, and the caller's series are left as they were.
    ScratchFolder dir;
    const std::string text = climate_text(plain_year(365), 1950);
    std::string utf16 = "\xff\xfe";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    ModelState s;
    ARRAY366 TEMP, PREC;
    TEMP.fill(7);
    PREC.fill(3);
    int32_t M = -1, NU = -1;
    EXPECT_FALSE(INPCLI(s, dir.write("x1950.cli", utf16), no_correction(), TEMP, PREC, M, NU));
    EXPECT_EQ(M, 0);
    EXPECT_EQ(TEMP[1], 7);
    EXPECT_EQ(PREC[200], 3);
}

TEST(ClimateFile, ShortLongAndSplitFiles) {
    ScratchFolder dir;
    // A leap year's file with 365 lines: day 366 reads 0 (not missing).
    Read r = read_climate(dir.write("x1952.cli", climate_text(plain_year(365), 1952)), no_correction());
    EXPECT_EQ(r.M, 366);
    EXPECT_EQ(r.TEMP[366], 0);
    EXPECT_EQ(r.PREC[366], 0);
    EXPECT_DOUBLE_EQ(r.TEMP[365], 10.0);
    // Lines after the year's last day are not read.
    std::vector<Day> days = plain_year(370);
    days[365] = Day{"junk", "-9999"};
    r = read_climate(dir.write("x1950.cli", climate_text(days, 1950)), no_correction());
    EXPECT_EQ(r.M, 365);
    EXPECT_DOUBLE_EQ(r.TEMP[365], 10.0);
    // A day's five numbers may run over a line end; the day then ends with
    // the line of its fifth number.
    std::string text = "1 1 1950\r\n 30 40 extra\r\n" + climate_text(plain_year(364), 1950);
    r = read_climate(dir.write("y1950.cli", text), no_correction());
    EXPECT_DOUBLE_EQ(r.PREC[1], 3.0);
    EXPECT_DOUBLE_EQ(r.TEMP[1], 4.0);
    EXPECT_DOUBLE_EQ(r.TEMP[2], 10.0);
    EXPECT_DOUBLE_EQ(r.PREC[365], 2.0);
}

TEST(ClimateFile, UsableSpanAndCorrectionOfCellsOneToM) {
    ScratchFolder dir;
    std::vector<Day> days = plain_year(365);
    days[0].temp = "-9998"; // day 1 below -900 after scaling: not usable
    ARRAY30 P = no_correction();
    P[27] = 1;
    Read r = read_climate(dir.write("x1950.cli", climate_text(days, 1950)), P);
    ASSERT_TRUE(r.usable);
    EXPECT_EQ(r.NU, 1);
    EXPECT_EQ(r.M, 364);
    // Cells 1..M are corrected where they stand; cell 365 is not.
    EXPECT_DOUBLE_EQ(r.TEMP[1], -998.8);
    EXPECT_DOUBLE_EQ(r.TEMP[364], 11.0);
    EXPECT_DOUBLE_EQ(r.TEMP[365], 10.0);

    // No usable day: the year is reported unusable.
    r = read_climate(dir.write("z1950.cli", climate_text(plain_year(365, "-9998"), 1950)), P);
    EXPECT_FALSE(r.usable);
    EXPECT_EQ(r.M, 0);
    EXPECT_EQ(r.NU, 0);
}

TEST(ClimateFile, WhatTheCallersSeriesKeep) {
    ScratchFolder dir;
    ModelState s;
    ARRAY366 TEMP, PREC;
    TEMP.fill(7);
    PREC.fill(3);
    int32_t M = -1, NU = -1;
    // A 365-day year writes cells 1 to 365; cell 366 keeps what it held.
    ASSERT_TRUE(INPCLI(s, dir.write("x1950.cli", climate_text(plain_year(365), 1950)), no_correction(), TEMP,
                       PREC, M, NU));
    EXPECT_DOUBLE_EQ(TEMP[365], 10.0);
    EXPECT_EQ(TEMP[366], 7);
    EXPECT_EQ(PREC[366], 3);
    // A year without a usable day changes no cell, as a missing file would not.
    const ARRAY366 temp_before = TEMP, prec_before = PREC;
    EXPECT_FALSE(INPCLI(s, dir.write("x1952.cli", climate_text(plain_year(366, "-9998"), 1952)), no_correction(),
                        TEMP, PREC, M, NU));
    EXPECT_EQ(M, 0);
    EXPECT_EQ(NU, 0);
    EXPECT_EQ(TEMP, temp_before);
    EXPECT_EQ(PREC, prec_before);
}

TEST(ClimateSpan, FirstAndLastUsableDay) {
    const double ok = 5, gap = -999.9;
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> set; // (day, value) over a year of `ok`
        bool rest_missing;                       // every other day from day 2 on is a gap
        int32_t M1, M2;
    };
    const Case cases[] = {
        {"all usable", {}, false, 1, 365},
        {"first day missing", {{1, gap}}, false, 2, 365},
        {"-900 is usable", {{1, -900}, {2, -900}}, false, 1, 365},
        {"gap after the first day: cut at the first day after it", {{2, gap}, {3, gap}}, false, 1, 4},
        {"only the last day after the gap", {{1, ok}, {365, ok}}, true, 1, 365},
        {"nothing after the gap, more than 11 days", {{1, ok}}, true, 1, 1},
        {"nothing after the gap, at most 11 days", {{354, ok}}, true, 354, 365},
        {"nothing after the gap, 12 days", {{353, ok}}, true, 353, 353},
        {"first usable day is the last", {{365, ok}}, true, 365, 365},
        {"no usable day", {}, true, 0, 365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s;
        s.LEAP_YEAR = 365;
        ARRAY366 X;
        for (int i = 1; i <= 366; ++i) X[i] = c.rest_missing ? gap : ok;
        for (const auto& [day, v] : c.set) X[day] = v;
        const ARRAY366 before = X;
        int32_t M1 = -1, M2 = -1;
        INTPOL(s, X, M1, M2);
        EXPECT_EQ(M1, c.M1);
        EXPECT_EQ(M2, c.M2);
        EXPECT_EQ(X, before);
    }
}

TEST(ClimateFile, FileThatCannotBeOpenedFailsAtTheClose) {
    ScratchFolder dir;
    ARRAY366 TEMP, PREC;
    int32_t M = 0, NU = 0;
    ModelState s;
    try {
        INPCLI(s, dir.file("none1950.cli"), no_correction(), TEMP, PREC, M, NU);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.message(), "File not open");
    }
    EXPECT_FALSE(rtl::io_error_pending());
}

TEST(ClimateFile, CorrectionOverflowIsAFloatingPointError) {
    ScratchFolder dir;
    ARRAY30 P = no_correction();
    P[26] = 1e308;
    EXPECT_THROW(read_climate(dir.write("x1950.cli", climate_text(plain_year(365), 1950)), P), rtl::EOverflow);
}

} // namespace
} // namespace tolvik
