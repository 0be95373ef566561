// The 22 parameter sliders: position <-> value, captions, the change
// handlers with the T2-T4 raise, and the rerun on release.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/state.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "window/sliders.h"

namespace tolvik {
namespace {

// Behaves as the window's track bars do: setting a position clamps it to
// the bar's range and, only when it changes, stores it and runs the bar's
// change handler before returning (so a handler may nest one inside
// another). Start positions as the window builds them, without handlers.
class FakeSliderHost : public SliderHost {
public:
    explicit FakeSliderHost(ModelState& s) : s_(s) {
        for (int bar : kSliderBars) pos_[bar] = SliderMin(bar);
        pos_[7] = 1; pos_[11] = 1; pos_[15] = 1; pos_[25] = 40;
    }
    int Position(int bar) const override { return pos_.at(bar); }
    void SetPosition(int bar, int position) override {
        const int p = std::min(std::max(position, SliderMin(bar)), SliderMax(bar));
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
    for (int bar : kSliderBars) {
        ASSERT_LE(SliderMin(bar), SliderMax(bar)) << "bar " << bar;
        for (int p = SliderMin(bar); p <= SliderMax(bar); ++p) {
            const double v = SliderValue(bar, p);
            EXPECT_EQ(SyncPosition(bar, v), p) << "bar " << bar << " position " << p << " value "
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
    ASSERT_EQ(std::size(cases), std::size(kSliderBars));
    for (const RangeCase& c : cases) {
        EXPECT_EQ(SliderMin(c.bar), c.min) << "bar " << c.bar;
        EXPECT_EQ(SliderMax(c.bar), c.max) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(SliderValue(c.bar, c.min), c.first) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(SliderValue(c.bar, c.max), c.last) << "bar " << c.bar;
    }
    EXPECT_THROW(SliderMin(22), rtl::Exception);
    EXPECT_THROW(SliderValue(0, 1), rtl::Exception);
}

// Bars whose value is an integer divided by a power of ten give the double
// nearest to the decimal value (p * 0.01 would not: 0.07, 0.14, 0.28 ...).
TEST(SliderMapping, DividedValuesAreTheNearestDoubles) {
    struct Divided { int bar; int64_t numerator_of_p_minus_min; int64_t offset; int64_t step; int decimals; };
    // value = (offset + step * (p - min)) / 10^decimals
    const Divided cases[] = {{5, 0, 1, 1, 2}, {9, 0, 100, 25, 3}, {11, 0, 0, 1, 3}, {13, 0, 1, 1, 2},
                             {6, 0, 40, 1, 0}, {16, 0, 10, 10, 0}, {20, 0, 50, 50, 0}};
    for (const Divided& c : cases) {
        for (int p = SliderMin(c.bar); p <= SliderMax(c.bar); ++p) {
            const int64_t n = c.offset + c.step * (p - SliderMin(c.bar));
            std::string text = std::to_string(n);
            if (c.decimals > 0) {
                while (static_cast<int>(text.size()) <= c.decimals) text = "0" + text;
                text.insert(text.size() - c.decimals, ".");
            }
            double expected = 0;
            ASSERT_TRUE(rtl::ParseRealText(text, expected)) << text;
            EXPECT_EQ(SliderValue(c.bar, p), expected) << "bar " << c.bar << " position " << p;
        }
    }
    // W4 adds 0.3 after the division: position 2 gives 0.025 + 0.3.
    EXPECT_EQ(SliderValue(10, 2), 0.025 + 0.3);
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
        EXPECT_EQ(SyncPosition(c.bar, c.value), c.position) << "bar " << c.bar << " value " << c.value;
}

TEST(SliderMapping, ValuesBeyondThe32BitRangeSaturate) {
    for (int bar : kSliderBars) {
        EXPECT_EQ(SyncPosition(bar, 1e300), INT_MAX) << "bar " << bar;
        EXPECT_EQ(SyncPosition(bar, -1e300), INT_MIN) << "bar " << bar;
    }
    EXPECT_EQ(SyncPosition(10, 3e9), INT_MAX); // the added 1 cannot wrap
    EXPECT_EQ(SyncPosition(20, 3e9), 60000000);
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

struct CaptionCase {
    int bar, position;
    const char* caption;     // with every previous value 0
    double value;
    const char* status;
};

TEST_F(SliderHandlers, EveryBarSetsFlagValueAndCaption) {
    const CaptionCase cases[] = {
        {1, 7, "Min temperature T1 7 (0)", 7, "Last changed paramereter is T1"},
        {2, 9, "Temperature T2 9 (0)", 9, "Last changed paramereter is T2"},
        {3, 11, "Temperature T3 11 (0)", 11, "Last changed paramereter is T3"},
        {4, 30, "Maximum temperature T4 30 (0)", 30, "Last changed paramereter is T4"},
        {5, 7, "Critical growth rate Vcr 0.07 (0)", 0.07, "Last changed paramereter is Vcr"},
        {6, 61, "Temperature sum Tbeg 100 (0)", 100, "Last changed paramereter is Tbeg"},
        {7, 13, "Minimum soil moisture for tree growth, relative to saturated soil W1 0.0325 (0)", 0.0325,
         "Last changed paramereter is W1"},
        {8, 9, "Soil moisture W2 0.225 (0)", 0.225, "Last changed paramereter is W2"},
        {9, 2, "Soil moisture W3 0.125 (0)", 0.125, "Last changed paramereter is W3"},
        {10, 2, "Soil moisture W4 0.325 (0)", 0.325, "Last changed paramereter is W4"},
        {11, 3, "the rate of drenage water from soil q 0.003 (0)", 0.003, "Last changed paramereter is q"},
        {12, 11, "Initial soil moisture W0 0.3 (0)", 0.3, "Last changed paramereter is W0"},
        {13, 29, "Fraction of precip. penetrating soil (not caught by crown) C1 0.29 (0)", 0.29,
         "Last changed paramereter is C1"},
        {14, 49, "First coefficient for calculation of transpiration C2 0.12 (0)", 0.12,
         "Last changed paramereter is C2"},
        {15, 35, "Second coefficient for calculation of transpiration C3 0.175 (0)", 0.175,
         "Last changed paramereter is C3"},
        {16, 2, "Sum of temperature for start soil melting Tm 20 (0)", 20, "Last changed paramereter is Tm"},
        {17, 10, "First coefficient of soil melting Sm1 10 (0)", 10, "Last changed paramereter is Sm1"},
        {18, 11, "Second coefficient of soil melting Sm2 0.006 (0)", 0.006, "Last changed paramereter is Sm2"},
        {19, 30, "Maximum daily precipitation for saturated soil Pmax 30 (0)", 30,
         "Last changed paramereter is Pmax"},
        {20, 3, "Root depth 150 (0)", 150, "Last changed paramereter is Root depth"},
        {21, 7, "The period of sum temp. to start growth 7 (0)", 7, "The period of sum temp. to start growth"},
        {25, 35, "Coefficient for solar modification 0.95 (0)", 0.95, ""},
    };
    ASSERT_EQ(std::size(cases), std::size(kSliderBars));
    for (const CaptionCase& c : cases) {
        ASSERT_FALSE(SliderFlag(s, c.bar)) << "bar " << c.bar;
        host.SetPosition(c.bar, c.position);
        EXPECT_EQ(host.changes[c.bar], 1) << "bar " << c.bar;
        EXPECT_TRUE(SliderFlag(s, c.bar)) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(SliderStateValue(s, c.bar), c.value) << "bar " << c.bar;
        EXPECT_EQ(host.captions[c.bar].toStdString(), c.caption);
        EXPECT_EQ(SliderStatusText(c.bar).toStdString(), c.status);
    }
    // Every flag belongs to its own bar: exactly the 22 are set, no other
    // slider value moved, and nothing wrote the status label.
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
    for (int bar : kSliderBars) host.SetPosition(bar, SyncPosition(bar, SliderStateValue(s, bar)));
    EXPECT_EQ(host.Position(1), 10);
    EXPECT_EQ(host.Position(2), 11);
    EXPECT_EQ(host.Position(3), 12);
    EXPECT_EQ(host.Position(4), 13);
    EXPECT_EQ(s.P4_TB, 13);
    EXPECT_EQ(host.captions[4], "Maximum temperature T4 13 (0)");
}

} // namespace
} // namespace tolvik
