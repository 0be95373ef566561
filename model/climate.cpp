#include "model/climate.h"

#include <cmath>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/fpu.h"
#include "rtl/textfile.h"

namespace tolvik {

namespace {
constexpr std::size_t WHOLE_LINE = 1u << 20;
constexpr double MISSING = -9999;
} // namespace

bool FieldReader::next(std::string_view& field) {
    for (;;) {
        if (have_line_) {
            while (pos_ < line_.size() && rtl::IsNumberSeparator(line_[pos_])) ++pos_;
            if (pos_ < line_.size()) {
                std::size_t end = pos_;
                while (end < line_.size() && !rtl::IsNumberSeparator(line_[end])) ++end;
                field = std::string_view(line_).substr(pos_, end - pos_);
                pos_ = end;
                return true;
            }
            have_line_ = false;
        }
        if (file_.Eof()) return false;
        line_ = file_.ReadStr(WHOLE_LINE);
        file_.ReadLn();
        pos_ = 0;
        have_line_ = true;
    }
}

void NOOF(const std::string& PATH, std::string& PATHCLI, std::string& FILECLI) {
    const std::size_t slash = PATH.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? PATH : PATH.substr(slash + 1);
    PATHCLI = slash == std::string::npos ? std::string() : PATH.substr(0, slash + 1);
    FILECLI = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

void L_Y(ModelState& s, const std::string& YEAR_STR) {
    // Positions length - 7 to length - 4 (from 1): the year before ".cli".
    const long len = static_cast<long>(YEAR_STR.size());
    long first = len - 7, last = len - 4;
    if (first < 1) first = 1;
    std::string year_text;
    if (last >= first) year_text = YEAR_STR.substr(static_cast<std::size_t>(first - 1),
                                                   static_cast<std::size_t>(last - first + 1));
    const int32_t year = rtl::StrToInt(year_text);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    s.LEAP_YEAR = leap ? 366 : 365;
}

std::string CLIMATE_FILE_NAME(const std::string& PATHCLI, const std::string& AREANAME, int32_t Y) {
    // The folder may have been written with "\" (a name typed on Windows);
    // the names we build use "/".
    std::string folder = PATHCLI;
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder + AREANAME + rtl::IntToStr(Y) + ".cli";
}

void INTPOL(const ModelState& s, const ARRAY366& X, int32_t& M1, int32_t& M2) {
    const int32_t LY = s.LEAP_YEAR;
    M2 = LY;
    M1 = 0;
    for (int I = 1; I <= LY; ++I) {
        if (X[I] >= -900) {
            M1 = I;
            break;
        }
    }
    if (M1 == 0 || M1 == LY) return; // no usable day; or the usable day is the last one
    if (X[M1 + 1] >= -900) return;   // the day after the first usable day is usable
    // The day after M1 is missing: the span ends at the first usable day
    // after the gap, when there is one before the year's last day.
    int32_t J = 0;
    for (int I = M1 + 2; I <= LY; ++I) {
        if (X[I] >= -900) {
            J = I;
            break;
        }
    }
    if (J != 0 && J < LY) {
        M2 = J;
    } else if (X[LY] > -900 || LY - M1 <= 11) {
        M2 = LY;
    } else {
        M2 = M1;
    }
}

namespace {

// Reads LY days of a climate file into TEMP and PREC, one line per day:
// day, month, year, precipitation, temperature. A field that is not a
// number of its kind leaves its value missing; the day still ends at the
// end of its own line. Past the end of the file every value is 0. The reads
// are unchecked and an error of a day is dropped; the close is checked, so
// a file that could not be opened raises the input/output error there.
void ReadClimateDays(const std::string& CLIMFILE, int32_t LY, ARRAY366& TEMP, ARRAY366& PREC) {
    rtl::TextFile f;
    f.Assign(CLIMFILE);
    f.set_checked(false);
    f.Reset();
    FieldReader fields(f);
    std::string_view field;
    for (int I = 1; I <= LY; ++I) {
        PREC[I] = 0;
        TEMP[I] = 0;
        for (int k = 0; k < 5; ++k) {
            if (!fields.next(field)) break;
            if (k < 3) continue; // day, month and year play no part
            double v = 0;
            if (!rtl::ParseRealText(field, v) || !std::isfinite(v)) v = MISSING;
            (k == 3 ? PREC[I] : TEMP[I]) = v;
        }
        fields.skip_line();
        rtl::IOResult(); // an error of this day is dropped
    }
    f.set_checked(true);
    f.Close();
}

// Missing values, in day order, each replacement using those before it: a
// temperature becomes the mean of the two days before (day 1 takes the
// first temperature of the year that is there, day 2 that of day 1), a
// precipitation becomes 0.
void ReplaceMissingValues(int32_t LY, ARRAY366& TEMP, ARRAY366& PREC) {
    for (int I = 1; I <= LY; ++I) {
        if (TEMP[I] == MISSING) {
            if (I == 1) {
                for (int J = 2; J <= LY; ++J) {
                    if (TEMP[J] != MISSING) {
                        TEMP[1] = TEMP[J];
                        break;
                    }
                }
            } else if (I == 2) {
                TEMP[2] = TEMP[1];
            } else {
                TEMP[I] = (TEMP[I - 1] + TEMP[I - 2]) * 0.5;
            }
        }
        if (PREC[I] == MISSING) PREC[I] = 0;
    }
}

// Both series from tenths.
void FromTenths(int32_t LY, ARRAY366& TEMP, ARRAY366& PREC) {
    for (int I = 1; I <= LY; ++I) TEMP[I] = TEMP[I] / 10;
    for (int I = 1; I <= LY; ++I) PREC[I] = PREC[I] / 10;
}

// The climate correction of cells 1..M (the cells are not moved), when
// CORRECTION is true: temperature times P[26] plus P[27], precipitation
// times P[28] plus P[29]. Corrected or not, a precipitation of 0 or less
// becomes 0.
void CorrectClimate(int32_t M, const ARRAY30& P, bool CORRECTION, ARRAY366& TEMP, ARRAY366& PREC) {
    for (int I = 1; I <= M; ++I) {
        if (CORRECTION) {
            TEMP[I] = P[26] * TEMP[I] + P[27];
            PREC[I] = P[28] * PREC[I] + P[29];
        }
        if (PREC[I] <= 0) PREC[I] = 0;
    }
}

} // namespace

bool INPCLI(ModelState& s, const std::string& CLIMFILE, const ARRAY30& P, ARRAY366& TEMP_RESULT,
            ARRAY366& PREC_RESULT, int32_t& M, int32_t& NU, bool CORRECTION) {
    // The year is prepared in copies and handed over only when it has a
    // usable day: a year without one leaves the caller's series as they were,
    // like a year whose file is missing (cell 366 of a later 365-day year
    // still holds what the last computed year left there).
    ARRAY366 TEMP = TEMP_RESULT, PREC = PREC_RESULT;

    L_Y(s, CLIMFILE);
    const int32_t LY = s.LEAP_YEAR;
    ReadClimateDays(CLIMFILE, LY, TEMP, PREC);

    rtl::ClearFPErrors(TEMP, PREC, P);
    ReplaceMissingValues(LY, TEMP, PREC);
    FromTenths(LY, TEMP, PREC);
    int32_t M11 = 0, M12 = 0;
    INTPOL(s, TEMP, M11, M12); // the usable span of days
    if (M11 == 0) {
        M = 0;
        NU = 0;
        rtl::CheckFPErrors(TEMP, PREC);
        return false;
    }
    M = M12 - M11 + 1;
    NU = M11 - 1;
    CorrectClimate(M, P, CORRECTION, TEMP, PREC);
    rtl::CheckFPErrors(TEMP, PREC);
    TEMP_RESULT = TEMP;
    PREC_RESULT = PREC;
    return true;
}

} // namespace tolvik
