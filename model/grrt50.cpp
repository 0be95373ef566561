#include "model/grrt50.h"

#include <cmath>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/fpu.h"
#include "rtl/textfile.h"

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

enum Limit : char { LIMIT_TEMP = 't', LIMIT_PREC = 'p', LIMIT_BOTH = 'b' };

inline const char* limit_text(char c) {
    switch (c) {
    case LIMIT_TEMP: return "temp";
    case LIMIT_PREC: return "prec";
    default: return "both";
    }
}

} // namespace

void GRRT50(ModelState& s, const GRRT50_INPUT& in, ARRAY366& GR, GRRT50_OUTPUT& out, GRRT50_DAYS* days) {
    const int M = in.M;
    if (M < 1 || M > 366) throw rtl::Exception("The daily model needs 1 to 366 days, not " + rtl::IntToStr(M));
    const INTEGER20& K = in.K;
    const ARRAY30& P = in.P;

    rtl::ClearFPErrors();

    ARRAY366 TEM = in.TEM;
    ARRAY366 PRE = in.PRE;
    ARRAY366 DL = in.DL;
    ARRAY366 DEP, TOTAL_TEMP, GRTEMP, MOISTURE, SM_DOUBLE, GR_DOUBLE, SNOW, K6, XM, TR, SMOIST, CUMULITIVE_RATE;
    char LIMIT_FACTOR[367] = {};

    // 1. Start values.
    double TEMTMIN = 0, TEMTBEG = 0;
    int32_t DAYTMIN = 0;
    for (int I = 1; I <= 366; ++I) TEM[I] = TEM[I] + P[6];

    // 2. Thaw depth.
    if (K[1] == 0) {
        for (int I = 1; I <= M; ++I) DEP[I] = P[13];
    } else {
        // The first 11-day window whose temperature sum reaches P[7] ends
        // the frozen days. Only windows within the 366 cells are searched;
        // when none reaches P[7] the soil stays frozen all year. With
        // P[7] <= 0 nothing is frozen: day 1 has depth 0 and the recurrence
        // starts on day 2.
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
        } else {
            for (int I = 1; I <= MM; ++I) DEP[I] = 0;
            for (int I = MM + 1; I <= M; ++I) {
                double d = std::exp(-1.0 * P[9] * DEP[I - 1]) * (P[8] * TEM[I - 1]) + DEP[I - 1];
                if (d <= 0) d = 0;
                if (d > P[13]) d = P[13];
                DEP[I] = d;
            }
        }
    }

    // 3. Season days start unset; the critical growth rate.
    int32_t BEG_GR1 = 0, END_GR1 = 0;
    const double VCR = in.PC[1];

    // 4. Running temperature sum over K[9] days, formed afresh each day.
    const int32_t K9 = K[9];
    if (K9 >= 1) {
        for (int I = K9; I <= M; ++I) {
            double sum = 0;
            for (int J = I - K9 + 1; J <= I; ++J) sum += TEM[J];
            TOTAL_TEMP[I] = sum;
        }
    }

    // 5. First warm day.
    const double warm = static_cast<double>(K9) * P[1];
    for (int I = 1; I <= M; ++I) {
        if (TOTAL_TEMP[I] > warm) {
            DAYTMIN = I;
            TEMTMIN = TOTAL_TEMP[I];
            break;
        }
    }

    // 6. Season start.
    int32_t ENDDEP = 0;
    int32_t BEGDEP = 0;
    for (int I = 1; I <= M; ++I) {
        if (TOTAL_TEMP[I] > P[22] && TEM[I] > P[1]) {
            BEGDEP = I;
            break;
        }
    }
    BEG_GR1 = BEGDEP;
    if (BEG_GR1 >= 1) TEMTBEG = TOTAL_TEMP[BEG_GR1];

    // 7. Winter lump: the precipitation before the season start, with the
    // carry-over, replaces the precipitation of the day before the start.
    double TOTAL_PREC = in.TOTAL_PRECIN;
    for (int I = 1; I <= BEGDEP - 1; ++I) TOTAL_PREC += PRE[I];
    if (BEGDEP >= 2) PRE[BEGDEP - 1] = 0.6 * TOTAL_PREC;

    // 8. Before the daily loop.
    for (int I = 1; I <= M; ++I) TFUNC_PRO(TEM[I], P[1], P[2], P[3], P[4], GRTEMP[I]);
    MOISTURE[1] = P[10];
    SNOW[1] = P[23];

    // 9. Days 1 to M - 1.
    for (int I = 1; I <= M - 1; ++I) {
        // 9.1 Moisture rate.
        double TRW;
        TFUNC_PRO(MOISTURE[I], P[17], P[18], P[19], P[5], TRW);
        if (TRW > 1) TRW = 1;
        const double TRD = K[1] == 1 ? fdiv(DEP[I], P[13]) : 1;
        SM_DOUBLE[I] = TRW * TRD;
        // 9.2 Growth rate.
        DL[I] = DL[I] * P[31];
        GR_DOUBLE[I] = MIN1(GRTEMP[I], SM_DOUBLE[I]) * DL[I];
        // 9.3 Season end; withdrawn while a later running sum reaches P[22].
        if (I > BEGDEP + 14 && GR_DOUBLE[I] < VCR && GR_DOUBLE[I - 1] < VCR && ENDDEP == 0) {
            ENDDEP = I - 1;
            END_GR1 = I - 1;
            for (int J = I; J <= M; ++J) {
                if (TOTAL_TEMP[J] >= P[22]) {
                    ENDDEP = 0;
                    break;
                }
            }
        }
        // 9.4 Transpiration.
        TR[I] = std::exp(TEM[I] * P[15]) * (GR_DOUBLE[I] * P[14]);
        // 9.5 Snow.
        double XMELT = 0;
        if (K[4] != 0) {
            double PRSNOW;
            if (TEM[I] <= P[25]) {
                PRSNOW = PRE[I];
                XMELT = 0;
            } else {
                PRSNOW = 0;
                XMELT = (TEM[I] - P[25]) * 1.0;
            }
            SNOW[I + 1] = SNOW[I] - XMELT + PRSNOW;
            if (SNOW[I + 1] <= 0) {
                SNOW[I + 1] = 0;
                XMELT = SNOW[I] + PRSNOW;
            }
        }
        // 9.6 Inflow: the whole day's precipitation, snow days included.
        K6[I] = MIN1(P[16] * PRE[I], P[11]);
        XM[I] = MIN1(XMELT, P[11]);
        // 9.7 Water balance.
        double w = DEP[I] * MOISTURE[I] + K6[I] - TR[I] + XM[I] - DEP[I] * MOISTURE[I] * P[21];
        if (w <= 0) w = 0;
        SMOIST[I] = w;
        // 9.8 Next day's moisture.
        if (K[1] == 1) {
            if (DEP[I + 1] > 0 && DEP[I] > 0)
                MOISTURE[I + 1] = SMOIST[I] / DEP[I + 1];
            else
                MOISTURE[I + 1] = MOISTURE[I];
        }
        if (K[1] == 0) MOISTURE[I + 1] = fdiv(SMOIST[I], DEP[I + 1]);
        if (I < BEGDEP - 1) MOISTURE[I + 1] = MOISTURE[I];
        if (ENDDEP != 0 && I > ENDDEP) MOISTURE[I + 1] = MOISTURE[I];
        if (MOISTURE[I + 1] >= P[5]) MOISTURE[I + 1] = P[5];
        if (MOISTURE[I + 1] <= P[17]) MOISTURE[I + 1] = P[17];
    }

    // 10. Day M: no snow, melt, balance or next-day moisture; the plain
    // relative insolation.
    {
        double v;
        TFUNC_PRO(MOISTURE[M], P[17], P[18], P[19], P[5], v);
        if (v > 1) v = 1;
        SM_DOUBLE[M] = v;
        if (M == 365 || M == 366) SM_DOUBLE[M] = SM_DOUBLE[M - 1];
        K6[M] = MIN1(P[16] * PRE[M], P[11]);
        GR_DOUBLE[M] = MIN1(GRTEMP[M], SM_DOUBLE[M]) * DL[M];
        TR[M] = std::exp(TEM[M] * P[15]) * (GR_DOUBLE[M] * P[14]);
    }

    // 11. Carry-outs.
    const double PINIM = MOISTURE[M];
    const double SNOW_END = SNOW[M];

    // 12. Cumulative rate over the season.
    for (int I = BEG_GR1 >= 1 ? BEG_GR1 : 1; I <= END_GR1; ++I)
        CUMULITIVE_RATE[I] = (I >= 2 ? CUMULITIVE_RATE[I - 1] : 0.0) + GR_DOUBLE[I];

    // 13. Limiting factor.
    for (int I = 1; I <= M; ++I) {
        if (GRTEMP[I] > SM_DOUBLE[I])
            LIMIT_FACTOR[I] = LIMIT_PREC;
        else if (GRTEMP[I] < SM_DOUBLE[I])
            LIMIT_FACTOR[I] = LIMIT_TEMP;
        else
            LIMIT_FACTOR[I] = LIMIT_BOTH;
    }

    // What steps 15 to 18 will store, computed now so that every
    // floating-point error of the year is raised before anything is written.
    ARRAY366 GR_NEW = GR, GRW_NEW = s.GRW, GRT_NEW = s.GRT;
    for (int I = 1; I <= M; ++I) {
        GR_NEW[I] = GR[I] + GR_DOUBLE[I];
        GRW_NEW[I] = s.GRW[I] + SM_DOUBLE[I];
        GRT_NEW[I] = s.GRT[I] + GRTEMP[I];
    }
    const double PINIM_OUT = END_GR1 >= 1 ? MOISTURE[END_GR1] : 0.0;
    double TOTAL_PRECOUT = 0;
    for (int I = END_GR1 >= 1 ? END_GR1 : 1; I <= M; ++I) TOTAL_PRECOUT += PRE[I];
    double GR_MIDDLE = 0;
    int32_t I_INDEX = 0, TEMP_LIMIT = 0, PREC_LIMIT = 0, BOTH_LIMIT = 0;
    for (int I = 1; I <= M; ++I) {
        if (BEG_GR1 <= I && I <= END_GR1) {
            GR_MIDDLE += GR_DOUBLE[I];
            ++I_INDEX;
            switch (LIMIT_FACTOR[I]) {
            case LIMIT_TEMP: ++TEMP_LIMIT; break;
            case LIMIT_PREC: ++PREC_LIMIT; break;
            default: ++BOTH_LIMIT; break;
            }
        }
    }
    const double GROWTH_RATE = END_GR1 >= 1 ? CUMULITIVE_RATE[END_GR1] : 0.0;

    rtl::CheckFPErrors();

    if (days) {
        days->TEM = TEM;
        days->PRE = PRE;
        days->DL = DL;
        days->DEP = DEP;
        days->TOTAL_TEMP = TOTAL_TEMP;
        days->GRTEMP = GRTEMP;
        days->MOISTURE = MOISTURE;
        days->SM_DOUBLE = SM_DOUBLE;
        days->GR_DOUBLE = GR_DOUBLE;
        days->SNOW = SNOW;
        days->K6 = K6;
        days->XM = XM;
        days->TR = TR;
        days->SMOIST = SMOIST;
        days->CUMULITIVE_RATE = CUMULITIVE_RATE;
        for (int I = 0; I <= 366; ++I) days->LIMIT_FACTOR[I] = I >= 1 && I <= M ? limit_text(LIMIT_FACTOR[I]) : "";
    }

    // Results of steps 1 to 13.
    out.GR_MIDDLE = 0;
    out.TEMTMIN = TEMTMIN;
    out.TEMTBEG = TEMTBEG;
    out.DAYTMIN = DAYTMIN;
    out.BEG_GR1 = BEG_GR1;
    out.END_GR1 = END_GR1;
    out.BEG_GR2 = 0;
    out.END_GR2 = 0;
    out.BEGDEP = BEGDEP;
    out.ENDDEP = ENDDEP;
    out.TOTAL_PRECOUT = 0;
    out.PINIM = PINIM;
    s.P_RES[23] = SNOW_END;
    s.BEG_GR1 = BEG_GR1;
    s.END_GR1 = END_GR1;
    s.BEG_GR2 = 0;
    s.END_GR2 = 0;

    // 14. Daily table: every operation checked.
    std::string rows;
    rows.reserve(static_cast<std::size_t>(M) * 130);
    const std::string year_text = rtl::FormatInt(in.YEAR, 4);
    const std::string tbeg_text = rtl::FormatReal(P[22], 6, 0);
    for (int I = 1; I <= M; ++I) {
        rows += year_text;
        rtl::AppendInt(rows, static_cast<int64_t>(in.NU) + I, 4);
        rows += ' ';
        rtl::AppendReal(rows, TEM[I], 8, 2);
        rtl::AppendReal(rows, PRE[I], 8, 2);
        rtl::AppendReal(rows, MOISTURE[I], 8, 3);
        rtl::AppendReal(rows, K6[I], 8, 2);
        rtl::AppendReal(rows, TR[I], 6, 2);
        rtl::AppendReal(rows, DEP[I], 8, 2);
        rtl::AppendReal(rows, GR_DOUBLE[I], 8, 4);
        rows += ' ';
        rtl::AppendReal(rows, SM_DOUBLE[I], 8, 4);
        rows += ' ';
        rtl::AppendReal(rows, GRTEMP[I], 8, 4);
        rtl::AppendReal(rows, DL[I], 8, 2);
        rtl::AppendReal(rows, CUMULITIVE_RATE[I], 8, 2);
        rtl::AppendReal(rows, TOTAL_TEMP[I], 10, 2);
        rows += tbeg_text;
        rows += "    ";
        rows += limit_text(LIMIT_FACTOR[I]);
        rows += "\r\n";
    }
    rtl::TextFile f;
    f.Assign(in.RESULT_FILE);
    f.set_checked(true);
    if (in.GRRT_CHECK == 0) {
        f.Rewrite();
        f.Write(DAILY_TABLE_HEADER);
        f.WriteLn();
    } else {
        f.Append();
    }
    f.Write(rows);

    // 15. Run sums.
    GR = GR_NEW;
    s.GRW = GRW_NEW;
    s.GRT = GRT_NEW;
    // 16. Season-end outputs.
    out.ENDDEP = END_GR1;
    out.PINIM_OUT = PINIM_OUT;
    out.TOTAL_PRECOUT = TOTAL_PRECOUT;
    // 17. Season sum and limiting-factor counts.
    out.GR_MIDDLE = GR_MIDDLE;
    out.TEMP_LIMIT = TEMP_LIMIT;
    out.PREC_LIMIT = PREC_LIMIT;
    out.BOTH_LIMIT = BOTH_LIMIT;
    // 18. A year without a season end takes the critical growth rate in force.
    if (I_INDEX == 0) out.GR_MIDDLE = s.PC1_TB;
    out.GROWTH_RATE = GROWTH_RATE;
    f.Close();
}

} // namespace tolvik
