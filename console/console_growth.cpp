#include "console/console_growth.h"

#include "model/growth.h"
#include "model/parameters.h"
#include "rtl/errors.h"
#include "rtl/files.h"

namespace tolvik {

void GROWTH(ModelState& s) {
    static const std::string FILENAME_1 = "parameters new.par";
    s.GRW.fill(0);
    s.GRT.fill(0);

    // The console's parameter file also names the run: first climate file,
    // chronology, latitude and last year (its lines 4 to 7).
    PARAMETER_SET set;
    CONSOLE_RUN_LINES lines;
    if (!READ_PARAMETER_FILE(s, FILENAME_1, set, nullptr, &lines))
        throw rtl::Exception(PARAMETER_READ_ERROR_TEXT(FILENAME_1));

    RunInputs in;
    in.FILENAME_1 = FILENAME_1;
    in.RESULT_PATH = RESULT_FOLDER(FILENAME_1);
    rtl::ForceDirectories(in.RESULT_PATH);
    in.PATH = lines.PATH;
    in.FILENAME_4 = lines.FILENAME_4;
    in.LAT = lines.LAT;
    in.ENDYEAR = lines.ENDYEAR;

    Display nothing_shown;
    RUN_YEARS(s, nothing_shown, ConsoleRunConfig(), in, set);
}

} // namespace tolvik
