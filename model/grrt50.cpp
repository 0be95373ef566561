#include "model/grrt50.h"

#include <cmath>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/fpu.h"

namespace tolvik {

const char* const DAILY_TABLE_HEADER =
    "year   t    Tem      Prec    sm     f(pre) tran   Dep     Gr       Grw       GrT    Solar   Cumul  "
    "Total_temp Tbeg limit.factor";

void TFUNC_PRO(double X, double A1, double A2, double A3, double A4, double& TFUNC) {
    TFUNC = 0;
    if (X <= A1 || X >= A4) TFUNC = 0;
    if (A1 < X && X <= A2) TFUNC = (X - A1) / (A2 - A1);
    if (A2 < X && X <= A3) TFUNC = 1;
    if (A3 < X && X < A4) TFUNC = (A4 - X) / (A4 - A3);
    if (TFUNC <= 0) TFUNC = 0;
    if (TFUNC > 1) TFUNC = 1;
}

double MIN1(double A, double B) { return A < B ? A : B; }

namespace {

// Division that stops with the run time's floating-point error where the
// hardware would only set a flag: x / 0 is a division by zero, 0 / 0 an
// invalid operation.
inline double fdiv(double a, double b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a)) throw rtl::EInvalidOp();
        throw rtl::EDivByZero();
    }
    return a / b;
}

constexpr std::string_view LIMIT_TEMP = "temp"; // temperature limits the day's growth
constexpr std::string_view LIMIT_PREC = "prec"; // soil moisture limits it
constexpr std::string_view LIMIT_BOTH = "both"; // both rates are equal

// The steps of a year, in the order the model takes them. Every sum is
// formed from 0 by adding in day order.

// The day's temperature with P[6] added, on all 366 cells.
void ShiftTemperature(double P6, ARRAY366& TEM) {
    for (int I = 1; I <= 366; ++I) TEM[I] = TEM[I] + P6;
}

// Depth of thawed soil. Without soil melting (K[1] 0) the soil is P[13] deep
// on every day. With it, the first 11-day window whose temperature sum
// reaches P[7] ends the frozen days; from the day after, each day's depth
// follows from the day before's depth and temperature, between 0 and P[13].
// Only windows within the 366 cells are searched; when none reaches P[7] the
// soil stays frozen all year. With P[7] <= 0 nothing is frozen: day 1 has
// depth 0 and the recurrence starts on day 2.
void ThawDepth(int32_t K1, const ARRAY30& P, int M, const ARRAY366& TEM, ARRAY366& DEP) {
    if (K1 == 0) {
        for (int I = 1; I <= M; ++I) DEP[I] = P[13];
        return;
    }
    int MM = 0;
    bool frozen_all_year = false;
    if (P[7] > 0) {
        frozen_all_year = true;
        for (int I = 1; I + 10 <= 366; ++I) {
            double SUMTEMP = 0;
            for (int J = I; J <= I + 10; ++J) SUMTEMP += TEM[J];
            if (!(SUMTEMP < P[7])) {
                MM = I + 10;
                frozen_all_year = false;
                break;
            }
        }
    } else {
        MM = 1;
    }
    if (frozen_all_year) {
        for (int I = 1; I <= M; ++I) DEP[I] = 0;
        return;
    }
    for (int I = 1; I <= MM; ++I) DEP[I] = 0;
    for (int I = MM + 1; I <= M; ++I) {
        double d = std::exp(-1.0 * P[9] * DEP[I - 1]) * (P[8] * TEM[I - 1]) + DEP[I - 1];
        if (d <= 0) d = 0;
        if (d > P[13]) d = P[13];
        DEP[I] = d;
    }
}

// Sum of the temperatures of the K[9] days ending on each day, formed afresh
// each day; days before day K[9] keep 0.
void RunningTemperatureSum(int32_t K9, int M, const ARRAY366& TEM, ARRAY366& TOTAL_TEMP) {
    if (K9 < 1) return;
    for (int I = K9; I <= M; ++I) {
        double sum = 0;
        for (int J = I - K9 + 1; J <= I; ++J) sum += TEM[J];
        TOTAL_TEMP[I] = sum;
    }
}

// The first day whose running sum exceeds K[9] * P[1], and that sum.
void FirstWarmDay(int32_t K9, double P1, int M, const ARRAY366& TOTAL_TEMP, GRRT50_YEAR& year) {
    const double warm = static_cast<double>(K9) * P1;
    for (int I = 1; I <= M; ++I) {
        if (TOTAL_TEMP[I] > warm) {
            year.DAYTMIN = I;
            year.TEMTMIN = TOTAL_TEMP[I];
            return;
        }
    }
}

