// The program-level state of the model: every module-level variable that
// the model and the windows share, with the names they have in the model's
// description. Each program owns one ModelState for its whole lifetime;
// tests build a fresh one. Everything starts at zero, False or empty.
#pragma once

#include <string>

#include "model/types.h"

namespace tolvik {

struct ModelState {
    // --- Slider state: value, flag (set by the slider, never cleared) and
    // the value of the previous completed run, one triple per slider.
    double P1_TB = 0, P2_TB = 0, P3_TB = 0, P4_TB = 0, P5_TB = 0;
    double P7_TB = 0, P8_TB = 0, P9_TB = 0, P10_TB = 0, P11_TB = 0;
    double P13_TB = 0, P14_TB = 0, P15_TB = 0, P16_TB = 0, P17_TB = 0, P18_TB = 0, P19_TB = 0;
    double P21_TB = 0, P22_TB = 0, P31_TB = 0, PC1_TB = 0, K9_TB = 0;

    bool P1_TB_L = false, P2_TB_L = false, P3_TB_L = false, P4_TB_L = false, P5_TB_L = false;
    bool P7_TB_L = false, P8_TB_L = false, P9_TB_L = false, P10_TB_L = false, P11_TB_L = false;
    bool P13_TB_L = false, P14_TB_L = false, P15_TB_L = false, P16_TB_L = false, P17_TB_L = false,
         P18_TB_L = false, P19_TB_L = false;
    bool P21_TB_L = false, P22_TB_L = false, SOLARMOD_TB_L = false, PC1_TB_L = false, K9_TB_L = false;

    double P1_TB_PREV = 0, P2_TB_PREV = 0, P3_TB_PREV = 0, P4_TB_PREV = 0, P5_TB_PREV = 0;
    double P7_TB_PREV = 0, P8_TB_PREV = 0, P9_TB_PREV = 0, P10_TB_PREV = 0, P11_TB_PREV = 0;
    double P13_TB_PREV = 0, P14_TB_PREV = 0, P15_TB_PREV = 0, P16_TB_PREV = 0, P17_TB_PREV = 0,
           P18_TB_PREV = 0, P19_TB_PREV = 0;
    double P21_TB_PREV = 0, P22_TB_PREV = 0, P31_TB_PREV = 0, PC1_TB_PREV = 0, K9_TB_PREV = 0;

    // --- Switches set by the main window at CALCULATION.
    int32_t K1 = 0;          // soil melting: replaces K[1] in every run
    int32_t MEAN_RATES = 0;  // 1: index relative to P[24]; 0: to the run's mean

    // --- Effective parameters of the last run (P_RES[23]: end snowpack;
    // P_RES[24]: the run's mean when MEAN_RATES is 0) and line 3 of the file.
    ARRAY30 P_RES;
    INTEGER20 K_RES;
    REAL10 KC_RES;
    REAL20 PC_RES;
    REAL10 PS_RES;
    REAL10 KS_RES;
    std::string FILT;

    // --- The run's input texts, stored by every run; a rerun takes them.
    std::string EDIT1TEXT, EDIT2TEXT, EDIT5TEXT, EDIT7TEXT, EDIT8TEXT;

    // --- Run results.
    int32_t BEGYEAR = 0, ENDYEAR = 0, JJ1 = 0, NUM = 0;
    INTEGER100 YEARS_ARRAY;
    REAL100 GR_INI, GR_MIDDLE, ANOTHER_GR_MIDDLE, GR_NORM, INI_NORM;
    ARRAY366 GRW, GRT;
    double C_COEF = 0, SYNCH = 0, RMSE_COEF = 0;
    int32_t LEAP_YEAR = 0;
    int32_t BEG_GR1 = 0, END_GR1 = 0, BEG_GR2 = 0, END_GR2 = 0;

    // --- Previous statistics, compared with by the labels' colours.
    double OLD_COEF = 0, OLD_SYNCH = 0, OLD_RMSE = 0;

    // --- Number of runs that reached their end (set by the yearly driver's
    // last step); before the first one there is nothing to save.
    int32_t completed_runs = 0;

    // --- Curve history of the index chart (desktop only).
    REAL100 KURS_OLD, KURS_OLDER;

    // --- Whether the last run's statistics are defined (R and Glk need at
    // least 2 years, R a series that is not constant); an undefined one is 0
    // here, "n/a" in the yearly table and on its label.
    bool C_COEF_DEFINED = false, SYNCH_DEFINED = false, RMSE_COEF_DEFINED = false;
};

} // namespace tolvik
