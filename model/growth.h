// The yearly driver: one model run over a run of years.
#pragma once

#include <cstdint>
#include <string>

#include "model/display.h"
#include "model/parameters.h"
#include "model/state.h"
#include "model/yearly_table.h"

namespace tolvik {

// The desktop run, from the five texts of the main window (parameter file,
// first year's climate file, chronology file, latitude, last year). Results
// land in the state (NUM, GR_INI, GR_MIDDLE, BEGYEAR, ENDYEAR, YEARS_ARRAY and
// the rest). Returns true when the run put its parameters in force (the slider
// values then hold the values used), false when it stopped at a parameter
// file that could not be read (the message was shown). Any other failure is
// raised as an rtl::Error.
bool GROWTH(ModelState& s, Display& display, const std::string& FILENAME_1, const std::string& PATH,
            const std::string& FILENAME_4, const std::string& LATITUDE, const std::string& ENDYEAR_STR);

// How a program runs the shared yearly driver.
struct RunConfig {
    bool climate_correction = true;    // INPCLI applies P[26]..P[29]
    bool display_steps = true;         // charts, coloured labels, OLD_COEF/OLD_SYNCH/OLD_RMSE
    bool average_rates = true;         // GRW and GRT divided by the years computed
    bool store_previous_values = true; // the sliders' previous values at the end
    StatLineLabels stat_labels = kDesktopStatLabels;
};
RunConfig DesktopRunConfig();
RunConfig ConsoleRunConfig();

// What the driver needs besides the parameters read.
struct RunInputs {
    std::string FILENAME_1;   // the parameter file (no table may be written over it)
    std::string PATH;         // the first year's climate file
    std::string FILENAME_4;   // the chronology file
    double LAT = 0;           // latitude in degrees
    int32_t ENDYEAR = 0;      // last year of the run
    std::string RESULT_PATH;  // result folder, ending in "/"
};

// The result folder of a parameter file: its name less the last 4
// characters, then " result/".
std::string RESULT_FOLDER(const std::string& FILENAME_1);

// The shared driver, from the parameter file read on (set as read, PC[16]
// already KC[8]): first and last year and their checks, the latitude's
// check, the chronology, the parameters in force, the check that no table
// is one of the run's input files or the other table (also where a table
// or an input is still to be made), the hold on both tables against other
// runs (a missing table is made, empty, for it; kept until the driver
// returns or raises, and a table made for it that is still empty then is
// removed; tables held by another run stop it, and so does a table that
// cannot be written, a folder among them), the check once more, the
// emptying of an earlier run's yearly table, the year loop with the daily
// table, the averaged daily rates, the index, z-scores and statistics, the
// display steps, the yearly table, the check that both tables' names still
// lead to the files the run wrote, and the previous values; then
// s.completed_runs grows by one. Held tables are written through the hold's
// descriptors, never by their names. The result folder must exist. Raises
// rtl::Error (rtl::Exception for the run's own checks) on any failure; what
// the steps before it stored stays.
void RUN_YEARS(ModelState& s, Display& display, const RunConfig& config, const RunInputs& in,
               PARAMETER_SET& set);

} // namespace tolvik
