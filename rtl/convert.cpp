#include "rtl/convert.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "rtl/errors.h"
#include "rtl/fpu.h"

namespace rtl {

namespace {

char g_decimal_separator = '.';

// The thousands separator follows the decimal separator: "," beside ".",
// "." beside any other. The two never coincide, so a text that switched
// the decimal separator to "." stays readable.
char thousand_for(char decimal) { return decimal == '.' ? ',' : '.'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- writing reals ----------------------------------------------------------
//
// Every real text is made in three steps: the value's 17 significant digits
// (seventeen_digits), the cut of those digits at the last place written with
// the run time's rounding rule (cut), and the layout of sign, integer digits,
// point and decimals (lay_out). The fixed format of text files cuts at a
// number of decimals, the general format at a number of significant digits.
// The daily table writes hundreds of thousands of fields of everyday size:
// for most of them cut_short finds the same kept digits at a fraction of the
// cost, and they go through the same layout.

// Decimal digits and the place of the first: the value is
// 0.d1 d2 ... d(count) × 10^(exp10 + 1), so the first digit stands in the
// place of 10^exp10. Places beyond the last digit hold zeros; no digits at
// all is zero.
struct Decimal {
    char digits[17];
    int count = 0;
    int exp10 = 0;
};

// The 17 significant digits of a positive finite value, nearest, ties to
// even, as to_chars gives them exactly: "d.dddddddddddddddde[+-]xx".
Decimal seventeen_digits(double a) {
    char sci[32];
    const auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 16);
    Decimal d;
    d.digits[0] = sci[0];
    std::memcpy(d.digits + 1, sci + 2, 16);
    d.count = 17;
    int e = 0;
    for (const char* p = sci + 20; p < res.ptr; ++p) e = e * 10 + (*p - '0');
    d.exp10 = sci[19] == '-' ? -e : e;
    return d;
}

// The dropped digits round the kept ones away from zero when the first is
// 5 or more, or when they are a 4, then one or more 9s, then an 8 or a 9,
// then one last digit.
bool rounds_up(const char* dropped, int n) {
    if (n <= 0) return false;
    if (dropped[0] >= '5') return true;
    if (dropped[0] != '4' || n < 4) return false;
    if (dropped[n - 2] != '8' && dropped[n - 2] != '9') return false;
    for (int i = 1; i < n - 2; ++i)
        if (dropped[i] != '9') return false;
    return true;
}

// Keeps the first `keep` digits of d and rounds by the dropped ones. With
// keep <= 0 nothing is kept: the first dropped digit is then the one in the
// first place (keep == 0) or an implied zero before it (keep < 0). A carry
// out of the first digit gives the digit 1 one place higher.
void cut(Decimal& d, long keep) {
    if (keep >= d.count) return;
    const bool up = keep >= 0 && rounds_up(d.digits + keep, d.count - static_cast<int>(keep));
    int n = keep > 0 ? static_cast<int>(keep) : 0;
    if (up) {
        while (n > 0 && d.digits[n - 1] == '9') --n; // these become zeros
        if (n == 0) {
            d.digits[0] = '1';
            n = 1;
            ++d.exp10;
        } else {
            ++d.digits[n - 1];
        }
    }
    d.count = n;
}

// Appends d as sign, integer digits (at least one), `point` and `decimals`
// decimals (none and no point when decimals is 0), right-aligned in `width`
// characters and never cut. Digits of d beyond the last decimal are not
// written: the caller has cut them.
void lay_out(std::string& out, bool negative, const Decimal& d, int decimals, int width,
             char point) {
    // The first digit stands in the place of 10^exp10: indices 0 .. exp10
    // of the digits are the integer places, the decimals follow.
    const bool below_one = d.count == 0 || d.exp10 < 0;
    const long int_len = below_one ? 1 : static_cast<long>(d.exp10) + 1;
    const long len = (negative ? 1 : 0) + int_len + (decimals > 0 ? 1L + decimals : 0L);
    const long blanks = width > len ? width - len : 0;
    const std::size_t size = static_cast<std::size_t>(blanks + len);
    // Short fields are built on the stack and appended in one go, long ones
    // in place at the end of `out`.
    char small[64];
    const std::size_t at = out.size();
    char* const start = size <= sizeof small ? small : (out.resize(at + size), out.data() + at);
    char* p = start;
    // Fields are a few characters long: written a character at a time.
    for (long i = 0; i < blanks; ++i) *p++ = ' ';
    if (negative) *p++ = '-';
    // The digits of d from index `from` up to `to` (exclusive), with zeros
    // for the places before the first digit and after the last.
    auto put = [&d, &p](long from, long to) {
        const long digits_end = std::min(to, static_cast<long>(d.count));
        for (; from < to && from < 0; ++from) *p++ = '0';
        for (; from < digits_end; ++from) *p++ = d.digits[from];
        for (; from < to; ++from) *p++ = '0';
    };
    if (below_one) *p++ = '0';
    else put(0, int_len);
    if (decimals > 0) {
        *p++ = point;
        put(static_cast<long>(d.exp10) + 1, static_cast<long>(d.exp10) + 1 + decimals);
    }
    if (start == small) out.append(small, size);
}

// General format: `precision` significant digits, trailing zeros dropped,
// plain notation for decimal exponents -5 .. precision-1, else
// mantissa "E" exponent.
std::string general(double value, int precision, char separator) {
    CheckFinite(value);
    precision = std::clamp(precision, 1, 17);
    if (value == 0.0) return "0";
    Decimal d = seventeen_digits(std::fabs(value));
    cut(d, precision);
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    const bool negative = value < 0;
    std::string out;
    if (d.exp10 >= -5 && d.exp10 <= precision - 1) {
        lay_out(out, negative, d, std::max(0, d.count - 1 - d.exp10), 0, separator);
    } else {
        const int exp10 = d.exp10;
        d.exp10 = 0;
        lay_out(out, negative, d, d.count - 1, 0, separator);
        out += 'E';
        out += IntToStr(exp10);
    }
    return out;
}

// The kept digits of a value of everyday size by a shorter route, for the
// tables' fields: when a × 10^decimals is below 1e9 and its fraction is not
// within 1e-5 of one half, rounding the double product to the nearest whole
// number gives what the 17 digits and the cut give. The product's error and
// the 17-digit rounding stay below 2e-7 there; at most 9 digits are kept, so
// at least 8 are dropped, and dropped digits that round up by the 4-9s
// pattern then lie within 2e-6 of one half.
bool cut_short(double a, int decimals, Decimal& d) {
    static const double p10[9] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals > 8 || !(a < 1e9)) return false; // the product cannot overflow
    const double y = a * p10[decimals];
    if (!(y < 1e9)) return false;
    const double whole = std::floor(y);
    const double frac = y - whole;
    if (std::fabs(frac - 0.5) < 1e-5) return false;
    static const uint32_t p10_int[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                         100000000, 1000000000};
    uint32_t kept = static_cast<uint32_t>(whole) + (frac > 0.5 ? 1u : 0u);
    int n = 0;
    while (n < 10 && kept >= p10_int[n]) ++n;
    for (int i = n; i-- > 0; kept /= 10) d.digits[i] = static_cast<char>('0' + kept % 10);
    d.count = n;
    d.exp10 = n - 1 - decimals;
    return true;
}

} // namespace

