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

void Digits17Of(double a, char digits[17], int& exp10);
uint64_t Decimal17(double a, int& exp10);

namespace {

char g_decimal_separator = '.';

// The thousands separator follows the decimal separator: "," beside ".",
// "." beside any other. The two never coincide, so a text that switched
// the decimal separator to "." stays readable.
char thousand_for(char decimal) { return decimal == '.' ? ',' : '.'; }

// The dropped digits round the kept ones away from zero when the first is
// 5 or more, or when they are a 4, then one or more 9s, then an 8 or a 9,
// then one last digit.
bool rounds_up(std::string_view dropped) {
    if (dropped.empty()) return false;
    if (dropped[0] >= '5') return true;
    if (dropped[0] != '4' || dropped.size() < 4) return false;
    // dropped = 4 9{n>=1} [89] d
    std::size_t n = dropped.size();
    if (dropped[n - 2] != '8' && dropped[n - 2] != '9') return false;
    for (std::size_t i = 1; i + 2 < n; ++i)
        if (dropped[i] != '9') return false;
    return true;
}

// Adds one to a decimal digit string (empty counts as 0).
void increment(std::string& s) {
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') { ++s[i]; return; }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

// Keeps the first `keep` digits of `digits` (keep may be <= 0: all dropped,
// preceded by -keep implied zeros; or beyond the end: padded with zeros)
// and applies the rounding rule to the dropped ones.
std::string cut_and_round(const std::string& digits, int keep) {
    const int n = static_cast<int>(digits.size());
    if (keep >= n) return digits + std::string(static_cast<std::size_t>(keep - n), '0');
    std::string kept;
    std::string dropped;
    if (keep > 0) {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        dropped = digits.substr(static_cast<std::size_t>(keep));
    } else {
        dropped = std::string(static_cast<std::size_t>(-keep), '0') + digits;
    }
    if (rounds_up(dropped)) increment(kept);
    return kept;
}

// General format: `precision` significant digits, trailing zeros dropped,
// plain notation for decimal exponents -5 .. precision-1, else
// mantissa "E" exponent.
std::string general(double value, int precision, char separator) {
    CheckFinite(value);
    precision = std::clamp(precision, 1, 17);
    if (value == 0.0) return "0";
    char d17[17];
    int exp = 0;
    Digits17Of(std::fabs(value), d17, exp);
    std::string s = cut_and_round(std::string(d17, 17), precision);
    if (static_cast<int>(s.size()) > precision) { // carried into a new digit
        ++exp;
        s.resize(static_cast<std::size_t>(precision));
    }
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    std::string out = value < 0 ? "-" : "";
    if (exp >= -5 && exp <= precision - 1) {
        if (exp >= 0) {
            std::size_t int_len = static_cast<std::size_t>(exp) + 1;
            if (s.size() <= int_len) {
                out += s;
                out.append(int_len - s.size(), '0');
            } else {
                out += s.substr(0, int_len);
                out += separator;
                out += s.substr(int_len);
            }
        } else {
            out += '0';
            out += separator;
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += s;
        }
    } else {
        out += s[0];
        if (s.size() > 1) {
            out += separator;
            out += s.substr(1);
        }
        out += 'E';
        out += IntToStr(exp);
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr uint64_t kPow10[23] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
    100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL, 0, 0, 0};

// 10^0 .. 10^22 in 128 bits.
struct Pow10Table {
    u128 v[23];
    constexpr Pow10Table() : v{} {
        v[0] = 1;
        for (int i = 1; i < 23; ++i) v[i] = v[i - 1] * 10;
    }
};
constexpr Pow10Table kPow10Wide;

u128 pow10_128(int s) { return kPow10Wide.v[s]; }

// 10^-7 .. 10^17 as doubles, to guess the decimal exponent of a value.
constexpr double kPow10Double[25] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,
                                     1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                     1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// The `count` last decimal digits of v, with leading zeros.
void write_digits(uint32_t v, char* out, int count) {
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    int i = count;
    while (i >= 2) {
        uint32_t r = v % 100;
        v /= 100;
        i -= 2;
        out[i] = pairs[2 * r];
        out[i + 1] = pairs[2 * r + 1];
    }
    if (i == 1) out[0] = static_cast<char>('0' + v % 10);
}

// The `count` last decimal digits of v, with leading zeros.
void write_digits64(uint64_t v, char* out, int count) {
    while (count > 9) {
        write_digits(static_cast<uint32_t>(v % 100000000U), out + count - 8, 8);
        v /= 100000000U;
        count -= 8;
    }
    write_digits(static_cast<uint32_t>(v), out, count);
}

// m × 10^s / 2^shift, rounded to nearest, ties to even.
uint64_t scaled_round(uint64_t m, int s, int shift) {
    u128 p = static_cast<u128>(m) * pow10_128(s);
    if (shift == 0) return static_cast<uint64_t>(p);
    u128 q = p >> shift;
    u128 rem = p - (q << shift);
    u128 half = static_cast<u128>(1) << (shift - 1);
    if (rem > half || (rem == half && (q & 1))) ++q;
    return static_cast<uint64_t>(q);
}

} // namespace

// The 17 significant digits of a positive finite double, nearest, ties to
// even, as a whole number n in [10^16, 10^17), and the decimal exponent of
// the first digit: a ≈ n × 10^(exp10 - 16). Values of everyday size are done
// exactly in 128-bit integers; the rest by to_chars, which gives the same
// digits.
uint64_t Decimal17(double a, int& exp10) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int be = static_cast<int>((bits >> 52) & 0x7ff);
    if (be != 0 && be != 0x7ff) {
        const uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
        const int q = be - 1075; // a = m × 2^q
        // floor(log10(2^(be-1023))): the exponent is k or k + 1; the
        // comparison with 10^(k+1) picks one (near a power of ten it may
        // miss, which the digit count below puts right).
        int k = ((be - 1023) * 78913) >> 18;
        if (k >= -8 && k <= 16 && a >= kPow10Double[k + 8]) ++k;
        int s = 16 - k;
        if (q <= 0 && q > -120 && s >= 1 && s <= 22) {
            uint64_t n = scaled_round(m, s, -q);
            bool ok = true;
            if (n >= kPow10[17]) {
                // One digit too many: the exponent is k + 1.
                ok = s > 1;
                if (ok) {
                    ++k;
                    --s;
                    n = scaled_round(m, s, -q);
                }
            } else if (n <= kPow10[16]) {
                // Too few digits, or 16 digits that rounded up to 10^16:
                // with one more digit the value may stay below 10^17.
                ok = s < 22;
                if (ok) {
                    uint64_t more = scaled_round(m, s + 1, -q);
                    if (more < kPow10[17]) {
                        n = more;
                        --k;
                    }
                }
            }
            if (ok && n == kPow10[17]) { n = kPow10[16]; ++k; } // rounded up to a new digit
            if (ok && n >= kPow10[16] && n < kPow10[17]) {
                exp10 = k;
                return n;
            }
        }
    }
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 16);
    // "d.dddddddddddddddde[+-]xx"
    uint64_t n = static_cast<uint64_t>(sci[0] - '0');
    for (int i = 2; i < 18; ++i) n = n * 10 + static_cast<uint64_t>(sci[i] - '0');
    int e = 0;
    for (const char* p = sci + 20; p < res.ptr; ++p) e = e * 10 + (*p - '0');
    exp10 = sci[19] == '-' ? -e : e;
    return n;
}

