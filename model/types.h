// Shared types of the growth model. Every array is indexed from 1.
#pragma once

#include <cassert>
#include <cstdint>

namespace tolvik {

// Fixed-size array indexed from 1 to N. Cell 0 does not exist; an index
// outside 1..N is a programming error (checked in debug and sanitizer builds).
template <typename T, int N>
struct Array1 {
    T cell[N] = {};

    T& operator[](int i) { assert(i >= 1 && i <= N); return cell[i - 1]; }
    const T& operator[](int i) const { assert(i >= 1 && i <= N); return cell[i - 1]; }
    static constexpr int size() { return N; }
    void fill(T v) { for (auto& c : cell) c = v; }
    bool operator==(const Array1&) const = default;
};

using ARRAY366 = Array1<double, 366>;   // one value per day of the year
using ARRAY30 = Array1<double, 31>;     // P and P_RES (cell 31: solar coefficient)
using INTEGER20 = Array1<int32_t, 20>;  // K and K_RES
using INTEGER10 = Array1<int32_t, 10>;  // KS
using REAL10 = Array1<double, 10>;      // KC, PS, KC_RES, PS_RES, KS_RES
using REAL20 = Array1<double, 20>;      // PC and PC_RES
using REAL100 = Array1<double, 100>;    // one value per year of a run
using INTEGER100 = Array1<int32_t, 100>; // the years of a run

// Colours of the statistics labels (red, green, blue).
struct Colour {
    int r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};
inline constexpr Colour clGreen{0, 128, 0};
inline constexpr Colour clRed{255, 0, 0};
inline constexpr Colour clBlack{0, 0, 0};

} // namespace tolvik
