#include "model/parameters.h"

#include <cstddef>

#include "model/parameter_table.h"
#include "rtl/convert.h"
#include "rtl/files.h"
#include "rtl/textfile.h"

namespace tolvik {

namespace {

// A text line of the parameter file is taken whole, however long.
constexpr std::size_t WHOLE_LINE = 1u << 20;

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
    case Vector::K: set.K[c.index] = rtl::RoundHalfEven(value); return;
    case Vector::KC: set.KC[c.index] = value; return;
    case Vector::PC: set.PC[c.index] = value; return;
    case Vector::PS: set.PS[c.index] = value; return;
    case Vector::KS: set.KS[c.index] = rtl::RoundHalfEven(value); return;
    }
}

const char* const PARAMETER_READ_ERROR_CAPTION = "Внимание";

std::string PARAMETER_READ_ERROR_TEXT(const std::string& FILENAME_1) {
    return "Error reading! File of Parametres" + rtl::ShownName(FILENAME_1) + " check file please";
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
    for (const TunedParameter& t : kTunedParameters)
        if (s.*t.flag) SetCell(set, t.cell, s.*t.value);
    set.K[1] = s.K1;
}

void WRITE_BACK_SLIDERS(ModelState& s, const PARAMETER_SET& set) {
    for (const TunedParameter& t : kTunedParameters) s.*t.value = CellValue(set, t.cell);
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
    // A cell carried through the years (P[10]) now holds what the last year
    // carried out; its previous value is the run's starting value.
    for (const TunedParameter& t : kTunedParameters)
        s.*t.previous = t.carried_through_years ? s.*t.value : CellValue(set, t.cell);
}

} // namespace tolvik