void Digits17Of(double a, char digits[17], int& exp10) {
    uint64_t n = Decimal17(a, exp10);
    write_digits(static_cast<uint32_t>(n / 100000000U), digits, 9);
    write_digits(static_cast<uint32_t>(n % 100000000U), digits + 9, 8);
}

namespace {
// value:width:decimals when |value| * 10^decimals < 1e9 and its fraction is
// not within 1e-5 of one half: then the 17-digit rounding and the run time's
// rule cannot change the result of rounding the double product.
inline bool append_real_fast(std::string& out, double value, int width, int decimals) {
    static const double p10[9] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (static_cast<unsigned>(decimals) > 8) return false;
    const double y = std::fabs(value) * p10[decimals];
    if (!(y < 1e9)) return false;
    const double f = std::floor(y);
    const double frac = y - f;
    if (std::fabs(frac - 0.5) < 1e-5) return false;
    uint32_t kept = static_cast<uint32_t>(f) + (frac > 0.5 ? 1u : 0u);
    char d[16];
    char* p = d + 16;
    int nd = 0;
    do { *--p = static_cast<char>('0' + kept % 10); kept /= 10; ++nd; } while (kept != 0);
    while (nd < decimals + 1) { *--p = '0'; ++nd; }
    const bool neg = value < 0;
    const int len = nd + (decimals > 0) + (neg ? 1 : 0);
    const int blanks = width > len ? width - len : 0;
    if (blanks + len > 40) return false;
    char buf[40];
    char* o = buf;
    for (int i = 0; i < blanks; ++i) *o++ = ' ';
    if (neg) *o++ = '-';
    const int int_len = nd - decimals;
    for (int i = 0; i < int_len; ++i) *o++ = p[i];
    if (decimals > 0) { *o++ = '.'; for (int i = 0; i < decimals; ++i) *o++ = p[int_len + i]; }
    out.append(buf, static_cast<std::size_t>(o - buf));
    return true;
}
} // namespace

