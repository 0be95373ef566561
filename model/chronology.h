// The observed chronology: year and index per row.
#pragma once

#include <cstdint>
#include <string>

#include "model/types.h"

namespace tolvik {

// Reads every row of the chronology file NAMEFILE and cuts it to the run's
// years: cells 1..(ENDYEAR - BEGYEAR + 1) of YEAR and GR_RESULT hold the
// years BEGYEAR..ENDYEAR in order (at most 100 cells are written; cells
// after the cut keep the file's rows at their own positions). Blank lines and
// blanks after the last row are ignored; a third column is ignored.
// Raises rtl::EInOutError when the file cannot be opened or a year or index
// is not a number ("Invalid input"), and rtl::Exception naming the year and
// the file when the chronology lacks the row of any year from BEGYEAR to
// ENDYEAR (or its rows there are not consecutive). Call it before any year
// is computed.
void READING(const std::string& NAMEFILE, int32_t BEGYEAR, int32_t ENDYEAR, INTEGER100& YEAR,
             REAL100& GR_RESULT);

} // namespace tolvik
