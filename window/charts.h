// The two charts of the chart window, drawn on a Canvas: the index chart
// (model index, chronology, previous index) and the growth-rate chart.
//
// Geometry: the origin is the picture's top-left corner, x to the right and
// y downward; W and H are the picture's width and height. Point k (from 1)
// lies at x = 10 + (k - 1) * DX and y = trunc(H - trunc(100 v) * DY): values
// are cut to whole hundredths toward zero, 0 lies at y = H (just below the
// last row), INT_Y / 100 at y = 0.
#pragma once

#include <QColor>

#include "model/types.h"
#include "window/canvas.h"

namespace tolvik::charts {

inline const QColor kNavy{0, 0, 128};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kGreen{0, 128, 0};
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};

inline constexpr int kX1 = 10;        // x of the first point, start of the baseline
inline constexpr int kRateRange = 120; // vertical range of the growth-rate chart, hundredths

// Coordinates farther than this from the picture are held at this distance
// (values far above the range, or not finite).
inline constexpr int kFarAway = 1 << 20;

// Horizontal step between neighbouring points: (W - 40) / (N - 1) to the
// nearest integer, a tie to the even one; 0 for fewer than two points.
int StepX(int W, int N);
// Vertical range in hundredths: (trunc(MAX_Y) + 1) * 100. A largest value of
// -1 or less (range 0 or negative) gets the range of values below 1, 100;
// a huge or non-finite one saturates.
int RangeY(double max_y);
// Pixels per hundredth: H / INT_Y.
double ScaleY(int H, int int_y);
// y of a value; saturated to +-kFarAway.
int PointY(int H, double dy, double value);
// x of point k.
inline int PointX(int k, int dx) { return kX1 + (k - 1) * dx; }

struct Geometry {
    int W = 0, H = 0;
    int Y1 = 0;     // baseline, H - 20
    int INT_Y = 100;
    double DY = 0;
    int DX = 0;
    int X(int k) const { return PointX(k, DX); }
    int Y(double v) const { return PointY(H, DY, v); }
};
Geometry MakeGeometry(int W, int H, int N, int int_y);

// The largest of a[1..N], b[1..N] and, when given, c[1..N], starting from a[1]
// and replaced only by a strictly larger value.
double LargestValue(int N, const REAL100& a, const REAL100& b, const REAL100* c);

// The value label's text (five significant digits); empty for a value that
// is not finite.
QString ValueText(double v);

// Index chart: clears the picture, then (N >= 1) the model curve in navy of
// the given pen width with value labels, ticks and year labels, the black
// baseline and the chronology in maroon with value labels. max_y sets the
// vertical range. N is held to 0..100. Returns the geometry used.
Geometry DrawIndexChart(Canvas& c, int N, const INTEGER100& year, const REAL100& model,
                        const REAL100& chronology, double max_y, int model_pen_width);
// The previous index curve in green, width 1: polyline and markers only.
void DrawPreviousCurve(Canvas& c, const Geometry& g, int N, const REAL100& previous);
// Growth-rate chart: clears the picture, then the first curve in navy width 1
// and the second in maroon width 2, markers on every point, range 0 to 1.2.
// N is held to 0..366.
Geometry DrawRateChart(Canvas& c, int N, const ARRAY366& first, const ARRAY366& second);

} // namespace tolvik::charts
