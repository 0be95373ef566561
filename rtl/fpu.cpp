/*
 * Maps the C floating-point flags and non-finite values onto the run-time errors EDivByZero,
 * EInvalidOp and EOverflow.
 */
#include "rtl/fpu.h"

#include <cfenv>
#include <cmath>

#include "rtl/errors.h"

namespace rtl {

namespace fpu_detail {

void ClearFlags() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void TestFlags() {
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    if (raised == 0) return;
    // Cleared before raising, so a caught error leaves no flag behind for the next test.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_DIVBYZERO) throw EDivByZero();
    if (raised & FE_INVALID) throw EInvalidOp();
    throw EOverflow();
}

} // namespace fpu_detail

void CheckFinite(double value) {
    if (std::isnan(value)) throw EInvalidOp();
    if (std::isinf(value)) throw EOverflow();
}

} // namespace rtl
