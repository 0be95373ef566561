// Floating-point errors.
//
// Real arithmetic must stop with an error on a division by zero, an invalid
// operation or an overflow, and never let an infinity or NaN reach a file,
// a label or a chart. We do not trap signals: the model clears the
// floating-point flags when it starts a piece of work and checks them before
// anything it computed is written or shown.
#pragma once

namespace rtl {

void ClearFPErrors();
// Raises EDivByZero, EInvalidOp or EOverflow when the matching flag is set
// (in that order of precedence) and clears the flags.
void CheckFPErrors();
// Raises the floating-point error fitting a non-finite value (NaN:
// EInvalidOp, infinity: EOverflow); does nothing for a finite one.
void CheckFinite(double value);

} // namespace rtl
