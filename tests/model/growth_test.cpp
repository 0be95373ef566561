// The yearly driver over generated climate files: years and missing years,
// file names, carry-over between years, the yearly table, the display
// steps, the previous values and the run's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "model/growth.h"
#include "model/statistics.h"
#include "model/yearly_table.h"
#include "recording_display.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "run_fixture.h"
#include "tests/rtl/lock_rules.h"

namespace tolvik {
namespace {

using namespace tolvik::testing;

// One row of the yearly table, cut at its field widths.
struct YearRow {
    std::string text;
    int year = 0, dtmin = 0, sos = 0, eos = 0, dos = 0, tem = 0, prec = 0, both = 0;
    std::string model, crn, nmod, ncrn, tem1, tem2, cumul;
};

YearRow parse_row(const std::string& line) {
    static const int widths[] = {6, 8, 8, 8, 8, 6, 7, 6, 6, 8, 8, 8, 6, 5, 5};
    std::vector<std::string> f;
    std::size_t at = 0;
    for (int w : widths) {
        f.push_back(line.substr(at, w));
        at += w;
    }
    auto trim = [](std::string s) { return fields_of(s).empty() ? std::string() : fields_of(s)[0]; };
    auto integer = [&](const std::string& s) { return static_cast<int>(number(trim(s))); };
    YearRow r;
    r.text = line;
    r.year = integer(f[0]);
    r.model = trim(f[1]);
    r.crn = trim(f[2]);
    r.nmod = trim(f[3]);
    r.ncrn = trim(f[4]);
    r.dtmin = integer(f[5]);
    r.sos = integer(f[6]);
    r.eos = integer(f[7]);
    r.dos = integer(f[8]);
    r.tem1 = trim(f[9]);
    r.tem2 = trim(f[10]);
    r.cumul = trim(f[11]);
    r.tem = integer(f[12]);
    r.prec = integer(f[13]);
    r.both = integer(f[14]);
    return r;
}

// One row of the daily table, by its blank-separated fields.
struct DayRow {
    int year = 0, day = 0;
    std::vector<std::string> f;  // year t Tem Prec sm f(pre) tran Dep Gr Grw GrT Solar Cumul Total_temp Tbeg limit
};

std::vector<DayRow> parse_daily(const std::string& text) {
    std::vector<DayRow> out;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        DayRow r;
        r.f = fields_of(lines[i]);
        r.year = static_cast<int>(number(r.f.at(0)));
        r.day = static_cast<int>(number(r.f.at(1)));
        out.push_back(r);
    }
    return out;
}

const char* const kHeader =
    "  year  model    crn     NMOD    NCRN   DTmin   SOS   EOS   DOS    Tem1   Tem2  Cumul.Gr  Tem  Prec Both";

class RunTest : public ::testing::Test {
protected:
    TempFolder tmp;
    Parameters params;
    std::string par, clim, crn;
    RecordingDisplay display;
    ModelState s;

    void SetUp() override {
        par = tmp.str() + "site.par";
        clim = tmp.str() + "clim/";
        crn = tmp.str() + "site.crn";
        write_file(crn, chronology_text(1950, 2100));
        fs::create_directories(clim);
    }
    void write_parameters() { write_file(par, parameter_text(params)); }

    bool run(int first, int last, const std::string& area = "birch", const std::string& latitude = "55.5") {
        write_parameters();
        return GROWTH(s, display, par, clim + area + std::to_string(first) + ".cli", crn, latitude,
                      std::to_string(last));
    }
    fs::path result_folder() const { return tmp.path() / "site result"; }
    std::string yearly(int first, int last, const std::string& area = "birch") const {
        return read_file(result_folder() / (area + " " + std::to_string(first) + " - " + std::to_string(last) + ".dat"));
    }
    std::string daily(int first, int last, const std::string& area = "birch") const {
        return read_file(result_folder() /
                         (area + " rate " + std::to_string(first) + " - " + std::to_string(last) + ".dat"));
    }
    // A run from birch1990.cli to the last year at latitude 55.5, into
    // `state`: the message of the error that stopped it, "" where none did.
    std::string run_stopped_with(ModelState& state, Display& shown, const std::string& parameter_file,
                                 int last = 1992) const {
        try {
            GROWTH(state, shown, parameter_file, clim + "birch1990.cli", crn, "55.5", std::to_string(last));
        } catch (const rtl::Error& e) {
            return e.message();
        }
        return "";
    }
    std::vector<std::string> result_files() const {
        std::vector<std::string> names;
        if (fs::exists(result_folder()))
            for (const auto& e : fs::directory_iterator(result_folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---------------------------------------------------------------------------
// Years: missing climate files are skipped, the chronology closes up.

TEST_F(RunTest, MissingYearsAreSkippedAndTheChronologyClosesUp) {
    struct Case {
        std::set<int> missing;
        bool later_file;  // a file of 2001 lies in the folder
        std::vector<int> computed;
    };
    auto years = [](std::set<int> out) {
        std::vector<int> v;
        for (int y = 1990; y <= 2000; ++y)
            if (!out.count(y)) v.push_back(y);
        return v;
    };
    const Case cases[] = {
        {{}, false, years({})},
        {{1993}, false, years({1993})},
        {{1993, 1994}, false, years({1993, 1994})},
        {{1993, 1997}, false, years({1993, 1997})},
        {{1999, 2000}, false, years({1999, 2000})},
        {{2000}, true, years({2000})},  // the last year missing, a later file never read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("missing " + std::to_string(c.missing.size()) + " first " +
                     (c.missing.empty() ? std::string("-") : std::to_string(*c.missing.begin())));
        fs::remove_all(clim);
        write_climate(clim, "birch", 1990, c.later_file ? 2001 : 2000, c.missing);
        s = ModelState();
        display.clear();
        ASSERT_TRUE(run(1990, 2000));

        const int n = static_cast<int>(c.computed.size());
        EXPECT_EQ(s.NUM, n);
        EXPECT_EQ(s.JJ1, n);
        EXPECT_EQ(s.BEGYEAR, 1990);
        EXPECT_EQ(s.ENDYEAR, 2000);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(s.YEARS_ARRAY[i], c.computed[i - 1]);
            EXPECT_DOUBLE_EQ(s.GR_INI[i], number(rtl::FormatReal(chronology_value(c.computed[i - 1]), 0, 3)));
        }

        // Tables named after the requested years; one row per year computed,
        // each with its own chronology value.
        const std::vector<std::string> lines = lines_of(yearly(1990, 2000));
        ASSERT_EQ(static_cast<int>(lines.size()), 7 + n);
        for (int i = 1; i <= n; ++i) {
            const YearRow r = parse_row(lines[6 + i]);
            EXPECT_EQ(r.year, c.computed[i - 1]);
            EXPECT_EQ(r.crn, rtl::FormatReal(chronology_value(r.year), 0, 4));
        }
        std::set<int> daily_years;
        std::size_t days = 0;
        for (const DayRow& d : parse_daily(daily(1990, 2000))) {
            daily_years.insert(d.year);
            ++days;
        }
        EXPECT_EQ(daily_years, std::set<int>(c.computed.begin(), c.computed.end()));
        std::size_t expected_days = 0;
        for (int y : c.computed) expected_days += leap(y) ? 366 : 365;
        EXPECT_EQ(days, expected_days);

        ASSERT_EQ(display.grafs.size(), 1u);
        EXPECT_EQ(display.grafs[0].N, n);
        for (int i = 1; i <= n; ++i) EXPECT_EQ(display.grafs[0].years[i], c.computed[i - 1]);
    }
}

TEST_F(RunTest, NamesComeFromTheFirstClimateFileAndTheParameterFile) {
    struct Case {
        std::string par_name;      // relative to the temporary folder
        std::string first_file;    // as the user gives it
        std::string result_folder; // expected, relative to the temporary folder
    };
    const Case cases[] = {
        {"site.par", "clim/birch1990.cli", "site result"},
        {"w/grrt50.par", "clim/birch1990.cli", "w/grrt50 result"},
        {"site.par", "clim/birch1990.txt", "site result"},  // the extension is always .cli
    };
    write_climate(clim, "birch", 1990, 1992);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.par_name + " " + c.first_file);
        fs::create_directories((tmp.path() / c.par_name).parent_path());
        write_file(tmp.path() / c.par_name, parameter_text(params));
        const std::string first = tmp.str() + c.first_file;
        s = ModelState();
        ASSERT_TRUE(GROWTH(s, display, tmp.str() + c.par_name, first, crn, "55", "1992"));
        EXPECT_EQ(s.NUM, 3);
        const fs::path folder = tmp.path() / c.result_folder;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"birch 1990 - 1992.dat", "birch rate 1990 - 1992.dat"}));
        fs::remove_all(folder);
    }
}