void AppendReal(std::string& out, double value, int width, int decimals) {
    if (std::isfinite(value) && append_real_fast(out, value, width, decimals)) return;
    if (!std::isfinite(value)) CheckFinite(value);
    if (decimals < 0) decimals = 0;
    // |value| × 10^decimals rounded by the run time's rule, as the digits of
    // `kept` followed by `zeros` zeros.
    uint64_t kept = 0;
    long zeros = 0;
    if (value != 0.0) {
        int exp = 0;
        const uint64_t n = Decimal17(std::fabs(value), exp);
        const long keep = static_cast<long>(exp) + 1 + decimals; // digits of n kept
        if (keep >= 17) {
            kept = n;
            zeros = keep - 17;
        } else if (keep >= 0) {
            // The dropped digits: the last `len` digits of n.
            const int len = static_cast<int>(17 - keep);
            const uint64_t p = kPow10[len];
            const uint64_t dropped = n % p;
            kept = n / p;
            bool up = dropped >= 5 * kPow10[len - 1];
            // ... or a 4, then one or more 9s, then an 8 or a 9, then a digit.
            if (!up && len >= 4 && dropped / 100 == 5 * kPow10[len - 3] - 1 &&
                (dropped / 10) % 10 >= 8)
                up = true;
            if (up) ++kept;
        }
        // keep < 0: the first dropped digit is a zero; nothing is kept.
    }
    char kept_digits[24];
    int kept_len = 0;
    if (kept != 0) {
        kept_len = 1;
        while (kept_len < 20 && kept >= kPow10[kept_len]) ++kept_len;
        write_digits64(kept, kept_digits, kept_len);
    } else {
        zeros = 0;
    }
    // The digits are kept_digits then `zeros` zeros; with fewer than
    // decimals + 1 of them the number is "0." and leading zeros.
    const long digits_len = kept_len + zeros;
    const bool below_one = digits_len < decimals + 1;
    const long total_digits = below_one ? decimals + 1 : digits_len;
    const bool negative = value < 0;
    const long len = (negative ? 1 : 0) + total_digits + (decimals > 0 ? 1 : 0);
    const long blanks = width > len ? width - len : 0;
    // Short fields are built on the stack and appended in one go.
    char small[64];
    std::string large;
    const std::size_t size = static_cast<std::size_t>(blanks + len);
    char* const start = size <= sizeof small ? small : (large.resize(size), large.data());
    char* p = start;
    if (blanks > 0) {
        std::memset(p, ' ', static_cast<std::size_t>(blanks));
        p += blanks;
    }
    if (negative) *p++ = '-';
    if (below_one) {
        *p++ = '0';
        if (decimals > 0) {
            *p++ = '.';
            const long lead = decimals - digits_len;
            std::memset(p, '0', static_cast<std::size_t>(lead));
            p += lead;
            std::memcpy(p, kept_digits, static_cast<std::size_t>(kept_len));
            p += kept_len;
            std::memset(p, '0', static_cast<std::size_t>(zeros));
        }
    } else if (zeros == 0) {
        const long int_len = kept_len - decimals;
        std::memcpy(p, kept_digits, static_cast<std::size_t>(int_len));
        p += int_len;
        if (decimals > 0) {
            *p++ = '.';
            std::memcpy(p, kept_digits + int_len, static_cast<std::size_t>(decimals));
        }
    } else {
        // A large value: 17 digits, zeros, and the point among the zeros
        // or at their end.
        const long int_len = digits_len - decimals;
        for (long i = 0; i < digits_len; ++i) {
            if (i == int_len) *p++ = '.';
            *p++ = i < kept_len ? kept_digits[i] : '0';
        }
    }
    out.append(start, size);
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
