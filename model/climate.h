// Climate input: climate file names, leap years and one year's daily
// temperature and precipitation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/state.h"
#include "model/types.h"

namespace rtl { class TextFile; }

namespace tolvik {

// Blank-separated fields of a text file, read across line ends: a field is a
// run of characters up to the next blank, tab or line end (any other control
// character belongs to the field). Used by the climate and chronology readers.
class FieldReader {
public:
    explicit FieldReader(rtl::TextFile& file) : file_(file) {}
    // The next field, from this line or a later one; false at the end of the file.
    bool next(std::string_view& field);
    // Drops the rest of the line holding the last field.
    void skip_line() { have_line_ = false; }

private:
    rtl::TextFile& file_;
    std::string line_;
    std::size_t pos_ = 0;
    bool have_line_ = false;
};

// Splits a climate file name into its folder PATHCLI (up to and including the
// last "/" or "\", empty when none) and its stem FILECLI (the file name less
// its last four characters).
void NOOF(const std::string& PATH, std::string& PATHCLI, std::string& FILECLI);

// Sets s.LEAP_YEAR to 366 or 365 from the four characters before the name's
// last four (the year before ".cli"). Raises rtl::EConvertError when they are
// not an integer.
void L_Y(ModelState& s, const std::string& YEAR_STR);

// The name of year Y's climate file: PATHCLI + AREANAME + Y + ".cli", the
// folder's separators written as "/".
std::string CLIMATE_FILE_NAME(const std::string& PATHCLI, const std::string& AREANAME, int32_t Y);

// First and last usable day of a daily series of s.LEAP_YEAR days (a value
// below -900 is missing). M1 is 0 when no day is usable.
void INTPOL(const ModelState& s, const ARRAY366& X, int32_t& M1, int32_t& M2);

// Reads one year's climate file into TEMP and PREC (cells 1..LEAP_YEAR),
// replaces missing values, scales from tenths and, when CORRECTION is true,
// applies P[26]..P[29] to cells 1..M (the console passes false: only a
// precipitation of 0 or less is set to 0). Sets M and NU. Returns false when
// the year has no usable day (M and NU are then 0, TEMP and PREC keep what
// they held): the driver skips such a year like one whose file is missing.
// Cell 366 of a 365-day year keeps what it held. Raises rtl::EConvertError for a name
// without a year, rtl::EInOutError when the file cannot be closed (it was not
// open), and the floating-point error when the correction overflows.
bool INPCLI(ModelState& s, const std::string& CLIMFILE, const ARRAY30& P, ARRAY366& TEMP, ARRAY366& PREC,
            int32_t& M, int32_t& NU, bool CORRECTION = true);

} // namespace tolvik
