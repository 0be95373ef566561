#include "model/growth.h"

#include <optional>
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
#include "rtl/output_lock.h"
#include "rtl/textfile.h"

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

// The first year of a run, from the first climate file's name.
int32_t first_year(const std::string& PATH) {
    std::string PATHCLI, FILECLI;
    NOOF(PATH, PATHCLI, FILECLI);
    return year_of_stem(FILECLI);
}

// A file name between double quotes, its control characters escaped.
std::string quoted(const std::string& name) { return "\"" + rtl::ShownName(name) + "\""; }

struct NamedFile {
    std::string what; // "yearly table", "chronology file", ...
    std::string name;
};

// The error of a table that would be written over another file of the run.
rtl::Exception TableIsAnotherFile(const NamedFile& table, const NamedFile& other) {
    return rtl::Exception("The " + table.what + " " + quoted(table.name) + " is the same file as the " + other.what +
                          " " + quoted(other.name) + " of this run: the run stops without writing over it");
}

// No table of the run may be one of its inputs, nor the other table:
// writing the table would destroy the input or the other table. Names are
// compared by where writing them would land on disk, so another spelling
// of the path, a symbolic link or a second hard link is caught as well,
// and so is a link to a file not made yet (an input missing now, such as
// the climate file of a year passed over, would be read back after the
// table made it). Raises before anything is written.
void check_tables_spare_inputs(const std::vector<NamedFile>& tables, const std::vector<NamedFile>& inputs) {
    const auto located = [](const std::vector<NamedFile>& files) {
        std::vector<std::pair<const NamedFile*, rtl::FilePlace>> places;
        for (const NamedFile& file : files) places.emplace_back(&file, rtl::LocateFile(file.name));
        return places;
    };
    const auto input_places = located(inputs);
    const auto table_places = located(tables);
    for (auto table = table_places.begin(); table != table_places.end(); ++table) {
        auto others = input_places;
        others.insert(others.end(), table + 1, table_places.end());
        for (const auto& [other, other_place] : others) {
            if (rtl::SamePlace(table->second, other_place)) throw TableIsAnotherFile(*table->first, *other);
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

// Beyond the poles the insolation formula still gives numbers, but
// meaningless ones.
void check_latitude(double LAT) {
    if (!(LAT >= -90 && LAT <= 90))
        throw rtl::Exception("The latitude " + rtl::FloatToStr(LAT) + " is not between -90 and 90 degrees");
}

// The run's years and the names of the files it reads and writes.
struct RunNames {
    std::string PATHCLI;                    // folder of the climate files
    std::string AREANAME;                   // the climate files' names before the year
    int32_t BEGYEAR = 0, ENDYEAR = 0;       // the requested years
    std::string span;                       // "BEGYEAR - ENDYEAR", in both tables' names
    std::string daily_table, yearly_table;  // in the result folder
    std::vector<std::string> climate_files; // of the years BEGYEAR to ENDYEAR, in order
};

// The run's years, from the first climate file's name and the last year,
// and the names of its files. Raises when the years do not make a run of 1
// to 100 years.
RunNames YearsAndNames(const RunInputs& in) {
    RunNames run;
    std::string FILECLI;
    NOOF(in.PATH, run.PATHCLI, FILECLI);
    run.BEGYEAR = year_of_stem(FILECLI);
    run.ENDYEAR = in.ENDYEAR;
    run.AREANAME = drop_last(FILECLI, 4);
    check_run_length(in.PATH, run.BEGYEAR, run.ENDYEAR);
    run.span = rtl::IntToStr(run.BEGYEAR) + " - " + rtl::IntToStr(run.ENDYEAR);
    run.daily_table = in.RESULT_PATH + run.AREANAME + " rate " + run.span + ".dat";
    run.yearly_table = in.RESULT_PATH + run.AREANAME + " " + run.span + ".dat";
    for (int32_t Y = run.BEGYEAR; Y <= run.ENDYEAR; ++Y)
        run.climate_files.push_back(CLIMATE_FILE_NAME(run.PATHCLI, run.AREANAME, Y));
    return run;
}

// The run's years in the state, before any year is computed.
void StoreYears(ModelState& s, const RunNames& run) {
    s.BEGYEAR = run.BEGYEAR;
    s.ENDYEAR = run.ENDYEAR;
    s.JJ1 = run.ENDYEAR - run.BEGYEAR + 1;
    s.NUM = 0;
}

// The chronology of the run's years, in s.GR_INI.
void ReadChronology(ModelState& s, const RunInputs& in, const RunNames& run) {
    INTEGER100 YEARS_INI; // the chronology's own years; nothing reads them
    READING(in.FILENAME_4, run.BEGYEAR, run.ENDYEAR, YEARS_INI, s.GR_INI);
}

// The run's two tables, in the order they are held.
enum TablePlace : std::size_t { kDailyTable = 0, kYearlyTable = 1 };
std::vector<NamedFile> Tables(const RunNames& run) {
    return {{"daily table", run.daily_table}, {"yearly table", run.yearly_table}};
}

// The tables must spare every input of the run: the parameter file, the
// chronology and the climate file of each year.
void CheckNoTableIsAnInput(const RunInputs& in, const RunNames& run) {
    std::vector<NamedFile> inputs = {{"parameter file", in.FILENAME_1}, {"chronology file", in.FILENAME_4}};
    for (const std::string& climate_file : run.climate_files) inputs.push_back({"climate file", climate_file});
    check_tables_spare_inputs(Tables(run), inputs);
}

// The run holds its two tables for itself, from before it empties or
// creates the first of them until both are closed, against any other run of
// either program that would write them at the same time (each run reopens
// its daily table every year and would append to the other's rows); a
// missing table is made, empty, for the hold. A run that finds one of them
// held stops before it writes anything. Runs of other tables, in the same
// result folder or not, never meet. A table that cannot be opened or made
// for writing (a folder among them) stops the run with the error that
// writing it gives, before anything is written. While held, the tables are
// written through the hold's own descriptors, never by their names. Where
// the tables cannot be held (no locks on the file system, a table that is a
// FIFO, device or socket) the run goes on unlocked and writes them by name.
rtl::OutputLock HoldTables(const RunNames& run) {
    using Outcome = rtl::OutputLock::Outcome;
    const std::vector<NamedFile> tables = Tables(run);
    std::vector<std::string> names;
    for (const NamedFile& table : tables) names.push_back(table.name);
    rtl::OutputLock held(names);
    if (held.outcome() == Outcome::busy) {
        const NamedFile& table = tables[held.stopping_file()];
        throw rtl::Exception("Another run is writing the " + table.what + " " + quoted(table.name) +
                             " now: this run stops without writing to it");
    }
    if (held.outcome() == Outcome::same_file)
        throw TableIsAnotherFile(tables[held.same_as()], tables[held.stopping_file()]);
    if (held.outcome() == Outcome::cannot_write) {
        const std::string& name = tables[held.stopping_file()].name;
        throw rtl::EInOutError(rtl::OpenErrorCode(held.error(), name));
    }
    return held;
}

// From the first daily row on, a failure leaves this run's daily table: the
// yearly table of an earlier run must not stand beside it as if it belonged
// to it. Where the run holds it, the file held is emptied; else only a
// regular file is (a FIFO or device in its place holds no earlier run's
// table).
void EmptyEarlierYearlyTable(const RunNames& run, const rtl::OutputLock& held) {
    if (const int fd = held.descriptor(kYearlyTable); fd >= 0) return WriteTextFile(run.yearly_table, "", fd);
    rtl::FileIdentity yearly_id;
    if (rtl::IdentifyFile(run.yearly_table, yearly_id) && yearly_id.regular) WriteTextFile(run.yearly_table, "");
}

// A table whose name no longer leads to the file the run wrote was removed,
// renamed or replaced while the run wrote it: the file of that name is not
// this run's table, and the run must not end as if it were.
void CheckTablesKeptTheirNames(const RunNames& run, const rtl::OutputLock& held) {
    const std::optional<std::size_t> moved = held.FirstMoved();
    if (!moved) return;
    const NamedFile table = Tables(run)[*moved];
    throw rtl::Exception("The " + table.what + " " + quoted(table.name) +
                         " was removed or replaced while this run wrote it: the file of that name does not hold "
                         "this run's " + table.what);
}

// What the year loop keeps from one year to the next.
struct YearLoop {
    // The daily model's input. Its day series are reused from year to year
    // (a 365-day year leaves cell 366 as the year before filled it); the
    // first year computed creates the daily table, later years append.
    GRRT50_INPUT day;
    ARRAY366 GR; // the run's daily growth sum; nothing reads it
};

// Before the first year: the daily table is yet to be made and no
// precipitation is carried in.
YearLoop StartYearLoop(const RunNames& run, const rtl::OutputLock& held, const PARAMETER_SET& set) {
    YearLoop loop;
    loop.day.K = set.K;
    loop.day.PC = set.PC;
    loop.day.RESULT_FILE = run.daily_table;
    loop.day.RESULT_FD = held.descriptor(kDailyTable);
    loop.day.GRRT_CHECK = 0;
    loop.day.TOTAL_PRECIN = 0;
    return loop;
}

// The climate year: the year's daily temperature and precipitation and its
// span of model days. False when the year is to be skipped: its climate
// file is missing or cannot be read, or holds no usable day.
bool ClimateYear(ModelState& s, const RunConfig& config, const std::string& climate_file, const ARRAY30& P,
                 GRRT50_INPUT& day) {
    int32_t M = 0, NU = 0;
    if (!rtl::FileReadable(climate_file) ||
        !INPCLI(s, climate_file, P, day.TEM, day.PRE, M, NU, config.climate_correction))
        return false;
    day.M = M;
    day.NU = NU;
    return true;
}

// A skipped year: the run has one year fewer, and the chronology closes up
// behind the years computed so that cell i stays the i-th year computed.
void SkipYear(ModelState& s) {
    s.JJ1 = s.JJ1 - 1;
    for (int i = s.NUM + 1; i <= s.JJ1; ++i) s.GR_INI[i] = s.GR_INI[i + 1];
}

// The daily model of year Y, the n-th year computed: its relative
// insolation, then GRRT50, which appends the year's rows to the daily table
// and adds its rates into the run's sums.
GRRT50_OUTPUT DailyModel(ModelState& s, double LAT, int32_t Y, int n, const ARRAY30& P, YearLoop& loop) {
    DAYLENGTH(LAT, loop.day.NU, loop.day.M, loop.day.DL);
    s.YEARS_ARRAY[n] = Y;
    loop.day.P = P;
    loop.day.YEAR = Y;
    GRRT50_OUTPUT out;
    GRRT50(s, loop.day, loop.GR, out);
    s.GR_MIDDLE[n] = out.GR_MIDDLE;
    return out;
}

// The carry-over into the next year: it starts with the soil moisture and
// the snowpack of this year's last model day and with the precipitation
// that fell from this year's season end on.
void CarryOver(const ModelState& s, const GRRT50_OUTPUT& out, ARRAY30& P, GRRT50_INPUT& day) {
    P[10] = out.PINIM;
    P[23] = s.P_RES[23];
    day.GRRT_CHECK = 1;
    day.TOTAL_PRECIN = out.TOTAL_PRECOUT;
}

// The records of the n-th year computed, for its row of the yearly table.
void RecordYear(const GRRT50_OUTPUT& out, int n, YearRecords& records) {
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

// The year loop over the years BEGYEAR to ENDYEAR, in order: each year
// whose climate is there is computed in the next place, each other one is
// skipped. The parameters carried from year to year change in set.P.
void ComputeYears(ModelState& s, const RunConfig& config, double LAT, const RunNames& run,
                  const rtl::OutputLock& held, PARAMETER_SET& set, YearRecords& records) {
    YearLoop loop = StartYearLoop(run, held, set);
    for (int32_t Y = run.BEGYEAR; Y <= run.ENDYEAR; ++Y) {
        const std::string& climate_file = run.climate_files[static_cast<std::size_t>(Y - run.BEGYEAR)];
        if (!ClimateYear(s, config, climate_file, set.P, loop.day)) {
            SkipYear(s);
            continue;
        }
        const int n = s.NUM + 1;
        s.NUM = n;
        const GRRT50_OUTPUT out = DailyModel(s, LAT, Y, n, set.P, loop);
        CarryOver(s, out, set.P, loop.day);
        RecordYear(out, n, records);
    }
}

// A run needs at least one year computed.
void CheckSomeYearComputed(const ModelState& s, const RunNames& run) {
    if (s.NUM != 0) return;
    throw rtl::Exception("No year of the run " + run.span + " could be computed: " +
                         (run.PATHCLI.empty() ? std::string("the working folder")
                                              : "the folder " + quoted(run.PATHCLI)) +
                         " holds no usable climate file " + rtl::ShownName(run.AREANAME) +
                         rtl::IntToStr(run.BEGYEAR) + ".cli to " + rtl::ShownName(run.AREANAME) +
                         rtl::IntToStr(run.ENDYEAR) + ".cli");
}

// The averaged daily rates: per model day, the mean moisture and
// temperature growth rates of the years computed.
void AverageDailyRates(ModelState& s) {
    for (int d = 1; d <= 366; ++d) {
        s.GRW[d] = s.GRW[d] / s.NUM;
        s.GRT[d] = s.GRT[d] / s.NUM;
    }
}

// The fit of the model index to the chronology.
struct RunStatistics {
    CorrelationResult correlation; // R and RMSE
    Statistic glk;
};

// The index and statistics: the model index and its z-scores, the
// chronology's z-scores, then R, RMSE and Glk over the years computed.
RunStatistics IndexAndStatistics(ModelState& s, const PARAMETER_SET& set) {
    MIDDLE(s.MEAN_RATES, s.JJ1, s.GR_MIDDLE, set.P[24], s.ANOTHER_GR_MIDDLE, s.P_RES[24]);
    DEVIATION(s.ANOTHER_GR_MIDDLE, s.JJ1, s.GR_NORM);
    DEVIATION(s.GR_INI, s.JJ1, s.INI_NORM);
    RunStatistics stats;
    stats.correlation = CorrelationValues(s.NUM, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    stats.glk = SynchronicityValues(s.NUM, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    return stats;
}

// The display steps: the index chart, the growth-rate chart, then the
// labels of R, RMSE and Glk coloured against the previous statistics, which
// they replace.
void DisplaySteps(ModelState& s, Display& display, const RunStatistics& stats) {
    display.GRAF(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    display.GRAF_RATE(366, s.GRW, s.GRT);
    ShowCorrelation(s, display, stats.correlation);
    ShowSynchronicity(s, display, stats.glk);
}

// A run without display steps only keeps its statistics.
void KeepStatistics(ModelState& s, const RunStatistics& stats) {
    s.C_COEF = stats.correlation.r.value;
    s.C_COEF_DEFINED = stats.correlation.r.defined;
    s.RMSE_COEF = stats.correlation.rmse.value;
    s.RMSE_COEF_DEFINED = stats.correlation.rmse.defined;
    s.SYNCH = stats.glk.value;
    s.SYNCH_DEFINED = stats.glk.defined;
}

// The yearly table: the statistics, then one row per year computed.
void WriteYearlyTable(const ModelState& s, const StatLineLabels& labels, const RunNames& run,
                      const rtl::OutputLock& held, const RunStatistics& stats, const YearRecords& records) {
    YearlyTable table;
    table.BEGYEAR = run.BEGYEAR;
    table.ENDYEAR = run.ENDYEAR;
    table.R = stats.correlation.r;
    table.Glk = stats.glk;
    table.RMSE = stats.correlation.rmse;
    table.JJ1 = s.JJ1;
    table.YEARS = &s.YEARS_ARRAY;
    table.MODEL = &s.ANOTHER_GR_MIDDLE;
    table.CRN = &s.GR_INI;
    table.NMOD = &s.GR_NORM;
    table.NCRN = &s.INI_NORM;
    table.records = &records;
    WriteTextFile(run.yearly_table, YearlyTableText(table, labels), held.descriptor(kYearlyTable));
}

} // namespace

std::string RESULT_FOLDER(const std::string& FILENAME_1) { return drop_last(FILENAME_1, 4) + " result/"; }

void RUN_YEARS(ModelState& s, Display& display, const RunConfig& config, const RunInputs& in,
               PARAMETER_SET& set) {
    const RunNames run = YearsAndNames(in);
    check_latitude(in.LAT);
    StoreYears(s, run);
    ReadChronology(s, in, run);
    PUT_PARAMETERS_IN_FORCE(s, set);
    CheckNoTableIsAnInput(in, run);
    const rtl::OutputLock tables_held = HoldTables(run);
    // Once made, the tables are looked at again: a name that the file
    // system does not tell from another (a folder that ignores case) or
    // that changed meanwhile is caught now, and the tables made go.
    CheckNoTableIsAnInput(in, run);
    EmptyEarlierYearlyTable(run, tables_held);

    YearRecords records;
    ComputeYears(s, config, in.LAT, run, tables_held, set, records);
    CheckSomeYearComputed(s, run);

    // The yearly table is made (empty) before its numbers are computed; it
    // is written once all of them are known.
    WriteTextFile(run.yearly_table, "", tables_held.descriptor(kYearlyTable));

    // Every number of the charts, labels and yearly table, computed before
    // anything is shown or written.
    rtl::ClearFPErrors(s, set);
    if (config.average_rates) AverageDailyRates(s);
    RunStatistics stats = IndexAndStatistics(s, set);
    rtl::CheckFPErrors(s, stats);

    if (config.display_steps)
        DisplaySteps(s, display, stats);
    else
        KeepStatistics(s, stats);
    WriteYearlyTable(s, config.stat_labels, run, tables_held, stats, records);
    CheckTablesKeptTheirNames(run, tables_held);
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
    s.BEGYEAR = first_year(PATH);
    in.ENDYEAR = rtl::StrToInt(ENDYEAR_STR);
    RUN_YEARS(s, display, DesktopRunConfig(), in, set);
    return true;
}

} // namespace tolvik