// The growth season starts on the first day whose running sum exceeds P[22]
// and whose temperature exceeds P[1].
void SeasonStart(const ARRAY30& P, int M, const GRRT50_DAYS& d, GRRT50_YEAR& year) {
    for (int I = 1; I <= M; ++I) {
        if (d.TOTAL_TEMP[I] > P[22] && d.TEM[I] > P[1]) {
            year.BEG_GR1 = I;
            year.TEMTBEG = d.TOTAL_TEMP[I];
            return;
        }
    }
}

// The precipitation before the season start, with what the year before
// carried over, replaces the precipitation of the day before the start.
void WinterLump(double TOTAL_PRECIN, int32_t BEGDEP, ARRAY366& PRE) {
    double TOTAL_PREC = TOTAL_PRECIN;
    for (int I = 1; I <= BEGDEP - 1; ++I) TOTAL_PREC += PRE[I];
    if (BEGDEP >= 2) PRE[BEGDEP - 1] = 0.6 * TOTAL_PREC;
}

// The temperature response of every day.
void TemperatureResponse(const ARRAY30& P, int M, const ARRAY366& TEM, ARRAY366& GRTEMP) {
    for (int I = 1; I <= M; ++I) TFUNC_PRO(TEM[I], P[1], P[2], P[3], P[4], GRTEMP[I]);
}

// The moisture response of a day's soil moisture, at most 1.
double MoistureResponse(double MOISTURE, const ARRAY30& P) {
    double TRW;
    TFUNC_PRO(MOISTURE, P[17], P[18], P[19], P[5], TRW);
    if (TRW > 1) TRW = 1;
    return TRW;
}

// The thawed share of the root depth; 1 without soil melting.
double ThawFraction(int32_t K1, double DEP, double P13) { return K1 == 1 ? fdiv(DEP, P13) : 1; }

// The day's relative insolation scaled by the solar coefficient P[31].
double InsolationFactor(double DL, double P31) { return DL * P31; }

// The day's growth rate: the smaller of the two responses times the
// insolation factor.
double GrowthRate(double GRTEMP, double SM_DOUBLE, double DL) { return MIN1(GRTEMP, SM_DOUBLE) * DL; }

// The season's last day is the first of two days in a row whose growth
// rates are below the critical rate VCR, the second at least 15 days after
// the start. Such an end is withdrawn when the running sum of that second day
// or of a later one reaches P[22]; the test then fires again on later days,
// each firing moving END_GR1. Once an end is accepted (ENDDEP not 0) the
// test no longer fires.
void SeasonEnd(int I, int M, double VCR, double P22, const GRRT50_DAYS& d, GRRT50_YEAR& year) {
    if (I > year.BEG_GR1 + 14 && d.GR_DOUBLE[I] < VCR && d.GR_DOUBLE[I - 1] < VCR && year.ENDDEP == 0) {
        year.ENDDEP = I - 1;
        year.END_GR1 = I - 1;
        for (int J = I; J <= M; ++J) {
            if (d.TOTAL_TEMP[J] >= P22) {
                year.ENDDEP = 0;
                break;
            }
        }
    }
}

double Transpiration(double TEM, double GR_DOUBLE, const ARRAY30& P) {
    return std::exp(TEM * P[15]) * (GR_DOUBLE * P[14]);
}

// The snowpack of the next day; returns the day's melt. At or below P[25] the
// day's precipitation falls as snow; above it the snow melts by one unit per
// degree, at most the snow there was. Without the snow model (K[4] 0) nothing
// melts and the snowpack is not touched.
double Snowpack(int I, int32_t K4, double P25, GRRT50_DAYS& d) {
    double XMELT = 0;
    if (K4 != 0) {
        double PRSNOW;
        if (d.TEM[I] <= P25) {
            PRSNOW = d.PRE[I];
            XMELT = 0;
        } else {
            PRSNOW = 0;
            XMELT = (d.TEM[I] - P25) * 1.0;
        }
        d.SNOW[I + 1] = d.SNOW[I] - XMELT + PRSNOW;
        if (d.SNOW[I + 1] <= 0) {
            d.SNOW[I + 1] = 0;
            XMELT = d.SNOW[I] + PRSNOW;
        }
    }
    return XMELT;
}

