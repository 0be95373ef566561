// Floating-point errors.
//
// Real arithmetic must stop with an error on a division by zero, an invalid
// operation or an overflow, and never let an infinity or NaN reach a file,
// a label or a chart. We do not trap signals: a piece of work clears the
// floating-point flags, computes, and tests the flags before any of its
// results is written or shown. The clear names the work's inputs, the test
// its results:
//
//     rtl::ClearFPErrors(TEMP, PREC, P);
//     ... arithmetic on TEMP, PREC and P into TEMP and PREC ...
//     rtl::CheckFPErrors(TEMP, PREC);
//     ... TEMP and PREC are written ...
//
// Why they are named: the flags are state the compiler does not see. To an
// optimiser a division is a pure value that it may compute wherever it
// likes: ahead of the clear (a quotient that is the same every year, taken
// out of the loop over the years), or after the test, where the result is
// first used; either way the test misses the error. Each value named is
// handed to an empty assembler statement that the compiler must assume
// reads it, may change it and may read or change any memory. So nothing is
// computed from an input before the clear, and every result is complete
// before the test: the order holds by the code alone, under every compiler
// and optimisation level.
//
// The rule for a piece of work: name every variable it computes from, and
// every result of it that is used after the test, counts and days found by
// comparing reals included. An array or a record counts as a whole. An
// input must not be a variable declared const, which a compiler may assume
// unchanged (a reference to const is fine). CheckFPErrors() with nothing
// named does not compile; ClearFPErrors() with nothing named only clears.
//
// The build gives every compiler -ftrapping-math: an operation may raise a
// flag, so the compiler never performs one that the code does not (for
// instance a division computed ahead of the test that guards it).
#pragma once

namespace rtl {

namespace fpu_detail {

void ClearFlags();
// Raises EDivByZero, EInvalidOp or EOverflow when the matching flag is set
// (in that order of precedence) and clears the flags.
void TestFlags();

// Emit nothing. To the compiler they read `value`, may change it and may
// read or change any memory, so nothing computed into `value` or from it
// moves across them.
template <typename T>
inline void Fence(T& value) {
    asm volatile("" : "+m"(value) : : "memory");
}
template <typename T>
inline void Fence(const T& value) { // a reference to const: the object may change
    asm volatile("" : : "m"(value) : "memory");
}

} // namespace fpu_detail

// Clears the flags at the start of a piece of work; nothing is computed
// from the inputs named before it.
template <typename... Inputs>
void ClearFPErrors(Inputs&... inputs) {
    fpu_detail::ClearFlags();
    (fpu_detail::Fence(inputs), ...);
}

// Tests the flags once every result named is complete: raises the error of
// a flag that is set (see TestFlags) and clears the flags.
template <typename... Results>
void CheckFPErrors(Results&... results) {
    static_assert(sizeof...(Results) > 0, "name the results of the work the flags are tested for");
    (fpu_detail::Fence(results), ...);
    fpu_detail::TestFlags();
}

// Raises the floating-point error fitting a non-finite value (NaN:
// EInvalidOp, infinity: EOverflow); does nothing for a finite one.
void CheckFinite(double value);

} // namespace rtl
