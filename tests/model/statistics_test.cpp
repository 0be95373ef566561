// Model index, z-scores, R / Glk / RMSE, their label texts and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/statistics.h"
#include "recording_display.h"
#include "run_fixture.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

namespace tolvik {
namespace {

// Fills a 1-based REAL100: v[0] goes to index 1, v[1] to index 2, and index 0 and indices past
// v.size() are left as a default-constructed REAL100 holds them.
REAL100 series(const std::vector<double>& v) {
    REAL100 a;
    for (std::size_t i = 0; i < v.size(); ++i) a[static_cast<int>(i) + 1] = v[i];
    return a;
}

// With mean_rates 0, MIDDLE divides each sum by the mean of the first N sums: {2,4,6} has mean 4,
// giving {0.5,1,1.5}, and MEAN_OUT becomes 4. With 1 it divides by mean_in 8, giving
// {0.25,0.5,0.75}, and MEAN_OUT keeps its -7.
TEST(Middle, IndexRelativeToRunMeanOrToParameter24) {
    struct Case {
        int mean_rates;
        double mean_in;
        std::vector<double> index;
        double mean_out;
    };
    const Case cases[] = {
        {0, 8, {0.5, 1, 1.5}, 4},     // the run's mean, stored
        {1, 8, {0.25, 0.5, 0.75}, -7}, // parameter 24; MEAN_OUT untouched
    };
    for (const Case& c : cases) {
        REAL100 out;
        // A marker past N=3 shows that MIDDLE writes only indices 1..N.
        out[4] = 123;  // beyond N: untouched
        double mean_out = -7;
        MIDDLE(c.mean_rates, 3, series({2, 4, 6}), c.mean_in, out, mean_out);
        for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(out[i], c.index[i - 1]) << c.mean_rates << " " << i;
        EXPECT_EQ(out[4], 123);
        EXPECT_DOUBLE_EQ(mean_out, c.mean_out);
    }
}

// Each case must throw rtl::Exception whose message contains the says text. {-1,1} has a zero
// divisor just as all zeros does, a zero mean_in fails only when parameter 24 is used, and N of 0
// or 101 lies outside the 1..100 range.
TEST(Middle, ZeroDivisorOrNoYearIsAClearError) {
    struct Case {
        int mean_rates, n;
        std::vector<double> sums;
        double mean_in;
        const char* says;
    };
    const Case cases[] = {
        {0, 3, {0, 0, 0}, 5, "add up to 0"},
        {0, 2, {-1, 1}, 5, "add up to 0"},
        {1, 3, {2, 4, 6}, 0, "parameter 24"},
        {0, 0, {}, 5, "1 to 100 years"},
        {0, 101, {}, 5, "1 to 100 years"},
    };
    for (const Case& c : cases) {
        REAL100 out;
        double mean_out = 0;
        try {
            MIDDLE(c.mean_rates, c.n, series(c.sums), c.mean_in, out, mean_out);
            // Reached only when MIDDLE returns instead of throwing.
            ADD_FAILURE() << "no error for case " << c.says;
        } catch (const rtl::Exception& e) {
            EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
        }
    }
}

// The divisor is n−1: {1,2,3} has mean 2 and deviation 1, giving -1,0,1. {2,4} has mean 3 and
// deviation √2, giving ±1/√2.
TEST(Deviation, ZScoresWithSampleDeviation) {
    struct Case {
        std::vector<double> a;
        std::vector<double> z;
    };
    const Case cases[] = {
        {{1, 2, 3}, {-1, 0, 1}},
        {{5, 5, 5}, {0, 0, 0}},  // deviation 0 counts as 0.001
        {{2, 4}, {-0.70710678118654746, 0.70710678118654746}},
        {{7.5}, {0}},            // one year: 0, no 0/0
    };
    for (const Case& c : cases) {
        REAL100 norm;
        DEVIATION(series(c.a), static_cast<int>(c.a.size()), norm);
        for (std::size_t i = 0; i < c.z.size(); ++i) EXPECT_DOUBLE_EQ(norm[static_cast<int>(i) + 1], c.z[i]);
    }
    // A constant series whose mean misses its values by a rounding step
    // (0.1 three times has the mean 0.10000000000000002): z-scores 0, not -0.82.
    REAL100 norm;
    DEVIATION(series({0.1, 0.1, 0.1}), 3, norm);
    // Exact equality, so a tiny nonzero residue from the rounded mean would fail.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(norm[i], 0) << i;
}

// RMSE is the root of the mean squared difference: {1,2} against {2,5} differs by 1 and 3, and
// √((1+9)/2)=√5≈2.236. R is expected only when n≥2 and neither series is constant, and 0.1 three
// times counts as constant despite its rounded mean.
TEST(Correlation, ValuesAndWhenTheyAreDefined) {
    struct Case {
        std::vector<double> x, y;
        bool r_defined;
        double r, rmse;
    };
    const Case cases[] = {
        {{1, 2, 3, 5}, {1, 2, 3, 5}, true, 1, 0},      // equal series
        {{1, 2, 3}, {3, 2, 1}, true, -1, 1.632993161855452},
        {{1, 2}, {2, 5}, true, 1, 2.2360679774997898},  // two years suffice
        {{1, 1, 1}, {1, 2, 3}, false, 0, 1.2909944487358056},  // constant model
        {{1, 2, 3}, {4, 4, 4}, false, 0, 2.1602468994692869},  // constant chronology
        {{0.1, 0.1, 0.1}, {1, 2, 3}, false, 0, 2.06801031589948},
        {{0.8}, {1.1}, false, 0, 0.30000000000000004},   // one year: RMSE only
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        const CorrelationResult r = CorrelationValues(n, series(c.x), series(c.y));
        EXPECT_EQ(r.r.defined, c.r_defined) << n;
        if (c.r_defined) {
            EXPECT_DOUBLE_EQ(r.r.value, c.r);
        }
        // RMSE must be defined in every case, including a single year.
        EXPECT_TRUE(r.rmse.defined);
        EXPECT_DOUBLE_EQ(r.rmse.value, c.rmse);
    }
}

// Glk compares the direction of the n−1 year-to-year steps. In the second case a goes up, down,
// up, up and b goes up, down, up, down, so 3 of 4 agree, giving 75. For {1,2,1,2} against
// {1,3,5,5}, b's last flat step counts as a rise, so 2 of 3 agree. Swapping the series must give
// exactly the same result.
TEST(Synchronicity, ShareOfTheNMinus1IntervalsThatAgree) {
    struct Case {
        std::vector<double> a, b;
        bool defined;
        double glk;
    };
    // The scaled series is 2x+1, so every step moves the same way as in thirty, and the share must
    // reach exactly 100 over 29 steps.
    std::vector<double> thirty, thirty_scaled;
    for (int i = 0; i < 30; ++i) {
        thirty.push_back(i % 3 + 0.5 * i);
        thirty_scaled.push_back(2 * (i % 3 + 0.5 * i) + 1);
    }
    const Case cases[] = {
        {{1, 2, 1, 2}, {1, 3, 0, 5}, true, 100},
        {{1, 2, 1, 2, 3}, {1, 3, 0, 5, 4}, true, 75},
        {{1, 1, 2}, {1, 2, 3}, true, 100},          // unchanged counts as a rise
        {{1, 1, 2}, {2, 1, 3}, true, 50},
        {{1, 2, 3}, {3, 2, 1}, true, 0},
        {{1, 2, 1, 2}, {1, 3, 5, 5}, true, 66.66666666666666},
        {thirty, thirty_scaled, true, 100},         // full agreement is 100 %
        {{4}, {2}, false, 0},                       // one year: undefined
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.a.size());
        const Statistic g = SynchronicityValues(n, series(c.a), series(c.b));
        const Statistic swapped = SynchronicityValues(n, series(c.b), series(c.a));
        EXPECT_EQ(g.defined, c.defined) << n;
        EXPECT_DOUBLE_EQ(g.value, c.glk) << n;
        EXPECT_EQ(swapped.defined, g.defined);
        EXPECT_EQ(swapped.value, g.value);
    }
}

// The caption is FloatToStr cut to five characters in the current decimal separator: 66.666… gives
// "66.66" and -0.1234 gives "-0.12". An undefined value gives "n/a". The guard restores the
// separator after the loop changes it.
TEST(StatLabels, TextIsTheGeneralFormatCutToFiveCharacters) {
    tolvik::testing::SeparatorGuard guard;
    struct Case {
        char separator;
        Statistic value;
        const char* text;
    };
    const Case cases[] = {
        {'.', {0.523456, true}, "0.523"},
        {',', {0.523456, true}, "0,523"},
        {'.', {-0.1234, true}, "-0.12"},
        {'.', {75, true}, "75"},
        {'.', {66.66666666666666, true}, "66.66"},
        {'.', {1, true}, "1"},
        {'.', {0, true}, "0"},
        {'.', {0.1574, true}, "0.157"},
        {'.', {0.5, false}, "n/a"},
    };
    for (const Case& c : cases) {
        rtl::SetDecimalSeparator(c.separator);
        EXPECT_EQ(StatLabelText(c.value), c.text);
    }
}

// Green means better than the previous value, red means worse, and black means equal or undefined.
// smaller_is_better flips the direction for RMSE, so 0.2 after 0.3 is green, and a first RMSE of
// 0.3 after 0 is red.
TEST(StatLabels, ColourComparesWithThePreviousValue) {
    struct Case {
        Statistic value;
        double previous;
        bool smaller_is_better;
        Colour colour;
    };
    const Case cases[] = {
        {{0.5, true}, 0, false, clGreen},   // R after CALCULATION
        {{-0.2, true}, 0, false, clRed},
        {{0, true}, 0, false, clBlack},
        {{0.4, true}, 0.5, false, clRed},
        {{0.5, true}, 0.5, false, clBlack},  // same values again
        {{0.3, true}, 0, true, clRed},      // first RMSE is red
        {{0, true}, 0, true, clBlack},
        {{0.2, true}, 0.3, true, clGreen},
        {{0.4, true}, 0.3, true, clRed},
        {{0.9, false}, 0.3, false, clBlack},  // undefined
    };
    for (const Case& c : cases) EXPECT_EQ(StatLabelColour(c.value, c.previous, c.smaller_is_better), c.colour);
    // Pins the RGB values behind the three colour constants.
    EXPECT_EQ(clGreen, (Colour{0, 128, 0}));
    EXPECT_EQ(clRed, (Colour{255, 0, 0}));
    EXPECT_EQ(clBlack, (Colour{0, 0, 0}));
}

TEST(StatLabels, DesktopRunsShowLabelsAndKeepPreviousValues) {
    tolvik::testing::SeparatorGuard guard;
    rtl::SetDecimalSeparator('.');
    ModelState s;
    testing::RecordingDisplay d;
    const REAL100 model = series({1.2, 0.8, 1.0, 0.9, 1.1});
    const REAL100 crn = series({1.1, 0.9, 1.05, 0.95, 1.0});

    ShowCorrelation(s, d, CorrelationValues(5, model, crn));
    ShowSynchronicity(s, d, SynchronicityValues(5, model, crn));
    // ShowCorrelation writes R then RMSE, and ShowSynchronicity then writes Glk. That call order
    // is why the tags are not in label order.
    ASSERT_EQ(d.calls, (std::vector<std::string>{"Label1", "Label3", "Label2"}));
    const CorrelationResult c = CorrelationValues(5, model, crn);
    EXPECT_EQ(s.C_COEF, c.r.value);
    EXPECT_EQ(s.RMSE_COEF, c.rmse.value);
    EXPECT_EQ(s.SYNCH, 100);
    EXPECT_TRUE(s.C_COEF_DEFINED && s.SYNCH_DEFINED && s.RMSE_COEF_DEFINED);
    EXPECT_EQ(d.last_label(1)->caption, rtl::FloatToStr(c.r.value).substr(0, 5));
    EXPECT_EQ(d.last_label(1)->colour, clGreen);
    EXPECT_EQ(d.last_label(2)->caption, "100%");
    EXPECT_EQ(d.last_label(2)->colour, clGreen);
    EXPECT_EQ(d.last_label(3)->colour, clRed);
    // After showing, each OLD_* holds the value just shown, ready for the next comparison.
    EXPECT_EQ(s.OLD_COEF, s.C_COEF);
    EXPECT_EQ(s.OLD_SYNCH, 100);
    EXPECT_EQ(s.OLD_RMSE, s.RMSE_COEF);

    // The same run again: all black.
    ShowCorrelation(s, d, CorrelationValues(5, model, crn));
    ShowSynchronicity(s, d, SynchronicityValues(5, model, crn));
    // Identical values equal their OLD_* counterparts, so every label turns black.
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(d.last_label(l)->colour, clBlack) << l;

    // A one-year run: R and Glk undefined, shown as black "n/a", the previous
    // values stay for the next comparison; RMSE is defined.
    const double old_coef = s.OLD_COEF, old_synch = s.OLD_SYNCH;
    // With n=1 only the first year counts, so RMSE is |1.2−1.1|. R and Glk are undefined but must
    // not overwrite OLD_COEF or OLD_SYNCH.
    ShowCorrelation(s, d, CorrelationValues(1, model, crn));
    ShowSynchronicity(s, d, SynchronicityValues(1, model, crn));
    EXPECT_EQ(d.last_label(1)->caption, "n/a");
    EXPECT_EQ(d.last_label(1)->colour, clBlack);
    EXPECT_EQ(d.last_label(2)->caption, "n/a");
    EXPECT_EQ(d.last_label(2)->colour, clBlack);
    EXPECT_FALSE(s.C_COEF_DEFINED);
    EXPECT_FALSE(s.SYNCH_DEFINED);
    EXPECT_EQ(s.C_COEF, 0);
    EXPECT_EQ(s.OLD_COEF, old_coef);
    EXPECT_EQ(s.OLD_SYNCH, old_synch);
    EXPECT_TRUE(s.RMSE_COEF_DEFINED);
    EXPECT_DOUBLE_EQ(s.RMSE_COEF, 1.2 - 1.1);
    EXPECT_EQ(s.OLD_RMSE, s.RMSE_COEF);
    EXPECT_EQ(d.last_label(3)->colour, clRed);  // 0.1 against about 0.084 before
}

} // namespace
} // namespace tolvik