void Digits17Of(double a, char digits[17], int& exp10) {
    const Decimal d = seventeen_digits(a);
    std::memcpy(digits, d.digits, 17);
    exp10 = d.exp10;
}

void AppendReal(std::string& out, double value, int width, int decimals) {
    if (!std::isfinite(value)) CheckFinite(value);
    if (decimals < 0) decimals = 0;
    Decimal d;
    if (value != 0.0 && !cut_short(std::fabs(value), decimals, d)) {
        d = seventeen_digits(std::fabs(value));
        cut(d, static_cast<long>(d.exp10) + 1 + decimals);
    }
    lay_out(out, value < 0, d, decimals, width, '.');
}

void AppendInt(std::string& out, int64_t value, int width) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    long len = res.ptr - buf;
    if (width > len) out.append(static_cast<std::size_t>(width - len), ' ');
    out.append(buf, res.ptr);
}

std::string FormatReal(double value, int width, int decimals) {
    std::string out;
    AppendReal(out, value, width, decimals);
    return out;
}

std::string FormatInt(int64_t value, int width) {
    std::string out;
    AppendInt(out, value, width);
    return out;
}

int32_t RoundHalfEven(double value) {
    if (!std::isfinite(value)) throw EInvalidOp();
    // floor and the difference are exact, so the result does not depend on
    // the rounding mode in force.
    double r = std::floor(value);
    const double fraction = value - r;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw EInvalidOp();
    return static_cast<int32_t>(r);
}