// Water entering the soil, each capped at P[11]: the share P[16] of the
// whole day's precipitation (snow days included), and the melt.
void Inflow(int I, double XMELT, const ARRAY30& P, GRRT50_DAYS& d) {
    d.K6[I] = MIN1(P[16] * d.PRE[I], P[11]);
    d.XM[I] = MIN1(XMELT, P[11]);
}

// Soil water at the end of the day: the water there was, inflow and melt in,
// transpiration and drainage out; never below 0.
void WaterBalance(int I, double P21, GRRT50_DAYS& d) {
    double w = d.DEP[I] * d.MOISTURE[I] + d.K6[I] - d.TR[I] + d.XM[I] - d.DEP[I] * d.MOISTURE[I] * P21;
    if (w <= 0) w = 0;
    d.SMOIST[I] = w;
}

// The next day's soil moisture: the day's soil water over the next day's
// depth (held while the soil of the day or of the next day is frozen), held
// before the day before the season start and after the accepted end, then
// capped at P[5] and floored at P[17].
void NextDayMoisture(int I, int32_t K1, const ARRAY30& P, const GRRT50_YEAR& year, GRRT50_DAYS& d) {
    if (K1 == 1) {
        if (d.DEP[I + 1] > 0 && d.DEP[I] > 0)
            d.MOISTURE[I + 1] = d.SMOIST[I] / d.DEP[I + 1];
        else
            d.MOISTURE[I + 1] = d.MOISTURE[I];
    }
    if (K1 == 0) d.MOISTURE[I + 1] = fdiv(d.SMOIST[I], d.DEP[I + 1]);
    if (I < year.BEG_GR1 - 1) d.MOISTURE[I + 1] = d.MOISTURE[I];
    if (year.ENDDEP != 0 && I > year.ENDDEP) d.MOISTURE[I + 1] = d.MOISTURE[I];
    if (d.MOISTURE[I + 1] >= P[5]) d.MOISTURE[I + 1] = P[5];
    if (d.MOISTURE[I + 1] <= P[17]) d.MOISTURE[I + 1] = P[17];
}

// The last day has no snow, melt, balance or next day. Its moisture rate is
// the bare moisture response, or in a year of 365 or 366 days the rate of
// the day before; its insolation is not scaled by the solar coefficient.
void LastDay(int M, const ARRAY30& P, GRRT50_DAYS& d) {
    d.SM_DOUBLE[M] = MoistureResponse(d.MOISTURE[M], P);
    if (M == 365 || M == 366) d.SM_DOUBLE[M] = d.SM_DOUBLE[M - 1];
    d.K6[M] = MIN1(P[16] * d.PRE[M], P[11]);
    d.GR_DOUBLE[M] = GrowthRate(d.GRTEMP[M], d.SM_DOUBLE[M], d.DL[M]);
    d.TR[M] = Transpiration(d.TEM[M], d.GR_DOUBLE[M], P);
}

// Growth accumulated from the season start (day 1 without one) to the
// season's last day; 0 outside.
void CumulativeRate(const GRRT50_YEAR& year, GRRT50_DAYS& d) {
    for (int I = year.BEG_GR1 >= 1 ? year.BEG_GR1 : 1; I <= year.END_GR1; ++I)
        d.CUMULITIVE_RATE[I] = (I >= 2 ? d.CUMULITIVE_RATE[I - 1] : 0.0) + d.GR_DOUBLE[I];
}

// The smaller response names what limits the day.
void LimitingFactor(int M, GRRT50_DAYS& d) {
    for (int I = 1; I <= M; ++I) {
        if (d.GRTEMP[I] > d.SM_DOUBLE[I])
            d.LIMIT_FACTOR[I] = LIMIT_PREC;
        else if (d.GRTEMP[I] < d.SM_DOUBLE[I])
            d.LIMIT_FACTOR[I] = LIMIT_TEMP;
        else
            d.LIMIT_FACTOR[I] = LIMIT_BOTH;
    }
}

// Soil moisture on the season's last day, and the precipitation from that
// day (from day 1 without one) to day M, which the next year carries in.
void SeasonEndCarryOver(const GRRT50_DAYS& d, GRRT50_YEAR& year) {
    year.PINIM_OUT = year.END_GR1 >= 1 ? d.MOISTURE[year.END_GR1] : 0.0;
    double TOTAL_PRECOUT = 0;
    for (int I = year.END_GR1 >= 1 ? year.END_GR1 : 1; I <= year.M; ++I) TOTAL_PRECOUT += d.PRE[I];
    year.TOTAL_PRECOUT = TOTAL_PRECOUT;
}

