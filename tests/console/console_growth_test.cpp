// The console's model run: "parameters new.par" in the working folder, the
// shared driver with the console's configuration.
#include <gtest/gtest.h>

#include "console/console_growth.h"
#include "model/growth.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "tests/model/recording_display.h"
#include "tests/model/run_fixture.h"

namespace tolvik {
namespace {

using namespace tolvik::testing;

// Each test gets a fresh temporary folder with a chronology for 1950 to 2100 and birch climate
// files for 1990 to 1992; GROWTH(s) reads "parameters new.par" there and writes its tables into
// the "parameters new result" folder beside it.
class ConsoleRunTest : public ::testing::Test {
protected:
    TempFolder tmp;
    // Declared after tmp, so it is built once the folder exists and is destroyed before the folder
    // is removed.
    WorkingFolder working{tmp.path()};
    Parameters params;
    std::string clim = tmp.str() + "clim/";
    std::string crn = tmp.str() + "site.crn";
    ModelState s;

    void SetUp() override {
        write_file(crn, chronology_text(1950, 2100));
        write_climate(clim, "birch", 1990, 1992);
    }
    // The four run lines the console file carries beyond the desktop layout. The default last year
    // 1992 with the first climate file birch1990.cli gives three years.
    ConsoleRunLines lines(const std::string& last_year = "1992") const {
        return {clim + "birch1990.cli", crn, "55.75", last_year};
    }
    void write_console_file(const Parameters& p, const ConsoleRunLines& l) {
        write_file(tmp.path() / "parameters new.par", parameter_text(p, &l));
    }
    fs::path result() const { return tmp.path() / "parameters new result"; }
    // table(" ") names the yearly table "birch 1990 - 1992.dat", and table(" rate ") names the
    // daily table.
    std::string table(const std::string& kind) const {
        return read_file(result() / ("birch" + kind + "1990 - 1992.dat"));
    }
};

TEST_F(ConsoleRunTest, ThreeYearsIntoTheWorkingFolder) {
    write_console_file(params, lines());
    GROWTH(s);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(result())) names.push_back(e.path().filename().string());
    // Sorted so the comparison does not depend on the order the directory iterator yields.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"birch 1990 - 1992.dat", "birch rate 1990 - 1992.dat"}));

    const std::vector<std::string> t = lines_of(table(" "));
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t[0], "              Calculation from 1990 to 1992");
    EXPECT_EQ(t[2].substr(0, 9), "   R   = ");
    EXPECT_EQ(t[3].substr(0, 9), "  Glk  = ");
    EXPECT_EQ(t[4].substr(0, 9), "  RMSE = ");
    // One header line plus one line per day: 1 + 365 + 365 + 366 = 1097.
    EXPECT_EQ(lines_of(table(" rate ")).size(), 1u + 365 + 365 + 366);  // 1992 is a leap year
    EXPECT_EQ(s.NUM, 3);
    EXPECT_EQ(s.completed_runs, 1);

    // Nothing shown, nothing kept for a next run, daily rates not averaged.
    EXPECT_EQ(s.OLD_COEF, 0);
    EXPECT_EQ(s.OLD_RMSE, 0);
    EXPECT_EQ(s.OLD_SYNCH, 0);
    EXPECT_EQ(s.P1_TB_PREV, 0);
    EXPECT_EQ(s.P1_TB, params.P[1]);  // the write-back still happens
    double grw_sum_day_200 = 0;
    std::size_t line = 0;
    for (const std::string& l : lines_of(table(" rate "))) {
        // Skips the header line.
        if (line++ == 0) continue;
        const std::vector<std::string> f = fields_of(l);
        // Field 1 is the day of the year and field 9 the daily rate; the three years' rates for
        // day 200 are summed, and GRW[200] must match that sum rather than their mean.
        if (f[1] == "200") grw_sum_day_200 += number(f[9]);
    }
    EXPECT_NEAR(s.GRW[200], grw_sum_day_200, 2e-4);
}

TEST_F(ConsoleRunTest, SoilMeltingSwitchAndClimateCorrectionHaveNoEffect) {
    write_console_file(params, lines());
    GROWTH(s);
    const std::string daily = table(" rate "), yearly = table(" ");

    struct Case {
        int k1;
        double p26, p27, p28, p29, p24;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 0, 1},
        {0, 2, 5, 1, 0, 1},
        {1, 0.5, -3, 3, 1, 1},
        {0, 1, 0, 1, 0, 77},  // P[24]: the index is relative to the run's mean
    };
    // Each case writes a changed parameter file over the previous one, and both tables must match
    // the default run byte for byte.
    for (const Case& c : cases) {
        Parameters p = params;
        p.K[1] = c.k1;
        p.P[26] = c.p26;
        p.P[27] = c.p27;
        p.P[28] = c.p28;
        p.P[29] = c.p29;
        p.P[24] = c.p24;
        write_console_file(p, lines());
        // A fresh state, so no value kept from an earlier run can make the tables agree.
        ModelState fresh;
        GROWTH(fresh);
        EXPECT_EQ(table(" rate "), daily) << c.k1 << " " << c.p26;
        EXPECT_EQ(table(" "), yearly) << c.k1 << " " << c.p26;
    }
}

