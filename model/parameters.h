// The parameter set: reading the parameter file and putting the values in
// force (slider overrides, soil-melting switch, write-back into the slider
// values, order of the temperature break points, effective copies, previous
// values). The yearly driver calls the steps in this order:
//   READ_PARAMETER_FILE (with PC[16] := KC[8]),
//   ... years and chronology ...,
//   PUT_PARAMETERS_IN_FORCE (= APPLY_SLIDER_OVERRIDES, WRITE_BACK_SLIDERS,
//   ORDER_TEMPERATURE_POINTS, STORE_EFFECTIVE_COPIES),
//   ... year loop, tables ...,
//   STORE_PREVIOUS_VALUES at the end of a completed run.
#pragma once

#include <cstdint>
#include <string>

#include "model/display.h"
#include "model/parameter_file.h"
#include "model/state.h"
#include "model/types.h"

namespace tolvik {

// The six working vectors of one run.
struct PARAMETER_SET {
    ARRAY30 P;
    INTEGER20 K;
    REAL10 KC;
    REAL20 PC;
    REAL10 PS;
    INTEGER10 KS;
};

// A cell of the set as a real (the integers of K and KS converted).
double CellValue(const PARAMETER_SET& set, Cell cell);
// Sets a cell; a cell of K or KS takes the value rounded to the nearest
// integer, a half to the even neighbour (7.5 gives 8, 8.5 gives 8).
void SetCell(PARAMETER_SET& set, Cell cell, double value);

// The four lines that the console's parameter file ("parameters new.par")
// holds after line 3: first climate file, chronology file, latitude, last year.
struct CONSOLE_RUN_LINES {
    std::string PATH;
    std::string FILENAME_4;
    double LAT = 0;
    int32_t ENDYEAR = 0;
};

// Text and caption of the model's message on a parameter file that cannot be
// read (the name with its control characters escaped, rtl::ShownName).
std::string PARAMETER_READ_ERROR_TEXT(const std::string& FILENAME_1);
extern const char* const PARAMETER_READ_ERROR_CAPTION; // "Внимание"

// Reads the parameter file FILENAME_1 into set and s.FILT (line 3; empty when
// the file cannot be opened), then PC[16] := KC[8]. Any error pending from
// before is dropped first; reads are unchecked and tested once at the end.
// Returns false on a read error: the file is closed, and when message_to is
// given the message box is shown through it (the console passes nullptr and
// reports nothing). On success the file is closed checked (a failure to close
// raises rtl::EInOutError). With console_lines given, the file is read in the
// console's 114-line layout and the four extra values land there.
bool READ_PARAMETER_FILE(ModelState& s, const std::string& FILENAME_1, PARAMETER_SET& set,
                         Display* message_to = nullptr, CONSOLE_RUN_LINES* console_lines = nullptr);

// Slider overrides of the cells whose flag is set, then K[1] := K1.
void APPLY_SLIDER_OVERRIDES(const ModelState& s, PARAMETER_SET& set);
// Every slider value takes its cell's value as it now stands.
void WRITE_BACK_SLIDERS(ModelState& s, const PARAMETER_SET& set);
// T2 raised to T1 + 1 when T1 exceeds it, then T3 and T4 likewise.
void ORDER_TEMPERATURE_POINTS(ARRAY30& P);
// P_RES, K_RES, KC_RES, PC_RES, PS_RES, KS_RES := the working vectors.
void STORE_EFFECTIVE_COPIES(ModelState& s, const PARAMETER_SET& set);
// The four steps above, in that order.
void PUT_PARAMETERS_IN_FORCE(ModelState& s, PARAMETER_SET& set);
// Previous values of the sliders from the values the run used (P10_TB_PREV
// from P10_TB, the run's starting soil moisture). Last step of a completed run.
void STORE_PREVIOUS_VALUES(ModelState& s, const PARAMETER_SET& set);

} // namespace tolvik