TEST(ResultFolder, ParameterFileLessItsLastFourCharactersThenResult) {
    const std::pair<std::string, std::string> cases[] = {
        {"site.par", "site result/"},
        {"w/grrt50.par", "w/grrt50 result/"},
        {"site.txt", "site result/"},
        {"abc", " result/"},  // shorter than 4 characters: nothing left
        {"", " result/"},
    };
    for (const auto& [par, folder] : cases) EXPECT_EQ(RESULT_FOLDER(par), folder) << par;
}

// An empty parameter file name: the result folder " result" in the working
// folder, and the message with nothing between its two parts.
TEST_F(RunTest, EmptyParameterFileName) {
    write_climate(clim, "birch", 1990, 1992);
    WorkingFolder working(tmp.path());
    EXPECT_FALSE(GROWTH(s, display, "", clim + "birch1990.cli", crn, "55", "1992"));
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].text, "Error reading! File of Parametres check file please");
    EXPECT_TRUE(fs::is_directory(tmp.path() / " result"));
}

// ---------------------------------------------------------------------------
// Carry-over of soil moisture, late precipitation and snowpack.

TEST_F(RunTest, SecondYearStartsFromTheFirstYearsEnd) {
    write_climate(clim, "birch", 1990, 1991);
    ASSERT_TRUE(run(1990, 1991));
    const std::vector<DayRow> days = parse_daily(daily(1990, 1991));
    ASSERT_EQ(days.size(), 365u + 365u);
    const std::vector<std::string> rows = lines_of(yearly(1990, 1991));
    const YearRow y1 = parse_row(rows[7]), y2 = parse_row(rows[8]);
    ASSERT_GT(y1.eos, 0);
    ASSERT_GT(y2.sos, 1);

    // Soil moisture (column sm): the first year starts with P[10], the
    // second with the moisture of the first year's last day.
    EXPECT_EQ(days[0].f[4], rtl::FormatReal(params.P[10], 0, 3));
    EXPECT_EQ(days[365].f[4], days[364].f[4]);

    // Winter lump on the day before the season start: 0.6 times the
    // precipitation before it, plus in the second year the first year's
    // precipitation from its season end to its last day.
    auto prec = [](int year, int day) { return precipitation_tenths(year, day) / 10.0; };
    double lump1 = 0, carried = 0, lump2 = 0;
    for (int d = 1; d <= y1.sos - 1; ++d) lump1 += prec(1990, d);
    for (int d = y1.eos; d <= 365; ++d) carried += prec(1990, d);
    for (int d = 1; d <= y2.sos - 1; ++d) lump2 += prec(1991, d);
    EXPECT_EQ(days[y1.sos - 2].f[3], rtl::FormatReal(0.6 * lump1, 0, 2));
    EXPECT_EQ(days[365 + y2.sos - 2].f[3], rtl::FormatReal(0.6 * (carried + lump2), 0, 2));
    ASSERT_GT(carried, 0);
}

TEST_F(RunTest, SnowpackIsCarriedIntoTheNextYear) {
    // Snow model on, and every day cold enough for snow that never melts:
    // the snowpack only grows, by each day's precipitation.
    params.K[4] = 1;
    params.P[25] = 60;
    write_climate(clim, "birch", 1990, 1991);
    ASSERT_TRUE(run(1990, 1990));
    const double snow_1990 = s.P_RES[23];
    const int eos_1990 = parse_row(lines_of(yearly(1990, 1990))[7]).eos;
    ASSERT_GT(snow_1990, 0);
    ASSERT_GT(eos_1990, 0);

    ASSERT_TRUE(run(1990, 1991));
    const double snow_two_years = s.P_RES[23];
    s = ModelState();
    ASSERT_TRUE(run(1991, 1991));
    const double snow_1991_alone = s.P_RES[23];

    // The two-year run's 1991 starts with the 1990 snowpack; its winter lump
    // (snow too) also holds 0.6 times the 1990 precipitation after the
    // season end.
    double carried = 0;
    for (int d = eos_1990; d <= 365; ++d) carried += precipitation_tenths(1990, d) / 10.0;
    EXPECT_NEAR(snow_two_years - snow_1991_alone, snow_1990 + 0.6 * carried, 1e-9);
}

// ---------------------------------------------------------------------------
// The yearly table.

