// Chart geometry as pure functions, and the canvas's drawing rules.
#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cmath>
#include <limits>

#include "window/canvas.h"
#include "window/charts.h"
#include "pixel_probes.h"

using namespace tolvik;
using namespace tolvik::charts;

namespace {

TEST(ChartGeometry, HorizontalStep) {
    struct Case { int W, N, DX; };
    const Case cases[] = {
        {1145, 2, 1105}, {1145, 3, 552}, {1145, 30, 38}, {1145, 100, 11}, {1145, 366, 3},
        // ties go to the even integer
        {45, 3, 2}, {47, 3, 4}, {41, 3, 0}, {43, 3, 2},
        // fewer than two points have no step
        {1145, 1, 0}, {1145, 0, 0}, {1145, -3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepX(c.W, c.N), c.DX) << "W=" << c.W << " N=" << c.N;
    // The last of 366 points, and of 30 points.
    EXPECT_EQ(PointX(366, StepX(1145, 366)), 10 + 365 * 3);
    EXPECT_EQ(PointX(30, StepX(1145, 30)), 10 + 29 * 38);
    EXPECT_EQ(PointX(1, 0), 10);
}

TEST(ChartGeometry, VerticalRange) {
    struct Case { double max_y; int INT_Y; };
    const Case cases[] = {
        {0.5, 100}, {0.999, 100}, {1.0, 200}, {1.73, 200}, {1.9999, 200}, {2.0, 300},
        {-0.5, 100}, {0.0, 100},
        // a largest value of -1 or less has no range of its own: that of values below 1
        {-1.0, 100}, {-7.3, 100},
        // huge or not finite: saturated, never overflowing
        {1e300, INT_MAX}, {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 100}, {-std::numeric_limits<double>::infinity(), 100},
    };
    for (const auto& c : cases) EXPECT_EQ(RangeY(c.max_y), c.INT_Y) << "MAX_Y=" << c.max_y;
}

TEST(ChartGeometry, PointHeight) {
    struct Case { int H, INT_Y; double v; int y; };
    const Case cases[] = {
        {721, 200, 1.5, 180},   // 721 - 150 * 721 / 200 = 180.25
        {721, 100, 0.999, 7},   // drawn as 0.99: 721 - 99 * 7.21 = 7.21
        {721, 100, 0.99, 7},
        {721, 100, 1.0, 0},     // the top of the range at the top row
        {721, 100, 0.0, 721},   // zero just below the last row
        {721, 120, 1.0, 120},   // growth-rate chart
        {721, 120, 0.5, 420},
        {721, 120, 1.5, -180},  // above the picture
        {721, 100, -0.25, 901}, // below it
        {721, 100, 0.009, 721}, // cut toward zero
        {721, 100, -0.009, 721},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointY(c.H, ScaleY(c.H, c.INT_Y), c.v), c.y) << "H=" << c.H << " INT_Y=" << c.INT_Y << " v=" << c.v;

    // Out of range and non-finite values saturate instead of overflowing.
    const double dy = ScaleY(721, 100);
    EXPECT_EQ(PointY(721, dy, 1e300), -kFarAway);
    EXPECT_EQ(PointY(721, dy, -1e300), kFarAway);
    EXPECT_EQ(PointY(721, dy, std::numeric_limits<double>::infinity()), -kFarAway);
    EXPECT_EQ(PointY(721, dy, -std::numeric_limits<double>::infinity()), kFarAway);
}

TEST(ChartGeometry, LargestValueStartsAtFirstModelValue) {
    REAL100 a, b, c;
    a[1] = -3; a[2] = -2; b[1] = -5; b[2] = -4;
    EXPECT_EQ(LargestValue(2, a, b, nullptr), -2);
    b[2] = 1.73;
    EXPECT_EQ(LargestValue(2, a, b, nullptr), 1.73);
    c[2] = 2.0;
    EXPECT_EQ(LargestValue(2, a, b, &c), 2.0);
    // Only the first N years count.
    a[3] = 50;
    EXPECT_EQ(LargestValue(2, a, b, nullptr), 1.73);
    // With no year the first model value stands.
    EXPECT_EQ(LargestValue(0, a, b, &c), -3);
    EXPECT_EQ(LargestValue(1000, a, b, nullptr), 50);  // held to the array
}

// ---------------------------------------------------------------- canvas

QImage White(int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

TEST(Canvas, LineLeavesOutItsEndPointAndMovesThePen) {
    QImage img = White();
    Canvas c(img);
    c.SetPenColor(kNavy);
    c.MoveTo(2, 5);
    c.LineTo(12, 5);
    EXPECT_EQ(img.pixelColor(2, 5), kNavy);
    EXPECT_EQ(img.pixelColor(11, 5), kNavy);
    EXPECT_EQ(img.pixelColor(12, 5), kWhite);
    EXPECT_EQ(CountColour(img, kNavy), 10);
    EXPECT_EQ(c.PenX(), 12);
    EXPECT_EQ(c.PenY(), 5);
    // The next segment starts at the end of the last one and draws that pixel.
    c.LineTo(12, 9);
    EXPECT_EQ(img.pixelColor(12, 5), kNavy);
    EXPECT_EQ(img.pixelColor(12, 8), kNavy);
    EXPECT_EQ(img.pixelColor(12, 9), kWhite);
    // A diagonal: one pixel per step.
    QImage d = White();
    Canvas cd(d);
    cd.MoveTo(0, 0);
    cd.LineTo(5, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.pixelColor(i, i), kBlack) << i;
    EXPECT_EQ(CountColour(d, kBlack), 5);
    // A line of no length draws nothing.
    QImage z = White();
    Canvas cz(z);
    cz.MoveTo(3, 3);
    cz.LineTo(3, 3);
    EXPECT_EQ(CountColour(z, kBlack), 0);
}

TEST(Canvas, RectangleOutlineThroughBothCorners) {
    QImage img = White();
    Canvas c(img);
    c.SetPenColor(kMaroon);
    c.SetBrushStyle(BrushStyle::Clear);
    c.Rectangle(8, 8, 12, 12);
    for (int i = 8; i <= 12; ++i) {
        EXPECT_EQ(img.pixelColor(i, 8), kMaroon) << i;
        EXPECT_EQ(img.pixelColor(i, 12), kMaroon) << i;
        EXPECT_EQ(img.pixelColor(8, i), kMaroon) << i;
        EXPECT_EQ(img.pixelColor(12, i), kMaroon) << i;
    }
    EXPECT_EQ(CountColour(img, kMaroon), 16);
    EXPECT_EQ(img.pixelColor(10, 10), kWhite);  // hollow on a clear brush
    EXPECT_EQ(img.pixelColor(13, 13), kWhite);
    // The rectangle does not move the pen.
    EXPECT_EQ(c.PenX(), 0);

    // On a solid brush the inside is filled.
    c.SetBrushStyle(BrushStyle::Solid);
    c.SetBrushColor(kGreen);
    c.Rectangle(20, 8, 24, 12);
    EXPECT_EQ(CountColour(img, kGreen), 9);
    EXPECT_EQ(img.pixelColor(22, 10), kGreen);
    EXPECT_EQ(img.pixelColor(20, 8), kMaroon);
}

TEST(Canvas, WidePenAndFill) {
    QImage img = White();
    Canvas c(img);
    c.SetPenColor(kMaroon);
    c.SetPenWidth(2);
    c.MoveTo(5, 10);
    c.LineTo(10, 10);
    // Width 2: rows 9 and 10, columns 4..9.
    EXPECT_EQ(CountColour(img, kMaroon), 12);
    EXPECT_EQ(img.pixelColor(4, 9), kMaroon);
    EXPECT_EQ(img.pixelColor(9, 10), kMaroon);
    EXPECT_EQ(img.pixelColor(10, 10), kWhite);

    c.SetBrushStyle(BrushStyle::Solid);
    c.SetBrushColor(kNavy);
    c.FillRect(0, 0, 3, 2);  // the right and bottom points lie outside
    EXPECT_EQ(CountColour(img, kNavy), 6);
    c.FillRect(-100, -100, 1000, 1000);  // cut at the picture
    EXPECT_EQ(CountColour(img, kNavy), 40 * 30);
}

TEST(Canvas, FarCoordinatesAreCutAtThePicture) {
    QImage img = White();
    Canvas c(img);
    c.MoveTo(10, 20);
    c.LineTo(10, -kFarAway);
    for (int y = 0; y <= 20; ++y) EXPECT_EQ(img.pixelColor(10, y), kBlack) << y;
    EXPECT_EQ(CountColour(img, kBlack), 21);
    c.MoveTo(-kFarAway, -kFarAway);
    c.LineTo(kFarAway, kFarAway);  // through the picture's diagonal band
    EXPECT_EQ(img.pixelColor(5, 5), kBlack);
    EXPECT_EQ(img.pixelColor(29, 29), kBlack);
    // A rectangle around the picture, its outline far outside: no outline
    // pixel lands on the picture, so on a clear brush nothing changes and on
    // a solid brush its inside covers the whole picture.
    const QImage before = img;
    c.SetBrushStyle(BrushStyle::Clear);
    c.Rectangle(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    EXPECT_EQ(img, before);
    c.SetBrushStyle(BrushStyle::Solid);
    c.SetBrushColor(kGreen);
    c.Rectangle(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    EXPECT_EQ(CountColour(img, kGreen), img.width() * img.height());
}

TEST(Canvas, TextTopLeftAtThePointInTheFontColour) {
    QImage img = White(80, 40);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    Canvas c(img);
    c.SetBrushStyle(BrushStyle::Clear);
    c.SetFontColor(kMaroon);
    c.SetFontSize(9);
    c.TextOut(20, 10, "1.2345");
    int minx = 1000, miny = 1000, maxy = -1, other = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (p == kMaroon) {
                minx = std::min(minx, x);
                miny = std::min(miny, y);
                maxy = std::max(maxy, y);
            } else if (p != kWhite) {
                ++other;  // no antialiased shades, nothing behind the text
            }
        }
    ASSERT_LE(maxy, 39) << "no text drawn";
    EXPECT_GE(minx, 20);
    EXPECT_LE(minx, 23);
    EXPECT_GE(miny, 10);
    EXPECT_LE(miny, 18);
    EXPECT_EQ(other, 0);

    // On a solid brush the text's box is filled first.
    QImage s = White(80, 40);
    Canvas cs(s);
    cs.SetBrushStyle(BrushStyle::Solid);
    cs.SetBrushColor(kGreen);
    cs.TextOut(20, 10, "1");
    EXPECT_EQ(s.pixelColor(20, 10), kGreen);
    EXPECT_EQ(s.pixelColor(19, 10), kWhite);
    EXPECT_EQ(s.pixelColor(20, 9), kWhite);
}

} // namespace
