// The model's ring index, its z-scores and its fit to the chronology.
//
// MIDDLE turns the seasonal growth sums into the model index, DEVIATION a
// yearly series into z-scores, CorrelationValues gives the Pearson
// correlation R and the RMSE of index and chronology, SynchronicityValues
// the percentage Glk of year-to-year changes in which both series move the
// same way; ShowCorrelation and ShowSynchronicity keep them and show them.
//
// A statistic that the years do not define (R and Glk over fewer than 2
// years, R when either series is constant, RMSE over no year) is reported as
// undefined: its value is 0, the yearly table writes "n/a" in its place, its
// label shows "n/a" in black, and the previous value is left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "model/display.h"
#include "model/state.h"
#include "model/types.h"

namespace tolvik {

// Model index: ANOTHER_GR_MIDDLE[i] := GR_MIDDLE[i] / divisor for i = 1..N.
// With MEAN_RATES 0 the divisor is the mean of GR_MIDDLE[1..N], stored in
// MEAN_OUT; with MEAN_RATES 1 it is MEAN_IN (parameter 24) and MEAN_OUT is
// left alone. A divisor of 0, or N outside 1..100, raises rtl::Exception with
// a message that says which.
void MIDDLE(int32_t MEAN_RATES, int N, const REAL100& GR_MIDDLE, double MEAN_IN, REAL100& ANOTHER_GR_MIDDLE,
            double& MEAN_OUT);

// z-scores of A[1..N] with the sample standard deviation (a deviation of
// exactly 0 counts as 0.001). A single year has the z-score 0.
void DEVIATION(const REAL100& A, int N, REAL100& NORM);

// One computed statistic.
struct Statistic {
    double value = 0;
    bool defined = false;
};

// The values alone: every run computes them, and checks them for
// floating-point errors, before anything is shown.
struct CorrelationResult {
    Statistic r;
    Statistic rmse;
};
CorrelationResult CorrelationValues(int N, const REAL100& X, const REAL100& Y);
// Glk in percent over the N - 1 year-to-year intervals. An unchanged value
// counts like a rise. The result does not depend on the order of the series.
Statistic SynchronicityValues(int N, const REAL100& CHRON, const REAL100& MODEL);

// Text of a statistics label: the value in the process's general number
// format, cut to its first 5 characters ("n/a" when undefined).
std::string StatLabelText(const Statistic& value);
// Colour of a label: green when the new value is better than the previous
// one, red when worse, black when equal or undefined. For R and Glk larger is
// better, for RMSE smaller.
Colour StatLabelColour(const Statistic& value, double previous, bool smaller_is_better);

// Stores computed values in C_COEF and RMSE_COEF (and their _DEFINED flags),
// shows labels 1 (R) and 3 (RMSE) through the display with the colours of
// the comparison with OLD_COEF and OLD_RMSE, then stores the defined values
// as the new previous values.
void ShowCorrelation(ModelState& s, Display& display, const CorrelationResult& c);
// Likewise for Glk: SYNCH, label 2 (with "%" after the text), OLD_SYNCH.
void ShowSynchronicity(ModelState& s, Display& display, const Statistic& g);

} // namespace tolvik
