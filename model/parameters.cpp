#include "model/parameters.h"

#include <cmath>
#include <cstddef>

#include "rtl/errors.h"
#include "rtl/textfile.h"

namespace tolvik {

namespace {

// A text line of the parameter file is taken whole, however long.
constexpr std::size_t WHOLE_LINE = 1u << 20;

// Half to the even neighbour: 7.5 gives 8, 8.5 gives 8.
int32_t round_half_even(double v) {
    double r = std::nearbyint(v); // the default rounding mode rounds ties to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw rtl::EInvalidOp();
    return static_cast<int32_t>(r);
}

} // namespace

double CellValue(const PARAMETER_SET& set, Cell c) {
    switch (c.vector) {
    case Vector::P: return set.P[c.index];
    case Vector::K: return set.K[c.index];
    case Vector::KC: return set.KC[c.index];
    case Vector::PC: return set.PC[c.index];
    case Vector::PS: return set.PS[c.index];
    case Vector::KS: return set.KS[c.index];
    }
    return 0;
}

void SetCell(PARAMETER_SET& set, Cell c, double value) {
    switch (c.vector) {
    case Vector::P: set.P[c.index] = value; return;
    case Vector::K: set.K[c.index] = round_half_even(value); return;
    case Vector::KC: set.KC[c.index] = value; return;
    case Vector::PC: set.PC[c.index] = value; return;
    case Vector::PS: set.PS[c.index] = value; return;
    case Vector::KS: set.KS[c.index] = round_half_even(value); return;
    }
}

const char* const PARAMETER_READ_ERROR_CAPTION = "Внимание";

std::string PARAMETER_READ_ERROR_TEXT(const std::string& FILENAME_1) {
    return "Error reading! File of Parametres" + FILENAME_1 + " check file please";
}

bool READ_PARAMETER_FILE(ModelState& s, const std::string& FILENAME_1, PARAMETER_SET& set, Display* message_to,
                         CONSOLE_RUN_LINES* console_lines) {
    // Only errors of this file count: drop one left recorded from before.
    rtl::IOResult();

    rtl::TextFile f;
    f.Assign(FILENAME_1);
    f.set_checked(false);
    f.Reset();

    // After the first failure every later read yields 0 or an empty text.
    f.ReadLn();                            // line 1: title
    f.ReadLn();                            // line 2
    s.FILT = f.ReadStr(WHOLE_LINE);        // line 3: description
    f.ReadLn();
    if (console_lines) {
        console_lines->PATH = f.ReadStr(WHOLE_LINE);       // first year's climate file
        f.ReadLn();
        console_lines->FILENAME_4 = f.ReadStr(WHOLE_LINE); // chronology file
        f.ReadLn();
        console_lines->LAT = f.ReadReal();                 // latitude
        f.ReadLn();
        console_lines->ENDYEAR = f.ReadInt();              // last year
        f.ReadLn();
    }
    // A file that ends in the KS block leaves the rest of it 0.
    for (const ParameterBlock& b : kParameterBlocks) {
        f.ReadLn();                        // the block's header or empty line
        for (int i = 1; i <= b.cells; ++i) {
            SetCell(set, {b.vector, i}, b.number == Number::Integer ? f.ReadInt() : f.ReadReal());
            f.ReadLn();
        }
    }
    if (rtl::IOResult() != 0) {
        if (f.is_open()) {
            f.set_checked(false);
            f.Close();
            rtl::IOResult();
        }
        if (message_to)
            message_to->MessageBox(PARAMETER_READ_ERROR_TEXT(FILENAME_1), PARAMETER_READ_ERROR_CAPTION);
        return false;
    }
    f.set_checked(true);
    f.Close();

    set.PC[16] = set.KC[8];
    return true;
}

void APPLY_SLIDER_OVERRIDES(const ModelState& s, PARAMETER_SET& set) {
    ARRAY30& P = set.P;
    if (s.P1_TB_L) P[1] = s.P1_TB;
    if (s.P2_TB_L) P[2] = s.P2_TB;
    if (s.P3_TB_L) P[3] = s.P3_TB;
    if (s.P4_TB_L) P[4] = s.P4_TB;
    if (s.P5_TB_L) P[5] = s.P5_TB;
    if (s.P7_TB_L) P[7] = s.P7_TB;
    if (s.P8_TB_L) P[8] = s.P8_TB;
    if (s.P9_TB_L) P[9] = s.P9_TB;
    if (s.P10_TB_L) P[10] = s.P10_TB;
    if (s.P11_TB_L) P[11] = s.P11_TB;
    if (s.P13_TB_L) P[13] = s.P13_TB;
    if (s.P14_TB_L) P[14] = s.P14_TB;
    if (s.P15_TB_L) P[15] = s.P15_TB;
    if (s.P16_TB_L) P[16] = s.P16_TB;
    if (s.P17_TB_L) P[17] = s.P17_TB;
    if (s.P18_TB_L) P[18] = s.P18_TB;
    if (s.P19_TB_L) P[19] = s.P19_TB;
    if (s.P21_TB_L) P[21] = s.P21_TB;
    if (s.P22_TB_L) P[22] = s.P22_TB;
    if (s.PC1_TB_L) set.PC[1] = s.PC1_TB;
    if (s.SOLARMOD_TB_L) P[31] = s.P31_TB;
    if (s.K9_TB_L) set.K[9] = round_half_even(s.K9_TB);
    set.K[1] = s.K1;
}

void WRITE_BACK_SLIDERS(ModelState& s, const PARAMETER_SET& set) {
    const ARRAY30& P = set.P;
    s.P1_TB = P[1];
    s.P2_TB = P[2];
    s.P3_TB = P[3];
    s.P4_TB = P[4];
    s.P5_TB = P[5];
    s.P7_TB = P[7];
    s.P8_TB = P[8];
    s.P9_TB = P[9];
    s.P10_TB = P[10];
    s.P11_TB = P[11];
    s.P13_TB = P[13];
    s.P14_TB = P[14];
    s.P15_TB = P[15];
    s.P16_TB = P[16];
    s.P17_TB = P[17];
    s.P18_TB = P[18];
    s.P19_TB = P[19];
    s.P21_TB = P[21];
    s.P22_TB = P[22];
    s.PC1_TB = set.PC[1];
    s.P31_TB = P[31];
    s.K9_TB = static_cast<double>(set.K[9]);
}

void ORDER_TEMPERATURE_POINTS(ARRAY30& P) {
    if (P[1] > P[2]) P[2] = P[1] + 1;
    if (P[2] > P[3]) P[3] = P[2] + 1;
    if (P[3] > P[4]) P[4] = P[3] + 1;
}

void STORE_EFFECTIVE_COPIES(ModelState& s, const PARAMETER_SET& set) {
    s.P_RES = set.P;
    s.PC_RES = set.PC;
    s.K_RES = set.K;
    s.KC_RES = set.KC;
    s.PS_RES = set.PS;
    for (int i = 1; i <= 10; ++i) s.KS_RES[i] = static_cast<double>(set.KS[i]);
}

void PUT_PARAMETERS_IN_FORCE(ModelState& s, PARAMETER_SET& set) {
    APPLY_SLIDER_OVERRIDES(s, set);
    WRITE_BACK_SLIDERS(s, set);
    ORDER_TEMPERATURE_POINTS(set.P);
    STORE_EFFECTIVE_COPIES(s, set);
}

void STORE_PREVIOUS_VALUES(ModelState& s, const PARAMETER_SET& set) {
    const ARRAY30& P = set.P;
    s.P1_TB_PREV = P[1];
    s.P2_TB_PREV = P[2];
    s.P3_TB_PREV = P[3];
    s.P4_TB_PREV = P[4];
    s.P5_TB_PREV = P[5];
    s.P7_TB_PREV = P[7];
    s.P8_TB_PREV = P[8];
    s.P9_TB_PREV = P[9];
    // P[10] now holds the moisture carried out of the last year; the
    // previous value is the run's starting moisture.
    s.P10_TB_PREV = s.P10_TB;
    s.P11_TB_PREV = P[11];
    s.P13_TB_PREV = P[13];
    s.P14_TB_PREV = P[14];
    s.P15_TB_PREV = P[15];
    s.P16_TB_PREV = P[16];
    s.P17_TB_PREV = P[17];
    s.P18_TB_PREV = P[18];
    s.P19_TB_PREV = P[19];
    s.P21_TB_PREV = P[21];
    s.P22_TB_PREV = P[22];
    s.PC1_TB_PREV = set.PC[1];
    s.P31_TB_PREV = P[31];
    s.K9_TB_PREV = static_cast<double>(set.K[9]);
}

} // namespace tolvik
