#include "model/growth.h"

#include <utility>
#include <vector>

#include "model/chronology.h"
#include "model/climate.h"
#include "model/daylength.h"
#include "model/grrt50.h"
#include "model/statistics.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/files.h"
#include "rtl/fpu.h"

namespace tolvik {

RunConfig DesktopRunConfig() { return RunConfig{}; }

RunConfig ConsoleRunConfig() {
    RunConfig c;
    c.climate_correction = false;
    c.display_steps = false;
    c.average_rates = false;
    c.store_previous_values = false;
    c.stat_labels = kConsoleStatLabels;
    return c;
}

namespace {

// Text less its last n characters (empty when shorter).
std::string drop_last(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(0, text.size() - n) : std::string();
}

// The last four characters of a climate file's stem as a year, 0 when they
// are not a number.
int32_t year_of_stem(const std::string& FILECLI) {
    const std::string digits = FILECLI.size() > 4 ? FILECLI.substr(FILECLI.size() - 4) : FILECLI;
    try {
        return rtl::StrToInt(digits);
    } catch (const rtl::EConvertError&) {
        return 0;
    }
}

// A file name between double quotes, its control characters escaped.
std::string quoted(const std::string& name) { return "\"" + rtl::ShownName(name) + "\""; }

struct NamedFile {
    std::string what; // "yearly table", "chronology file", ...
    std::string name;
};

// No table of the run may be one of its inputs: writing the table would
// destroy the input. Names are compared by the file they lead to on disk, so
// another spelling of the path, a symbolic link or a second hard link is
// caught as well. Raises before anything is written.
void check_tables_spare_inputs(const std::vector<NamedFile>& tables, const std::vector<NamedFile>& inputs) {
    std::vector<std::pair<const NamedFile*, rtl::FileIdentity>> present;
    for (const NamedFile& input : inputs) {
        rtl::FileIdentity id;
        if (rtl::IdentifyFile(input.name, id)) present.emplace_back(&input, id);
    }
    for (const NamedFile& table : tables) {
        rtl::FileIdentity id;
        if (!rtl::IdentifyFile(table.name, id)) continue;
        for (const auto& [input, input_id] : present) {
            if (rtl::SameFile(id, input_id))
                throw rtl::Exception("The " + table.what + " " + quoted(table.name) + " is the same file as the " +
                                     input->what + " " + quoted(input->name) +
                                     " of this run: the run stops without writing over it");
        }
    }
}

// The first and last year must give a run of 1 to 100 years.
void check_run_length(const std::string& PATH, int32_t BEGYEAR, int32_t ENDYEAR) {
    const std::string Y1 = rtl::IntToStr(BEGYEAR), Y2 = rtl::IntToStr(ENDYEAR);
    if (BEGYEAR == 0)
        throw rtl::Exception("The name of the first climate file " + quoted(PATH) +
                             " holds no year: it must end in the four digits of the first year and \".cli\"" +
                             " (for example birch1990.cli)");
    if (ENDYEAR < BEGYEAR)
        throw rtl::Exception("The last year " + Y2 + " is before the first year " + Y1 +
                             " (from the name of the first climate file " + quoted(PATH) + ")");
    const int64_t years = static_cast<int64_t>(ENDYEAR) - BEGYEAR + 1;
    if (years > REAL100::size())
        throw rtl::Exception("The run from " + Y1 + " to " + Y2 + " spans " + rtl::IntToStr(years) +
                             " years; a run holds at most 100 years");
}

} // namespace

std::string RESULT_FOLDER(const std::string& FILENAME_1) { return drop_last(FILENAME_1, 4) + " result/"; }

void RUN_YEARS(ModelState& s, Display& display, const RunConfig& config, const RunInputs& in,
               PARAMETER_SET& set) {
    // Years and names.
    std::string PATHCLI, FILECLI;
    NOOF(in.PATH, PATHCLI, FILECLI);
    const int32_t BEGYEAR = year_of_stem(FILECLI);
    const int32_t ENDYEAR = in.ENDYEAR;
    const std::string AREANAME = drop_last(FILECLI, 4);
    check_run_length(in.PATH, BEGYEAR, ENDYEAR);
    // Beyond the poles the insolation formula still gives numbers, but
    // meaningless ones.
    if (!(in.LAT >= -90 && in.LAT <= 90))
        throw rtl::Exception("The latitude " + rtl::FloatToStr(in.LAT) + " is not between -90 and 90 degrees");
    s.BEGYEAR = BEGYEAR;
    s.ENDYEAR = ENDYEAR;
    s.JJ1 = ENDYEAR - BEGYEAR + 1;
    s.NUM = 0;
    const std::string span = rtl::IntToStr(BEGYEAR) + " - " + rtl::IntToStr(ENDYEAR);
    const std::string daily_table = in.RESULT_PATH + AREANAME + " rate " + span + ".dat";
    const std::string yearly_table = in.RESULT_PATH + AREANAME + " " + span + ".dat";

    // Chronology of the run's years, then the parameters in force.
    INTEGER100 YEARS_INI;
    READING(in.FILENAME_4, BEGYEAR, ENDYEAR, YEARS_INI, s.GR_INI);
    PUT_PARAMETERS_IN_FORCE(s, set);

    // The tables must spare every input of the run: the parameter file, the
    // chronology and the climate file of each year.
    std::vector<std::string> climate_files;
    std::vector<NamedFile> inputs = {{"parameter file", in.FILENAME_1}, {"chronology file", in.FILENAME_4}};
    for (int32_t Y = BEGYEAR; Y <= ENDYEAR; ++Y) {
        climate_files.push_back(CLIMATE_FILE_NAME(PATHCLI, AREANAME, Y));
        inputs.push_back({"climate file", climate_files.back()});
    }
    check_tables_spare_inputs({{"daily table", daily_table}, {"yearly table", yearly_table}}, inputs);

    // From the first daily row on, a failure leaves this run's daily table:
    // the yearly table of an earlier run must not stand beside it as if it
    // belonged to it. (Something other than a file in its place holds no
    // earlier run's table; it is reported when the table is written.)
    rtl::FileIdentity yearly_id;
    if (rtl::IdentifyFile(yearly_table, yearly_id) && yearly_id.regular) WriteTextFile(yearly_table, "");

    // Year loop. The day series are reused from year to year (a 365-day year
    // leaves cell 366 as the year before filled it).
    ARRAY366 GR;
    YearRecords records;
    GRRT50_INPUT day_in;
    day_in.K = set.K;
    day_in.PC = set.PC;
    day_in.KC = set.KC;
    day_in.RESULT_FILE = daily_table;
    day_in.GRRT_CHECK = 0;
    day_in.TOTAL_PRECIN = 0;
    for (int32_t Y = BEGYEAR; Y <= ENDYEAR; ++Y) {
        const std::string& climate_file = climate_files[static_cast<std::size_t>(Y - BEGYEAR)];
        int32_t M = 0, NU = 0;
        const bool usable = rtl::FileReadable(climate_file) &&
                            INPCLI(s, climate_file, set.P, day_in.TEM, day_in.PRE, M, NU, config.climate_correction);
        if (!usable) {
            // Skipped: the chronology closes up behind the years computed.
            s.JJ1 = s.JJ1 - 1;
            for (int i = s.NUM + 1; i <= s.JJ1; ++i) s.GR_INI[i] = s.GR_INI[i + 1];
            continue;
        }
        const int n = s.NUM + 1;
        s.NUM = n;
        DAYLENGTH(in.LAT, NU, M, day_in.DL);
        s.YEARS_ARRAY[n] = Y;

        day_in.NU = NU;
        day_in.M = M;
        day_in.P = set.P;
        day_in.FILEX = climate_file;
        day_in.YEAR = Y;
        GRRT50_OUTPUT out;
        GRRT50(s, day_in, GR, out);
        s.GR_MIDDLE[n] = out.GR_MIDDLE;

        // Carry-over into the next year.
        set.P[10] = out.PINIM;
        set.P[23] = s.P_RES[23];
        day_in.GRRT_CHECK = 1;
        day_in.TOTAL_PRECIN = out.TOTAL_PRECOUT;

        records.DAYTMIN[n] = out.DAYTMIN;
        records.TEMTMIN[n] = out.TEMTMIN;
        records.TEMTBEG[n] = out.TEMTBEG;
        records.BGROWTH1[n] = out.BEG_GR1;
        records.EGROWTH1[n] = out.END_GR1;
        records.DURGROWTH[n] = SeasonLength(out.BEG_GR1, out.END_GR1);
        records.VCR[n] = out.GROWTH_RATE;
        records.ANNUAL_TEMP_LIMIT[n] = out.TEMP_LIMIT;
        records.ANNUAL_PREC_LIMIT[n] = out.PREC_LIMIT;
        records.ANNUAL_BOTH_LIMIT[n] = out.BOTH_LIMIT;
    }
    if (s.NUM == 0)
        throw rtl::Exception("No year of the run " + span + " could be computed: " +
                             (PATHCLI.empty() ? std::string("the working folder") : "the folder " + quoted(PATHCLI)) +
                             " holds no usable climate file " + rtl::ShownName(AREANAME) + rtl::IntToStr(BEGYEAR) +
                             ".cli to " + rtl::ShownName(AREANAME) + rtl::IntToStr(ENDYEAR) + ".cli");

    // The yearly table is made (empty) before its numbers are computed; it is
    // written once all of them are known.
    WriteTextFile(yearly_table, "");

    // Every number of the charts, labels and yearly table, computed before
    // anything is shown or written.
    rtl::ClearFPErrors(s, set);
    if (config.average_rates) {
        for (int d = 1; d <= 366; ++d) {
            s.GRW[d] = s.GRW[d] / s.NUM;
            s.GRT[d] = s.GRT[d] / s.NUM;
        }
    }
    MIDDLE(s.MEAN_RATES, s.JJ1, s.GR_MIDDLE, set.P[24], s.ANOTHER_GR_MIDDLE, s.P_RES[24]);
    DEVIATION(s.ANOTHER_GR_MIDDLE, s.JJ1, s.GR_NORM);
    DEVIATION(s.GR_INI, s.JJ1, s.INI_NORM);
    const CorrelationResult correlation = CorrelationValues(s.NUM, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    const Statistic glk = SynchronicityValues(s.NUM, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    rtl::CheckFPErrors(s, correlation, glk);

    if (config.display_steps) {
        display.GRAF(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
        display.GRAF_RATE(366, s.GRW, s.GRT);
        ShowCorrelation(s, display, correlation);
        ShowSynchronicity(s, display, glk);
    } else {
        s.C_COEF = correlation.r.value;
        s.C_COEF_DEFINED = correlation.r.defined;
        s.RMSE_COEF = correlation.rmse.value;
        s.RMSE_COEF_DEFINED = correlation.rmse.defined;
        s.SYNCH = glk.value;
        s.SYNCH_DEFINED = glk.defined;
    }

    YearlyTable table;
    table.BEGYEAR = BEGYEAR;
    table.ENDYEAR = ENDYEAR;
    table.R = correlation.r;
    table.Glk = glk;
    table.RMSE = correlation.rmse;
    table.JJ1 = s.JJ1;
    table.YEARS = &s.YEARS_ARRAY;
    table.MODEL = &s.ANOTHER_GR_MIDDLE;
    table.CRN = &s.GR_INI;
    table.NMOD = &s.GR_NORM;
    table.NCRN = &s.INI_NORM;
    table.records = &records;
    WriteTextFile(yearly_table, YearlyTableText(table, config.stat_labels));

    if (config.store_previous_values) STORE_PREVIOUS_VALUES(s, set);
    s.completed_runs = s.completed_runs + 1;
}

bool GROWTH(ModelState& s, Display& display, const std::string& FILENAME_1, const std::string& PATH,
            const std::string& FILENAME_4, const std::string& LATITUDE, const std::string& ENDYEAR_STR) {
    s.GRW.fill(0);
    s.GRT.fill(0);
    s.EDIT1TEXT = FILENAME_1;
    s.EDIT2TEXT = PATH;
    s.EDIT5TEXT = FILENAME_4;
    s.EDIT7TEXT = LATITUDE;
    s.EDIT8TEXT = ENDYEAR_STR;

    RunInputs in;
    in.FILENAME_1 = FILENAME_1;
    in.RESULT_PATH = RESULT_FOLDER(FILENAME_1);
    rtl::ForceDirectories(in.RESULT_PATH);

    if (LATITUDE.find('.') != std::string::npos) rtl::SetDecimalSeparator('.');
    in.LAT = rtl::StrToFloat(LATITUDE);

    PARAMETER_SET set;
    if (!READ_PARAMETER_FILE(s, FILENAME_1, set, &display)) return false;

    in.PATH = PATH;
    in.FILENAME_4 = FILENAME_4;
    // The first year is taken before the last year's text is converted, so a
    // run that stops at a bad last year has already stored it.
    {
        std::string PATHCLI, FILECLI;
        NOOF(PATH, PATHCLI, FILECLI);
        s.BEGYEAR = year_of_stem(FILECLI);
    }
    in.ENDYEAR = rtl::StrToInt(ENDYEAR_STR);
    RUN_YEARS(s, display, DesktopRunConfig(), in, set);
    return true;
}

} // namespace tolvik
