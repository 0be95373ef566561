/*
 * Computes chart geometry (horizontal step, vertical range, pixels per hundredth) and draws the
 * index and growth-rate charts on a Canvas. Each draw routine builds a Geometry with MakeGeometry,
 * clears the picture to white and then draws its curves through Series, Marker, Tick and the label
 * helpers. Every helper sets the brush style itself, because the canvas keeps that state between
 * calls. Values are indexed from 1. Coordinates far off the picture are saturated so that the
 * canvas's clipping can cope with them.
 */
#include "window/charts.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "rtl/convert.h"

namespace tolvik::charts {

namespace {

int Saturate(double d) {
    // d == d is false only for NaN.
    if (!(d == d)) return kFarAway;  // not a number: below the picture
    if (d > double(kFarAway)) return kFarAway;
    if (d < -double(kFarAway)) return -kFarAway;
    // The int conversion truncates toward zero.
    return int(d);
}

void ValueLabel(Canvas& c, int x, int y, double v) {
    const QString text = ValueText(v);
    if (text.isEmpty()) return;
    c.SetBrushStyle(BrushStyle::Clear);
    c.SetFontColor(kBlack);
    // The label's top lies 20 pixels above the point; the clear brush leaves no box behind the
    // text.
    c.TextOut(x, y - 20, text);
}

void Marker(Canvas& c, int x, int y) {
    c.SetBrushStyle(BrushStyle::Clear);
    // A 5 by 5 outline centred on the point.
    c.Rectangle(x - 2, y - 2, x + 2, y + 2);
}

void Clear(Canvas& c) {
    c.SetBrushStyle(BrushStyle::Solid);
    c.SetBrushColor(kWhite);
    // FillRect's edges are exclusive, so Width and Height cover the whole picture.
    c.FillRect(0, 0, c.Width(), c.Height());
}

// A series as a polyline with a marker on every point, optionally with the
// value label of every point.
template <typename Values>
void Series(Canvas& c, const Geometry& g, int N, const Values& v, bool labels) {
    // MoveTo draws nothing; each LineTo omits its end pixel, and the marker of point k is drawn
    // before the segment to k + 1, with the last marker after the loop.
    if (N < 1) return;
    c.MoveTo(g.X(1), g.Y(v[1]));
    if (labels) ValueLabel(c, g.X(1), g.Y(v[1]), v[1]);
    for (int k = 1; k <= N - 1; ++k) {
        Marker(c, g.X(k), g.Y(v[k]));
        c.LineTo(g.X(k + 1), g.Y(v[k + 1]));
        if (labels) ValueLabel(c, g.X(k + 1), g.Y(v[k + 1]), v[k + 1]);
    }
    Marker(c, g.X(N), g.Y(v[N]));
}

void YearLabel(Canvas& c, const Geometry& g, int k, int32_t year) {
    // Even k puts the label's top 15 pixels above the baseline, odd k 3 pixels below it.
    const int sign = (k % 2 == 0) ? 15 : -3;
    c.SetBrushStyle(BrushStyle::Clear);
    c.SetFontColor(kBlack);
    c.TextOut(g.X(k) - 13, g.Y1 - sign, QString::fromStdString(rtl::FloatToStrF(double(year), 5)));
}

void Tick(Canvas& c, const Geometry& g, int k) {
    c.SetBrushStyle(BrushStyle::Clear);
    c.Rectangle(g.X(k) - 2, g.Y1 - 2, g.X(k) + 2, g.Y1 + 2);
}

} // namespace

int StepX(int W, int N) {
    if (N < 2) return 0;
    // W = 1145, N = 10: 1105 / 9 = 122.78 gives a step of 123.
    return rtl::RoundHalfEven((double(W) - 40.0) / (double(N) - 1.0));
}

int RangeY(double max_y) {
    if (!(max_y == max_y)) return 100;
    // max_y = 3.7 gives (3 + 1) * 100 = 400; -1.5 truncates to -1 and gives 0, which the next line
    // turns into 100. The cap at 1e12 keeps the product finite.
    const double r = (std::trunc(std::min(max_y, 1e12)) + 1.0) * 100.0;
    if (r < 1.0) return 100;
    if (r > double(INT_MAX)) return INT_MAX;
    return int(r);
}

double ScaleY(int H, int int_y) {
    // A range of zero or less falls back to 100.
    return double(H) / double(int_y > 0 ? int_y : 100);
}

int PointY(int H, double dy, double value) {
    // +inf and NaN go above the picture, -inf below it.
    if (!std::isfinite(value)) return value < 0 ? kFarAway : -kFarAway;
    // H = 721, INT_Y = 400, DY = 1.8025: the value 1.237 gives q = 123 and 721 - 221.7 = 499.3, so
    // y = 499.
    const double q = std::trunc(100.0 * value);
    return Saturate(std::trunc(double(H) - q * dy));
}

Geometry MakeGeometry(int W, int H, int N, int int_y) {
    Geometry g;
    g.W = W;
    g.H = H;
    // The baseline lies 20 pixels above the bottom edge.
    g.Y1 = H - 20;
    g.INT_Y = int_y;
    g.DY = ScaleY(H, int_y);
    g.DX = StepX(W, N);
    return g;
}

double LargestValue(int N, const REAL100& a, const REAL100& b, const REAL100* c) {
    // N is held to the arrays' 1..100; m starts at a[1] even when N is 0.
    N = std::clamp(N, 0, 100);
    double m = a[1];
    for (int k = 1; k <= N; ++k) if (a[k] > m) m = a[k];
    for (int k = 1; k <= N; ++k) if (b[k] > m) m = b[k];
    if (c)
        for (int k = 1; k <= N; ++k) if ((*c)[k] > m) m = (*c)[k];
    return m;
}

QString ValueText(double v) {
    if (!std::isfinite(v)) return QString();
    return QString::fromStdString(rtl::FloatToStrF(v, 5));
}

Geometry DrawIndexChart(Canvas& c, int N, const INTEGER100& year, const REAL100& model,
                        const REAL100& chronology, double max_y, int model_pen_width) {
    N = std::clamp(N, 0, 100);
    const Geometry g = MakeGeometry(c.Width(), c.Height(), N, RangeY(max_y));
    Clear(c);
    // The picture is cleared even when there are no points.
    if (N < 1) return g;

    // Model index: value labels, markers, ticks and year labels.
    c.SetFontSize(9);
    c.SetPenColor(kNavy);
    c.SetPenWidth(model_pen_width);
    c.MoveTo(g.X(1), g.Y(model[1]));
    ValueLabel(c, g.X(1), g.Y(model[1]), model[1]);
    for (int k = 1; k <= N - 1; ++k) {
        Marker(c, g.X(k), g.Y(model[k]));
        Tick(c, g, k);
        // Two equal model values in a row leave the second year unlabelled.
        if (k == 1 || model[k] != model[k - 1]) YearLabel(c, g, k, year[k]);
        c.LineTo(g.X(k + 1), g.Y(model[k + 1]));
        ValueLabel(c, g.X(k + 1), g.Y(model[k + 1]), model[k + 1]);
    }
    Marker(c, g.X(N), g.Y(model[N]));
    Tick(c, g, N);
    YearLabel(c, g, N, year[N]);

    // Baseline over the ticks.
    c.SetPenColor(kBlack);
    c.SetPenWidth(1);
    // The baseline runs from the first point's x to the last point's x, drawn over the ticks, with
    // its end pixel omitted.
    c.MoveTo(kX1, g.Y1);
    c.LineTo(g.X(N), g.Y1);

    // Chronology.
    c.SetFontSize(9);
    c.SetPenColor(kMaroon);
    c.SetPenWidth(2);
    // The chronology is drawn last, so it lies over the model curve.
    Series(c, g, N, chronology, true);
    return g;
}

void DrawPreviousCurve(Canvas& c, const Geometry& g, int N, const REAL100& previous) {
    N = std::clamp(N, 0, 100);
    c.SetFontSize(9);
    c.SetPenColor(kGreen);
    c.SetPenWidth(1);
    Series(c, g, N, previous, false);
}

Geometry DrawRateChart(Canvas& c, int N, const ARRAY366& first, const ARRAY366& second) {
    N = std::clamp(N, 0, 366);
    // A fixed range of 120 hundredths puts 1.2 at the top edge.
    const Geometry g = MakeGeometry(c.Width(), c.Height(), N, kRateRange);
    Clear(c);
    c.SetFontSize(9);
    c.SetPenColor(kNavy);
    c.SetPenWidth(1);
    Series(c, g, N, first, false);
    c.SetFontSize(9);
    c.SetPenColor(kMaroon);
    c.SetPenWidth(2);
    Series(c, g, N, second, false);
    return g;
}

} // namespace tolvik::charts
