// Conversions between numbers and texts.
//
// The text-file formats (FormatInt, FormatReal) always use ".". IntToStr,
// FloatToStr, FloatToStrF and StrToFloat use the process's decimal separator,
// which is taken once from the environment's locale at start and may later be
// switched to "." for the rest of the run. Nothing here goes through the C or
// C++ library's locale-dependent number formatting or parsing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// value:width:decimals as a text file writes it (17 significant digits, then
// the decimal cut with the run time's rounding rule). Raises the floating-point
// error for an infinity or NaN.
std::string FormatReal(double value, int width, int decimals);
// value:width (width 0: the digits alone).
std::string FormatInt(int64_t value, int width = 0);
// The same, appended to `out` (the text-file writer's fast path).
void AppendReal(std::string& out, double value, int width, int decimals);
void AppendInt(std::string& out, int64_t value, int width = 0);
// The first 17 significant digits of a positive finite value (nearest, ties
// to even) and the decimal exponent of the first: a = 0.d1d2...d17 × 10^(exp10+1).
void Digits17Of(double a, char digits[17], int& exp10);

// The whole number nearest to a real, a tie going to the even neighbour
// (7.5 gives 8, 8.5 gives 8, -0.5 gives 0). A value that is not finite or
// whose result lies outside the 32-bit integers raises EInvalidOp.
int32_t RoundHalfEven(double value);

std::string IntToStr(int64_t value);
std::string FloatToStr(double value);                 // 15 significant digits, general
std::string FloatToStrF(double value, int precision); // general format, given precision
int32_t StrToInt(const std::string& text);            // raises EConvertError
double StrToFloat(const std::string& text);           // raises EConvertError

char DecimalSeparator();
char ThousandSeparator();
void SetDecimalSeparator(char c);
// Reads the separators from the environment's locale (LC_ALL, LC_NUMERIC,
// LANG); called once at program start.
void InitFormatSettingsFromEnvironment();

// Reading a number from its text as text files do. Return false when the text
// is not a number of its kind.
bool ParseIntText(std::string_view text, int32_t& value);
bool ParseRealText(std::string_view text, double& value);

} // namespace rtl
