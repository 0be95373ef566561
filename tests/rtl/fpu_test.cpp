// Floating-point errors: flags tested at the boundaries of a computation.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <string>

#include "rtl/errors.h"
#include "rtl/fpu.h"

namespace {

// Inputs the compiler cannot see through, so the arithmetic happens at run
// time, between the clearing and the test of the flags.
volatile double g_zero = 0.0;
volatile double g_one = 1.0;
volatile double g_minus_one = -1.0;
volatile double g_big = 1e308;
volatile double g_sink[4]; // kept: a dead store would let the compiler drop the arithmetic

std::string raised_kind(const std::function<void()>& compute) {
    rtl::ClearFPErrors();
    compute();
    try {
        rtl::CheckFPErrors(g_sink);
    } catch (const rtl::Error& e) {
        return e.kind();
    }
    return "none";
}

TEST(FloatingPoint, FlagsBecomeErrors) {
    struct Case {
        const char* what;
        std::function<void()> compute;
        const char* kind;
    };
    const Case cases[] = {
        {"clean", [] { g_sink[0] = g_one / 3.0 + std::sqrt(g_one * 2.0); }, "none"},
        {"inexact and underflow pass", [] { g_sink[0] = g_one / 3.0 * 1e-310 * 1e-10; }, "none"},
        {"division by zero", [] { g_sink[0] = g_one / g_zero; }, "EDivByZero"},
        {"zero over zero", [] { g_sink[0] = g_zero / g_zero; }, "EInvalidOp"},
        {"root of a negative", [] { g_sink[0] = std::sqrt(g_minus_one); }, "EInvalidOp"},
        {"arc cosine beyond 1", [] { g_sink[0] = std::acos(g_one * 1.5); }, "EInvalidOp"},
        {"logarithm of zero", [] { g_sink[0] = std::log(g_zero); }, "EDivByZero"},
        {"overflow", [] { g_sink[0] = g_big * 10.0; }, "EOverflow"},
        {"exponential overflow", [] { g_sink[0] = std::exp(g_big); }, "EOverflow"},
        {"division by zero before invalid",
         [] { g_sink[0] = g_one / g_zero; g_sink[1] = g_zero / g_zero; }, "EDivByZero"},
        {"invalid before overflow",
         [] { g_sink[0] = g_big * 10.0; g_sink[1] = std::sqrt(g_minus_one); }, "EInvalidOp"},
    };
    for (const auto& c : cases) EXPECT_EQ(raised_kind(c.compute), c.kind) << c.what;
}

// The result of a division is stored in an ordinary array, as the model's
// routines do, and only then are the flags tested.
double daily_sum(const double* rate, const double* base, int n, double* out) {
    double s = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = rate[i] / base[i];
        s += out[i];
    }
    return s;
}

TEST(FloatingPoint, CheckSeesArithmeticDoneBeforeIt) {
    double rate[3] = {1.0, 2.0, 3.0};
    double base[3] = {1.0, g_zero, 2.0};
    double out[3];
    rtl::ClearFPErrors(rate, base);
    double s = daily_sum(rate, base, 3, out);
    EXPECT_THROW(rtl::CheckFPErrors(s, out), rtl::EDivByZero);
    EXPECT_TRUE(std::isinf(s));
    // The check cleared the flags.
    EXPECT_NO_THROW(rtl::CheckFPErrors(s));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
}

// Work whose results are used only after the test, some on one branch: an
// optimiser that sees a division as a pure value computes it where it is
// first needed, past the test, unless the results are named to the check.
// Before the check took the results, GCC at -O2 moved the quotient, the
// count and the sum past it, and Clang at -O2 (without -ftrapping-math) all
// four.
__attribute__((noinline)) double quotient_between_checks(double a, double b, bool use) {
    rtl::ClearFPErrors(a, b);
    double r = a / b;
    rtl::CheckFPErrors(r);
    return use ? r : 0.0;
}

// A count decided by comparing a quotient: the count is a result too.
__attribute__((noinline)) double count_between_checks(double a, double b, bool use) {
    rtl::ClearFPErrors(a, b);
    int r = a / b > 1.0 ? 1 : 0;
    rtl::CheckFPErrors(r);
    return use ? r : 0;
}