// The console computes what the desktop computes on the same files with no
// climate correction: same daily table, same yearly table but for the
// spelling of the three statistic lines.
TEST_F(ConsoleRunTest, SameResultsAsTheDesktopRun) {
    SeparatorGuard guard;  // the desktop's latitude 55.75 switches the separator to "."
    write_console_file(params, lines());
    GROWTH(s);

    write_file(tmp.path() / "desk.par", parameter_text(params));
    ModelState desk;
    RecordingDisplay display;
    // The desktop entry takes the paths explicitly and writes into "desk result", named after
    // desk.par.
    ASSERT_TRUE(tolvik::GROWTH(desk, display, tmp.str() + "desk.par", clim + "birch1990.cli", crn, "55.75", "1992"));
    const fs::path desk_result = tmp.path() / "desk result";
    EXPECT_EQ(read_file(desk_result / "birch rate 1990 - 1992.dat"), table(" rate "));

    std::vector<std::string> c = lines_of(table(" ")), d = lines_of(read_file(desk_result / "birch 1990 - 1992.dat"));
    ASSERT_EQ(c.size(), d.size());
    // The console's statistic labels take 9 characters, the desktop's take 6 (R) or 8 (Glk, RMSE);
    // only the values after the labels are compared.
    EXPECT_EQ(c[2].substr(9), d[2].substr(6));
    EXPECT_EQ(c[3].substr(9), d[3].substr(8));
    EXPECT_EQ(c[4].substr(9), d[4].substr(8));
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i < 2 || i > 4) {
            EXPECT_EQ(c[i], d[i]) << i;
        }
    }
}

// The latitude line is a number of a text file: "." whatever the process's
// decimal separator, which the console never changes.
TEST_F(ConsoleRunTest, LatitudeLineIgnoresAndKeepsTheDecimalSeparator) {
    SeparatorGuard guard;
    write_console_file(params, lines());
    std::string daily, yearly;
    // The first pass, under '.', records the tables; the pass under ',' must give the same bytes
    // and leave the separator as it was set.
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        rtl::SetDecimalSeparator(separator);
        ModelState fresh;
        GROWTH(fresh);
        EXPECT_EQ(fresh.NUM, 3);
        EXPECT_EQ(rtl::DecimalSeparator(), separator);
        // daily is empty only on the first pass.
        if (daily.empty()) {
            daily = table(" rate ");
            yearly = table(" ");
        }
        EXPECT_EQ(table(" rate "), daily);
        EXPECT_EQ(table(" "), yearly);
    }
}

TEST_F(ConsoleRunTest, MissingChronologyIsRaised) {
    ConsoleRunLines l = lines();
    l.chronology_file = tmp.str() + "none.crn";
    write_console_file(params, l);
    // The error comes before any yearly table is written, and the run is not counted.
    EXPECT_THROW(GROWTH(s), rtl::EInOutError);
    EXPECT_FALSE(fs::exists(result() / "birch 1990 - 1992.dat"));
    EXPECT_EQ(s.completed_runs, 0);
}

TEST_F(ConsoleRunTest, UnreadableParameterFileRaisesTheModelsMessage) {
    struct Case {
        std::string name;
        std::string text;  // empty: no file
    };
    // Each malformed variant changes only one run line of an otherwise valid file.
    ConsoleRunLines comma = lines();
    comma.latitude = "55,75";
    ConsoleRunLines fraction = lines();
    fraction.last_year = "1992.0";
    const ConsoleRunLines run_lines = lines();
    const std::vector<std::string> full = lines_of(parameter_text(params, &run_lines));
    // The console file has 110 parameter lines plus its 4 run lines.
    ASSERT_EQ(full.size(), 114u);
    std::string short_file;  // PS[10] on line 103 is missing
    // The first 102 lines joined with CR LF, as the file writer ends its lines.
    for (int i = 0; i < 102; ++i) short_file += full[i] + "\r\n";
    const Case cases[] = {
        {"missing", ""},
        {"110-line layout", parameter_text(params)},
        {"decimal comma in the latitude", parameter_text(params, &comma)},
        {"fraction in the last year", parameter_text(params, &fraction)},
        {"102 lines", short_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(tmp.path() / "parameters new.par");
        // For the "missing" case the file is only removed, so no parameter file exists.
        if (!c.text.empty()) write_file(tmp.path() / "parameters new.par", c.text);
        ModelState fresh;
        try {
            GROWTH(fresh);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.kind(), "Exception");
            // The message is three adjacent literals joined with no space between "Parametres" and
            // the file name.
            EXPECT_EQ(e.message(), "Error reading! File of Parametres" "parameters new.par" " check file please");
        }
        // The result folder is not even created when the parameter file cannot be read.
        EXPECT_FALSE(fs::exists(result()));
        EXPECT_EQ(fresh.completed_runs, 0);
    }
}

} // namespace
} // namespace tolvik
