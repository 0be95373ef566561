// Probes of drawn pictures for the chart tests.
#pragma once

#include <QColor>
#include <QImage>

// Number of pixels of exactly colour c.
inline int CountColour(const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) ++n;
    return n;
}
