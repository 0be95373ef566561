// The yearly driver: one model run over a run of years.
#pragma once

#include <string>

#include "model/display.h"
#include "model/state.h"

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

} // namespace tolvik
