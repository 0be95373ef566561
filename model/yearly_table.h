// The yearly table: one row per year computed, under the run's statistics.
#pragma once

#include <cstdint>
#include <string>

#include "model/statistics.h"
#include "model/types.h"

namespace tolvik {

// What a year's row shows besides the index columns, per year computed.
struct YearRecords {
    Array1<int32_t, 100> DAYTMIN;
    REAL100 TEMTMIN, TEMTBEG;
    Array1<int32_t, 100> BGROWTH1, EGROWTH1, DURGROWTH;
    REAL100 VCR;
    Array1<int32_t, 100> ANNUAL_TEMP_LIMIT, ANNUAL_PREC_LIMIT, ANNUAL_BOTH_LIMIT;
};

// Labels of the three statistic lines (desktop "  R = ", "  Glk = ",
// "  RMSE ="; console "   R   = ", "  Glk  = ", "  RMSE = ").
struct StatLineLabels {
    std::string r, glk, rmse;
};
extern const StatLineLabels kDesktopStatLabels;
extern const StatLineLabels kConsoleStatLabels;

// Season length: the number of days from the season's first to its last
// day, both included; from day 1 when the season has no first day; 0 when
// it has no last day.
int32_t SeasonLength(int32_t first_day, int32_t last_day);

struct YearlyTable {
    int32_t BEGYEAR = 0, ENDYEAR = 0;  // the requested years, line 1
    Statistic R, Glk, RMSE;
    int JJ1 = 0;                        // rows
    const INTEGER100* YEARS = nullptr;
    const REAL100* MODEL = nullptr;     // model index
    const REAL100* CRN = nullptr;       // chronology
    const REAL100* NMOD = nullptr;      // z-scores of the model index
    const REAL100* NCRN = nullptr;      // z-scores of the chronology
    const YearRecords* records = nullptr;
};

// The whole table as text, CR LF after every line.
std::string YearlyTableText(const YearlyTable& table, const StatLineLabels& labels);

// Creates (or empties) the file and writes the text, every operation
// checked: a failure raises rtl::EInOutError. Where the writer holds the
// file open (held_fd), that very file is emptied and written, whatever its
// name leads to now.
void WriteTextFile(const std::string& name, const std::string& text, int held_fd = -1);

} // namespace tolvik
