// The 22 parameter sliders: position <-> value, captions, the change
// handlers with the T2-T4 raise, and the rerun on release.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QString>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/parameter_table.h"
#include "model/state.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "model/growth.h"
#include "window/dialogs.h"
#include "window/graphform.h"
#include "window/mainform.h"
#include "window/sliders.h"
#include "fake_dialogs.h"
#include "pixel_probes.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tolvik {
namespace {

using tolvik::testing::FakeDialogs;

// Behaves as the window's track bars do: setting a position clamps it to
// the bar's range and, only when it changes, stores it and runs the bar's
// change handler before returning (so a handler may nest one inside
// another). Start positions as the window builds them, without handlers.
class FakeSliderHost : public SliderHost {
public:
    explicit FakeSliderHost(ModelState& s) : s_(s) {
        for (const TunedParameter& t : kTunedParameters) pos_[t.bar] = t.start;
    }
    int Position(int bar) const override { return pos_.at(bar); }
    void SetPosition(int bar, int position) override {
        const TunedParameter& t = TunedParameterOfBar(bar);
        const int p = std::clamp(position, t.min, t.max);
        if (p == pos_.at(bar)) return;
        pos_[bar] = p;
        ++changes[bar];
        ++depth_;
        max_depth = std::max(max_depth, depth_);
        TrackBarChange(s_, *this, bar);
        --depth_;
    }
    void SetCaption(int bar, const QString& caption) override {
        captions[bar] = caption;
        if (on_caption) on_caption(bar, caption);
    }
    void SetStatus(const QString& text) override { status = text; }

