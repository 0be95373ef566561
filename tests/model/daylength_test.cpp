// Relative insolation: the sunniest model day has 1, polar night 0, polar
// day with the model's hour angle, and a year without sun is an error.
#include <gtest/gtest.h>

#include <cmath>

#include "model/daylength.h"
#include "rtl/errors.h"

namespace tolvik {
namespace {

TEST(Daylength, ValuesAtThreeLatitudes) {
    // Expected values worked out separately from the model's formula (pi as
    // 3.14159, tilt 23.5 degrees, equinox on day 80).
    struct Case {
        double lat;
        int day;
        double expected;
    };
    const Case cases[] = {
        {0, 1, 0.920211066528436},   {0, 80, 1.0},   {0, 172, 0.9171657849341126},
        {0, 355, 0.9177184259945016},
        {55, 1, 0.1091971731780788}, {55, 80, 0.5012830962075511}, {55, 172, 0.9996519028641604},
        {55, 170, 1.0},              {55, 355, 0.10442051260926291},
        {70, 1, 0.0},                {70, 80, 0.29874058686053323}, {70, 172, 0.9994773621942742},
        {70, 170, 1.0},              {70, 200, 0.8848146899782298}, {70, 365, 0.0},
    };
    for (double lat : {0.0, 55.0, 70.0}) {
        ARRAY366 DL;
        DAYLENGTH(lat, 0, 365, DL);
        for (const Case& c : cases)
            if (c.lat == lat) {
                EXPECT_NEAR(DL[c.day], c.expected, 1e-13) << lat << " day " << c.day;
            }
        double largest = 0;
        for (int i = 1; i <= 365; ++i) largest = std::max(largest, DL[i]);
        EXPECT_EQ(largest, 1.0) << lat;
    }
}

TEST(Daylength, LatitudeZeroIsTheCosineOfTheDeclination) {
    ARRAY366 DL;
    DAYLENGTH(0, 0, 366, DL);
    EXPECT_EQ(DL[80], 1.0);
    for (int i = 1; i <= 366; i += 37) {
        const double sin_tau = std::sin(23.5 * 3.14159 / 180) * std::sin((i - 80) * 3.14159 / 180);
        EXPECT_NEAR(DL[i], std::sqrt(1 - sin_tau * sin_tau), 1e-15) << i;
    }
}

TEST(Daylength, PolarNightIsZero) {
    // (Polar day, days 140-200 at 70 degrees, is computed with the hour
    // angle arccos(-0.9): the values of days 172 and 200 above.)
    ARRAY366 DL;
    DAYLENGTH(70, 0, 365, DL);
    int night = 0;
    for (int i = 1; i <= 365; ++i) night += DL[i] == 0;
    EXPECT_EQ(night, 66); // days 1-33 and 333-365
    EXPECT_GT(DL[34], 0);
}

TEST(Daylength, ShortYearsAndTheUnusedOffset) {
    // Model days ending before the peak: day M becomes 1.
    ARRAY366 DL;
    DL.fill(7);
    DAYLENGTH(55, 0, 100, DL);
    EXPECT_EQ(DL[100], 1.0);
    EXPECT_NEAR(DL[99], 0.98809847755908, 1e-13);
    EXPECT_EQ(DL[101], 7); // cells after M keep their values
    // NU plays no part: model day I is day I of the year.
    ARRAY366 shifted;
    DAYLENGTH(55, 50, 100, shifted);
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(shifted[i], DL[i]);
}

TEST(Daylength, AYearWithoutSunIsAFloatingPointError) {
    // At the pole every model day before the equinox is polar night.
    ARRAY366 DL;
    EXPECT_THROW(DAYLENGTH(90, 0, 50, DL), rtl::EInvalidOp);
    // So is every day of a short year far north (0 / 0 on day 1).
    EXPECT_THROW(DAYLENGTH(80, 0, 30, DL), rtl::EInvalidOp);
    // Beyond the pole day 1 is negative and no day is positive (x / 0).
    EXPECT_THROW(DAYLENGTH(95, 0, 365, DL), rtl::EDivByZero);
    // The same pole in summer is computed.
    EXPECT_NO_THROW(DAYLENGTH(90, 0, 200, DL));
    EXPECT_EQ(DL[1], 0);
}

TEST(Daylength, Larger) {
    EXPECT_EQ(MAX(1, 2), 2);
    EXPECT_EQ(MAX(2, 1), 2);
    EXPECT_EQ(MAX(-1, -1), -1);
}

} // namespace
} // namespace tolvik
