// Number formatting and parsing of the run-time layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/fpu.h"

namespace {

std::string digits17(double v) {
    char d[17];
    int e = 0;
    rtl::Digits17Of(v, d, e);
    return std::string(d, 17);
}

// Restores the process's decimal separator after each test.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override { saved_ = rtl::DecimalSeparator(); rtl::SetDecimalSeparator('.'); }
    void TearDown() override { rtl::SetDecimalSeparator(saved_); }
    char saved_ = '.';
};

// ---- writing reals value:width:decimals -----------------------------------

struct RealCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

TEST(FormatReal, RoundsByTheSeventeenDigitRule) {
    const RealCase cases[] = {
        {2.675, 0, 2, "2.68"},   // 2.6749999999999998: a 4, 9s, then 9 and 8
        {0.125, 0, 2, "0.13"},   // exact half: away from zero
        {2.5, 0, 0, "3"},        // no point with 0 decimals
        {0.5, 0, 0, "1"},
        {1.5, 0, 0, "2"},
        {-2.5, 0, 0, "-3"},
        {-2.675, 0, 2, "-2.68"},
        {-0.001, 0, 2, "-0.00"}, // "-" before every negative value, even when it rounds to 0
        {-0.0, 0, 2, "0.00"},    // negative zero is not a negative value
        {0.0, 0, 0, "0"},
        {0.0, 0, 3, "0.000"},
        {1.0, 0, 2, "1.00"},
        {9.995, 0, 2, "10.00"},  // 9.9949999999999992: carry into a new digit
        {99.5, 0, 0, "100"},
        {0.0049999, 0, 2, "0.00"},
        {0.005, 0, 2, "0.01"},   // 0.0050000000000000001
        {0.0004, 0, 2, "0.00"},  // below the first digit: nothing kept
        {0.6, 0, 0, "1"},
        {0.4, 0, 0, "0"},
        {1e-320, 0, 3, "0.000"}, // subnormal
        {123456.5, 0, 1, "123456.5"},
        {1e20, 0, 1, "100000000000000000000.0"},
        {1.2345678901234567e18, 0, 0, "1234567890123456800"}, // 17 digits, then zeros
        {0.1 + 0.2, 0, 17, "0.30000000000000004"},
        {1.0 / 3.0, 0, 20, "0.33333333333333331000"}, // digits beyond 17 are zeros
        {0.1245, 0, 2, "0.12"},  // 0.12449999999999999: 4 then 4, no rounding up
        {0.1245, 0, 3, "0.125"}, // ... but 4, 9s, 9, 9 at three decimals
        {273.15, 8, 2, "  273.15"},
        {-273.15, 8, 2, " -273.15"},
        {3.14159, 10, 3, "     3.142"},
        {123456.789, 3, 2, "123456.79"}, // a wider number takes the room it needs, never cut
        {-5.25, 5, 2, "-5.25"},
        {2.5, -3, 0, "3"},               // a negative width pads nothing
        {2.25, 6, -1, "     2"},         // negative decimals count as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::FormatReal(c.value, c.width, c.decimals), c.expected)
            << c.value << ":" << c.width << ":" << c.decimals;
}

// The dropped digits "4, one or more 9s, an 8 or a 9, one last digit" round
// up; a 7 in the 8-or-9 place does not.
TEST(FormatReal, FourNinesEightOrNineDigitPattern) {
    struct Case {
        double value;
        const char* seventeen; // the value's 17 significant digits
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {0.12499999999999982, "12499999999999982", 2, "0.13"}, // 4 9..9 8 2
        {0.12499999999999993, "12499999999999993", 2, "0.13"}, // 4 9..9 9 3
        {0.12499999999999976, "12499999999999976", 2, "0.12"}, // 4 9..9 7 6
        {1.0049999999999988, "10049999999999988", 2, "1.01"},
        {1.0049999999999979, "10049999999999979", 2, "1.00"},
        {10.124999999999984, "10124999999999984", 2, "10.13"},
        {10.124999999999977, "10124999999999977", 2, "10.12"},
        {0.012499999999999985, "12499999999999985", 3, "0.013"},
        {0.012499999999999978, "12499999999999978", 3, "0.012"},
        // Too few dropped digits for the pattern: "498" is a 4, 9, 8 with no last digit.
        {1.2345678901234498, "12345678901234498", 13, "1.2345678901234"},
        {1.2345678901234498, "12345678901234498", 12, "1.234567890123"},
        // Nine digits kept: the pattern still decides, not the nearest value.
        {12.345678449999998, "12345678449999998", 7, "12.3456785"},
        {123456784.49999999, "12345678449999999", 0, "123456785"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(digits17(c.value), c.seventeen) << c.value;
        EXPECT_EQ(rtl::FormatReal(c.value, 0, c.decimals), c.expected) << c.seventeen;
    }
}

// The fast integer route to the 17 digits must give what to_chars gives.
TEST(FormatReal, SeventeenDigitsAgreeWithToChars) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> expo(-30, 30);
    auto check = [](double v) {
        char sci[40];
        auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 16);
        std::string s(sci, res.ptr);
        std::string expect = s.substr(0, 1) + s.substr(2, 16);
        char d[17];
        int e = 0;
        rtl::Digits17Of(v, d, e);
        ASSERT_EQ(std::string(d, 17), expect) << s;
        ASSERT_EQ(e, std::atoi(s.c_str() + 19)) << s;
    };
    for (int i = 0; i < 200000; ++i) check(mant(rng) * std::pow(10.0, expo(rng)));
    for (int k = -30; k <= 30; ++k) {
        // The double nearest to 10^k and its neighbours.
        std::string text = "1e" + std::to_string(k);
        double p = 0;
        std::from_chars(text.data(), text.data() + text.size(), p);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(std::nextafter(p, 0.0), 0.0),
                         std::nextafter(p, 1e300), std::pow(10.0, k)})
            check(v);
    }
    // Random bit patterns over the whole range.
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = rng() & 0x7fefffffffffffffULL;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (v > 0 && std::isfinite(v)) check(v);
    }
    check(5e-324);
    check(1.7976931348623157e308);
}

