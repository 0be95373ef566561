/*
 * Draws pixel-exact lines, rectangles and text straight into a QImage held by reference, with no
 * antialiasing. LineTo and Rectangle both go through Segment, which first cuts far-reaching lines
 * at a margin around the picture and then walks them pixel by pixel. Each pixel of that walk is
 * stamped by Plot as a pen-sized square through FillPixels, which FillRect also uses. TextOut
 * alone uses QPainter. MoveTo and LineTo share the current pen position.
 */
#include "window/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tolvik {

namespace {
// Lines are walked pixel by pixel only inside the picture widened by this
// margin; a line reaching farther is first cut at the margin.
constexpr int kMargin = 4096;
}

Canvas::Canvas(QImage& image)
    : image_(image),
      pen_color_(qRgb(0, 0, 0)),
      brush_color_(qRgb(255, 255, 255)),
      font_color_(qRgb(0, 0, 0)) {
    // Pixels are later read as QRgb words through scanLine, so other formats are converted; since
    // image_ is a reference, this replaces the caller's image.
    if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
}

// Bounds are inclusive and clipped to the picture; when clipping leaves l > r or t > b the loops
// draw nothing.
void Canvas::FillPixels(int l, int t, int r, int b, QRgb c) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, image_.width() - 1);
    b = std::min(b, image_.height() - 1);
    for (int y = t; y <= b; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = l; x <= r; ++x) line[x] = c;
    }
}

void Canvas::Plot(int x, int y) {
    // For width 3, lo = -1 and hi = 1, a centred 3x3 square; for width 2, lo = -1 and hi = 0, so
    // the square leans up and left.
    const int lo = -(pen_width_ / 2);
    const int hi = (pen_width_ - 1) / 2;
    FillPixels(x + lo, y + lo, x + hi, y + hi, pen_color_);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    // The exclusive right and bottom edges become inclusive ones.
    FillPixels(left, top, right - 1, bottom - 1, brush_color_);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // An interior exists only when the corners differ by at least 2: x1 = 0, x2 = 2 leaves just
    // column 1.
    if (brush_style_ == BrushStyle::Solid && x2 - x1 >= 2 && y2 - y1 >= 2)
        FillPixels(x1 + 1, y1 + 1, x2 - 1, y2 - 1, brush_color_);
    // Outline through both corner pixels.
    Segment(x1, y1, x2, y1, true);
    Segment(x2, y1, x2, y2, true);
    Segment(x2, y2, x1, y2, true);
    Segment(x1, y2, x1, y1, true);
}

void Canvas::MoveTo(int x, int y) {
    pen_x_ = x;
    pen_y_ = y;
}

void Canvas::LineTo(int x, int y) {
    // The end point is left undrawn; the next LineTo starts there and stamps it once.
    Segment(pen_x_, pen_y_, x, y, false);
    pen_x_ = x;
    pen_y_ = y;
}

void Canvas::Segment(int x0, int y0, int x1, int y1, bool last) {
    // The reach grows with the pen so that stamps of points just outside the margin are still
    // placed.
    const int reach = kMargin + pen_width_;
    const int minx = -reach, miny = -reach;
    const int maxx = image_.width() + reach, maxy = image_.height() + reach;
    auto inside = [&](int x, int y) { return x >= minx && x <= maxx && y >= miny && y <= maxy; };
    // Lines wholly inside the widened box skip clipping and keep their exact integer end points.
    if (!inside(x0, y0) || !inside(x1, y1)) {
        // Cut the line at the widened picture (parametric clipping).
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {double(x0) - minx, double(maxx) - x0, double(y0) - miny, double(maxy) - y0};
        for (int i = 0; i < 4; ++i) {
            // p of zero means the line runs parallel to this edge; then only the sign of q
            // decides.
            if (p[i] == 0.0) {
                if (q[i] < 0.0) return;  // parallel and outside
                continue;
            }
            // r is the parameter where the line crosses this edge; a negative p enters the box
            // there and raises t0, a positive p leaves it and lowers t1.
            const double r = q[i] / p[i];
            if (p[i] < 0.0) {
                if (r > t1) return;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return;
                t1 = std::min(t1, r);
            }
        }
        // The clipped ends are rounded to the nearest pixel on or near the margin.
        const int nx0 = int(std::lround(x0 + t0 * dx)), ny0 = int(std::lround(y0 + t0 * dy));
        const int nx1 = int(std::lround(x0 + t1 * dx)), ny1 = int(std::lround(y0 + t1 * dy));
        if (t1 < 1.0) last = true;  // the cut end lies far outside the picture anyway
        x0 = nx0; y0 = ny0; x1 = nx1; y1 = ny1;
    }
    // Bresenham from (x0, y0) towards (x1, y1).
    const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // From (0,0) to (3,1): adx = 3, ady = 1, err = 2; the walk plots (0,0), (1,0), (2,1) and
    // reaches (3,1), which is plotted only when last is set.
    int err = adx - ady;
    int x = x0, y = y0;
    for (;;) {
        if (x == x1 && y == y1) {
            if (last) Plot(x, y);
            break;
        }
        Plot(x, y);
        const int e2 = 2 * err;
        if (e2 > -ady) { err -= ady; x += sx; }
        if (e2 < adx) { err += adx; y += sy; }
    }
}

void Canvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty()) return;
    QFont font;
    // A size of zero or less falls back to 9 points.
    font.setPointSize(font_size_ > 0 ? font_size_ : 9);
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    const QFontMetrics fm(painter.font());
    if (brush_style_ == BrushStyle::Solid)
        painter.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), QColor::fromRgb(brush_color_));
    painter.setPen(QColor::fromRgb(font_color_));
    // drawText places the baseline at its y, so adding the ascent puts the text's top at y.
    painter.drawText(x, y + fm.ascent(), text);
}

} // namespace tolvik
