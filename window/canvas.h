// A drawing surface over a QImage with the chart routines' drawing rules:
// pixel-exact, no antialiasing, a current pen position, a pen (colour,
// width), a brush (solid or clear, colour) and a font (size, colour).
//
// - FillRect(l, t, r, b) fills the pixels l..r-1, t..b-1 with the brush
//   colour (the point (r, b) is the first pixel outside).
// - Rectangle(x1, y1, x2, y2) outlines the rectangle whose corner pixels are
//   (x1, y1) and (x2, y2), both included, in the pen; on a solid brush the
//   pixels strictly inside are filled first. It does not move the pen.
// - MoveTo sets the current position; LineTo draws a line in the pen from
//   the current position to the point, without the end point, and makes
//   the point the current position.
// - TextOut writes a text whose top-left corner is the point, in the font's
//   colour; on a solid brush the text's box is filled first. It does not
//   move the pen.
// A pen wider than one pixel stamps a square of its width on every pixel of
// the one-pixel path (offsets -(w/2) .. (w-1)/2). Everything outside the
// picture is cut off; coordinates far outside it are handled without
// walking them pixel by pixel.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace tolvik {

enum class BrushStyle { Solid, Clear };

class Canvas {
public:
    explicit Canvas(QImage& image);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    void SetPenColor(QColor c) { pen_color_ = c.rgb(); }
    void SetPenWidth(int w) { pen_width_ = w < 1 ? 1 : w; }
    void SetBrushStyle(BrushStyle s) { brush_style_ = s; }
    void SetBrushColor(QColor c) { brush_color_ = c.rgb(); }
    void SetFontSize(int points) { font_size_ = points; }
    void SetFontColor(QColor c) { font_color_ = c.rgb(); }

    // The current position (MoveTo, LineTo).
    int PenX() const { return pen_x_; }
    int PenY() const { return pen_y_; }

    void FillRect(int left, int top, int right, int bottom);
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);

private:
    void Plot(int x, int y);             // one pen stamp
    void FillPixels(int l, int t, int r, int b, QRgb c); // inclusive, clipped
    void Segment(int x0, int y0, int x1, int y1, bool last);

    QImage& image_;
    QRgb pen_color_;
    int pen_width_ = 1;
    BrushStyle brush_style_ = BrushStyle::Solid;
    QRgb brush_color_;
    int font_size_ = 9;
    QRgb font_color_;
    int pen_x_ = 0, pen_y_ = 0;
};

} // namespace tolvik
