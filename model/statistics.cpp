/*
 * Computes the model index, z-scores and fit statistics from a run's yearly series, then records
 * and shows them. MIDDLE fills the index that the statistics take as input. The value functions
 * read only their arguments, so a caller can check the results before anything changes. The Show
 * functions then write into ModelState and the labels, replacing the OLD_ values only after the
 * colour has been chosen.
 */
#include "model/statistics.h"

#include <cmath>

#include "rtl/convert.h"
#include "rtl/errors.h"

namespace tolvik {

void MIDDLE(int32_t MEAN_RATES, int N, const REAL100& GR_MIDDLE, double MEAN_IN, REAL100& ANOTHER_GR_MIDDLE,
            double& MEAN_OUT) {
    // Checked before any indexing: Array1 catches a bad index only in debug builds.
    if (N < 1 || N > REAL100::size())
        throw rtl::Exception("The model index needs 1 to 100 years; the run has " + rtl::IntToStr(N));
    // Cleared first, so a divisor of 0 below throws with cells 1..N left at 0.
    for (int i = 1; i <= N; ++i) ANOTHER_GR_MIDDLE[i] = 0;
    double divisor = 0;
    if (MEAN_RATES == 0) {
        double sum = 0;
        for (int i = 1; i <= N; ++i) sum = sum + GR_MIDDLE[i];
        // Example: sums 2, 4, 6 give divisor 4 and index 0.5, 1, 1.5.
        divisor = sum / N;
        if (divisor == 0)
            throw rtl::Exception(
                "The model index cannot be computed: the seasonal growth sums of the run's years add up to 0");
        // Only this branch writes MEAN_OUT.
        MEAN_OUT = divisor;
    } else {
        divisor = MEAN_IN;
        if (divisor == 0)
            throw rtl::Exception(
                "The model index cannot be computed: it is taken relative to parameter 24 (the mean seasonal "
                "growth sum), which is 0");
    }
    for (int i = 1; i <= N; ++i) ANOTHER_GR_MIDDLE[i] = GR_MIDDLE[i] / divisor;
}

namespace {

// N of 0 or 1 skips the loop and counts as constant. Cells are compared exactly, with no
// tolerance.
bool constant_series(int N, const REAL100& A) {
    for (int i = 2; i <= N; ++i)
        if (A[i] != A[1]) return false;
    return true;
}

} // namespace

void DEVIATION(const REAL100& A, int N, REAL100& NORM) {
    if (N < 1) return;
    // One year, or a series whose values are all equal: every z-score is 0
    // (the mean of equal values can miss them by a rounding step, which
    // would turn a series without any change into z-scores of -0.8).
    if (constant_series(N, A)) {
        for (int i = 1; i <= N; ++i) NORM[i] = 0;
        return;
    }
    double sum = 0;
    for (int i = 1; i <= N; ++i) sum = sum + A[i];
    const double mean = sum / N;
    double squares = 0;
    for (int i = 1; i <= N; ++i) squares = squares + (A[i] - mean) * (A[i] - mean);
    // A non-constant series has N of at least 2, so N - 1 is never 0 here.
    double dev = std::sqrt(squares / (N - 1));
    if (dev == 0) dev = 0.001;
    for (int i = 1; i <= N; ++i) NORM[i] = (A[i] - mean) / dev;
}

CorrelationResult CorrelationValues(int N, const REAL100& X, const REAL100& Y) {
    CorrelationResult out;
    if (N < 1) return out;
    double x_sum = 0, y_sum = 0;
    for (int i = 1; i <= N; ++i) x_sum = x_sum + X[i];
    for (int i = 1; i <= N; ++i) y_sum = y_sum + Y[i];
    const double X_MID = x_sum / N;
    const double Y_MID = y_sum / N;
    double X_1 = 0, Y_1 = 0, NUMERATOR = 0;
    for (int i = 1; i <= N; ++i) {
        X_1 = X_1 + (X[i] - X_MID) * (X[i] - X_MID);
        Y_1 = Y_1 + (Y[i] - Y_MID) * (Y[i] - Y_MID);
        NUMERATOR = NUMERATOR + (X[i] - X_MID) * (Y[i] - Y_MID);
    }
    // R needs both series to vary. The sums above are still used by the RMSE below.
    if (N >= 2 && !constant_series(N, X) && !constant_series(N, Y)) {
        const double product = X_1 * Y_1;
        if (product > 0) {
            out.r.value = NUMERATOR / std::sqrt(product);
            out.r.defined = true;
        }
    }
    double squares = 0;
    for (int i = 1; i <= N; ++i) squares = squares + (X[i] - Y[i]) * (X[i] - Y[i]);
    // Defined for any N of 1 or more. Example: X = 1, 2 and Y = 2, 2 give sqrt(1 / 2), about
    // 0.707.
    out.rmse.value = std::sqrt(squares / N);
    out.rmse.defined = true;
    return out;
}

Statistic SynchronicityValues(int N, const REAL100& CHRON, const REAL100& MODEL) {
    Statistic out;
    if (N < 2) return out;
    int agree = 0;
    for (int i = 1; i <= N - 1; ++i) {
        // An equal value counts as "not down", so it is grouped with a rise.
        const int down_chron = CHRON[i + 1] < CHRON[i] ? 1 : 0;
        const int down_model = MODEL[i + 1] < MODEL[i] ? 1 : 0;
        if (down_chron == down_model) ++agree;
    }
    // Example: N = 5 with 3 of the 4 intervals agreeing gives 75.
    out.value = static_cast<double>(agree) / (N - 1) * 100;
    out.defined = true;
    return out;
}

std::string StatLabelText(const Statistic& value) {
    if (!value.defined) return "n/a";
    // A leading minus sign uses one of the 5 characters, so negatives keep one digit fewer.
    return rtl::FloatToStr(value.value).substr(0, 5);
}

Colour StatLabelColour(const Statistic& value, double previous, bool smaller_is_better) {
    // Exact equality with the previous value gives black.
    if (!value.defined || value.value == previous) return clBlack;
    const bool better = smaller_is_better ? value.value < previous : value.value > previous;
    return better ? clGreen : clRed;
}

void ShowCorrelation(ModelState& s, Display& display, const CorrelationResult& c) {
    s.C_COEF = c.r.value;
    s.C_COEF_DEFINED = c.r.defined;
    display.SetStatLabel(1, StatLabelText(c.r), StatLabelColour(c.r, s.OLD_COEF, false));
    // Updated after the colour is taken, so the next run is compared with this one. An undefined R
    // leaves OLD_COEF unchanged.
    if (c.r.defined) s.OLD_COEF = c.r.value;

    s.RMSE_COEF = c.rmse.value;
    s.RMSE_COEF_DEFINED = c.rmse.defined;
    display.SetStatLabel(3, StatLabelText(c.rmse), StatLabelColour(c.rmse, s.OLD_RMSE, true));
    if (c.rmse.defined) s.OLD_RMSE = c.rmse.value;
}

void ShowSynchronicity(ModelState& s, Display& display, const Statistic& g) {
    s.SYNCH = g.value;
    s.SYNCH_DEFINED = g.defined;
    display.SetStatLabel(2, g.defined ? StatLabelText(g) + "%" : StatLabelText(g),
                         StatLabelColour(g, s.OLD_SYNCH, false));
    if (g.defined) s.OLD_SYNCH = g.value;
}

} // namespace tolvik