TEST(YearlyTable, ExactLayout) {
    YearRecords rec;
    INTEGER100 years;
    REAL100 model, crn, nmod, ncrn;
    years[1] = 1990;
    years[2] = 1991;
    model[1] = 1.23456;
    model[2] = 0.76544;
    crn[1] = 1.1;
    crn[2] = 12345.5;  // wider than its field
    nmod[1] = 0.70710678;
    nmod[2] = -0.70710678;
    ncrn[1] = -0.70710678;
    ncrn[2] = 0.70710678;
    rec.DAYTMIN[1] = 128;
    rec.BGROWTH1[1] = 144;
    rec.EGROWTH1[1] = 271;
    rec.DURGROWTH[1] = 128;
    rec.TEMTMIN[1] = 50.1;
    rec.TEMTBEG[1] = 102.2;
    rec.VCR[1] = 99.055;
    rec.ANNUAL_TEMP_LIMIT[1] = 33;
    rec.ANNUAL_PREC_LIMIT[1] = 0;
    rec.ANNUAL_BOTH_LIMIT[1] = 95;
    rec.DAYTMIN[2] = 0;
    rec.BGROWTH1[2] = 0;
    rec.EGROWTH1[2] = 0;
    rec.DURGROWTH[2] = 0;
    rec.TEMTMIN[2] = -3.5;
    rec.VCR[2] = 0;

    YearlyTable t;
    t.BEGYEAR = 1990;
    t.ENDYEAR = 1992;
    t.R = {-0.12, true};
    t.Glk = {66.66666666666667, true};
    t.RMSE = {0.1574, true};
    t.JJ1 = 2;
    t.YEARS = &years;
    t.MODEL = &model;
    t.CRN = &crn;
    t.NMOD = &nmod;
    t.NCRN = &ncrn;
    t.records = &rec;

    const std::string rows =
        std::string(kHeader) + "\r\n" +
        "  1990  1.2346  1.1000  0.7071 -0.7071   128    144   271   128   50.10  102.20   99.06    33    0   95\r\n"
        "  1991  0.765412345.5000 -0.7071  0.7071     0      0     0     0   -3.50    0.00    0.00     0    0    0\r\n";
    EXPECT_EQ(YearlyTableText(t, kDesktopStatLabels),
              "              Calculation from 1990 to 1992\r\n"
              "  -----------\r\n"
              "  R = -0.120\r\n"
              "  Glk = 66.667\r\n"
              "  RMSE =0.157\r\n"
              "  -----------\r\n" +
                  rows);
    t.R.defined = false;
    t.Glk.defined = false;
    EXPECT_EQ(YearlyTableText(t, kConsoleStatLabels),
              "              Calculation from 1990 to 1992\r\n"
              "  -----------\r\n"
              "   R   = n/a\r\n"
              "  Glk  = n/a\r\n"
              "  RMSE = 0.157\r\n"
              "  -----------\r\n" +
                  rows);
    EXPECT_EQ(std::string(kHeader).size(), 104u);
    EXPECT_EQ(lines_of(rows)[1].size(), 103u);
}

TEST(YearlyTable, SeasonLength) {
    struct Case {
        int first, last, length;
    };
    const Case cases[] = {
        {150, 250, 101},  // both days counted
        {0, 250, 250},    // no first day: the season runs from day 1
        {150, 0, 0},      // no season end: no season
        {0, 0, 0},
        {20, 34, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(SeasonLength(c.first, c.last), c.length) << c.first << " " << c.last;
}

// The table of a small run, built from the seasonal sums, the chronology
// file and the daily table.
TEST_F(RunTest, YearlyTableOfASmallRun) {
    write_climate(clim, "birch", 1990, 1993);
    ASSERT_TRUE(run(1990, 1993));
    const int n = 4;
    const std::string text = yearly(1990, 1993);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 11u);
    const std::vector<DayRow> days = parse_daily(daily(1990, 1993));

    // Index, z-scores and statistics recomputed here.
    double index[5], chron[5], zm[5], zc[5];
    double sum = 0;
    for (int i = 1; i <= n; ++i) sum += s.GR_MIDDLE[i];
    for (int i = 1; i <= n; ++i) {
        index[i] = s.GR_MIDDLE[i] / (sum / n);
        chron[i] = number(rtl::FormatReal(chronology_value(1989 + i), 0, 3));
    }
    auto zscores = [&](const double* a, double* z) {
        double m = 0, q = 0;
        for (int i = 1; i <= n; ++i) m += a[i];
        m /= n;
        for (int i = 1; i <= n; ++i) q += (a[i] - m) * (a[i] - m);
        for (int i = 1; i <= n; ++i) z[i] = (a[i] - m) / std::sqrt(q / (n - 1));
    };
    zscores(index, zm);
    zscores(chron, zc);
    double mi = 0, mc = 0, sxx = 0, syy = 0, sxy = 0, sd = 0;
    int agree = 0;
    for (int i = 1; i <= n; ++i) {
        mi += index[i] / n;
        mc += chron[i] / n;
    }
    for (int i = 1; i <= n; ++i) {
        sxx += (index[i] - mi) * (index[i] - mi);
        syy += (chron[i] - mc) * (chron[i] - mc);
        sxy += (index[i] - mi) * (chron[i] - mc);
        sd += (index[i] - chron[i]) * (index[i] - chron[i]);
        if (i < n && (index[i + 1] < index[i]) == (chron[i + 1] < chron[i])) ++agree;
    }
    std::string expected = "              Calculation from 1990 to 1993\r\n  -----------\r\n";
    expected += "  R = " + rtl::FormatReal(sxy / std::sqrt(sxx * syy), 0, 3) + "\r\n";
    expected += "  Glk = " + rtl::FormatReal(100.0 * agree / (n - 1), 0, 3) + "\r\n";
    expected += "  RMSE =" + rtl::FormatReal(std::sqrt(sd / n), 0, 3) + "\r\n";
    expected += "  -----------\r\n" + std::string(kHeader) + "\r\n";

    std::size_t first_day = 0;
    for (int i = 1; i <= n; ++i) {
        const int year = 1989 + i;
        const YearRow r = parse_row(lines[6 + i]);
        ASSERT_GT(r.sos, 0);
        ASSERT_GT(r.eos, r.sos);
        // Day columns checked against the daily table of the same year.
        auto day = [&](int d) -> const DayRow& { return days.at(first_day + d - 1); };
        EXPECT_EQ(day(1).year, year);
        int counts[3] = {0, 0, 0};
        for (int d = r.sos; d <= r.eos; ++d) {
            const std::string& f = day(d).f[15];
            ++counts[f == "temp" ? 0 : f == "prec" ? 1 : 2];
        }
        expected += rtl::FormatInt(year, 6) + rtl::FormatReal(index[i], 8, 4) + rtl::FormatReal(chron[i], 8, 4) +
                    rtl::FormatReal(zm[i], 8, 4) + rtl::FormatReal(zc[i], 8, 4) + rtl::FormatInt(r.dtmin, 6) +
                    rtl::FormatInt(r.sos, 7) + rtl::FormatInt(r.eos, 6) + rtl::FormatInt(r.eos - r.sos + 1, 6) +
                    rtl::FormatReal(number(day(r.dtmin).f[13]), 8, 2) +
                    rtl::FormatReal(number(day(r.sos).f[13]), 8, 2) + rtl::FormatReal(number(day(r.eos).f[12]), 8, 2) +
                    rtl::FormatInt(counts[0], 6) + rtl::FormatInt(counts[1], 5) + rtl::FormatInt(counts[2], 5) +
                    "\r\n";
        first_day += leap(year) ? 366 : 365;
    }
    EXPECT_EQ(text, expected);
}

TEST_F(RunTest, OneYearRunHasNoRNorGlk) {
    write_climate(clim, "birch", 1990, 1990);
    s.OLD_COEF = 0.4;
    s.OLD_SYNCH = 60;
    ASSERT_TRUE(run(1990, 1990));
    const std::vector<std::string> lines = lines_of(yearly(1990, 1990));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "  R = n/a");
    EXPECT_EQ(lines[3], "  Glk = n/a");
    EXPECT_EQ(lines[4], "  RMSE =" + rtl::FormatReal(std::abs(1 - s.GR_INI[1]), 0, 3));
    const YearRow r = parse_row(lines[7]);
    EXPECT_EQ(r.model, "1.0000");
    EXPECT_EQ(r.nmod, "0.0000");
    EXPECT_EQ(r.ncrn, "0.0000");
    EXPECT_EQ(display.last_label(1)->caption, "n/a");
    EXPECT_EQ(display.last_label(1)->colour, clBlack);
    EXPECT_EQ(display.last_label(2)->caption, "n/a");
    EXPECT_EQ(display.last_label(2)->colour, clBlack);
    EXPECT_EQ(s.OLD_COEF, 0.4);
    EXPECT_EQ(s.OLD_SYNCH, 60);
    EXPECT_FALSE(s.C_COEF_DEFINED);
    EXPECT_FALSE(s.SYNCH_DEFINED);
    EXPECT_EQ(s.completed_runs, 1);
}

