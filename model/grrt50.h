// The daily model of one year: thaw depth, snowpack, soil water balance,
// temperature and moisture growth rates, growth season and the daily table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/state.h"
#include "model/types.h"
#include "rtl/textfile.h"

namespace tolvik {

// Trapezoid response of X over the break points A1..A4, clamped to 0..1.
void TFUNC_PRO(double X, double A1, double A2, double A3, double A4, double& TFUNC);
// The smaller of A and B (A when A < B, else B).
double MIN1(double A, double B);

// What the yearly driver hands to GRRT50 for one year (the arguments passed by
// value). The routine works on its own copies: nothing here is changed.
struct GRRT50_INPUT {
    ARRAY366 TEM;                 // daily temperature (P[6] is added inside)
    ARRAY366 PRE;                 // daily precipitation
    int32_t NU = 0;               // days of the year before model day 1
    int32_t M = 0;                // number of model days, 1..366
    INTEGER20 K;                  // K[1] soil melting, K[4] snow, K[9] days of the running sum
    ARRAY30 P;                    // parameter vector
    REAL20 PC;                    // PC[1]: critical growth rate
    ARRAY366 DL;                  // relative insolation from DAYLENGTH
    std::string RESULT_FILE;      // path of the daily table
    int RESULT_FD = -1;           // the daily table as the run holds it open, written
                                  // through whatever its name leads to; -1: by its name
    int32_t YEAR = 0;             // calendar year, printed in every row
    int32_t GRRT_CHECK = 0;       // 0: create the daily table; otherwise append
    double TOTAL_PRECIN = 0;      // precipitation carried from the previous year
};

// The year's results (the arguments passed by reference).
struct GRRT50_OUTPUT {
    double GR_MIDDLE = 0;         // seasonal growth sum (PC1_TB when no season end)
    int32_t BEG_GR1 = 0;          // first day of the growth season (0 if none)
    int32_t END_GR1 = 0;          // last day of the growth season (0 if none)
    int32_t BEG_GR2 = 0;          // always 0
    int32_t END_GR2 = 0;          // always 0
    double PINIM = 0;             // soil moisture at the start of day M
    double PINIM_OUT = 0;         // soil moisture at the start of the season's last day (0 without one)
    double GROWTH_RATE = 0;       // cumulative growth rate on the season's last day
    double TOTAL_PRECOUT = 0;     // precipitation from the season's last day to day M
    int32_t BEGDEP = 0;           // equals BEG_GR1
    int32_t ENDDEP = 0;           // equals END_GR1 on return
    double TEMTMIN = 0;           // running temperature sum on DAYTMIN
    double TEMTBEG = 0;           // running temperature sum on the season's first day
    int32_t DAYTMIN = 0;          // first day whose running sum exceeds K[9] * P[1]
    int32_t TEMP_LIMIT = 0;       // season days limited by temperature
    int32_t PREC_LIMIT = 0;       // season days limited by soil moisture
    int32_t BOTH_LIMIT = 0;       // season days with both rates equal
};

// Every per-day series of one year, cell I belonging to model day I. Cells
// after day M hold what the computation leaves there: TEM and PRE as given
// (TEM with P[6] added), DL as given, every other series 0 and LIMIT_FACTOR
// empty.
struct GRRT50_DAYS {
    ARRAY366 TEM, PRE, DL, DEP, TOTAL_TEMP, GRTEMP, MOISTURE, SM_DOUBLE, GR_DOUBLE, SNOW, K6, XM, TR, SMOIST,
        CUMULITIVE_RATE;
    Array1<std::string_view, 366> LIMIT_FACTOR; // "temp", "prec" or "both"
};

// One year computed: its days and its results.
struct GRRT50_YEAR {
    int32_t M = 0;                // number of model days
    GRRT50_DAYS days;
    int32_t DAYTMIN = 0;          // first day whose running sum exceeds K[9] * P[1] (0 if none)
    double TEMTMIN = 0;           // running temperature sum on DAYTMIN
    int32_t BEG_GR1 = 0;          // first day of the growth season, BEGDEP (0 if none)
    double TEMTBEG = 0;           // running temperature sum on the season's first day
    int32_t ENDDEP = 0;           // the season end the day loop accepted (0 if it accepted none)
    int32_t END_GR1 = 0;          // last day of the growth season: the accepted end, else the last
                                  // withdrawn one, else 0
    double PINIM = 0;             // soil moisture at the start of day M
    double SNOW_END = 0;          // snowpack at the start of day M (the next year's P[23])
    double PINIM_OUT = 0;         // soil moisture at the start of the season's last day (0 without one)
    double TOTAL_PRECOUT = 0;     // precipitation from the season's last day to day M
    double GR_MIDDLE = 0;         // seasonal growth sum; PC1_TB when the season has no last day
    int32_t I_INDEX = 0;          // number of season days
    int32_t TEMP_LIMIT = 0;       // season days limited by temperature
    int32_t PREC_LIMIT = 0;       // season days limited by soil moisture
    int32_t BOTH_LIMIT = 0;       // season days with both rates equal
    double GROWTH_RATE = 0;       // cumulative growth rate on the season's last day (0 without one)
};

// The daily model of one year over plain values: reads TEM, PRE, M, K, P, PC,
// DL and TOTAL_PRECIN of in (nothing else) and PC1_TB, the season sum of a
// year whose season has no last day. Touches nothing else, writes nothing.
// Raises rtl::Exception when M is not 1 to 366, and the floating-point error
// (division by zero, invalid operation, overflow) of any step of the year:
// from finite inputs it returns only finite values.
GRRT50_YEAR ComputeYear(const GRRT50_INPUT& in, double PC1_TB);

// The daily table's header line (127 characters, without the line end).
extern const char* const DAILY_TABLE_HEADER;

// The rows of a year in the daily table, each ending in CR LF: the calendar
// YEAR and the day of the year NU + I in every row, and Tbeg (P[22]) in
// every row's Tbeg column.
std::string DailyTableRows(const GRRT50_YEAR& year, int32_t YEAR, int32_t NU, double Tbeg);

// Opens the daily table (RESULT_FILE, or the file the run holds on
// RESULT_FD) for a year's rows, every operation checked (a failure raises
// rtl::EInOutError): created afresh with its header line for the first year
// of a run (GRRT_CHECK 0), else opened for appending.
void OpenDailyTable(rtl::TextFile& table, const GRRT50_INPUT& in);

// The daily model of one year as the yearly driver runs it: ComputeYear,
// then the run sums, the daily table and the results. Adds the day's growth
// rates into GR (the driver's run sum) and into s.GRW and s.GRT, sets
// s.P_RES[23] to the snowpack at the start of day M, reads s.PC1_TB, and also
// stores BEG_GR1, END_GR1, BEG_GR2 and END_GR2 into the state's variables of
// those names. A floating-point error of the year or of its run sums is
// raised before anything of the year is written or stored. The results of
// the days (season start and end, PINIM, P_RES[23], ...) are stored before
// the daily table is opened; when opening or writing it fails
// (rtl::EInOutError), GR_MIDDLE and TOTAL_PRECOUT hold their start value 0,
// and GR, GRW, GRT, GROWTH_RATE, PINIM_OUT and the limit counts are
// untouched. The table is closed last. When days is given it receives every
// series.
void GRRT50(ModelState& s, const GRRT50_INPUT& in, ARRAY366& GR, GRRT50_OUTPUT& out,
            GRRT50_DAYS* days = nullptr);

} // namespace tolvik