// The growth summed over the season's days, their number and how many of
// them each factor limited. A season without a last day has no days; its
// sum is then PC1_TB.
void SeasonSum(double PC1_TB, const GRRT50_DAYS& d, GRRT50_YEAR& year) {
    double GR_MIDDLE = 0;
    int32_t I_INDEX = 0, TEMP_LIMIT = 0, PREC_LIMIT = 0, BOTH_LIMIT = 0;
    for (int I = 1; I <= year.M; ++I) {
        if (year.BEG_GR1 <= I && I <= year.END_GR1) {
            GR_MIDDLE += d.GR_DOUBLE[I];
            ++I_INDEX;
            if (d.LIMIT_FACTOR[I] == LIMIT_TEMP)
                ++TEMP_LIMIT;
            else if (d.LIMIT_FACTOR[I] == LIMIT_PREC)
                ++PREC_LIMIT;
            else
                ++BOTH_LIMIT;
        }
    }
    year.GR_MIDDLE = I_INDEX == 0 ? PC1_TB : GR_MIDDLE;
    year.I_INDEX = I_INDEX;
    year.TEMP_LIMIT = TEMP_LIMIT;
    year.PREC_LIMIT = PREC_LIMIT;
    year.BOTH_LIMIT = BOTH_LIMIT;
    year.GROWTH_RATE = year.END_GR1 >= 1 ? d.CUMULITIVE_RATE[year.END_GR1] : 0.0;
}

} // namespace

GRRT50_YEAR ComputeYear(const GRRT50_INPUT& in, double PC1_TB) {
    const int M = in.M;
    if (M < 1 || M > 366) throw rtl::Exception("The daily model needs 1 to 366 days, not " + rtl::IntToStr(M));
    rtl::ClearFPErrors(in, PC1_TB);

    const INTEGER20& K = in.K;
    const ARRAY30& P = in.P;
    const double VCR = in.PC[1];

    GRRT50_YEAR year;
    year.M = M;
    GRRT50_DAYS& d = year.days;
    d.TEM = in.TEM;
    d.PRE = in.PRE;
    d.DL = in.DL;

    ShiftTemperature(P[6], d.TEM);
    ThawDepth(K[1], P, M, d.TEM, d.DEP);
    RunningTemperatureSum(K[9], M, d.TEM, d.TOTAL_TEMP);
    FirstWarmDay(K[9], P[1], M, d.TOTAL_TEMP, year);
    SeasonStart(P, M, d, year);
    WinterLump(in.TOTAL_PRECIN, year.BEG_GR1, d.PRE);
    TemperatureResponse(P, M, d.TEM, d.GRTEMP);

    // Day 1 starts with the soil moisture and snowpack of the parameters
    // (which the yearly driver carries from the year before). Day by day,
    // the day's growth rate, the season end test, then the water that sets
    // the next day's snowpack and soil moisture.
    d.MOISTURE[1] = P[10];
    d.SNOW[1] = P[23];
    for (int I = 1; I <= M - 1; ++I) {
        // The moisture growth rate: moisture response times thawed share.
        const double TRW = MoistureResponse(d.MOISTURE[I], P);
        const double TRD = ThawFraction(K[1], d.DEP[I], P[13]);
        d.SM_DOUBLE[I] = TRW * TRD;
        d.DL[I] = InsolationFactor(d.DL[I], P[31]);
        d.GR_DOUBLE[I] = GrowthRate(d.GRTEMP[I], d.SM_DOUBLE[I], d.DL[I]);
        SeasonEnd(I, M, VCR, P[22], d, year);
        d.TR[I] = Transpiration(d.TEM[I], d.GR_DOUBLE[I], P);
        const double XMELT = Snowpack(I, K[4], P[25], d);
        Inflow(I, XMELT, P, d);
        WaterBalance(I, P[21], d);
        NextDayMoisture(I, K[1], P, year, d);
    }
    LastDay(M, P, d);

    // Carried into the next year.
    year.PINIM = d.MOISTURE[M];
    year.SNOW_END = d.SNOW[M];
    CumulativeRate(year, d);
    LimitingFactor(M, d);
    SeasonEndCarryOver(d, year);
    SeasonSum(PC1_TB, d, year);

    rtl::CheckFPErrors(year);
    return year;
}