// ---------------------------------------------------------------------------
// Display steps, previous values, stored texts.

TEST_F(RunTest, DisplayStepsAndPreviousValues) {
    SeparatorGuard guard;
    write_climate(clim, "birch", 1990, 1994);
    params.P[2] = 4;  // T2 below T1: the run uses 5, 6, 22, 30
    ASSERT_TRUE(run(1990, 1994));

    EXPECT_EQ(display.calls, (std::vector<std::string>{"GRAF", "GRAF_RATE", "Label1", "Label3", "Label2"}));
    ASSERT_EQ(display.rates.size(), 1u);
    EXPECT_EQ(display.rates[0].N, 366);
    EXPECT_EQ(display.grafs[0].model, s.ANOTHER_GR_MIDDLE);
    EXPECT_EQ(display.grafs[0].chronology, s.GR_INI);

    // The growth-rate chart shows each day's mean over the five years.
    const std::vector<DayRow> days = parse_daily(daily(1990, 1994));
    std::map<int, double> grw, grt;
    for (const DayRow& d : days) {
        grw[d.day] += number(d.f[9]) / 5;
        grt[d.day] += number(d.f[10]) / 5;
    }
    for (int d = 1; d <= 365; ++d) {
        EXPECT_NEAR(display.rates[0].grw[d], grw[d], 0.6e-4) << d;
        EXPECT_NEAR(display.rates[0].grt[d], grt[d], 0.6e-4) << d;
        EXPECT_EQ(s.GRW[d], display.rates[0].grw[d]);
    }

    EXPECT_EQ(display.last_label(1)->caption, rtl::FloatToStr(s.C_COEF).substr(0, 5));
    EXPECT_EQ(display.last_label(2)->caption, rtl::FloatToStr(s.SYNCH).substr(0, 5) + "%");
    EXPECT_EQ(display.last_label(3)->caption, rtl::FloatToStr(s.RMSE_COEF).substr(0, 5));
    EXPECT_EQ(display.last_label(3)->colour, clRed);  // the first RMSE after the reset
    EXPECT_EQ(s.OLD_COEF, s.C_COEF);
    EXPECT_EQ(s.OLD_RMSE, s.RMSE_COEF);
    EXPECT_EQ(s.OLD_SYNCH, s.SYNCH);

    // Previous values: as the run used them (T1..T4 in order), the slider
    // values as in force before the order (5, 4, 22, 30).
    EXPECT_EQ(s.P1_TB_PREV, 5);
    EXPECT_EQ(s.P2_TB_PREV, 6);
    EXPECT_EQ(s.P2_TB, 4);
    EXPECT_EQ(s.P_RES[2], 6);
    EXPECT_EQ(s.P10_TB_PREV, params.P[10]);
    EXPECT_EQ(s.K9_TB_PREV, 10);
    EXPECT_EQ(s.completed_runs, 1);
    EXPECT_EQ(s.P_RES[24], (s.GR_MIDDLE[1] + s.GR_MIDDLE[2] + s.GR_MIDDLE[3] + s.GR_MIDDLE[4] + s.GR_MIDDLE[5]) / 5);
    EXPECT_EQ(s.EDIT1TEXT, par);
    EXPECT_EQ(s.EDIT2TEXT, clim + "birch1990.cli");
    EXPECT_EQ(s.EDIT5TEXT, crn);
    EXPECT_EQ(s.EDIT7TEXT, "55.5");
    EXPECT_EQ(s.EDIT8TEXT, "1994");

    // The same run again: every label black, and the daily rates are
    // averaged afresh rather than added to the last run's.
    display.clear();
    const ARRAY366 grw_before = s.GRW;
    ASSERT_TRUE(run(1990, 1994));
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(display.last_label(l)->colour, clBlack) << l;
    EXPECT_EQ(s.GRW, grw_before);
    EXPECT_EQ(s.completed_runs, 2);
}

TEST_F(RunTest, IndexRelativeToParameter24WithTheMeanBox) {
    write_climate(clim, "birch", 1990, 1992);
    s.MEAN_RATES = 1;
    params.P[24] = 50;
    ASSERT_TRUE(run(1990, 1992));
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(s.ANOTHER_GR_MIDDLE[i], s.GR_MIDDLE[i] / 50);
    EXPECT_EQ(s.P_RES[24], 50);
}