// The rule written out plainly on the 17-digit text of to_chars: the
// writer's integer arithmetic must give the same text for every value,
// width and number of decimals.
std::string reference_real(double value, int width, int decimals) {
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 16);
    std::string s(sci, res.ptr);
    std::string digits = s.substr(0, 1) + s.substr(2, 16);
    int exp = std::atoi(s.c_str() + 19);
    if (value == 0) exp = 0;
    // Digit string with the point after position exp + 1, padded with zeros
    // on both sides so that every needed place exists.
    const int lead = exp < 0 ? -exp : 0;
    std::string all = std::string(static_cast<std::size_t>(lead + 1), '0') + digits +
                      std::string(static_cast<std::size_t>(decimals + 40), '0');
    const int point = 1 + lead + exp + 1; // index in `all` where the decimals start
    std::string kept = all.substr(0, static_cast<std::size_t>(point + decimals));
    std::string dropped = all.substr(static_cast<std::size_t>(point + decimals));
    // Only the 17 digits count as dropped digits, not the padding after them.
    const std::size_t end17 = static_cast<std::size_t>(1 + lead + 17);
    const std::size_t cut = static_cast<std::size_t>(point + decimals);
    dropped = cut < end17 ? all.substr(cut, end17 - cut) : std::string();
    bool up = !dropped.empty() && dropped[0] >= '5';
    if (!up && dropped.size() >= 4 && dropped[0] == '4' &&
        (dropped[dropped.size() - 2] == '8' || dropped[dropped.size() - 2] == '9') &&
        dropped.find_first_not_of('9', 1) >= dropped.size() - 2)
        up = true;
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
        ++kept[static_cast<std::size_t>(i)];
    }
    std::string int_part = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    int_part.erase(0, std::min(int_part.find_first_not_of('0'), int_part.size() - 1));
    std::string out = (value < 0 ? "-" : "") + int_part;
    if (decimals > 0) out += "." + kept.substr(kept.size() - static_cast<std::size_t>(decimals));
    if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    return out;
}

TEST(FormatReal, AgreesWithThePlainRule) {
    std::mt19937_64 rng(271828);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-12, 22);
    std::uniform_int_distribution<int> dec(0, 12);
    std::uniform_int_distribution<int> wid(0, 14);
    for (int i = 0; i < 200000; ++i) {
        double v = mant(rng) * std::pow(10.0, expo(rng));
        if (i % 4 == 0) v = std::round(v * 1000.0) / 1000.0; // values near the cut
        if (i % 8 == 1) v = std::nextafter(std::round(v * 8.0) / 8.0, 0.0);
        int d = dec(rng), w = wid(rng);
        ASSERT_EQ(rtl::FormatReal(v, w, d), reference_real(v, w, d)) << v << ":" << w << ":" << d;
    }
    for (double v : {0.0, 1e-300, 5e-324, 0.5, 9.5, 99.95, 999999.5, 1e17, 1e22, 123456789.125})
        for (int d = 0; d <= 20; ++d)
            ASSERT_EQ(rtl::FormatReal(v, 0, d), reference_real(v, 0, d)) << v << "::" << d;
}

