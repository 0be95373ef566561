// Floating-point errors.
//
// Real arithmetic must stop with an error on a division by zero, an invalid
// operation or an overflow, and never let an infinity or NaN reach a file,
// a label or a chart. We do not trap signals: a piece of work clears the
// floating-point flags before it reads its inputs, and tests them once its
// results are computed, before any of them is written or shown:
//
//     rtl::ClearFPErrors();
//     ... arithmetic into TEMP and PREC ...
//     rtl::CheckFPErrors(TEMP, PREC);   // the results, named
//     ... TEMP and PREC are written ...
//
// Why the results are named: the flags are state the compiler does not see.
// To an optimiser a division is a pure value that may be computed wherever
// it is first needed, after the test of the flags as well as before it, and
// then the test misses the division by zero. CheckFPErrors hands each result
// to an empty assembler statement that the compiler must assume reads it
// and reads and writes any memory; so every named result, and everything
// the work stored in memory, is complete before the flags are tested. This
// holds under every compiler and optimisation level, by the code alone.
//
// The rule for a caller: name every result of the work that is used after
// the test, counts and days found by comparing reals included (an array or
// a record counts as a whole: name the record that holds the results).
// CheckFPErrors() with nothing named does not compile.
//
// The build gives every compiler -ftrapping-math: an operation may raise a
// flag, so the compiler never performs one that the code does not (for
// instance a division computed ahead of the test that guards it).
#pragma once

namespace rtl {

// Clears the flags: call it before the work reads its inputs.
void ClearFPErrors();

namespace fpu_detail {

// Raises EDivByZero, EInvalidOp or EOverflow when the matching flag is set
// (in that order of precedence) and clears the flags.
void TestFlags();

// Emits nothing, but to the compiler it reads `result` and may read or
// write any memory: `result` must be complete here, and nothing is moved
// across it.
template <typename T>
inline void Complete(const T& result) {
    asm volatile("" : : "m"(result) : "memory");
}

} // namespace fpu_detail

// Tests the flags once every result named is complete; raises the error
// of the flag set (see TestFlags) and clears the flags.
template <typename... Results>
void CheckFPErrors(const Results&... results) {
    static_assert(sizeof...(Results) > 0, "name the results of the work the flags are tested for");
    (fpu_detail::Complete(results), ...);
    fpu_detail::TestFlags();
}

// Raises the floating-point error fitting a non-finite value (NaN:
// EInvalidOp, infinity: EOverflow); does nothing for a finite one.
void CheckFinite(double value);

} // namespace rtl