TEST_F(RunTest, LatitudeTextAndTheDecimalSeparator) {
    SeparatorGuard guard;
    write_climate(clim, "birch", 1990, 1990);
    struct Case {
        char separator_before;
        std::string latitude;
        char separator_after;
        bool same_as_55_5;
    };
    const Case cases[] = {
        {',', "55.5", '.', true},
        {',', "55,5", ',', true},
        {',', "55", ',', false},
        {'.', "55", '.', false},
    };
    std::string reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude);
        rtl::SetDecimalSeparator(c.separator_before);
        s = ModelState();
        ASSERT_TRUE(run(1990, 1990, "birch", c.latitude));
        EXPECT_EQ(rtl::DecimalSeparator(), c.separator_after);
        const std::string d = daily(1990, 1990);
        if (reference.empty()) reference = d;
        EXPECT_EQ(d == reference, c.same_as_55_5);
    }
    rtl::SetDecimalSeparator('.');
    EXPECT_THROW(run(1990, 1990, "birch", "55,5"), rtl::EConvertError);
    EXPECT_THROW(run(1990, 1990, "birch", ""), rtl::EConvertError);
}

// ---------------------------------------------------------------------------
// Errors.

TEST_F(RunTest, RunLengthAndMissingYearsAreClearErrorsBeforeAnyFileIsWritten) {
    write_climate(clim, "birch", 1990, 1990);
    write_climate(clim, "oak", 1990, 1992);
    write_file(clim + "birch.cli", climate_text(1990));
    struct Case {
        std::string first_file, last_year;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"birch.cli", "1992", {"holds no year", "birch.cli"}},
        {"birch1990.cli", "1989", {"1989", "before the first year 1990"}},
        {"birch1990.cli", "2090", {"1990", "2090", "101 years", "at most 100"}},
        {"oak1995.cli", "1998", {"1995 - 1998", "oak1995.cli", "oak1998.cli", clim}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_file + " " + c.last_year);
        write_parameters();
        s = ModelState();
        display.clear();
        try {
            GROWTH(s, display, par, clim + c.first_file, crn, "55", c.last_year);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            for (const std::string& word : c.says)
                EXPECT_NE(e.message().find(word), std::string::npos) << e.message() << " / " << word;
        }
        EXPECT_EQ(result_files(), std::vector<std::string>{});
        EXPECT_TRUE(display.calls.empty());
        EXPECT_EQ(s.completed_runs, 0);
    }

    // The longest run, 100 years, is accepted (here with one year computed).
    s = ModelState();
    ASSERT_TRUE(run(1990, 2089));
    EXPECT_EQ(s.NUM, 1);
    EXPECT_EQ(lines_of(yearly(1990, 2089)).size(), 8u);
}

TEST_F(RunTest, LatitudeBeyondThePolesIsAClearError) {
    write_climate(clim, "birch", 1990, 1992);
    for (const std::string latitude : {"90.5", "-91", "135"}) {
        SCOPED_TRACE(latitude);
        try {
            run(1990, 1992, "birch", latitude);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.message(), "The latitude " + latitude + " is not between -90 and 90 degrees");
        }
        EXPECT_EQ(result_files(), std::vector<std::string>{});
        EXPECT_EQ(s.completed_runs, 0);
    }
    EXPECT_TRUE(run(1990, 1992, "birch", "-89.5"));
}

TEST_F(RunTest, ZeroIndexDivisorIsAClearError) {
    write_climate(clim, "birch", 1990, 1992);
    ASSERT_TRUE(run(1990, 1992));  // an earlier run's yearly table stands
    s = ModelState();
    display.clear();
    s.MEAN_RATES = 1;
    params.P[24] = 0;
    try {
        run(1990, 1992);
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(e.message().find("parameter 24"), std::string::npos) << e.message();
    }
    // The failed run's daily table stands; the earlier run's yearly table
    // does not stand beside it as if it belonged to it.
    EXPECT_EQ(result_files(), (std::vector<std::string>{"birch 1990 - 1992.dat", "birch rate 1990 - 1992.dat"}));
    EXPECT_TRUE(lines_of(yearly(1990, 1992)).empty());
    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(s.completed_runs, 0);
}

TEST_F(RunTest, YearlyTableThatCannotBeWrittenIsReported) {
    write_climate(clim, "birch", 1990, 1992);
    fs::create_directories(result_folder() / "birch 1990 - 1992.dat");  // a folder in the table's place
    EXPECT_THROW(run(1990, 1992), rtl::EInOutError);
    EXPECT_EQ(s.completed_runs, 0);
    EXPECT_EQ(s.P1_TB_PREV, 0);  // the previous values are not stored
}

TEST_F(RunTest, UnreadableParameterFileStopsTheRunWithTheMessage) {
    write_climate(clim, "birch", 1990, 1992);
    s.P_RES[5] = 7;
    s.GRW[100] = 0.5;
    s.GRT[100] = 0.25;
    s.NUM = 4;
    s.BEGYEAR = 1980;
    const std::string missing = tmp.str() + "none.par";
    EXPECT_FALSE(GROWTH(s, display, missing, clim + "birch1990.cli", crn, "55", "1992"));
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].text, "Error reading! File of Parametres" + missing + " check file please");
    EXPECT_EQ(display.calls, std::vector<std::string>{"MessageBox"});
    EXPECT_TRUE(fs::is_directory(tmp.path() / "none result"));
    EXPECT_TRUE(fs::is_empty(tmp.path() / "none result"));
    EXPECT_EQ(s.P_RES[5], 7);
    EXPECT_EQ(s.GRW[100], 0);  // the daily curves are cleared first
    EXPECT_EQ(s.GRT[100], 0);
    EXPECT_EQ(s.NUM, 4);       // the years are not reached
    EXPECT_EQ(s.BEGYEAR, 1980);
    EXPECT_EQ(s.EDIT1TEXT, missing);
    EXPECT_EQ(s.completed_runs, 0);
}

TEST_F(RunTest, BadLastYearOrChronologyEndTheRun) {
    write_climate(clim, "birch", 1990, 1992);
    write_parameters();
    EXPECT_THROW(GROWTH(s, display, par, clim + "birch1990.cli", crn, "55", "19x2"), rtl::EConvertError);
    EXPECT_THROW(GROWTH(s, display, par, clim + "birch1990.cli", tmp.str() + "none.crn", "55", "1992"),
                 rtl::EInOutError);
    EXPECT_EQ(s.completed_runs, 0);
    EXPECT_TRUE(display.calls.empty());
}