// Fields at the edges of everyday size: a rounding that adds a tenth
// digit, more than eight decimals, fields longer than a line of the tables,
// and appending after text already there.
TEST(FormatReal, LargeRoundingsLongFieldsAndAppending) {
    struct Case {
        double value;
        int width;
        int decimals;
        std::string expected;
    };
    const Case cases[] = {
        {999999999.6, 0, 0, "1000000000"},
        {999999999.4, 0, 0, "999999999"},
        {99999999.96, 0, 1, "100000000.0"},
        {0.999999999, 0, 8, "1.00000000"},
        {0.9999999996, 0, 9, "1.000000000"},
        {-0.9999999996, 12, 9, "-1.000000000"},
        {1e100, 0, 2, "1" + std::string(100, '0') + ".00"},
        {-1e-100, 0, 70, "-0." + std::string(70, '0')},
        {-2.5, 70, 1, std::string(66, ' ') + "-2.5"},
        {1.5, 64, 0, std::string(63, ' ') + "2"},
        {1.5, 65, 0, std::string(64, ' ') + "2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FormatReal(c.value, c.width, c.decimals), c.expected)
            << c.value << ":" << c.width << ":" << c.decimals;
        std::string line = "x|";
        rtl::AppendReal(line, c.value, c.width, c.decimals);
        EXPECT_EQ(line, "x|" + c.expected) << c.value << ":" << c.width << ":" << c.decimals;
    }
}

// Writing a number is no arithmetic of the model: it must leave no
// floating-point error behind for the next check of the flags, even for the
// largest values.
TEST(FormatReal, WritingLeavesNoFloatingPointError) {
    for (double v : {DBL_MAX, -DBL_MAX, 1.8e300, 1e-310, 5e-324, 2.675, 0.0})
        for (int d : {0, 2, 8, 12}) {
            rtl::ClearFPErrors(v);
            std::string fixed = rtl::FormatReal(v, 8, d);
            std::string general = rtl::FloatToStr(v);
            std::string short_general = rtl::FloatToStrF(v, 5);
            EXPECT_NO_THROW(rtl::CheckFPErrors(fixed, general, short_general)) << v << "::" << d;
        }
}

TEST(FormatReal, NonFiniteRaisesTheFloatingPointError) {
    EXPECT_THROW(rtl::FormatReal(std::nan(""), 8, 2), rtl::EInvalidOp);
    EXPECT_THROW(rtl::FormatReal(HUGE_VAL, 8, 2), rtl::EOverflow);
    EXPECT_THROW(rtl::FormatReal(-HUGE_VAL, 8, 2), rtl::EOverflow);
}

TEST(FormatInt, DigitsSignAndWidth) {
    EXPECT_EQ(rtl::FormatInt(0), "0");
    EXPECT_EQ(rtl::FormatInt(1990, 4), "1990");
    EXPECT_EQ(rtl::FormatInt(7, 4), "   7");
    EXPECT_EQ(rtl::FormatInt(-7, 4), "  -7");
    EXPECT_EQ(rtl::FormatInt(123456, 4), "123456");
    EXPECT_EQ(rtl::FormatInt(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(rtl::IntToStr(-42), "-42");
    EXPECT_EQ(rtl::IntToStr(2147483647), "2147483647");
}

TEST(RoundHalfEven, NearestWholeNumberTiesToEven) {
    const std::pair<double, int32_t> cases[] = {
        {7.5, 8},   {8.5, 8},    {7.4, 7},     {7.6, 8},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
        {-7.6, -8}, {0.0, 0},    {-0.0, 0},    {3, 3},     {0.49999999999999994, 0},
        {1105.0, 1105},           {552.5, 552}, {2147483647.0, INT32_MAX},
        {2147483647.4, INT32_MAX}, {-2147483648.0, INT32_MIN}, {-2147483648.5, INT32_MIN},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(rtl::RoundHalfEven(value), expected) << value;
}

TEST(RoundHalfEven, NoThirtyTwoBitResultIsAnInvalidOperation) {
    for (double v : {2147483647.5, 2147483648.0, -2147483648.6, -2147483649.0, 1e300, -1e300, HUGE_VAL, -HUGE_VAL,
                     std::nan("")})
        EXPECT_THROW(rtl::RoundHalfEven(v), rtl::EInvalidOp) << v;
}

// ---- general format -------------------------------------------------------

TEST_F(Conversion, FloatToStrFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.325, "0.325"},
        {40.0, "40"},
        {1.5e20, "1.5E20"},
        {-1.5e20, "-1.5E20"},
        {0.0, "0"},
        {-0.0, "0"},
        {5.5, "5.5"},
        {0.1 + 0.2, "0.3"},                       // 15 digits hide the 17th
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},   // exponent 14: plain
        {1e15, "1E15"},                           // exponent 15: exponential
        {999999999999999.9, "1E15"},              // rounding carries into exponent 15
        {1234567890123456789.0, "1.23456789012346E18"},
        {0.00001, "0.00001"},                     // exponent -5: plain
        {0.000012345, "0.000012345"},
        {0.000001, "1E-6"},                       // exponent -6: exponential
        {-1.5e-7, "-1.5E-7"},
        {1e100, "1E100"},
        {273.15, "273.15"},
    };
    for (const auto& [v, s] : cases) EXPECT_EQ(rtl::FloatToStr(v), s) << v;
}

TEST_F(Conversion, FloatToStrFFivePrecision) {
    const std::pair<double, const char*> cases[] = {
        {0.523456, "0.52346"},
        {-0.1234, "-0.1234"},
        {12345.4, "12345"},    // exponent 4: plain
        {123456.4, "1.2346E5"},// exponent 5 and not whole: exponential
        {123456.0, "123456"},  // a whole number gets 6 digits: plain up to exponent 5
        {100000.0, "100000"},
        {1234567.0, "1.23457E6"},
        {40.0, "40"},
        {-7.0, "-7"},
        {0.0, "0"},
        {0.000012344, "0.000012344"},
        {0.0000012344, "1.2344E-6"},
        {99999.5, "1E5"},      // 5 digits carry into exponent 5
        {2.675, "2.675"},
        {1.23455, "1.2346"},   // 1.2345500000000001
        {1.23445, "1.2345"},   // 1.2344499999999999: 4, 9s, 9, 9 rounds up
    };
    for (const auto& [v, s] : cases) EXPECT_EQ(rtl::FloatToStrF(v, 5), s) << v;
}

TEST_F(Conversion, SeparatorSwitchAppliesToGeneralFormatOnly) {
    rtl::SetDecimalSeparator(',');
    EXPECT_EQ(rtl::DecimalSeparator(), ',');
    EXPECT_EQ(rtl::ThousandSeparator(), '.');
    EXPECT_EQ(rtl::FloatToStr(0.325), "0,325");
    EXPECT_EQ(rtl::FloatToStr(1.5e-20), "1,5E-20");
    EXPECT_EQ(rtl::FloatToStrF(0.523456, 5), "0,52346");
    EXPECT_EQ(rtl::FormatReal(0.325, 0, 3), "0.325"); // text files keep "."
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("55,5"), 55.5);
    EXPECT_THROW(rtl::StrToFloat("55.5"), rtl::EConvertError);
    rtl::SetDecimalSeparator('.');
    EXPECT_EQ(rtl::ThousandSeparator(), ',');
    EXPECT_EQ(rtl::FloatToStr(0.325), "0.325");
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("55.5"), 55.5);
    EXPECT_THROW(rtl::StrToFloat("55,5"), rtl::EConvertError);
}