    std::map<int, int> changes;
    std::map<int, QString> captions;
    QString status;
    int max_depth = 0;
    std::function<void(int, const QString&)> on_caption;

private:
    ModelState& s_;
    std::map<int, int> pos_;
    int depth_ = 0;
};

// ---------------------------------------------------------------------------
// Mapping between positions and values.

TEST(SliderMapping, EveryPositionOfEveryBarComesBackFromItsValue) {
    for (const TunedParameter& t : kTunedParameters) {
        ASSERT_LE(t.min, t.max) << "bar " << t.bar;
        for (int p = t.min; p <= t.max; ++p) {
            const double v = BarValue(t, p);
            EXPECT_EQ(BarPosition(t, v), p) << "bar " << t.bar << " position " << p << " value "
                                            << rtl::FloatToStr(v);
        }
    }
}

struct RangeCase {
    int bar, min, max;
    double first, last; // values of the first and the last position
};

TEST(SliderMapping, RangesAndTheirEndValues) {
    const RangeCase cases[] = {
        {1, 1, 35, 1, 35},        {2, 1, 36, 1, 36},          {3, 1, 37, 1, 37},
        {4, 1, 38, 1, 38},        {5, 1, 20, 0.01, 0.2},      {6, 1, 161, 40, 200},
        {7, 0, 80, 0, 0.2},       {8, 4, 40, 0.1, 1},         {9, 1, 37, 0.1, 1},
        {10, 1, 37, 0.3, 1.2},    {11, 0, 10, 0, 0.01},       {12, 1, 39, 0.05, 1},
        {13, 1, 100, 0.01, 1},    {14, 1, 401, 0, 1},         {15, 0, 200, 0, 1},
        {16, 1, 10, 10, 100},     {17, 1, 20, 1, 20},         {18, 1, 38, 0.001, 0.0195},
        {19, 20, 100, 20, 100},   {20, 1, 50, 50, 2500},      {21, 5, 15, 5, 15},
        {25, 0, 40, 0.6, 1},
    };
    ASSERT_EQ(std::size(cases), std::size(kTunedParameters));
    for (const RangeCase& c : cases) {
        const TunedParameter& t = TunedParameterOfBar(c.bar);
        EXPECT_EQ(t.min, c.min) << "bar " << c.bar;
        EXPECT_EQ(t.max, c.max) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(BarValue(t, c.min), c.first) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(BarValue(t, c.max), c.last) << "bar " << c.bar;
    }
    EXPECT_THROW(TunedParameterOfBar(22), rtl::Exception);
    EXPECT_THROW(TunedParameterOfBar(0), rtl::Exception);
}

// Bars whose value is an integer divided by a power of ten give the double
// nearest to the decimal value (p * 0.01 would not: 0.07, 0.14, 0.28 ...).
TEST(SliderMapping, DividedValuesAreTheNearestDoubles) {
    // value = (offset + step * (p - min)) / 10^decimals
    struct Divided { int bar; int64_t offset; int64_t step; int decimals; };
    const Divided cases[] = {{5, 1, 1, 2},  {9, 100, 25, 3}, {11, 0, 1, 3},  {13, 1, 1, 2},
                             {6, 40, 1, 0}, {16, 10, 10, 0}, {20, 50, 50, 0}};
    for (const Divided& c : cases) {
        const TunedParameter& t = TunedParameterOfBar(c.bar);
        for (int p = t.min; p <= t.max; ++p) {
            const int64_t n = c.offset + c.step * (p - t.min);
            std::string text = std::to_string(n);
            if (c.decimals > 0) {
                while (static_cast<int>(text.size()) <= c.decimals) text = "0" + text;
                text.insert(text.size() - c.decimals, ".");
            }
            double expected = 0;
            ASSERT_TRUE(rtl::ParseRealText(text, expected)) << text;
            EXPECT_EQ(BarValue(t, p), expected) << "bar " << c.bar << " position " << p;
        }
    }
}

// The other bars multiply by their step after the integer part, so their
// values are those products, not always the doubles nearest the decimals
// (W4 at 20 is 0.475 + 0.3, one unit in the last place above 0.775).
TEST(SliderMapping, ScaledValuesFollowTheirOwnEvaluationOrder) {
    struct Case { int bar, position; double value; };
    const Case cases[] = {
        {7, 13, 13 * 0.0025},  {8, 9, 9 * 0.025},          {10, 20, 0.475 + 0.3}, {10, 2, 0.025 + 0.3},
        {12, 11, 12 * 0.025},  {14, 49, 48 * 0.0025},      {15, 35, 35 * 0.005},  {18, 11, 12 * 0.0005},
        {25, 35, 35 * 0.01 + 0.6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarValue(TunedParameterOfBar(c.bar), c.position), c.value)
            << "bar " << c.bar << " position " << c.position;
    EXPECT_NE(BarValue(TunedParameterOfBar(10), 20), 0.775);
}

TEST(SliderMapping, CalculationPutsTheExampleValuesWhereTheyBelong) {
    struct Case { int bar; double value; int position; };
    const Case cases[] = {
        {13, 0.29, 29},   // 0.29 * 100 alone would truncate to 28
        {7, 0.0333, 13},  {6, 100, 61},  {10, 0.55, 11}, {20, 1020, 20}, {25, 1.0, 40},
        {10, 0, -10},     // below the range: the bar clamps it to 1
        {1, 5.5, 5},      {21, 7, 7},    {18, 0.006, 11}, {12, 0.3, 11}, {14, 0.12, 49},
        {5, 0.05, 5},     {8, 0.2, 8},   {9, 0.4, 13},   {15, 0.175, 35}, {16, 20, 2},
        {11, 0.001, 1},   {25, 0.6, 0},  {6, -1e300, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarPosition(TunedParameterOfBar(c.bar), c.value), c.position)
            << "bar " << c.bar << " value " << c.value;
}

TEST(SliderMapping, ValuesBeyondThe32BitRangeSaturate) {
    for (const TunedParameter& t : kTunedParameters) {
        EXPECT_EQ(BarPosition(t, 1e300), INT_MAX) << "bar " << t.bar;
        EXPECT_EQ(BarPosition(t, -1e300), INT_MIN) << "bar " << t.bar;
    }
    EXPECT_EQ(BarPosition(TunedParameterOfBar(10), 3e9), INT_MAX); // the added 1 cannot wrap
    EXPECT_EQ(BarPosition(TunedParameterOfBar(20), 3e9), 60000000);
}

// ---------------------------------------------------------------------------
// The change handlers, through a host that behaves as the window's track
// bars do (clamp; handler only on a change, nested inside the setting).

class SliderHandlers : public ::testing::Test {
protected:
    void SetUp() override { rtl::SetDecimalSeparator('.'); }
    void TearDown() override { rtl::SetDecimalSeparator('.'); }
    ModelState s;
    FakeSliderHost host{s};
};

// The model's own fields of each bar's parameter: slider value, flag and
// previous value (which fields they are, by name: the model's tests).
struct Fields {
    double* value;
    bool* flag;
    double* prev;
};
Fields Of(ModelState& s, int bar) {
    const TunedParameter& t = TunedParameterOfBar(bar);
    return {&(s.*t.value), &(s.*t.flag), &(s.*t.previous)};
}

struct CaptionCase {
    int bar, position;
    const char* caption;     // less the previous value in parentheses
    double value;
    const char* status;
};

TEST_F(SliderHandlers, EveryBarSetsFlagValueAndCaption) {
    const CaptionCase cases[] = {
        {1, 7, "Min temperature T1 7", 7, "Last changed paramereter is T1"},
        {2, 9, "Temperature T2 9", 9, "Last changed paramereter is T2"},
        {3, 11, "Temperature T3 11", 11, "Last changed paramereter is T3"},
        {4, 30, "Maximum temperature T4 30", 30, "Last changed paramereter is T4"},
        {5, 7, "Critical growth rate Vcr 0.07", 0.07, "Last changed paramereter is Vcr"},
        {6, 61, "Temperature sum Tbeg 100", 100, "Last changed paramereter is Tbeg"},
        {7, 13, "Minimum soil moisture for tree growth, relative to saturated soil W1 0.0325", 0.0325,
         "Last changed paramereter is W1"},
        {8, 9, "Soil moisture W2 0.225", 0.225, "Last changed paramereter is W2"},
        {9, 2, "Soil moisture W3 0.125", 0.125, "Last changed paramereter is W3"},
        {10, 2, "Soil moisture W4 0.325", 0.325, "Last changed paramereter is W4"},
        {11, 3, "the rate of drenage water from soil q 0.003", 0.003, "Last changed paramereter is q"},
        {12, 11, "Initial soil moisture W0 0.3", 0.3, "Last changed paramereter is W0"},
        {13, 29, "Fraction of precip. penetrating soil (not caught by crown) C1 0.29", 0.29,
         "Last changed paramereter is C1"},
        {14, 49, "First coefficient for calculation of transpiration C2 0.12", 0.12,
         "Last changed paramereter is C2"},
        {15, 35, "Second coefficient for calculation of transpiration C3 0.175", 0.175,
         "Last changed paramereter is C3"},
        {16, 2, "Sum of temperature for start soil melting Tm 20", 20, "Last changed paramereter is Tm"},
        {17, 10, "First coefficient of soil melting Sm1 10", 10, "Last changed paramereter is Sm1"},
        {18, 11, "Second coefficient of soil melting Sm2 0.006", 0.006, "Last changed paramereter is Sm2"},
        {19, 30, "Maximum daily precipitation for saturated soil Pmax 30", 30,
         "Last changed paramereter is Pmax"},
        {20, 3, "Root depth 150", 150, "Last changed paramereter is Root depth"},
        {21, 7, "The period of sum temp. to start growth 7", 7, "The period of sum temp. to start growth"},
        {25, 35, "Coefficient for solar modification 0.95", 0.95, ""},
    };
    ASSERT_EQ(std::size(cases), std::size(kTunedParameters));
    // Every bar's previous value differs, so each caption shows its own.
    for (const TunedParameter& t : kTunedParameters) *Of(s, t.bar).prev = t.bar + 0.5;
    for (const CaptionCase& c : cases) {
        const Fields f = Of(s, c.bar);
        ASSERT_FALSE(*f.flag) << "bar " << c.bar;
        host.SetPosition(c.bar, c.position);
        EXPECT_EQ(host.changes[c.bar], 1) << "bar " << c.bar;
        EXPECT_TRUE(*f.flag) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(*f.value, c.value) << "bar " << c.bar;
        EXPECT_EQ(host.captions[c.bar].toStdString(),
                  c.caption + std::string(" (") + std::to_string(c.bar) + ".5)");
        const char* status = TunedParameterOfBar(c.bar).status; // what a release writes
        EXPECT_EQ(std::string(status ? status : ""), c.status);
    }
    // Each bar found its own flag still clear (checked before its move), and
    // no change handler writes the status label.
    EXPECT_TRUE(s.SOLARMOD_TB_L && s.K9_TB_L && s.PC1_TB_L && s.P13_TB_L);
    EXPECT_TRUE(host.status.isEmpty());
}

TEST_F(SliderHandlers, CaptionShowsThePreviousRunsValue) {
    s.P5_TB_PREV = 0.5;
    host.SetPosition(10, 2);
    EXPECT_EQ(host.captions[10], "Soil moisture W4 0.325 (0.5)");
    EXPECT_EQ(s.P5_TB, 0.025 + 0.3);

    s.P1_TB_PREV = 5.5; // a parameter file's T1 of 5.5
    host.SetPosition(1, 7);
    EXPECT_EQ(host.captions[1], "Min temperature T1 7 (5.5)");

    s.P13_TB_PREV = 1020;
    host.SetPosition(20, 50);
    EXPECT_EQ(host.captions[20], "Root depth 2500 (1020)");
    EXPECT_EQ(s.P13_TB, 2500);
}

TEST_F(SliderHandlers, CaptionsUseTheProcesssDecimalSeparator) {
    s.P5_TB_PREV = 0.5;
    rtl::SetDecimalSeparator(',');
    host.SetPosition(10, 2);
    EXPECT_EQ(host.captions[10], "Soil moisture W4 0,325 (0,5)");
    rtl::SetDecimalSeparator('.'); // as after a run with the latitude 61.5
    host.SetPosition(10, 3);
    EXPECT_EQ(host.captions[10], "Soil moisture W4 0.35 (0.5)");
}

TEST_F(SliderHandlers, ADragWritesTheCaptionAtEveryStep) {
    std::vector<std::string> seen;
    host.on_caption = [&](int bar, const QString& c) { if (bar == 10) seen.push_back(c.toStdString()); };
    for (int p = 2; p <= 5; ++p) host.SetPosition(10, p);
    EXPECT_EQ(seen, (std::vector<std::string>{"Soil moisture W4 0.325 (0)", "Soil moisture W4 0.35 (0)",
                                              "Soil moisture W4 0.375 (0)", "Soil moisture W4 0.4 (0)"}));
}

TEST_F(SliderHandlers, SettingTheCurrentPositionRunsNothing) {
    host.SetPosition(10, 1);  // the start position
    host.SetPosition(10, -10); // W4 = 0 from a run: clamped to 1, still no change
    EXPECT_EQ(host.changes[10], 0);
    EXPECT_FALSE(s.P5_TB_L);
    host.SetPosition(10, 99);
    EXPECT_EQ(host.Position(10), 37);
    EXPECT_EQ(s.P5_TB, 1.2);
}

TEST_F(SliderHandlers, T2MovedBelowT1IsRaisedOneAboveIt) {
    host.SetPosition(1, 20);
    host.changes.clear();
    host.SetPosition(2, 12);
    EXPECT_EQ(host.Position(2), 21);
    EXPECT_EQ(s.P2_TB, 21);
    EXPECT_TRUE(s.P2_TB_L);
    EXPECT_EQ(host.captions[2], "Temperature T2 21 (0)");
    EXPECT_EQ(host.changes[2], 2); // the move and the raise nested inside it
    EXPECT_EQ(host.max_depth, 2);

    host.SetPosition(2, 20); // equal to T1: stands
    EXPECT_EQ(host.Position(2), 20);
    EXPECT_EQ(s.P2_TB, 20);
    EXPECT_EQ(host.captions[2], "Temperature T2 20 (0)");
}

// A lower bar's slider value beyond the integers (left by a run that
// failed after reading it) raises the upper bar to its maximum; the added 1
// does not wrap.
TEST_F(SliderHandlers, ARaiseFromAHugeLowerValueSaturates) {
    for (int upper : {2, 3, 4}) {
        ModelState fresh;
        FakeSliderHost h{fresh};
        h.SetPosition(upper - 1, 20);
        *Of(fresh, upper - 1).value = 1e300;
        h.SetPosition(upper, 5);
        EXPECT_EQ(h.Position(upper), TunedParameterOfBar(upper).max) << "bar " << upper;
        EXPECT_TRUE(*Of(fresh, upper).flag) << "bar " << upper;
    }
}

TEST_F(SliderHandlers, T3AndT4AreRaisedAboveTheirLowerNeighbour) {
    host.SetPosition(2, 10);
    host.SetPosition(3, 5);
    EXPECT_EQ(host.Position(3), 11);
    EXPECT_EQ(s.P3_TB, 11);
    EXPECT_EQ(host.captions[3], "Temperature T3 11 (0)");
    EXPECT_TRUE(s.P3_TB_L);

    host.SetPosition(4, 2);
    EXPECT_EQ(host.Position(4), 12);
    EXPECT_EQ(s.P4_TB, 12);
    EXPECT_EQ(host.captions[4], "Maximum temperature T4 12 (0)");
    EXPECT_TRUE(s.P4_TB_L);

    // At the top of the ranges the raise still fits.
    host.SetPosition(1, 35);
    host.SetPosition(2, 1);
    host.SetPosition(3, 1);
    host.SetPosition(4, 1);
    EXPECT_EQ(host.Position(2), 36);
    EXPECT_EQ(host.Position(3), 37);
    EXPECT_EQ(host.Position(4), 38);
    EXPECT_EQ(s.P4_TB, 38);
}

TEST_F(SliderHandlers, RaisingTheLowerBarMovesNoOther) {
    host.SetPosition(2, 10);
    host.SetPosition(3, 12);
    host.SetPosition(1, 30);
    host.SetPosition(2, 11); // T2 follows T1 only when T2 itself moves
    EXPECT_EQ(host.Position(2), 31);
    EXPECT_EQ(host.Position(3), 12); // T3 waits for its own move
    EXPECT_EQ(s.P3_TB, 12);
    host.SetPosition(1, 34);
    EXPECT_EQ(host.Position(2), 31);
    EXPECT_EQ(s.P1_TB, 34);
}

// CALCULATION right after a run that used T1..T4 = 10, 5, 5, 5 (the run
// writes these back before ordering them): the bars end at 10, 11, 12, 13.
TEST_F(SliderHandlers, SynchronisationOrdersTheTemperatureBars) {
    s.P1_TB = 10; s.P2_TB = 5; s.P3_TB = 5; s.P4_TB = 5;
    for (const TunedParameter& t : kTunedParameters) host.SetPosition(t.bar, BarPosition(t, s.*t.value));
    EXPECT_EQ(host.Position(1), 10);
    EXPECT_EQ(host.Position(2), 11);
    EXPECT_EQ(host.Position(3), 12);
    EXPECT_EQ(host.Position(4), 13);
    EXPECT_EQ(s.P4_TB, 13);
    EXPECT_EQ(host.captions[4], "Maximum temperature T4 13 (0)");
}

// ---------------------------------------------------------------------------
// A small site written into a fresh temporary folder: parameter file, one
// climate file per year (synthetic weather) and a chronology.

namespace fs = std::filesystem;

class Site {
public:
    explicit Site(int first_year = 1990, int last_year = 1994) : first_(first_year), last_(last_year) {
        std::string pattern = (fs::temp_directory_path() / "tolvik-sliders-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        WriteParameters(dir_ / "site.par");
        uint32_t seed = 12345;
        auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % 1000u; };
        std::string crn;
        for (int y = first_year; y <= last_year; ++y) {
            const int days = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 366 : 365;
            std::string cli;
            for (int d = 1; d <= days; ++d) {
                // Temperature in tenths: a seasonal curve with day-to-day noise,
                // each year a little warmer or colder; rain on about one day in three.
                const double season = std::sin(2 * M_PI * (d - 110) / 365.0);
                const int temp = static_cast<int>(std::lround(20 + 180 * season)) + static_cast<int>(next() % 60) - 30 +
                                 (y % 3) * 8;
                const int prec = next() % 3 == 0 ? static_cast<int>(next() % 120) : 0;
                cli += std::to_string(d) + " 1 " + std::to_string(y) + " " + std::to_string(prec) + " " +
                       std::to_string(temp) + "\r\n";
            }
            Write(dir_ / ("site" + std::to_string(y) + ".cli"), cli);
            crn += std::to_string(y) + " " + (y % 2 ? "0.8" : "1.2") + std::to_string(y % 7) + "\r\n";
        }
        Write(dir_ / "site.crn", crn);
    }
    ~Site() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Par() const { return (dir_ / "site.par").string(); }
    std::string Cli() const { return (dir_ / ("site" + std::to_string(first_) + ".cli")).string(); }
    std::string Crn() const { return (dir_ / "site.crn").string(); }
    std::string Last() const { return std::to_string(last_); }
    fs::path YearlyTable() const {
        return dir_ / "site result" / ("site " + std::to_string(first_) + " - " + std::to_string(last_) + ".dat");
    }
    fs::path DailyTable() const {
        return dir_ / "site result" / ("site rate " + std::to_string(first_) + " - " + std::to_string(last_) + ".dat");
    }

    static void Write(const fs::path& name, const std::string& text) {
        std::ofstream f(name, std::ios::binary);
        f << text;
        if (!f) throw std::runtime_error("cannot write " + name.string());
    }
    static std::string Read(const fs::path& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    static void WriteParameters(const fs::path& name) {
        // P[1..31]: T1..T4, W4, -, Tm, sm1, sm2, Wo, Pmax, -, lr, C2, C3, C1,
        // W1, W2, W3, -, Cd, Tg, Sno, P24, snow temperature, climate correction
        // (1, 0, 1, 0), -, solar coefficient.
        const char* P[31] = {"5",   "10",   "18",   "25",   "0.8",  "0",   "20",  "10",   "0.003", "0.35", "12",
                             "0.04", "600", "0.16", "0.16", "0.72", "0.05", "0.2", "0.6", "0.8",   "0.002", "50",
                             "80",  "1",    "0",    "1",    "0",    "1",    "0",   "0",   "1"};
        const char* K[20] = {"0", "0", "0", "1", "0", "0", "0", "30", "7", "11",
                             "0", "0", "5", "0", "15", "0", "0", "0", "0", "0"};
        std::string t = "File of parameters\r\n\r\nGenerated site for the slider tests\r\nPARAMETERS\r\n";
        for (int i = 0; i < 31; ++i) t += std::string(P[i]) + "  " + std::to_string(i + 1) + " parameter\r\n";
        t += "INTEGER ARRAY K(20)\r\n";
        for (int i = 0; i < 20; ++i) t += std::string(K[i]) + "  " + std::to_string(i + 1) + " switch\r\n";
        t += "\r\n";
        for (int i = 0; i < 10; ++i) t += "0 KC\r\n";
        t += "\r\n";
        for (int i = 0; i < 20; ++i) t += std::string(i == 0 ? "0.04" : "0") + " PC\r\n";
        t += "Real array ps(10)\r\n";
        for (int i = 0; i < 10; ++i) t += "0 PS\r\n";
        t += "integer array ks(10)\r\n";
        for (int i = 0; i < 10; ++i) t += "0 KS\r\n";
        Write(name, t);
    }

    int first_, last_;
    fs::path dir_;
};

const QColor kGreenPen(0, 128, 0);

// ---------------------------------------------------------------------------
// Release handlers and the rerun, on the chart window and a faked window.

class SliderRelease : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetDecimalSeparator('.');
        // What CALCULATION leaves: a completed run with the stored texts.
        s.OLD_COEF = s.OLD_SYNCH = s.OLD_RMSE = 0;
        ASSERT_TRUE(GROWTH(s, graph, site.Par(), site.Cli(), site.Crn(), "61", site.Last()));
        ASSERT_EQ(s.completed_runs, 1);
    }
    void TearDown() override { rtl::SetDecimalSeparator('.'); }

    Site site;
    ModelState s;
    FakeDialogs dialogs;
    TGraphform graph{s, dialogs};
    FakeSliderHost host{s};
};

TEST_F(SliderRelease, AReleaseWithoutAChangeRerunsAndNamesTheParameter) {
    fs::remove(site.YearlyTable());
    fs::remove(site.DailyTable());
    const std::string before_status = host.status.toStdString();
    TrackBarRelease(s, host, graph, 10);
    EXPECT_EQ(s.completed_runs, 2);
    EXPECT_TRUE(fs::exists(site.YearlyTable()));
    EXPECT_TRUE(fs::exists(site.DailyTable()));
    EXPECT_EQ(host.status, "Last changed paramereter is W4");
    EXPECT_TRUE(host.changes.empty()); // no bar moved
    EXPECT_TRUE(host.captions.empty()); // no caption rewritten

    TrackBarRelease(s, host, graph, 21);
    EXPECT_EQ(s.completed_runs, 3);
    EXPECT_EQ(host.status, "The period of sum temp. to start growth");

    // An unchanged rerun keeps the previous statistics: every label is black.
    for (int label = 1; label <= 3; ++label)
        EXPECT_EQ(graph.StatLabel(label)->palette().color(QPalette::WindowText).rgb(), QColor(Qt::black).rgb())
            << "label " << label;
}

TEST_F(SliderRelease, TheSolarBarRerunsAtEveryReleaseAndLeavesTheStatus) {
    host.SetStatus("Last changed paramereter is C1");
    TrackBarRelease(s, host, graph, 25);
    EXPECT_EQ(s.completed_runs, 2);
    TrackBarRelease(s, host, graph, 25);
    EXPECT_EQ(s.completed_runs, 3);
    EXPECT_EQ(host.status, "Last changed paramereter is C1");
}

TEST_F(SliderRelease, TheMovedValueIsInForceAndThePreviousCurveIsDrawnGreen) {
    EXPECT_EQ(CountColour(graph.Picture(1), kGreenPen), 0);
    const REAL100 first_index = s.ANOTHER_GR_MIDDLE;
    host.SetPosition(10, 5); // W4 0.4
    host.SetPosition(7, 20); // W1 0.05 (the file's value: flagged all the same)
    EXPECT_EQ(s.completed_runs, 1); // changes do no model work
    TrackBarRelease(s, host, graph, 10);
    EXPECT_EQ(s.completed_runs, 2);
    EXPECT_EQ(s.P_RES[5], BarValue(TunedParameterOfBar(10), 5));
    EXPECT_EQ(s.P5_TB_PREV, BarValue(TunedParameterOfBar(10), 5));
    EXPECT_EQ(s.KURS_OLD, first_index); // the curve before the release is the previous one
    EXPECT_GT(CountColour(graph.Picture(1), kGreenPen), 0);
    EXPECT_FALSE(graph.Picture(2).isNull());
    // The caption still shows the value of the run before the release.
    EXPECT_EQ(host.captions[10], "Soil moisture W4 0.4 (0.8)");
}

TEST_F(SliderRelease, AnErrorInTheRerunPropagatesAndLeavesTheStatus) {
    host.SetStatus("Last changed paramereter is T1");
    s.EDIT7TEXT = "sixty"; // a latitude that is not a number
    EXPECT_THROW(TrackBarRelease(s, host, graph, 10), rtl::EConvertError);
    EXPECT_EQ(host.status, "Last changed paramereter is T1");
    EXPECT_EQ(s.completed_runs, 1);

    // Before any run stored texts: the empty latitude stops the rerun.
    ModelState fresh;
    FakeSliderHost fresh_host{fresh};
    TGraphform fresh_graph{fresh, dialogs};
    EXPECT_THROW(TrackBarRelease(fresh, fresh_host, fresh_graph, 1), rtl::EConvertError);
    EXPECT_TRUE(fresh_host.status.isEmpty());
}

TEST_F(SliderRelease, AnUnreadableParameterFileIsReportedByTheRunAndTheReleaseCompletes) {
    fs::remove(site.Par());
    EXPECT_NO_THROW(TrackBarRelease(s, host, graph, 13));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("Error reading! File of Parametres"));
    EXPECT_EQ(host.status, "Last changed paramereter is C1");
    EXPECT_EQ(s.completed_runs, 1);
}

// ---------------------------------------------------------------------------
// End to end on the main window.

class SliderWindow : public ::testing::Test {
protected:
    void SetUp() override { rtl::SetDecimalSeparator('.'); }
    void TearDown() override { rtl::SetDecimalSeparator('.'); }