// What a run that stops leaves behind: the values of the steps it carried
// out are replaced, everything else keeps the values of the run before.
TEST_F(RunTest, StoppedRunKeepsWhatItsEarlierStepsStored) {
    write_climate(clim, "birch", 1990, 1993);
    ASSERT_TRUE(run(1991, 1992));
    const ModelState before = s;
    const fs::path daily_1993 = result_folder() / "birch rate 1990 - 1993.dat";
    const fs::path climate_1991 = clim + "birch1991.cli";
    const std::string good_1991 = read_file(climate_1991);
    std::vector<std::string> overflowing = lines_of(good_1991);
    overflowing.at(100) = "11 4 1991 0 1e308";
    struct Case {
        std::string name, latitude, chronology, last_year;
        bool daily_table_blocked;
        std::string kind;
        int begyear, endyear, jj1, num;
        std::string says; // in the error's message
        bool overflow_1991 = false;
    };
    const Case cases[] = {
        {"latitude not a number", "5x", crn, "1993", false, "EConvertError", 1991, 1992, 2, 2, "5x"},
        {"last year not a number", "55", crn, "19x3", false, "EConvertError", 1990, 1992, 2, 2, "19x3"},
        {"last year before the first", "55", crn, "1989", false, "Exception", 1990, 1992, 2, 2, "last year"},
        {"latitude beyond the poles", "95", crn, "1993", false, "Exception", 1990, 1992, 2, 2, "latitude"},
        // Both wrong: the years are checked first.
        {"latitude and years wrong", "95", crn, "1989", false, "Exception", 1990, 1992, 2, 2, "last year"},
        {"chronology missing", "55", tmp.str() + "none.crn", "1993", false, "EInOutError", 1990, 1993, 4, 0,
         "File not found"},
        // A folder in the daily table's place stops the run at its hold,
        // before the first year.
        {"daily table cannot be written", "55", crn, "1993", true, "EInOutError", 1990, 1993, 4, 0,
         "Access denied"},
        // The second year overflows after the first was computed.
        {"an overflow in the second year", "55", crn, "1993", false, "EInvalidOp", 1990, 1993, 4, 2, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = before;
        display.clear();
        fs::remove_all(daily_1993);
        if (c.daily_table_blocked) fs::create_directories(daily_1993);  // a folder in the table's place
        std::string climate;
        for (const std::string& line : overflowing) climate += line + "\r\n";
        write_file(climate_1991, c.overflow_1991 ? climate : good_1991);
        try {
            GROWTH(s, display, par, clim + "birch1990.cli", c.chronology, c.latitude, c.last_year);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
        }
        EXPECT_EQ(s.EDIT5TEXT, c.chronology);
        EXPECT_EQ(s.EDIT7TEXT, c.latitude);
        EXPECT_EQ(s.EDIT8TEXT, c.last_year);
        EXPECT_EQ(s.BEGYEAR, c.begyear);
        EXPECT_EQ(s.ENDYEAR, c.endyear);
        EXPECT_EQ(s.JJ1, c.jj1);
        EXPECT_EQ(s.NUM, c.num);
        if (c.overflow_1991) {
            EXPECT_EQ(s.YEARS_ARRAY[1], 1990);
            EXPECT_EQ(s.YEARS_ARRAY[2], 1991);
        }
        // Nothing after the failing step: no index, no statistics, no
        // display, no yearly table, no previous values.
        EXPECT_EQ(s.ANOTHER_GR_MIDDLE, before.ANOTHER_GR_MIDDLE);
        EXPECT_EQ(s.C_COEF, before.C_COEF);
        EXPECT_EQ(s.OLD_COEF, before.OLD_COEF);
        EXPECT_EQ(s.P1_TB_PREV, before.P1_TB_PREV);
        EXPECT_EQ(s.completed_runs, 1);
        EXPECT_TRUE(display.calls.empty());
        EXPECT_FALSE(fs::exists(result_folder() / "birch 1990 - 1993.dat"));
    }
    write_file(climate_1991, good_1991);
}

// A table that would be written over an input stops the run after the
// years, the chronology and the parameters in force are stored, before
// either table is made or emptied; a chronology that cannot be read stops
// it first.
TEST_F(RunTest, TableOverAnInputStopsTheRunBeforeEitherTableIsTouched) {
    write_climate(clim, "birch", 1990, 1992);
    write_parameters();
    const fs::path daily_table = result_folder() / "birch rate 1990 - 1992.dat";
    const fs::path yearly_table = result_folder() / "birch 1990 - 1992.dat";
    const std::string earlier_yearly = "an earlier run's yearly table\r\n";
    struct Case {
        std::string name;
        fs::path table;       // made a link to the input
        std::string input;
        std::string chronology;
        std::string kind;
        std::vector<std::string> says;
        bool chronology_read; // and the parameters put in force
    };
    const Case cases[] = {
        {"daily table is the parameter file", daily_table, par, crn, "Exception",
         {"daily table", "parameter file", par}, true},
        {"yearly table is a climate file", yearly_table, clim + "birch1991.cli", crn, "Exception",
         {"yearly table", "climate file", "birch1991.cli"}, true},
        {"daily table is the chronology", daily_table, crn, crn, "Exception", {"daily table", "chronology file"}, true},
        {"chronology missing as well", daily_table, par, tmp.str() + "none.crn", "EInOutError", {"File not found"},
         false},
    };
    // The check comes before the hold: no table is opened or made for it.
    int locks = 0;
    const LockRules counted([&](int fd, int operation) {
        ++locks;
        return ::flock(fd, operation);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locks = 0;
        fs::remove_all(result_folder());
        fs::create_directories(result_folder());
        fs::create_symlink(c.input, c.table);
        if (c.table != yearly_table) write_file(yearly_table, earlier_yearly);
        const std::string input_before = read_file(c.input);
        s = ModelState();
        s.P_RES[5] = 7;
        s.GR_INI[1] = 9;
        display.clear();
        try {
            GROWTH(s, display, par, clim + "birch1990.cli", c.chronology, "55", "1992");
            ADD_FAILURE() << "no error";
        } catch (const rtl::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message();
            for (const std::string& word : c.says)
                EXPECT_NE(e.message().find(word), std::string::npos) << e.message() << " / " << word;
        }
        EXPECT_EQ(read_file(c.input), input_before);
        if (c.table != yearly_table) {
            EXPECT_EQ(read_file(yearly_table), earlier_yearly);
        }
        EXPECT_TRUE(fs::is_symlink(c.table));
        EXPECT_EQ(s.BEGYEAR, 1990);
        EXPECT_EQ(s.ENDYEAR, 1992);
        EXPECT_EQ(s.JJ1, 3);
        EXPECT_EQ(s.NUM, 0);
        EXPECT_EQ(s.GR_INI[1], c.chronology_read ? number(rtl::FormatReal(chronology_value(1990), 0, 3)) : 9);
        EXPECT_EQ(s.P_RES[5], c.chronology_read ? params.P[5] : 7);
        EXPECT_EQ(s.P1_TB, c.chronology_read ? params.P[1] : 0);
        EXPECT_TRUE(display.calls.empty());
        EXPECT_EQ(s.completed_runs, 0);
        EXPECT_EQ(locks, 0) << "the hold was reached";
    }
}

// A table whose name is made a link to an input while the run takes its
// hold, after the check before it, is caught by the check after it: the
// run stops with the same report, and the input is left as it was.
TEST_F(RunTest, ATableRelinkedToAnInputDuringTheHoldIsCaughtBeforeItIsWritten) {
    write_climate(clim, "birch", 1990, 1992);
    write_parameters();
    const fs::path yearly_table = result_folder() / "birch 1990 - 1992.dat";
    const std::string chronology = read_file(crn);
    int locks = 0;
    const LockRules relinking([&](int fd, int operation) {
        if (++locks == 2) { // the yearly table, just made for the hold
            fs::remove(yearly_table);
            fs::create_symlink(crn, yearly_table);
        }
        return ::flock(fd, operation);
    });
    try {
        GROWTH(s, display, par, clim + "birch1990.cli", crn, "55", "1992");
        ADD_FAILURE() << "no error";
    } catch (const rtl::Error& e) {
        EXPECT_EQ(e.message(), "The yearly table \"" + yearly_table.string() + "\" is the same file as the chronology file \"" +
                                   crn + "\" of this run: the run stops without writing over it");
    }
    EXPECT_EQ(read_file(crn), chronology);
    EXPECT_EQ(result_files(), std::vector<std::string>{"birch 1990 - 1992.dat"}) << "only the link is left";
    EXPECT_TRUE(fs::is_symlink(yearly_table));
    EXPECT_EQ(s.completed_runs, 0);
}

// Another run that makes and removes the daily table between this run's
// look at it and its opening, as runs that fail right after taking their
// hold do in a loop: a run that gets its hold in time writes the tables it
// writes alone; one that never does stops as for a table another run
// writes, and writes nothing.
TEST_F(RunTest, ARunThatKeepsLosingTheRaceForItsTableStopsAndNeverWritesUnheld) {
    write_climate(clim, "birch", 1990, 1992);
    ASSERT_TRUE(run(1990, 1992));
    const std::string alone_daily = daily(1990, 1992), alone_yearly = yearly(1990, 1992);
    const fs::path daily_table = result_folder() / "birch rate 1990 - 1992.dat";
    const std::string held = "Another run is writing the daily table \"" + daily_table.string() +
                             "\" now: this run stops without writing to it";
    for (const int races : {4, -1}) {
        SCOPED_TRACE(races < 0 ? "at every look" : "at the first looks");
        fs::remove_all(result_folder());
        int acted = 0;
        const BetweenLookAndOpen other([&](const std::string& name) {
            if (name != daily_table.string() || (races >= 0 && acted >= races)) return;
            ++acted;
            if (fs::exists(daily_table))
                fs::remove(daily_table);
            else
                write_file(daily_table, "");
        });
        s = ModelState();
        const std::string said = run_stopped_with(s, display, par);
        if (races >= 0) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(daily(1990, 1992), alone_daily);
            EXPECT_EQ(yearly(1990, 1992), alone_yearly);
        } else {
            EXPECT_EQ(said, held);
            EXPECT_EQ(s.NUM, 0) << "no year was computed";
            EXPECT_FALSE(fs::exists(result_folder() / "birch 1990 - 1992.dat"));
        }
    }
}

// A display whose index chart, drawn while the run holds its tables,
// starts another run first.
struct NestingDisplay : RecordingDisplay {
    std::function<void()> during;
    void GRAF(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY) override {
        RecordingDisplay::GRAF(N, YEARS, MODEL_INDEX, CHRONOLOGY);
        if (const std::function<void()> run = std::exchange(during, nullptr)) run();
    }
};

// A run holds its own two tables and nothing else: another run of the same
// tables started meanwhile stops before it writes, another run of other
// years in the same result folder goes its way, on a local disk, under the
// lock rules of a network disk and in a result folder that may be written
// but not read alike. Each writes the tables it writes alone.
TEST_F(RunTest, ARunHoldsItsOwnTablesAndNoOthers) {
    write_climate(clim, "birch", 1990, 1993);
    write_parameters();
    const auto tables = [&](int last) {
        return std::vector<std::string>{daily(1990, last), yearly(1990, last)};
    };
    // The tables of each run alone.
    std::map<int, std::vector<std::string>> alone;
    for (const int last : {1992, 1993}) {
        ASSERT_TRUE(run(1990, last));
        alone[last] = tables(last);
    }
    struct Case {
        const char* what;
        int other_last;                  // the last year of the run started meanwhile
        rtl::OutputLock::LockCall rules; // null: a local disk
        bool unreadable_folder;
        std::string other_stops_with;    // empty: it runs
    };
    const std::string held = "Another run is writing the daily table \"" + (result_folder() / "birch rate 1990 - 1992.dat").string() +
                             "\" now: this run stops without writing to it";
    const Case cases[] = {
        {"the same tables", 1992, nullptr, false, held},
        {"other years in the same folder", 1993, nullptr, false, ""},
        {"the same tables on a network disk", 1992, NetworkLockRules, false, held},
        {"other years on a network disk", 1993, NetworkLockRules, false, ""},
        {"the same tables in a folder that cannot be read", 1992, nullptr, true, held},
        {"other years in a folder that cannot be read", 1993, nullptr, true, ""},
    };
    fs::permissions(tmp.path(), fs::perms(0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(result_folder());
        fs::create_directory(result_folder());
        if (c.unreadable_folder) {
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(result_folder().c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
            }
            fs::permissions(result_folder(), fs::perms(0333));
        }
        const LockRules in_force(c.rules);
        const auto both_runs = [&]() -> std::string {
            NestingDisplay outer;
            std::string other_said;
            outer.during = [&] {
                ModelState other;
                RecordingDisplay other_display;
                other_said = run_stopped_with(other, other_display, par, c.other_last);
            };
            ModelState first;
            if (!GROWTH(first, outer, par, clim + "birch1990.cli", crn, "55.5", "1992")) return "the first run stopped";
            if (outer.during) return "the first run drew no chart";
            if (other_said != c.other_stops_with) return "the other run said \"" + other_said + "\"";
            if (tables(1992) != alone[1992]) return "the first run's tables differ from those of a run alone";
            if (c.other_stops_with.empty() && tables(1993) != alone[1993])
                return "the other run's tables differ from those of a run alone";
            return "";
        };
        EXPECT_EQ(c.unreadable_folder ? AsOrdinaryUser(both_runs) : both_runs(), "");
        fs::permissions(result_folder(), fs::perms(0755));
        std::vector<std::string> expected = {"birch 1990 - 1992.dat", "birch rate 1990 - 1992.dat"};
        if (c.other_stops_with.empty()) expected = {"birch 1990 - 1992.dat", "birch 1990 - 1993.dat",
                                                    "birch rate 1990 - 1992.dat", "birch rate 1990 - 1993.dat"};
        EXPECT_EQ(result_files(), expected) << "a run that stops leaves nothing";
    }
}

// Once the run holds its tables it writes them through the hold. Tables
// removed, renamed with their folder or replaced by a link to an input
// while the run writes them (here when the index chart is drawn, between
// the daily table and the yearly one) never receive another row of it: the
// run stops, naming the first table whose name no longer leads to the file
// it wrote; whatever stands under the names now is left as it is, and the
// files it wrote hold its tables whole.
TEST_F(RunTest, TablesRemovedOrReplacedWhileTheRunWritesThemGetNoneOfItsRows) {
    write_climate(clim, "birch", 1990, 1992);
    ASSERT_TRUE(run(1990, 1992));
    const std::string alone_daily = daily(1990, 1992), alone_yearly = yearly(1990, 1992);
    // Another run of the same tables, from another parameter file of the
    // same stem, alone.
    Parameters other_params = params;
    other_params.P[2] = 10;
    const std::string other_par = tmp.str() + "site.pa2";
    write_file(other_par, parameter_text(other_params));
    const auto other_run = [&] {
        ModelState other;
        RecordingDisplay other_display;
        return run_stopped_with(other, other_display, other_par);
    };
    ASSERT_EQ(other_run(), "");
    const std::string other_daily = daily(1990, 1992), other_yearly = yearly(1990, 1992);
    ASSERT_NE(other_daily, alone_daily);
    ASSERT_NE(other_yearly, alone_yearly);

    const fs::path daily_table = result_folder() / "birch rate 1990 - 1992.dat";
    const fs::path yearly_table = result_folder() / "birch 1990 - 1992.dat";
    const fs::path renamed = tmp.path() / "old result";
    const std::string parameters = read_file(par), chronology = read_file(crn);
    struct Case {
        const char* what;
        std::function<void()> act;          // while the index chart is drawn
        const fs::path* named;              // the table the run names
        std::function<std::string()> check; // what stands where: "" when all is right
    };
    // A table replaced by a link to an input: the input stays as it was and
    // the other table is the run's.
    const auto relinked = [](const char* what, const fs::path& table, const std::string& input,
                             const std::string& input_text, const fs::path& other, const std::string& other_alone) {
        return Case{what,
                    [&table, input] {
                        fs::remove(table);
                        fs::create_symlink(input, table);
                    },
                    &table,
                    [input, input_text, &other, other_alone]() -> std::string {
                        if (read_file(input) != input_text) return "the input " + input + " was written";
                        if (read_file(other) != other_alone) return "the other table is not the run's";
                        return "";
                    }};
    };
    std::string other_said;
    const Case cases[] = {
        {"both tables removed and another run of them started",
         [&] {
             fs::remove(daily_table);
             fs::remove(yearly_table);
             other_said = other_run();
         },
         &daily_table,
         [&]() -> std::string {
             if (other_said != "") return "the other run said \"" + other_said + "\"";
             if (read_file(daily_table) != other_daily || read_file(yearly_table) != other_yearly)
                 return "the other run's tables are not those of a run alone";
             return "";
         }},
        {"the result folder renamed",
         [&] { fs::rename(result_folder(), renamed); },
         &daily_table,
         [&]() -> std::string {
             if (fs::exists(result_folder())) return "the result folder was made again";
             if (read_file(renamed / daily_table.filename()) != alone_daily ||
                 read_file(renamed / yearly_table.filename()) != alone_yearly)
                 return "the renamed folder does not hold the run's tables";
             return "";
         }},
        relinked("the yearly table replaced by a link to the parameter file", yearly_table, par, parameters,
                 daily_table, alone_daily),
        relinked("the daily table replaced by a link to the chronology", daily_table, crn, chronology, yearly_table,
                 alone_yearly),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(result_folder());
        fs::remove_all(renamed);
        other_said.clear();
        NestingDisplay display_acting;
        display_acting.during = c.act;
        s = ModelState();
        const std::string said = run_stopped_with(s, display_acting, par);
        const std::string what = c.named == &daily_table ? "daily table" : "yearly table";
        EXPECT_EQ(said, "The " + what + " \"" + c.named->string() +
                            "\" was removed or replaced while this run wrote it: the file of that name does not "
                            "hold this run's " + what);
        EXPECT_EQ(c.check(), "");
        EXPECT_EQ(s.completed_runs, 0);
    }
}

// A first climate file typed with "\" between its folders, relative to the
// working folder: every year's file, the first one included, is opened under
// the name built with "/", and the run gives the same tables as one named
// with "/".
TEST_F(RunTest, FirstClimateFileNamedWithBackslashFolders) {
    write_climate(clim, "birch", 1990, 1992);
    write_climate(tmp.path() / "sub" / "clim", "birch", 1990, 1992);
    write_parameters();
    WorkingFolder working(tmp.path());
    ASSERT_TRUE(GROWTH(s, display, "site.par", "clim/birch1990.cli", "site.crn", "55", "1992"));
    const std::string reference_yearly = yearly(1990, 1992), reference_daily = daily(1990, 1992);

    const std::string names[] = {"clim\\birch1990.cli", ".\\clim\\birch1990.cli", "sub\\clim\\birch1990.cli",
                                 "sub/clim\\birch1990.cli", "sub\\clim/birch1990.cli"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(result_folder());
        s = ModelState();
        display.clear();
        ASSERT_TRUE(GROWTH(s, display, "site.par", name, "site.crn", "55", "1992"));
        EXPECT_EQ(s.EDIT2TEXT, name);
        EXPECT_EQ(s.NUM, 3);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.YEARS_ARRAY[i], 1989 + i);
        EXPECT_EQ(result_files(), (std::vector<std::string>{"birch 1990 - 1992.dat", "birch rate 1990 - 1992.dat"}));
        EXPECT_EQ(yearly(1990, 1992), reference_yearly);
        EXPECT_EQ(daily(1990, 1992), reference_daily);
    }

    // The first year's file is looked for under the built name as well: a
    // missing one is skipped like any other year.
    fs::remove(tmp.path() / "clim" / "birch1990.cli");
    s = ModelState();
    ASSERT_TRUE(GROWTH(s, display, "site.par", "clim\\birch1990.cli", "site.crn", "55", "1992"));
    EXPECT_EQ(s.NUM, 2);
    EXPECT_EQ(s.YEARS_ARRAY[1], 1991);
    EXPECT_EQ(s.YEARS_ARRAY[2], 1992);
}

} // namespace
} // namespace tolvik