TEST(FloatToStr, NonFiniteRaisesTheFloatingPointError) {
    EXPECT_THROW(rtl::FloatToStr(std::nan("")), rtl::EInvalidOp);
    EXPECT_THROW(rtl::FloatToStrF(HUGE_VAL, 5), rtl::EOverflow);
}

// ---- text to number -------------------------------------------------------

std::string convert_message(auto&& fn) {
    try {
        fn();
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.kind(), "EConvertError");
        return e.message();
    }
    return "<no error>";
}

TEST(StrToInt, AcceptsSignDigitsAndLeadingBlanks) {
    const std::pair<const char*, int32_t> good[] = {
        {"0", 0}, {"1990", 1990}, {"-15", -15}, {"+7", 7}, {"  2000", 2000}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    };
    for (const auto& [t, v] : good) EXPECT_EQ(rtl::StrToInt(t), v) << t;
    const char* bad[] = {"", " ", "12.0", "1e3", "12a", "2000 ", "- 5", "+", "--5",
                         "1,000", "2147483648", "-2147483649", "99999999999999999999"};
    for (const char* t : bad)
        EXPECT_EQ(convert_message([&] { rtl::StrToInt(t); }),
                  "\"" + std::string(t) + "\" is an invalid integer");
}

TEST_F(Conversion, StrToFloatWithPointSeparator) {
    const std::pair<const char*, double> good[] = {
        {"55.5", 55.5}, {"55", 55.0}, {"-61.25", -61.25}, {"+1.5", 1.5}, {" 55.5 ", 55.5},
        {"1e3", 1000.0}, {"1.5E-2", 0.015}, {".5", 0.5}, {"5.", 5.0}, {"0", 0.0},
    };
    for (const auto& [t, v] : good) EXPECT_DOUBLE_EQ(rtl::StrToFloat(t), v) << t;
    const char* bad[] = {"", "  ", "abc", "55,5", "1,000.5", "1.2.3", "1e", "e5", ".",
                         "5-", "1e400", "nan", "inf", "55.5x"};
    for (const char* t : bad)
        EXPECT_EQ(convert_message([&] { rtl::StrToFloat(t); }),
                  "\"" + std::string(t) + "\" is an invalid float");
}