__attribute__((noinline)) double sum_between_checks(double a, double b, bool use) {
    rtl::ClearFPErrors(a, b);
    double r = a * b + 1.0;
    rtl::CheckFPErrors(r);
    return use ? r : 0.0;
}

// Day values in a local array, as the daily model keeps them until the
// table is written.
__attribute__((noinline)) double days_between_checks(double a, double b, bool use) {
    rtl::ClearFPErrors(a, b);
    double day[8];
    for (int i = 0; i < 8; ++i) day[i] = (a + i) / (i == 5 ? b : 2.0);
    rtl::CheckFPErrors(day);
    double s = 0;
    if (use)
        for (double d : day) s += d;
    return s;
}

TEST(FloatingPoint, ArithmeticStaysBeforeTheTest) {
    struct Case {
        const char* what;
        double (*work)(double, double, bool);
        double a, b;
        const char* kind;
        double result; // when used and no error
    };
    const Case cases[] = {
        {"quotient by zero", quotient_between_checks, 1, 0, "EDivByZero", 0},
        {"quotient", quotient_between_checks, 1, 4, "none", 0.25},
        {"zero over zero", quotient_between_checks, 0, 0, "EInvalidOp", 0},
        {"count of a quotient by zero", count_between_checks, 1, 0, "EDivByZero", 0},
        {"count", count_between_checks, 3, 2, "none", 1},
        {"sum overflows", sum_between_checks, 1e308, 1e308, "EOverflow", 0},
        {"sum", sum_between_checks, 3, 0.5, "none", 2.5},
        {"day by zero", days_between_checks, 1, 0, "EDivByZero", 0},
        {"days", days_between_checks, 1, 4, "none", 16.5},
    };
    for (const Case& c : cases) {
        for (bool use : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (use ? ", used" : ", not used"));
            std::string kind = "none";
            double result = -1;
            try {
                result = c.work(c.a * g_one, c.b * g_one, use);
            } catch (const rtl::Error& e) {
                kind = e.kind();
            }
            EXPECT_EQ(kind, c.kind);
            if (kind == "none") {
                EXPECT_EQ(result, use ? c.result : 0.0);
            }
        }
    }
}

// One piece of work per year, each dividing by the same value: an optimiser
// that sees the quotient as the same every year computes it once, ahead of
// the first clear, unless the inputs are named to the clear. GCC and Clang
// did so at -O2 (without -ftrapping-math): every year divided by zero, and
// no year's test saw it.
__attribute__((noinline)) int years_with_errors(double a, double b, int years, double* result) {
    int errors = 0;
    for (int y = 0; y < years; ++y) {
        rtl::ClearFPErrors(a, b);
        double r = a / b;
        try {
            rtl::CheckFPErrors(r);
        } catch (const rtl::EDivByZero&) {
            ++errors;
        }
        result[y] = r;
    }
    return errors;
}

TEST(FloatingPoint, EachPieceOfWorkSeesItsOwnErrors) {
    double result[4];
    EXPECT_EQ(years_with_errors(g_one, g_zero, 4, result), 4);
    EXPECT_EQ(years_with_errors(g_one, 4 * g_one, 4, result), 0);
    EXPECT_EQ(result[3], 0.25);
}

TEST(FloatingPoint, ClearForgetsEarlierErrors) {
    g_sink[0] = g_one / g_zero;
    rtl::ClearFPErrors();
    EXPECT_NO_THROW(rtl::CheckFPErrors(g_sink));
}

TEST(FloatingPoint, CheckFiniteIsTheLastNet) {
    EXPECT_NO_THROW(rtl::CheckFinite(0.0));
    EXPECT_NO_THROW(rtl::CheckFinite(-1e308));
    EXPECT_NO_THROW(rtl::CheckFinite(5e-324));
    EXPECT_THROW(rtl::CheckFinite(std::nan("")), rtl::EInvalidOp);
    EXPECT_THROW(rtl::CheckFinite(HUGE_VAL), rtl::EOverflow);
    EXPECT_THROW(rtl::CheckFinite(-HUGE_VAL), rtl::EOverflow);
}

} // namespace