    void Calculate(const std::string& latitude = "61") {
        main.Edit1->SetText(QString::fromStdString(site.Par()));
        main.Edit2->SetText(QString::fromStdString(site.Cli()));
        main.Edit5->SetText(QString::fromStdString(site.Crn()));
        main.Edit7->SetText(QString::fromStdString(latitude));
        main.Edit8->SetText(QString::fromStdString(site.Last()));
        main.Run([this] { main.Button7Click(); });
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    }

    Site site;
    ModelState s;
    FakeDialogs dialogs;
    TGraphform graph{s, dialogs};
    TMainform main{s, graph, dialogs};
};

TEST_F(SliderWindow, CalculationThenAKeyMoveAndReleaseRerunsWithTheNewValue) {
    Calculate();
    ASSERT_EQ(s.completed_runs, 1);
    EXPECT_EQ(main.TrackBar10->Position(), BarPosition(TunedParameterOfBar(10), 0.8)); // W4 0.8
    EXPECT_EQ(main.TrackBar10->Position(), 21);
    EXPECT_EQ(main.Label18->Caption(), "Soil moisture W4 0.8 (0.8)"); // moved by CALCULATION

    // CLEAR ALL: the reruns keep the stored texts.
    main.Button9Click();
    const std::string table_before = Site::Read(site.YearlyTable());

    main.TrackBar10->setFocus();
    QTest::keyPress(main.TrackBar10, Qt::Key_Left);
    EXPECT_EQ(main.TrackBar10->Position(), 20);
    EXPECT_EQ(main.Label18->Caption(), "Soil moisture W4 0.775 (0.8)");
    EXPECT_EQ(s.completed_runs, 1); // no rerun before the release
    QTest::keyRelease(main.TrackBar10, Qt::Key_Left);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(s.completed_runs, 2);
    EXPECT_EQ(s.P_RES[5], BarValue(TunedParameterOfBar(10), 20)); // 0.475 + 0.3, not the double nearest 0.775
    EXPECT_EQ(main.Label4->Caption(), "Last changed paramereter is W4");
    EXPECT_EQ(main.Label18->Caption(), "Soil moisture W4 0.775 (0.8)"); // the rerun writes no caption
    EXPECT_NE(Site::Read(site.YearlyTable()), table_before);
    EXPECT_GT(CountColour(graph.Picture(1), kGreenPen), 0);

    // The same value back: the tables are again those of the first run.
    QTest::keyClick(main.TrackBar10, Qt::Key_Right);
    EXPECT_EQ(s.completed_runs, 3);
    EXPECT_EQ(Site::Read(site.YearlyTable()), table_before);
}

TEST_F(SliderWindow, ADragRewritesTheCaptionAtEveryStepAndRerunsOnceOnRelease) {
    Calculate();
    main.show();
    tk::TTrackBar* bar = main.TrackBar10;
    bar->SetPosition(1);
    const int runs = s.completed_runs;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    QPoint at = handle.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    std::vector<std::string> captions{main.Label18->Caption().toStdString()};
    while (bar->Position() < 5) {
        at.rx() += 1;
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        const std::string caption = main.Label18->Caption().toStdString();
        if (captions.empty() || captions.back() != caption) captions.push_back(caption);
        ASSERT_LT(at.x(), bar->width()) << "the drag did not move the bar";
    }
    EXPECT_EQ(s.completed_runs, runs); // no model work during the drag
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(s.completed_runs, runs + 1);
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(captions, (std::vector<std::string>{"Soil moisture W4 0.3 (0.8)", "Soil moisture W4 0.325 (0.8)",
                                                  "Soil moisture W4 0.35 (0.8)", "Soil moisture W4 0.375 (0.8)",
                                                  "Soil moisture W4 0.4 (0.8)"}));
    EXPECT_EQ(s.P5_TB_PREV, BarValue(TunedParameterOfBar(10), 5));
}

TEST_F(SliderWindow, AMouseReleaseRerunsOnceAndTheWheelChangesWithoutARerun) {
    Calculate();
    // A wheel step moves the bar and rewrites the caption; nothing is released.
    const int before = main.TrackBar13->Position();
    QWheelEvent wheel(QPointF(5, 5), main.TrackBar13->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(main.TrackBar13, &wheel);
    EXPECT_NE(main.TrackBar13->Position(), before);
    EXPECT_EQ(main.Label21->Caption().toStdString(),
              "Fraction of precip. penetrating soil (not caught by crown) C1 " +
                  rtl::FloatToStr(BarValue(TunedParameterOfBar(13), main.TrackBar13->Position())) + " (0.72)");
    EXPECT_EQ(s.completed_runs, 1);

    // A mouse release on the solar bar reruns and leaves the status label,
    // and so does a key release.
    main.Label4->SetCaption("Last changed paramereter is W4");
    QTest::mouseRelease(main.TrackBar25, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(s.completed_runs, 2);
    EXPECT_EQ(main.Label4->Caption(), "Last changed paramereter is W4");
    QTest::keyClick(main.TrackBar25, Qt::Key_Left);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(s.completed_runs, 3);
    EXPECT_EQ(main.Label4->Caption(), "Last changed paramereter is W4");
}

TEST_F(SliderWindow, AnErrorInTheRerunIsReportedAndTheWindowGoesOn) {
    // CALCULATION with all five fields empty runs nothing; a release then has
    // no stored texts and stops at the empty latitude.
    main.Run([this] { main.Button7Click(); });
    EXPECT_EQ(s.completed_runs, 0);
    QTest::keyClick(main.TrackBar2, Qt::Key_Right);
    EXPECT_EQ(main.TrackBar2->Position(), 2);
    EXPECT_EQ(main.Label10->Caption(), "Temperature T2 2 (0)");
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "\"\" is an invalid float");
    EXPECT_EQ(main.Label4->Caption(), "Last changed paramereter is");

    // The window is alive: a real CALCULATION and release work afterwards.
    dialogs.errors.clear();
    Calculate();
    QTest::keyClick(main.TrackBar2, Qt::Key_Right);
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(main.Label4->Caption(), "Last changed paramereter is T2");
}

TEST_F(SliderWindow, CaptionsFollowTheSeparatorALatitudeWithAPointSets) {
    rtl::SetDecimalSeparator(',');
    Calculate("61.5");
    EXPECT_EQ(rtl::DecimalSeparator(), '.');
    QTest::keyClick(main.TrackBar10, Qt::Key_Left);
    EXPECT_EQ(main.Label18->Caption(), "Soil moisture W4 0.775 (0.8)");
}

TEST_F(SliderWindow, T2MovedBelowT1OnTheWindowEndsOneAboveIt) {
    Calculate(); // T1..T4 = 5, 10, 18, 25
    main.TrackBar1->SetPosition(20);
    main.TrackBar2->SetPosition(12);
    EXPECT_EQ(main.TrackBar2->Position(), 21);
    EXPECT_EQ(s.P2_TB, 21);
    EXPECT_EQ(main.Label10->Caption(), "Temperature T2 21 (10)");
    EXPECT_EQ(main.TrackBar3->Position(), 18); // T3 waits for its own move
}

} // namespace
} // namespace tolvik
