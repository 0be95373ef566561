#include "model/chronology.h"

#include <algorithm>
#include <vector>

#include "model/climate.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/files.h"
#include "rtl/textfile.h"

namespace tolvik {

namespace {

struct Row {
    int32_t year;
    double index;
};

std::vector<Row> read_rows(const std::string& NAMEFILE) {
    std::vector<Row> rows;
    rtl::TextFile f;
    f.Assign(NAMEFILE);
    f.set_checked(true);
    f.Reset();
    FieldReader fields(f);
    std::string_view field;
    // Blank lines and blanks after the last row are passed over.
    while (fields.next(field)) {
        Row row{};
        if (!rtl::ParseIntText(field, row.year)) throw rtl::EInOutError(106);
        // A row with only a year takes the first number of the next line.
        if (!fields.next(field)) throw rtl::EInOutError(106);
        if (!rtl::ParseRealText(field, row.index)) throw rtl::EInOutError(106);
        fields.skip_line(); // a third column is ignored
        rows.push_back(row);
    }
    f.Close();
    return rows;
}

} // namespace

void READING(const std::string& NAMEFILE, int32_t BEGYEAR, int32_t ENDYEAR, INTEGER100& YEAR, REAL100& GR_RESULT) {
    const std::vector<Row> rows = read_rows(NAMEFILE);
    const int n = static_cast<int>(rows.size());

    // The rows as read, as far as the arrays hold them.
    for (int i = 1; i <= n && i <= 100; ++i) {
        YEAR[i] = rows[i - 1].year;
        GR_RESULT[i] = rows[i - 1].index;
    }

    // Cut at the first year: its last row in file order.
    int j = 0;
    for (int i = n; i >= 1; --i) {
        if (rows[i - 1].year == BEGYEAR) {
            j = i;
            break;
        }
    }

    // Every year of the run must have its row, in order, from the first
    // year's row on.
    const std::string file_text = "\"" + rtl::ShownName(NAMEFILE) + "\"";
    if (ENDYEAR >= BEGYEAR) {
        if (j == 0)
            throw rtl::Exception("The chronology file " + file_text + " has no row for the year " +
                                 rtl::IntToStr(BEGYEAR) + ", the first year of the run");
        for (int64_t y = BEGYEAR; y <= ENDYEAR; ++y) {
            const int64_t pos = j + (y - BEGYEAR); // row in file order, from 1
            if (pos <= n && rows[pos - 1].year == y) continue;
            bool later = false;
            for (int i = j; i <= n; ++i) later = later || rows[i - 1].year == y;
            if (!later)
                throw rtl::Exception("The chronology file " + file_text + " has no row for the year " +
                                     rtl::IntToStr(y) + " (the run needs every year from " +
                                     rtl::IntToStr(BEGYEAR) + " to " + rtl::IntToStr(ENDYEAR) + ")");
            throw rtl::Exception("The rows of the chronology file " + file_text +
                                 " do not run year by year in ascending order at the year " + rtl::IntToStr(y));
        }
    }
    if (j == 0) return;

    // Cut at the last year: its last row within the cut.
    int e = 0;
    for (int i = n; i >= j; --i) {
        if (rows[i - 1].year == ENDYEAR) {
            e = i - j + 1;
            break;
        }
    }
    if (e == 0) return; // no last year within the cut: the rows stay as read
    for (int i = 1; i <= e && i <= 100; ++i) {
        YEAR[i] = rows[j + i - 2].year;
        GR_RESULT[i] = rows[j + i - 2].index;
    }
}

} // namespace tolvik