std::string DailyTableRows(const GRRT50_YEAR& year, int32_t YEAR, int32_t NU, double Tbeg) {
    const GRRT50_DAYS& d = year.days;
    std::string rows;
    rows.reserve(static_cast<std::size_t>(year.M) * 130);
    const std::string year_text = rtl::FormatInt(YEAR, 4);
    const std::string tbeg_text = rtl::FormatReal(Tbeg, 6, 0);
    for (int I = 1; I <= year.M; ++I) {
        rows += year_text;
        rtl::AppendInt(rows, static_cast<int64_t>(NU) + I, 4);
        rows += ' ';
        rtl::AppendReal(rows, d.TEM[I], 8, 2);
        rtl::AppendReal(rows, d.PRE[I], 8, 2);
        rtl::AppendReal(rows, d.MOISTURE[I], 8, 3);
        rtl::AppendReal(rows, d.K6[I], 8, 2);
        rtl::AppendReal(rows, d.TR[I], 6, 2);
        rtl::AppendReal(rows, d.DEP[I], 8, 2);
        rtl::AppendReal(rows, d.GR_DOUBLE[I], 8, 4);
        rows += ' ';
        rtl::AppendReal(rows, d.SM_DOUBLE[I], 8, 4);
        rows += ' ';
        rtl::AppendReal(rows, d.GRTEMP[I], 8, 4);
        rtl::AppendReal(rows, d.DL[I], 8, 2);
        rtl::AppendReal(rows, d.CUMULITIVE_RATE[I], 8, 2);
        rtl::AppendReal(rows, d.TOTAL_TEMP[I], 10, 2);
        rows += tbeg_text;
        rows += "    ";
        rows += d.LIMIT_FACTOR[I];
        rows += "\r\n";
    }
    return rows;
}

void OpenDailyTable(rtl::TextFile& table, const GRRT50_INPUT& in) {
    table.AssignHeld(in.RESULT_FILE, in.RESULT_FD);
    table.set_checked(true);
    if (in.GRRT_CHECK == 0) {
        table.Rewrite();
        table.Write(DAILY_TABLE_HEADER);
        table.WriteLn();
    } else {
        table.Append();
    }
}

void GRRT50(ModelState& s, const GRRT50_INPUT& in, ARRAY366& GR, GRRT50_OUTPUT& out, GRRT50_DAYS* days) {
    const GRRT50_YEAR year = ComputeYear(in, s.PC1_TB);

    // The run sums with this year added, formed now so that their overflow,
    // too, stops the year before anything of it is written or stored.
    ARRAY366 GR_NEW = GR, GRW_NEW = s.GRW, GRT_NEW = s.GRT;
    for (int I = 1; I <= year.M; ++I) {
        GR_NEW[I] = GR[I] + year.days.GR_DOUBLE[I];
        GRW_NEW[I] = s.GRW[I] + year.days.SM_DOUBLE[I];
        GRT_NEW[I] = s.GRT[I] + year.days.GRTEMP[I];
    }
    rtl::CheckFPErrors(GR_NEW, GRW_NEW, GRT_NEW);

    if (days) *days = year.days;

    // The season and the carry-outs of the days stand before the table is
    // written; the season's sums and the run sums follow it.
    out.GR_MIDDLE = 0;
    out.TEMTMIN = year.TEMTMIN;
    out.TEMTBEG = year.TEMTBEG;
    out.DAYTMIN = year.DAYTMIN;
    out.BEG_GR1 = year.BEG_GR1;
    out.END_GR1 = year.END_GR1;
    out.BEG_GR2 = 0;
    out.END_GR2 = 0;
    out.BEGDEP = year.BEG_GR1;
    out.ENDDEP = year.ENDDEP;
    out.TOTAL_PRECOUT = 0;
    out.PINIM = year.PINIM;
    s.P_RES[23] = year.SNOW_END;
    s.BEG_GR1 = year.BEG_GR1;
    s.END_GR1 = year.END_GR1;
    s.BEG_GR2 = 0;
    s.END_GR2 = 0;

    rtl::TextFile table;
    OpenDailyTable(table, in);
    table.Write(DailyTableRows(year, in.YEAR, in.NU, in.P[22]));

    GR = GR_NEW;
    s.GRW = GRW_NEW;
    s.GRT = GRT_NEW;
    out.ENDDEP = year.END_GR1;
    out.PINIM_OUT = year.PINIM_OUT;
    out.TOTAL_PRECOUT = year.TOTAL_PRECOUT;
    out.GR_MIDDLE = year.GR_MIDDLE;
    out.TEMP_LIMIT = year.TEMP_LIMIT;
    out.PREC_LIMIT = year.PREC_LIMIT;
    out.BOTH_LIMIT = year.BOTH_LIMIT;
    out.GROWTH_RATE = year.GROWTH_RATE;
    table.Close();
}

} // namespace tolvik
