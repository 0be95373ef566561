// Relative insolation of each model day at the site's latitude.
#pragma once

#include <cstdint>

#include "model/types.h"

namespace tolvik {

// The model's value of pi (five decimals), used for every conversion from
// degrees to radians in the insolation.
inline constexpr double PI = 3.14159;

// The larger of A and B (A when A > B, else B).
double MAX(double A, double B);

// Fills DL[1..M] with each model day's insolation relative to the largest of
// the year's model days (day I of the year for model day I; NU is not used).
// Cells after M keep their values. A year in which no model day has
// insolation raises the run time's floating-point error: model days that all
// lie in the polar night (for example days 1-30 at 80 degrees, days 1-50 at
// the pole) or a latitude beyond 90 degrees.
void DAYLENGTH(double LAT, int32_t NU, int32_t M, ARRAY366& DL);

} // namespace tolvik
