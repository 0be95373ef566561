// Probes of drawn pictures for the window tests.
#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>

// Number of pixels of exactly colour c (0 for a null picture).
inline int CountColour(const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) ++n;
    return n;
}

// True when some pixel of colour c lies in the rectangle whose corner pixels
// are (l, t) and (r, b), both included; the part outside the picture is cut.
inline bool AnyOf(const QImage& img, QColor c, int l, int t, int r, int b) {
    for (int y = std::max(t, 0); y <= std::min(b, img.height() - 1); ++y)
        for (int x = std::max(l, 0); x <= std::min(r, img.width() - 1); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}
