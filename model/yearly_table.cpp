/*
 * Builds the yearly table as text and writes text to a file. YearlyTableText writes a line with
 * the requested years, three statistic lines through stat_line with the caller's labels, and a
 * column header. It then writes one fixed-width row per year, reading the index arrays and
 * YearRecords through the table's pointers, which must all be set whenever JJ1 is positive.
 * WriteTextFile hands finished text to rtl::TextFile with checking on.
 */
#include "model/yearly_table.h"

#include "rtl/convert.h"
#include "rtl/textfile.h"

namespace tolvik {

const StatLineLabels kDesktopStatLabels{"  R = ", "  Glk = ", "  RMSE ="};
const StatLineLabels kConsoleStatLabels{"   R   = ", "  Glk  = ", "  RMSE = "};

int32_t SeasonLength(int32_t first_day, int32_t last_day) {
    // A missing last day means no season, even when a first day is set. Examples: first 100, last
    // 120 gives 21; first 0, last 50 gives 50.
    if (last_day == 0) return 0;
    if (first_day == 0) return last_day;
    return last_day - first_day + 1;
}

namespace {

void stat_line(std::string& out, const std::string& label, const Statistic& value) {
    out += label;
    // A defined value is written with 3 decimals in a field of 2, so the width only pads: 0.5
    // gives "0.500".
    out += value.defined ? rtl::FormatReal(value.value, 2, 3) : std::string("n/a");
    out += "\r\n";
}

} // namespace

std::string YearlyTableText(const YearlyTable& t, const StatLineLabels& labels) {
    std::string out;
    // A row is 6+8·4+6+7+6+6+8·3+6+5+5 = 103 characters plus CR LF, 105 in all. A negative JJ1
    // reserves no rows.
    out.reserve(400 + 105 * static_cast<std::size_t>(t.JJ1 > 0 ? t.JJ1 : 0));
    out += "              Calculation from ";
    out += rtl::FormatInt(t.BEGYEAR);
    out += " to ";
    out += rtl::FormatInt(t.ENDYEAR);
    out += "\r\n";
    out += "  -----------\r\n";
    stat_line(out, labels.r, t.R);
    stat_line(out, labels.glk, t.Glk);
    stat_line(out, labels.rmse, t.RMSE);
    out += "  -----------\r\n";
    out += "  year  model    crn     NMOD    NCRN   DTmin   SOS   EOS   DOS    Tem1   Tem2  Cumul.Gr  Tem  Prec Both"
           "\r\n";
    const YearRecords& r = *t.records;
    // Rows read indices 1 through JJ1; index 0 is never written.
    for (int i = 1; i <= t.JJ1; ++i) {
        out += rtl::FormatInt((*t.YEARS)[i], 6);
        out += rtl::FormatReal((*t.MODEL)[i], 8, 4);
        out += rtl::FormatReal((*t.CRN)[i], 8, 4);
        out += rtl::FormatReal((*t.NMOD)[i], 8, 4);
        out += rtl::FormatReal((*t.NCRN)[i], 8, 4);
        out += rtl::FormatInt(r.DAYTMIN[i], 6);
        out += rtl::FormatInt(r.BGROWTH1[i], 7);
        out += rtl::FormatInt(r.EGROWTH1[i], 6);
        out += rtl::FormatInt(r.DURGROWTH[i], 6);
        out += rtl::FormatReal(r.TEMTMIN[i], 8, 2);
        out += rtl::FormatReal(r.TEMTBEG[i], 8, 2);
        out += rtl::FormatReal(r.VCR[i], 8, 2);
        out += rtl::FormatInt(r.ANNUAL_TEMP_LIMIT[i], 6);
        out += rtl::FormatInt(r.ANNUAL_PREC_LIMIT[i], 5);
        out += rtl::FormatInt(r.ANNUAL_BOTH_LIMIT[i], 5);
        out += "\r\n";
    }
    return out;
}

void WriteTextFile(const std::string& name, const std::string& text, int held_fd) {
    rtl::TextFile f;
    f.AssignHeld(name, held_fd);
    // Checking is switched on before Rewrite, so creating the file can already raise.
    f.set_checked(true);
    f.Rewrite();
    f.Write(text);
    f.Close();
}

} // namespace tolvik