TEST_F(Conversion, StrToFloatWithCommaSeparator) {
    rtl::SetDecimalSeparator(',');
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("55,75"), 55.75);
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("-0,5"), -0.5);
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("55"), 55.0);
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("1,5e2"), 150.0);
    const char* bad[] = {"55.75", "1.000,5", "1,2,3", ","};
    for (const char* t : bad)
        EXPECT_EQ(convert_message([&] { rtl::StrToFloat(t); }),
                  "\"" + std::string(t) + "\" is an invalid float");
}

TEST(ParseText, NumberGrammarOfTextFiles) {
    const std::pair<const char*, bool> ints[] = {
        {"12", true}, {"-12", true}, {"+12", true}, {"12.0", false}, {"1e3", false},
        {"", false}, {"-", false}, {"12,0", false}, {"0x10", false},
    };
    for (const auto& [t, ok] : ints) {
        int32_t v = 99;
        EXPECT_EQ(rtl::ParseIntText(t, v), ok) << t;
        if (!ok) {
            EXPECT_EQ(v, 0) << t;
        }
    }
    const std::pair<const char*, bool> reals[] = {
        {"12", true}, {"-12.5", true}, {"+0.25", true}, {".5", true}, {"5.", true},
        {"1.5e-3", true}, {"1.5E+3", true}, {"2e5", true}, {"1e-400", true},
        {".", false}, {"", false}, {"1.2.3", false}, {"12,5", false}, {"1e", false},
        {"1e+", false}, {"e3", false}, {"1.5f", false}, {"--1", false}, {"1e400", false},
        {"1 2", false},
    };
    for (const auto& [t, ok] : reals) {
        double v = 99;
        EXPECT_EQ(rtl::ParseRealText(t, v), ok) << t;
        if (!ok) {
            EXPECT_EQ(v, 0.0) << t;
        }
    }
    double v = 0;
    ASSERT_TRUE(rtl::ParseRealText("-1.25e1", v));
    EXPECT_EQ(v, -12.5);
    ASSERT_TRUE(rtl::ParseRealText("0.1", v));
    EXPECT_EQ(v, 0.1); // correctly rounded
    ASSERT_TRUE(rtl::ParseRealText("1e-400", v));
    EXPECT_EQ(v, 0.0); // too small for a double: zero
}

// ---- decimal separator from the environment --------------------------------

TEST_F(Conversion, SeparatorFromEnvironmentLocale) {
    struct Case {
        const char* lc_all;
        const char* lc_numeric;
        const char* lang;
        char expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, '.'},
        {nullptr, nullptr, "C", '.'},
        {nullptr, nullptr, "en_US.UTF-8", '.'},
        {nullptr, nullptr, "de_DE.UTF-8", ','},
        {nullptr, nullptr, "ru_RU.UTF-8", ','},
        {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", ','},
        {nullptr, "en_GB.UTF-8", "de_DE.UTF-8", '.'},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", '.'},
        {"sv_SE.UTF-8", nullptr, "en_US.UTF-8", ','},
        {"", nullptr, "de_DE.UTF-8", ','}, // an empty variable counts as unset
    };
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    const std::string locale_before = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    for (const auto& c : cases) {
        const char* values[] = {c.lc_all, c.lc_numeric, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        rtl::SetDecimalSeparator('x');
        rtl::InitFormatSettingsFromEnvironment();
        EXPECT_EQ(rtl::DecimalSeparator(), c.expected)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_numeric ? c.lc_numeric : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
        else unsetenv(names[i]);
    }
    // Reading the environment leaves the process's locale as it was.
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), locale_before);
}

} // namespace