std::string IntToStr(int64_t value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FloatToStr(double value) {
    return general(value, 15, g_decimal_separator);
}

std::string FloatToStrF(double value, int precision) {
    // A whole number is written with at least 6 significant digits, so
    // that 123456 stays 123456 in the general format of precision 5.
    if (std::isfinite(value) && value == std::trunc(value) && precision < 6) precision = 6;
    return general(value, precision, g_decimal_separator);
}

int32_t StrToInt(const std::string& text) {
    std::string_view t(text);
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    int32_t value = 0;
    if (!ParseIntText(t.substr(i), value))
        throw EConvertError("\"" + text + "\" is an invalid integer");
    return value;
}

double StrToFloat(const std::string& text) {
    auto fail = [&]() { return EConvertError("\"" + text + "\" is an invalid float"); };
    const char dec = g_decimal_separator;
    if (text.find(ThousandSeparator()) != std::string::npos) throw fail();
    if (dec != '.' && text.find('.') != std::string::npos) throw fail();
    std::string t = text;
    std::size_t sep = t.find(dec);
    if (sep != std::string::npos) t[sep] = '.';
    std::size_t b = t.find_first_not_of(" \t");
    std::size_t e = t.find_last_not_of(" \t");
    if (b == std::string::npos) throw fail();
    double value = 0;
    if (!ParseRealText(std::string_view(t).substr(b, e - b + 1), value)) throw fail();
    return value;
}

char DecimalSeparator() { return g_decimal_separator; }
char ThousandSeparator() { return thousand_for(g_decimal_separator); }
void SetDecimalSeparator(char c) { g_decimal_separator = c; }

namespace {

// Languages whose usual decimal separator is a comma, for locales named in
// the environment but not installed on the machine.
bool comma_language(std::string_view name) {
    // name: language[_TERRITORY][.codeset][@modifier]
    std::size_t cut = name.find_first_of(".@");
    std::string_view lt = name.substr(0, cut);
    std::string_view lang = lt.substr(0, lt.find('_'));
    std::string_view terr = lt.find('_') == std::string_view::npos ? std::string_view()
                                                                   : lt.substr(lt.find('_') + 1);
    static const char* const point_territories[] = {"CH", "LI", "MX", "US", "PR", "DO", "GT", "HN",
                                                    "NI", "PA", "SV", "PE"};
    static const char* const comma_langs[] = {
        "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo",
        "fr", "fy", "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv",
        "mk", "mn", "nb", "nl", "nn", "no", "oc", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr",
        "sv", "tg", "tk", "tr", "tt", "uk", "uz", "vi"};
    bool comma = false;
    for (const char* l : comma_langs)
        if (lang == l) comma = true;
    if (!comma) return false;
    if (lang == "fr" || lang == "pt") return true; // fr_CH and pt_* keep the comma
    for (const char* t : point_territories)
        if (terr == t) return false;
    return true;
}

} // namespace

void InitFormatSettingsFromEnvironment() {
    // The locale the environment names for numbers: LC_ALL, else
    // LC_NUMERIC, else LANG.
    std::string name;
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) { name = v; break; }
    }
    char sep = '.';
    bool known = false;
    // Ask the C library when the locale is installed, then go back to
    // the locale the process had.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = current ? current : "C";
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* lc = std::localeconv();
        if (lc && lc->decimal_point && std::strlen(lc->decimal_point) == 1) {
            sep = lc->decimal_point[0];
            known = true;
        }
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
    if (!known && !name.empty()) sep = comma_language(name) ? ',' : '.';
    if (sep != ',' && sep != '.') sep = '.';
    g_decimal_separator = sep;
}

bool ParseIntText(std::string_view text, int32_t& value) {
    value = 0;
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) { neg = text[i] == '-'; ++i; }
    if (i >= text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i])) return false;
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseRealText(std::string_view text, double& value) {
    // Up to 15 digits with an optional point and no exponent: the digits
    // as an exact integer divided by an exact power of ten is the correctly
    // rounded value, as the general path below gives it.
    {
        static const double p10[16] = {1,1e1,1e2,1e3,1e4,1e5,1e6,1e7,1e8,1e9,1e10,1e11,1e12,1e13,1e14,1e15};
        std::size_t i = 0; const std::size_t n = text.size();
        bool neg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) { neg = text[i] == '-'; ++i; }
        uint64_t m = 0; int digits = 0, frac = -1; bool ok = i < n;
        for (; i < n; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') { m = m * 10 + static_cast<uint64_t>(c - '0'); ++digits; if (frac >= 0) ++frac; }
            else if (c == '.' && frac < 0) frac = 0;
            else { ok = false; break; }
        }
        if (ok && digits > 0 && digits <= 15) {
            double v = static_cast<double>(m);
            if (frac > 0) v /= p10[frac];
            value = neg ? -v : v;
            return true;
        }
    }
    value = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool neg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) { neg = text[i] == '-'; ++i; }
    std::string canon;
    std::size_t int_digits = 0, frac_digits = 0;
    long long lead_pos = 0;    // decimal position of the first non-zero digit
    bool seen_nonzero = false;
    for (; i < n && is_digit(text[i]); ++i) {
        canon += text[i];
        ++int_digits;
        if (!seen_nonzero && text[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++lead_pos;
    }
    if (i < n && text[i] == '.') {
        canon += '.';
        ++i;
        for (; i < n && is_digit(text[i]); ++i) {
            canon += text[i];
            ++frac_digits;
            if (!seen_nonzero) {
                if (text[i] != '0') seen_nonzero = true;
                else --lead_pos;
            }
        }
    }
    if (int_digits + frac_digits == 0) return false;
    long long exp = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) { eneg = text[i] == '-'; ++i; }
        if (i >= n || !is_digit(text[i])) return false;
        for (; i < n && is_digit(text[i]); ++i)
            if (exp < 100000000) exp = exp * 10 + (text[i] - '0');
        if (eneg) exp = -exp;
        canon += 'e';
        canon += IntToStr(exp);
    }
    if (i != n) return false;
    if (!seen_nonzero) { value = neg ? -0.0 : 0.0; return true; }
    if (canon[0] == '.') canon.insert(canon.begin(), '0');
    double v = 0;
    auto res = std::from_chars(canon.data(), canon.data() + canon.size(), v,
                               std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (lead_pos + exp > 0) return false; // too large for a double
        v = 0;                                // too small: reads as zero
    } else if (res.ec != std::errc() || res.ptr != canon.data() + canon.size()) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    value = neg ? -v : v;
    return true;
}

} // namespace rtl
