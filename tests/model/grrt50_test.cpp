// The daily model of one year: trapezoid response, thaw, snow, season start
// and end, the daily table's bytes, and the errors that stop a year.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "daily_test_files.h"
#include "model/grrt50.h"
#include "rtl/errors.h"
#include "rtl/output_lock.h"

namespace tolvik {
namespace {

using testing::read_file;
using testing::ScratchFolder;

// ---------------------------------------------------------------------------
// TFUNC_PRO and MIN1

TEST(TrapezoidResponse, RulesInOrderIncludingDegenerateBreakPoints) {
    struct Case {
        double X, A1, A2, A3, A4, expected;
        const char* why;
    };
    const Case cases[] = {
        {-1, 0, 10, 20, 30, 0, "below A1"},
        {0, 0, 10, 20, 30, 0, "at A1"},
        {5, 0, 10, 20, 30, 0.5, "rising edge"},
        {10, 0, 10, 20, 30, 1, "at A2"},
        {15, 0, 10, 20, 30, 1, "plateau"},
        {20, 0, 10, 20, 30, 1, "at A3"},
        {25, 0, 10, 20, 30, 0.5, "falling edge"},
        {30, 0, 10, 20, 30, 0, "at A4"},
        {31, 0, 10, 20, 30, 0, "above A4"},
        {20, 0, 10, 20, 20, 1, "A3 = A4 = X: rule 3 replaces rule 1"},
        {10, 0, 10, 10, 10, 1, "A1 < X = A2 = A4: rule 2 replaces rule 1"},
        {5, 5, 5, 10, 20, 0, "A1 = A2 = X: no rule but the first"},
        {6, 5, 5, 10, 20, 1, "A1 = A2 < X: plateau"},
        {5, 5, 5, 5, 5, 0, "all break points equal"},
        {15, 10, 20, 10, 30, 0.75, "A3 < X <= A2: rule 4 replaces rule 2"},
    };
    for (const Case& c : cases) {
        double v = -7;
        TFUNC_PRO(c.X, c.A1, c.A2, c.A3, c.A4, v);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.why;
    }
}

TEST(TrapezoidResponse, MinOfTwo) {
    EXPECT_EQ(MIN1(1, 2), 1);
    EXPECT_EQ(MIN1(2, 1), 1);
    EXPECT_EQ(MIN1(-3, -3), -3);
}

// ---------------------------------------------------------------------------
// A small year, computed by hand.

// Parameters of a year whose arithmetic can be followed on paper: constant
// soil depth 100, temperature response 0/10/20/30, moisture response
// 0/0.2/0.6/1.0, no snow, running sum over one day, season start above 8.
GRRT50_INPUT hand_year(const std::string& table) {
    GRRT50_INPUT in;
    in.P[1] = 0, in.P[2] = 10, in.P[3] = 20, in.P[4] = 30;
    in.P[5] = 1.0;
    in.P[10] = 0.3;
    in.P[11] = 10;
    in.P[13] = 100;
    in.P[14] = 0.4;
    in.P[15] = 0;
    in.P[16] = 0.5;
    in.P[17] = 0, in.P[18] = 0.2, in.P[19] = 0.6;
    in.P[21] = 0.1;
    in.P[22] = 8;
    in.P[31] = 2;
    in.K[1] = 0;
    in.K[4] = 0;
    in.K[9] = 1;
    in.PC[1] = 0.1;
    in.M = 3;
    in.NU = 10;
    in.YEAR = 1950;
    in.TEM[1] = 5, in.TEM[2] = 15, in.TEM[3] = 25;
    in.PRE[1] = 2, in.PRE[2] = 4, in.PRE[3] = 6;
    in.DL[1] = 0.5, in.DL[2] = 0.5, in.DL[3] = 0.5;
    in.RESULT_FILE = table;
    return in;
}

// The three rows of hand_year, worked out by hand:
// day 1: winter lump 0.6 x 2 = 1.2 replaces its precipitation (start on day 2);
//   GrT 0.5, Grw 1 (moisture 0.3 in the optimum), Solar 0.5 x 2 = 1,
//   Gr 0.5, tran 0.5 x 0.4 = 0.2, f(pre) 0.6,
//   soil water 30 + 0.6 - 0.2 - 3 = 27.4, moisture of day 2 0.274.
// day 2: Gr 1, tran 0.4, f(pre) 2, soil water 27.4 + 2 - 0.4 - 2.74 = 26.26,
//   moisture of day 3 0.2626.
// day 3 (last day): Solar stays 0.5, Gr 0.5 x 0.5 = 0.25, tran 0.1, f(pre) 3.
const char* const HAND_ROWS =
    "1950  11     5.00    1.20   0.300    0.60  0.20  100.00  0.5000   1.0000   0.5000    1.00    0.00      5.00     8    temp\r\n"
    "1950  12    15.00    4.00   0.274    2.00  0.40  100.00  1.0000   1.0000   1.0000    1.00    0.00     15.00     8    both\r\n"
    "1950  13    25.00    6.00   0.263    3.00  0.10  100.00  0.2500   1.0000   0.5000    0.50    0.00     25.00     8    temp\r\n";

TEST(DailyTable, HeaderWordsStandInTheirColumns) {
    const std::string h = DAILY_TABLE_HEADER;
    EXPECT_EQ(h.size(), 127u);
    const std::vector<std::pair<std::string, std::size_t>> words = {
        {"year", 1},  {"t", 8},      {"Tem", 13},   {"Prec", 22},  {"sm", 30},          {"f(pre)", 37},
        {"tran", 44}, {"Dep", 51},   {"Gr", 59},    {"Grw", 68},   {"GrT", 78},         {"Solar", 85},
        {"Cumul", 93}, {"Total_temp", 100}, {"Tbeg", 111}, {"limit.factor", 116}};
    for (const auto& [word, column] : words) {
        EXPECT_EQ(h.substr(column - 1, word.size()), word) << word;
        if (column > 1) {
            EXPECT_EQ(h[column - 2], ' ') << word;
        }
    }
}

TEST(DailyTable, ExactBytesOfASmallYearCreatedThenAppended) {
    ScratchFolder dir;
    const std::string table = dir.write("birch rate 1950 - 1951.dat", "rows of an earlier run\r\n");
    ModelState s;
    s.PC1_TB = 0.77;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_INPUT in = hand_year(table);

    GRRT50(s, in, GR, out);
    const std::string header = std::string(DAILY_TABLE_HEADER) + "\r\n";
    EXPECT_EQ(read_file(table), header + HAND_ROWS);

    in.GRRT_CHECK = 1;
    GRRT50(s, in, GR, out);
    EXPECT_EQ(read_file(table), header + HAND_ROWS + HAND_ROWS);

    // The run sums grew by two years.
    EXPECT_DOUBLE_EQ(GR[1], 1.0);
    EXPECT_DOUBLE_EQ(GR[3], 0.5);
    EXPECT_DOUBLE_EQ(s.GRW[2], 2.0);
    EXPECT_DOUBLE_EQ(s.GRT[1], 1.0);
    EXPECT_EQ(GR[4], 0.0);
}

TEST(DailyTable, ResultsOfTheSmallYear) {
    ScratchFolder dir;
    ModelState s;
    s.PC1_TB = 0.77;
    s.P_RES[23] = 9;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;
    GRRT50(s, hand_year(dir.file("t.dat")), GR, out, &days);

    EXPECT_EQ(out.BEG_GR1, 2);
    EXPECT_EQ(out.BEGDEP, 2);
    EXPECT_EQ(out.END_GR1, 0);
    EXPECT_EQ(out.ENDDEP, 0);
    EXPECT_EQ(s.BEG_GR1, 2);
    EXPECT_EQ(s.END_GR1, 0);
    EXPECT_EQ(out.DAYTMIN, 1);
    EXPECT_EQ(out.TEMTMIN, 5);
    EXPECT_EQ(out.TEMTBEG, 15);
    EXPECT_NEAR(out.PINIM, 0.2626, 1e-12);
    EXPECT_EQ(s.P_RES[23], 0);          // snow off
    EXPECT_EQ(out.GR_MIDDLE, 0.77);     // no season end: the critical rate in force
    EXPECT_EQ(out.GROWTH_RATE, 0);
    EXPECT_EQ(out.PINIM_OUT, 0);
    EXPECT_NEAR(out.TOTAL_PRECOUT, 1.2 + 4 + 6, 1e-12);
    EXPECT_EQ(out.TEMP_LIMIT + out.PREC_LIMIT + out.BOTH_LIMIT, 0);
    EXPECT_EQ(days.LIMIT_FACTOR[1], "temp");
    EXPECT_EQ(days.LIMIT_FACTOR[2], "both");
    // Day M's insolation is not multiplied by P[31], every other day's is.
    EXPECT_EQ(days.DL[2], 1.0);
    EXPECT_EQ(days.DL[3], 0.5);
}

TEST(DailyTable, AYearComputedWithoutAFileGivesTheSameRowsAndResults) {
    ScratchFolder dir;
    const GRRT50_INPUT in = hand_year(dir.file("never written.dat"));
    const GRRT50_YEAR year = ComputeYear(in, 0.77);
    EXPECT_FALSE(std::filesystem::exists(in.RESULT_FILE));
    EXPECT_EQ(DailyTableRows(year, in.YEAR, in.NU, in.P[22]), HAND_ROWS);
    EXPECT_EQ(year.M, 3);
    EXPECT_EQ(year.BEG_GR1, 2);
    EXPECT_EQ(year.END_GR1, 0);
    EXPECT_EQ(year.I_INDEX, 0);
    EXPECT_EQ(year.GR_MIDDLE, 0.77); // no season end: the critical rate passed in
    EXPECT_NEAR(year.PINIM, 0.2626, 1e-12);
    EXPECT_NEAR(year.TOTAL_PRECOUT, 1.2 + 4 + 6, 1e-12);
    EXPECT_EQ(year.days.LIMIT_FACTOR[3], "temp");
    EXPECT_EQ(year.days.LIMIT_FACTOR[4], ""); // past day M

    // The rows follow the year, day of the year and Tbeg they are given.
    const std::string rows = DailyTableRows(year, 2001, 0, 123.5);
    EXPECT_EQ(rows.substr(0, 8), "2001   1");
    EXPECT_EQ(rows.substr(rows.find("\r\n") - 14, 14), "   124    temp");

    // Through GRRT50 the same year lands in the file as computed.
    ModelState s;
    s.PC1_TB = 0.77;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50(s, in, GR, out);
    EXPECT_EQ(read_file(in.RESULT_FILE), std::string(DAILY_TABLE_HEADER) + "\r\n" + HAND_ROWS);
    EXPECT_EQ(out.GR_MIDDLE, year.GR_MIDDLE);
    EXPECT_EQ(out.PINIM, year.PINIM);
}

TEST(DailyTable, ThreeYearsOf365DaysGiveOneHeaderAndTheirRows) {
    ScratchFolder dir;
    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_INPUT in = hand_year(dir.file("three.dat"));
    in.M = 365;
    in.NU = 0;
    for (int i = 1; i <= 366; ++i) in.TEM[i] = 12, in.PRE[i] = 1, in.DL[i] = 0.5;
    for (int year = 0; year < 3; ++year) {
        in.GRRT_CHECK = year == 0 ? 0 : 1;
        in.YEAR = 1990 + year;
        GRRT50(s, in, GR, out);
    }
    const std::string bytes = read_file(in.RESULT_FILE);
    std::size_t lines = 0, headers = 0, pos = 0;
    while ((pos = bytes.find("\r\n", pos)) != std::string::npos) ++lines, pos += 2;
    for (pos = 0; (pos = bytes.find("limit.factor", pos)) != std::string::npos; ++pos) ++headers;
    EXPECT_EQ(lines, 1u + 3u * 365u);
    EXPECT_EQ(headers, 1u);
    EXPECT_NE(bytes.find("1992 365 "), std::string::npos);
}

// A daily table the run holds is written through the hold, year after
// year: the rows go into the file held, whatever its name leads to between
// the years (another run's new table, or a link to an input), and never
// into what stands under the name.
TEST(DailyTable, RowsGoIntoTheTableHeldWhateverItsNameLeadsToMeanwhile) {
    namespace fs = std::filesystem;
    ScratchFolder dir;
    const std::string table = dir.file("rate.dat"), kept = dir.file("held.dat");
    const std::string input = dir.write("input.cli", "an input of the run\r\n");
    // Two years into the table, by name or through the hold's descriptor.
    const auto two_years = [&](int held_fd, const std::function<void()>& between) {
        ModelState s;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        GRRT50_INPUT in = hand_year(table);
        in.RESULT_FD = held_fd;
        for (int year = 0; year < 2; ++year) {
            if (year == 1) between();
            in.GRRT_CHECK = year;
            in.YEAR = 1950 + year;
            GRRT50(s, in, GR, out);
        }
    };
    two_years(-1, [] {});
    const std::string alone = read_file(table);
    struct Case {
        const char* what;
        std::function<void()> act; // between the two years
        std::string there;         // what the name leads to afterwards
    };
    const Case cases[] = {
        {"removed, and another run's table made in its place",
         [&] {
             fs::remove(table);
             dir.write("rate.dat", "another run's rows\r\n");
         },
         "another run's rows\r\n"},
        {"replaced by a link to an input",
         [&] {
             fs::remove(table);
             fs::create_symlink(input, table);
         },
         "an input of the run\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(table);
        fs::remove(kept);
        dir.write("rate.dat", "an earlier run's rows\r\n");
        const rtl::OutputLock lock({table});
        ASSERT_EQ(lock.outcome(), rtl::OutputLock::Outcome::held);
        fs::create_hard_link(table, kept); // the file held, under a name of its own
        two_years(lock.descriptor(0), c.act);
        EXPECT_EQ(read_file(kept), alone);
        EXPECT_EQ(read_file(table), c.there);
    }
    EXPECT_EQ(read_file(input), "an input of the run\r\n");
}

// ---------------------------------------------------------------------------
// Season start and end.

// A year where moisture never limits (rate 1 every day) and the growth rate
// is TEM / 10: season start when TEM > 5, critical rate 0.3.
GRRT50_INPUT season_year(const std::string& table, const std::vector<std::pair<int, double>>& spells, int M) {
    GRRT50_INPUT in;
    in.P[1] = 0, in.P[2] = 10, in.P[3] = 20, in.P[4] = 30;
    in.P[5] = 2e9;
    in.P[17] = 0, in.P[18] = 0, in.P[19] = 1e9;
    in.P[10] = 0.5;
    in.P[11] = 100;
    in.P[13] = 1;
    in.P[14] = 0;   // no transpiration
    in.P[16] = 0;   // no inflow: the moisture stays 0.5
    in.P[22] = 5;
    in.P[31] = 1;
    in.K[1] = 0;
    in.K[9] = 1;
    in.PC[1] = 0.3;
    in.M = M;
    in.RESULT_FILE = table;
    int day = 1;
    for (const auto& [length, tem] : spells)
        for (int i = 0; i < length; ++i, ++day) in.TEM[day] = tem;
    for (int i = 1; i <= 366; ++i) {
        in.PRE[i] = i; // day i brings i, so sums tell which days they cover
        in.DL[i] = 1;
    }
    return in;
}

TEST(Season, StartAndEndCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> spells; // (days, temperature)
        int M;
        int begin, end;
        double season_sum;
        int temp_limit, both_limit;
        double total_precout;
    };
    const double pc1 = 0.77;
    const Case cases[] = {
        // Warm from day 5 to 30, cool after: the end fires on day 32 and stays.
        {"accepted end", {{4, 0}, {26, 10}, {10, 2}}, 40, 5, 31, 26 + 0.2, 1, 26, 31 + 32 + 33 + 34 + 35 + 36 + 37 + 38 + 39 + 40},
        // A warm spell on days 36-38 withdraws the ends of days 31-34; the
        // end that fires on day 40 is accepted.
        {"withdrawn then accepted", {{4, 0}, {26, 10}, {5, 2}, {3, 10}, {12, 2}}, 50, 5, 39, 29 + 6 * 0.2, 6, 29,
         (39 + 50) * 12 / 2},
        // The last day's running sum equals P[22]: every end is withdrawn,
        // the last one counts.
        {"every end withdrawn", {{4, 0}, {26, 10}, {9, 2}, {1, 5}}, 40, 5, 38, 26 + 8 * 0.2, 8, 26, 38 + 39 + 40},
        // Days whose rate equals the critical rate (31 and 33) do not count
        // as below it: the end fires on day 35, the first day that follows
        // two days below it.
        {"rate equal to the critical rate", {{4, 0}, {26, 10}, {1, 3}, {1, 2}, {1, 3}, {7, 2}}, 40, 5, 34,
         26 + 0.3 + 0.2 + 0.3 + 0.2, 4, 26, (34 + 40) * 7 / 2},
        // A running sum equal to P[22] does not start it; day 10 takes the
        // lump 0.6 x (1 + ... + 10).
        {"start needs a sum above P[22]", {{10, 5}, {30, 10}}, 40, 11, 0, pc1, 0, 0, 40 * 41 / 2 - 10 + 33},
        // Warm to the end: no season end.
        // Day 4 holds the winter lump 0.6 x (1 + 2 + 3 + 4) in place of its 4.
        {"no end", {{4, 0}, {36, 10}}, 40, 5, 0, pc1, 0, 0, 40 * 41 / 2 - 4 + 6},
        // Never warm enough to start; the end test fires from day 15.
        {"no start", {{40, 2}}, 40, 0, 14, 14 * 0.2, 14, 0, (14 + 40) * 27 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        ModelState s;
        s.PC1_TB = pc1;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        GRRT50_DAYS days;
        GRRT50(s, season_year(dir.file("s.dat"), c.spells, c.M), GR, out, &days);
        EXPECT_EQ(out.BEG_GR1, c.begin);
        EXPECT_EQ(out.END_GR1, c.end);
        EXPECT_EQ(out.ENDDEP, c.end);
        EXPECT_NEAR(out.GR_MIDDLE, c.season_sum, 1e-12);
        EXPECT_EQ(out.TEMP_LIMIT, c.temp_limit);
        EXPECT_EQ(out.BOTH_LIMIT, c.both_limit);
        EXPECT_EQ(out.PREC_LIMIT, 0);
        if (c.end > 0) {
            EXPECT_NEAR(out.GROWTH_RATE, c.season_sum, 1e-12);
            EXPECT_NEAR(days.CUMULITIVE_RATE[c.end], c.season_sum, 1e-12);
            EXPECT_EQ(days.CUMULITIVE_RATE[c.end + 1], 0);
            EXPECT_EQ(out.PINIM_OUT, 0.5);
        } else {
            EXPECT_EQ(out.GROWTH_RATE, 0);
            EXPECT_EQ(out.PINIM_OUT, 0);
            for (int i = 1; i <= c.M; ++i) EXPECT_EQ(days.CUMULITIVE_RATE[i], 0);
        }
        if (c.begin > 1) {
            EXPECT_EQ(days.CUMULITIVE_RATE[c.begin - 1], 0);
        }
        // The end day's precipitation to day M (from day 1 without an end).
        EXPECT_NEAR(out.TOTAL_PRECOUT, c.total_precout, 1e-9);
    }
}

TEST(Season, WinterLumpReplacesTheDayBeforeTheStartOnly) {
    ScratchFolder dir;
    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;
    GRRT50_INPUT in = season_year(dir.file("w.dat"), {{4, 0}, {36, 10}}, 40);
    in.TOTAL_PRECIN = 10;
    GRRT50(s, in, GR, out, &days);
    EXPECT_EQ(days.PRE[1], 1);
    EXPECT_EQ(days.PRE[3], 3);
    EXPECT_EQ(days.PRE[4], 0.6 * (10 + 1 + 2 + 3 + 4));
    EXPECT_EQ(days.PRE[5], 5);

    // A start on day 1 replaces nothing.
    in = season_year(dir.file("w.dat"), {{40, 10}}, 40);
    in.TOTAL_PRECIN = 10;
    GRRT50(s, in, GR, out, &days);
    EXPECT_EQ(out.BEG_GR1, 1);
    EXPECT_EQ(days.PRE[1], 1);
    EXPECT_EQ(out.TEMTBEG, 10);
}

TEST(Season, RunningSumOverK9DaysAndFirstWarmDay) {
    ScratchFolder dir;
    struct Case {
        int K9;
        std::vector<double> sums; // days 1..5
        int daytmin;
    };
    // Temperatures 1, 2, 3, 4, 5 on days 1-5; P[1] = 0.5 (first warm day:
    // sum > K9 x 0.5).
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5}, 1},
        {3, {0, 0, 6, 9, 12}, 3},
        {0, {0, 0, 0, 0, 0}, 0},
        {-2, {0, 0, 0, 0, 0}, 1}, // every sum 0 exceeds -2 x 0.5
        {6, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.K9);
        ModelState s;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        GRRT50_DAYS days;
        GRRT50_INPUT in = season_year(dir.file("k.dat"), {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, 5);
        in.P[1] = 0.5;
        in.P[22] = 100;
        in.K[9] = c.K9;
        GRRT50(s, in, GR, out, &days);
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(days.TOTAL_TEMP[i], c.sums[i - 1]) << i;
        EXPECT_EQ(out.DAYTMIN, c.daytmin);
        EXPECT_EQ(out.TEMTMIN, c.daytmin ? c.sums[c.daytmin - 1] : 0);
    }
}

// ---------------------------------------------------------------------------
// Snow and thaw.

TEST(Snow, SnowDaysMeltAndTheMeltCap) {
    ScratchFolder dir;
    GRRT50_INPUT in = season_year(dir.file("snow.dat"), {{1, -5}, {1, -2}, {1, 4}, {1, 10}, {1, -1}, {1, 3}}, 6);
    in.K[4] = 1;
    in.P[25] = 0;
    in.P[23] = 2;
    in.P[11] = 3;   // caps inflow and melt water
    in.P[16] = 1;
    in.P[22] = 100; // no season
    const double pre[] = {3, 1, 0, 0, 1.5, 0};
    for (int i = 1; i <= 6; ++i) in.PRE[i] = pre[i - 1];

    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;
    GRRT50(s, in, GR, out, &days);
    const double snow[] = {2, 5, 6, 2, 0, 1.5};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(days.SNOW[i], snow[i - 1]) << "start of day " << i;
    // A snow day's precipitation also enters the soil.
    EXPECT_EQ(days.K6[1], 3);
    EXPECT_EQ(days.XM[1], 0);
    EXPECT_EQ(days.XM[3], 3);  // melt 4 capped at P[11]
    EXPECT_EQ(days.XM[4], 2);  // melt 10, but only 2 of snow was there
    EXPECT_EQ(s.P_RES[23], 1.5);

    // Snow off: the snowpack is not touched, no melt water.
    in.K[4] = 0;
    GRRT50(s, in, GR, out, &days);
    EXPECT_EQ(days.SNOW[1], 2);
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(days.SNOW[i], 0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(days.XM[i], 0);
    EXPECT_EQ(s.P_RES[23], 0);
}

TEST(Thaw, DepthCases) {
    struct Case {
        const char* name;
        double P7, P8, P9, P13;
        std::vector<std::pair<int, double>> spells;
        std::vector<std::pair<int, double>> depths; // (day, depth)
        int M = 0;                                  // 0: 40 days
    };
    const Case cases[] = {
        // Window 7..17 is the first to reach 20 (seven days of 3): frozen to
        // day 17, then 1.5 a day up to the root depth 5.
        {"first window", 20, 0.5, 0, 5, {{10, 0}, {30, 3}},
         {{1, 0}, {17, 0}, {18, 1.5}, {19, 3}, {20, 4.5}, {21, 5}, {30, 5}}},
        // The depth slows the thaw: exp(-0.1 x 1.5) x 1.5 + 1.5.
        {"damped", 20, 0.5, 0.1, 5, {{10, 0}, {30, 3}}, {{18, 1.5}, {19, 2.791061964637587}}},
        // A cold day shrinks the depth; below 0 it stays 0.
        {"shrinks", 20, 0.5, 0, 5, {{10, 0}, {7, 3}, {1, -10}, {22, 3}}, {{18, 1.5}, {19, 0}, {20, 1.5}}},
        // No window within the year reaches P[7]: frozen all year.
        {"frozen all year", 1000, 0.5, 0, 5, {{40, 3}}, {{1, 0}, {20, 0}, {40, 0}}},
        // Late in a leap year: the window 296..306 is the first to reach 20.
        {"late window", 20, 0.5, 0, 5, {{299, 0}, {67, 3}}, {{306, 0}, {307, 1.5}, {366, 5}}, 366},
        // The last window within the cells ends on day 366: frozen to the end.
        {"last window", 20, 0.5, 0, 5, {{359, 0}, {7, 3}}, {{365, 0}, {366, 0}}, 366},
        // P[7] <= 0: day 1 has depth 0, the recurrence runs from day 2.
        {"no frozen day", 0, 0.5, 0, 5, {{40, 4}}, {{1, 0}, {2, 2}, {3, 4}, {4, 5}}},
        // Also when the first windows are colder than P[7] (a search would
        // run to the window 15..25 and leave the soil frozen to day 25).
        {"negative P7", -50, 0.5, 0, 5, {{20, -10}, {20, 4}}, {{1, 0}, {21, 0}, {22, 2}, {23, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        const int M = c.M ? c.M : 40;
        GRRT50_INPUT in = season_year(dir.file("thaw.dat"), c.spells, M);
        in.K[1] = 1;
        in.P[7] = c.P7, in.P[8] = c.P8, in.P[9] = c.P9, in.P[13] = c.P13;
        ModelState s;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        GRRT50_DAYS days;
        GRRT50(s, in, GR, out, &days);
        for (const auto& [day, depth] : c.depths) EXPECT_DOUBLE_EQ(days.DEP[day], depth) << "day " << day;
        // A day without thawed soil has moisture rate 0.
        for (int i = 1; i < M; ++i)
            if (days.DEP[i] == 0) {
                EXPECT_EQ(days.SM_DOUBLE[i], 0) << i;
            }
    }
}

TEST(LastDay, MoistureRateOfDayMBy365Or366) {
    for (int M : {300, 365, 366}) {
        SCOPED_TRACE(M);
        ScratchFolder dir;
        // Thaw from day 2 at 0.001 a day: the thaw fraction of day M - 1 is small.
        GRRT50_INPUT in = season_year(dir.file("m.dat"), {{366, 1}}, M);
        in.K[1] = 1;
        in.P[7] = 0, in.P[8] = 0.001, in.P[13] = 1;
        ModelState s;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        GRRT50_DAYS days;
        GRRT50(s, in, GR, out, &days);
        const double before = days.SM_DOUBLE[M - 1];
        EXPECT_NEAR(before, days.DEP[M - 1], 1e-15);
        if (M == 300)
            EXPECT_EQ(days.SM_DOUBLE[M], 1.0); // the bare moisture response
        else
            EXPECT_EQ(days.SM_DOUBLE[M], before);
    }
}

TEST(Moisture, HeldBeforeTheSeasonAndAfterTheAcceptedEnd) {
    ScratchFolder dir;
    GRRT50_INPUT in = season_year(dir.file("moist.dat"), {{4, 0}, {26, 10}, {10, 2}}, 40);
    in.P[16] = 0.01; // a little inflow every day, far below the ceiling
    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;
    GRRT50(s, in, GR, out, &days);
    ASSERT_EQ(out.BEG_GR1, 5);
    ASSERT_EQ(out.END_GR1, 31);
    // Held up to day 4 (the balance first acts on day 4, the lump's day).
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(days.MOISTURE[i], 0.5) << i;
    EXPECT_GT(days.MOISTURE[5], 0.5);
    // Moving through the season, held after the end (day 31 sets day 32).
    EXPECT_GT(days.MOISTURE[32], days.MOISTURE[31]);
    for (int i = 33; i <= 40; ++i) EXPECT_EQ(days.MOISTURE[i], days.MOISTURE[32]) << i;
    EXPECT_EQ(out.PINIM, days.MOISTURE[40]);
    EXPECT_EQ(out.PINIM_OUT, days.MOISTURE[31]);
}

TEST(Moisture, WaterBalanceWithThawSnowMeltTranspirationAndDrainage) {
    // Five days of 10 degrees and 2 of rain, soil melting on and nothing
    // frozen: depths 0, 10, 20, 30, 40. The season starts on day 1, so the
    // balance acts from day 1. Values worked out separately:
    // day 1: no thawed soil, rate 0; 3 of snow melts (melt 5 capped by the
    //   snowpack), soil water 0 + 1 - 0 + 3 - 0 = 4, moisture held (depth 0);
    // day 2: thaw fraction 0.1, transpiration e x 0.1 x 0.1, soil water
    //   5 + 1 - 0.0272 - 0.5, divided by day 3's depth 20 (not day 2's 10);
    // day 5 (the last, M = 5): the bare moisture response 0.1551 / 0.2.
    ScratchFolder dir;
    GRRT50_INPUT in;
    in.P[1] = 0, in.P[2] = 20, in.P[3] = 30, in.P[4] = 40;
    in.P[17] = 0, in.P[18] = 0.2, in.P[19] = 0.6, in.P[5] = 1;
    in.P[7] = 0, in.P[8] = 1, in.P[9] = 0;
    in.P[10] = 0.5;
    in.P[11] = 10;
    in.P[13] = 100;
    in.P[14] = 0.1, in.P[15] = 0.1;
    in.P[16] = 0.5;
    in.P[21] = 0.1;
    in.P[22] = 5;
    in.P[23] = 3, in.P[25] = 5;
    in.P[31] = 1;
    in.K[1] = 1, in.K[4] = 1, in.K[9] = 1;
    in.PC[1] = 0.01;
    in.M = 5;
    in.RESULT_FILE = dir.file("balance.dat");
    for (int i = 1; i <= 366; ++i) in.TEM[i] = 10, in.PRE[i] = 2, in.DL[i] = 1;
    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;
    GRRT50(s, in, GR, out, &days);

    ASSERT_EQ(out.BEG_GR1, 1);
    const double dep[] = {0, 10, 20, 30, 40};
    const double moisture[] = {0.5, 0.5, 0.2736408590857705, 0.19570566089915625, 0.15510638432537266};
    const double soil_water[] = {4.0, 5.47281718171541, 5.871169826974688, 6.204255373014907, 0};
    const double transpiration[] = {0, 0.027182818284590456, 0.05436563656918091, 0.07979747126231164,
                                    0.13591409142295227};
    const double moisture_rate[] = {0, 0.1, 0.2, 0.29355849134873435, 0.7755319216268632};
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(days.DEP[i], dep[i - 1]);
        EXPECT_NEAR(days.MOISTURE[i], moisture[i - 1], 1e-15);
        EXPECT_NEAR(days.SMOIST[i], soil_water[i - 1], 1e-13);
        EXPECT_NEAR(days.TR[i], transpiration[i - 1], 1e-15);
        EXPECT_NEAR(days.SM_DOUBLE[i], moisture_rate[i - 1], 1e-15);
    }
    EXPECT_EQ(days.XM[1], 3);
    EXPECT_EQ(days.XM[2], 0);
    EXPECT_EQ(s.P_RES[23], 0);
    EXPECT_EQ(out.PINIM, days.MOISTURE[5]);
    EXPECT_EQ(days.LIMIT_FACTOR[1], "prec");
    EXPECT_EQ(days.LIMIT_FACTOR[5], "temp");
}

TEST(Moisture, CeilingThenFloor) {
    struct Case {
        const char* name;
        double P5, P17, rain;
        double expected; // moisture on every day from day 2
    };
    const Case cases[] = {
        {"heavy rain stops at the ceiling P[5]", 0.8, 0.1, 1000, 0.8},
        {"a dry soil stops at the floor P[17]", 0.8, 0.1, 0, 0.1},
        {"P[17] > P[5]: the floor wins", 0.3, 0.6, 1000, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        GRRT50_INPUT in = season_year(dir.file("bounds.dat"), {{40, 10}}, 40);
        in.P[5] = c.P5, in.P[17] = c.P17, in.P[18] = c.P17, in.P[19] = c.P17;
        in.P[16] = 1, in.P[11] = 1e6, in.P[21] = 1; // the day's soil water drains off whole
        for (int i = 1; i <= 366; ++i) in.PRE[i] = c.rain;
        ModelState s;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        GRRT50_DAYS days;
        GRRT50(s, in, GR, out, &days);
        EXPECT_EQ(days.MOISTURE[1], 0.5);
        for (int i = 2; i <= 40; ++i) EXPECT_EQ(days.MOISTURE[i], c.expected) << i;
    }
}

TEST(Moisture, KeepsMovingAfterAWithdrawnEnd) {
    // The ends of days 31-34 are withdrawn by the warm spell of days 36-38;
    // the end of day 39 is accepted.
    ScratchFolder dir;
    GRRT50_INPUT in = season_year(dir.file("withdrawn.dat"), {{4, 0}, {26, 10}, {5, 2}, {3, 10}, {12, 2}}, 50);
    in.P[16] = 0.01;
    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;
    GRRT50(s, in, GR, out, &days);
    ASSERT_EQ(out.END_GR1, 39);
    // Day 39 sets day 40's moisture; held after.
    for (int i = 32; i <= 39; ++i) EXPECT_GT(days.MOISTURE[i + 1], days.MOISTURE[i]) << i;
    for (int i = 41; i <= 50; ++i) EXPECT_EQ(days.MOISTURE[i], days.MOISTURE[40]) << i;
}

// ---------------------------------------------------------------------------
// Sums formed afresh in day order: a sliding sum (adding the new day and
// taking off the oldest) differs in the last bit and moves the strict tests.

TEST(Sums, RunningAndThawSumsAreFormedAfreshInDayOrder) {
    ScratchFolder dir;
    ModelState s;
    ARRAY366 GR;
    GRRT50_OUTPUT out;
    GRRT50_DAYS days;

    // Three-day running sums 24.2, 24.4, 24.0, 24.6 on days 3-6; a sliding
    // sum gives 24.599999999999998 on day 6, which does not exceed P[22].
    GRRT50_INPUT in = season_year(dir.file("sums.dat"), {{40, 5}}, 40);
    const double tem[] = {8.9, 8.0, 7.3, 9.1, 7.6, 7.9};
    for (int i = 1; i <= 6; ++i) in.TEM[i] = tem[i - 1];
    in.K[9] = 3;
    in.P[22] = 24.599999999999998;
    GRRT50(s, in, GR, out, &days);
    EXPECT_EQ(days.TOTAL_TEMP[6], 24.6);
    EXPECT_EQ(out.BEG_GR1, 6);
    EXPECT_EQ(out.TEMTBEG, 24.6);

    // Eleven-day thaw windows 37.3, 41.2, 44.0 ending on days 11-13; a
    // sliding sum gives 41.199999999999996 for the second, below P[7], and
    // would keep the soil frozen one day longer.
    in = season_year(dir.file("sums.dat"), {{40, 5}}, 40);
    const double thaw[] = {3.2, 1.0, 4.8, 3.6, 0.5, 9.6, -1.1, -2.0, 3.8, 8.0, 5.9, 7.1, 3.8};
    for (int i = 1; i <= 13; ++i) in.TEM[i] = thaw[i - 1];
    in.K[1] = 1;
    in.P[7] = 41.2, in.P[8] = 1, in.P[9] = 0, in.P[13] = 100;
    GRRT50(s, in, GR, out, &days);
    EXPECT_EQ(days.DEP[12], 0);
    EXPECT_EQ(days.DEP[13], 7.1);
}

// ---------------------------------------------------------------------------
// Errors.

// Whether fn raises one of the floating-point errors.
template <typename F>
bool RaisesFloatingPointError(F fn) {
    try {
        fn();
    } catch (const rtl::EDivByZero&) {
        return true;
    } catch (const rtl::EInvalidOp&) {
        return true;
    } catch (const rtl::EOverflow&) {
        return true;
    }
    return false;
}

TEST(Errors, FloatingPointErrorsStopTheYearBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        int K1;
        double P13, P15;
        double DL;
        double P8 = 0, P9 = 0;
    };
    const Case cases[] = {
        {"root depth 0, soil melting off", 0, 0, 0, 1},
        {"root depth 0, soil melting on", 1, 0, 0, 1},
        {"transpiration overflows", 0, 1, 1000, 1},
        // exp(1000 x depth) overflows; the depth itself is then cut to P[13].
        {"thaw recurrence overflows", 1, 5, 0, 1, 1, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        for (int check : {0, 1}) {
            const std::string table = dir.write("fp.dat", "earlier rows\r\n");
            GRRT50_INPUT in = season_year(table, {{40, 10}}, 40);
            in.K[1] = c.K1;
            in.P[13] = c.P13;
            in.P[15] = c.P15;
            in.P[8] = c.P8, in.P[9] = c.P9;
            in.GRRT_CHECK = check;
            ModelState s;
            s.GRW[1] = 0.25;
            s.P_RES[23] = 7;
            ARRAY366 GR;
            GRRT50_OUTPUT out;
            out.GR_MIDDLE = 3;
            EXPECT_TRUE(RaisesFloatingPointError([&] { GRRT50(s, in, GR, out); }));
            // The computation alone raises it too.
            EXPECT_TRUE(RaisesFloatingPointError([&] { ComputeYear(in, 0); }));
            EXPECT_EQ(read_file(table), "earlier rows\r\n");
            EXPECT_EQ(s.GRW[1], 0.25);
            EXPECT_EQ(s.P_RES[23], 7);
            EXPECT_EQ(out.GR_MIDDLE, 3);
            EXPECT_EQ(GR[1], 0);
        }
    }
}

TEST(Errors, DailyTableThatCannotBeOpenedRaisesTheInputOutputError) {
    ScratchFolder dir;
    struct Case {
        std::string table;
        int check;
        int code;
    };
    const Case cases[] = {
        {dir.file("no such folder/t.dat"), 0, 3},
        {dir.file("missing.dat"), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        GRRT50_INPUT in = season_year(c.table, {{40, 10}}, 40);
        in.GRRT_CHECK = c.check;
        in.K[4] = 1;
        in.P[23] = 4; // the snowpack melts away in the warm days
        ModelState s;
        ARRAY366 GR;
        GRRT50_OUTPUT out;
        out.GR_MIDDLE = 3, out.TOTAL_PRECOUT = 3, out.GROWTH_RATE = 3, out.PINIM_OUT = 3, out.TEMP_LIMIT = 3;
        try {
            GRRT50(s, in, GR, out);
            ADD_FAILURE() << "no error";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        // The results of the days before the table are made; the run sums
        // and the season-end results after it are not.
        EXPECT_EQ(out.BEG_GR1, 1);
        EXPECT_EQ(out.PINIM, 4.5);       // 0.5 and the melted snowpack
        EXPECT_EQ(s.P_RES[23], 0);
        EXPECT_EQ(out.GR_MIDDLE, 0);     // its start value
        EXPECT_EQ(out.TOTAL_PRECOUT, 0); // likewise
        EXPECT_EQ(out.GROWTH_RATE, 3);
        EXPECT_EQ(out.PINIM_OUT, 3);
        EXPECT_EQ(out.TEMP_LIMIT, 3);
        EXPECT_EQ(s.GRW[1], 0);
        EXPECT_EQ(GR[1], 0);
        EXPECT_FALSE(std::filesystem::exists(c.table));
    }
}

} // namespace
} // namespace tolvik
