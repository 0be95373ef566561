// The parameter file's accept/reject rules, the message on a failed read, the
// console's 114-line variant, and the steps that put the parameters in force.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

#include "daily_test_files.h"
#include "model/parameter_table.h"
#include "model/parameters.h"
#include "recording_display.h"
#include "rtl/textfile.h"

namespace tolvik {
namespace {

using testing::RecordingDisplay;
using testing::ScratchFolder;

// The 110 lines of a parameter file as the save step writes it: P[i] holds
// i + 0.5, K[i] i, KC[i] 100 + i, PC[i] 200.25 + i, PS[i] 300 + i, KS[i] 400 + i.
std::vector<std::string> par_lines() {
    std::vector<std::string> l;
    l.push_back("PARAMETERS OF THE MODEL");
    l.push_back("");
    l.push_back("  birch site, upper slope  ");
    l.push_back("PARAMETERS   FORMAT");
    // Each P line holds the value i.5000, then the index and a word, so only the first number on
    // the line is the value: "  1.5000  1  description" gives P[1] = 1.5.
    for (int i = 1; i <= 31; ++i) l.push_back("  " + std::to_string(i) + ".5000  " + std::to_string(i) + "  description");
    // Each header line begins with a word, so a value read that slides onto a header fails instead
    // of taking a number.
    l.push_back("K PARAMETERS");
    for (int i = 1; i <= 20; ++i) l.push_back(std::to_string(i) + "  " + std::to_string(i) + "  switch");
    l.push_back("KC PARAMETERS");
    for (int i = 1; i <= 10; ++i) l.push_back(std::to_string(100 + i) + ".0  kc");
    l.push_back("PC PARAMETERS");
    for (int i = 1; i <= 20; ++i) l.push_back(std::to_string(200 + i) + ".25  pc");
    l.push_back("PS PARAMETERS");
    for (int i = 1; i <= 10; ++i) l.push_back(std::to_string(300 + i) + "  ps");
    l.push_back("KS PARAMETERS");
    for (int i = 1; i <= 10; ++i) l.push_back(std::to_string(400 + i) + "  ks");
    return l;
}

// Every line, the last one included, ends in CR LF.
std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir holds
// while listing. These extras are the same on every call, so only a difference between two counts
// means anything. If the folder can't be opened the count is 0 both times and the comparison
// passes.
int open_descriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

TEST(ParameterFile, AcceptAndRejectTable) {
    // edit changes the 0-based line vector before it is written out; check runs only for accepted
    // cases and may be null.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        bool accepted;
        std::function<void(const PARAMETER_SET&)> check;
    };
    const Case cases[] = {
        {"as saved", [](auto&) {}, true,
         [](const PARAMETER_SET& p) {
             EXPECT_EQ(p.P[1], 1.5);
             EXPECT_EQ(p.P[31], 31.5);
             EXPECT_EQ(p.K[1], 1);
             EXPECT_EQ(p.K[20], 20);
             EXPECT_EQ(p.KC[8], 108);
             EXPECT_EQ(p.PC[1], 201.25);
             // 108 is KC[8], not the 216.25 on the PC[16] line: the read puts KC[8] into PC[16]
             // after the blocks are read.
             EXPECT_EQ(p.PC[16], 108); // PC[16] := KC[8]
             EXPECT_EQ(p.PC[20], 220.25);
             EXPECT_EQ(p.PS[10], 310);
             EXPECT_EQ(p.KS[10], 410);
         }},
        {"blank, 12.5, blanks, index, description", [](auto& l) { l[4] = " 12.5   1 T1 lowest temperature"; }, true,
         [](const PARAMETER_SET& p) { EXPECT_EQ(p.P[1], 12.5); }},
        {"exponent in a real", [](auto& l) { l[4] = "1.5E2 1 T1"; }, true,
         [](const PARAMETER_SET& p) { EXPECT_EQ(p.P[1], 150); }},
        {"decimal comma", [](auto& l) { l[4] = "12,5 1 T1"; }, false, nullptr},
        {"integer with a point in the K block", [](auto& l) { l[36] = "1.0  1  switch"; }, false, nullptr},
        {"integer with an exponent in the K block", [](auto& l) { l[36] = "1e3  1  switch"; }, false, nullptr},
        {"integer, tab, description", [](auto& l) { l[36] = "1\tsoil melting"; }, true,
         [](const PARAMETER_SET& p) { EXPECT_EQ(p.K[1], 1); }},
        {"integer with a point in the KS block", [](auto& l) { l[100] = "401.0 ks"; }, false, nullptr},
        // An empty P line shifts every later value by one line: P[31] then
        // falls on the K header, which begins with a word.
        {"empty P line", [](auto& l) { l[19] = ""; }, false, nullptr},
        {"blank P line", [](auto& l) { l[19] = "   \t "; }, false, nullptr},
        // An empty KS line: the last KS value would come from line 111.
        {"empty KS line", [](auto& l) { l[104] = ""; }, true,
         [](const PARAMETER_SET& p) {
             EXPECT_EQ(p.KS[4], 404);
             EXPECT_EQ(p.KS[5], 406);
             EXPECT_EQ(p.KS[9], 410);
             EXPECT_EQ(p.KS[10], 0);
         }},
        {"105 lines", [](auto& l) { l.resize(105); }, true,
         [](const PARAMETER_SET& p) {
             EXPECT_EQ(p.KS[5], 405);
             EXPECT_EQ(p.KS[6], 0);
             EXPECT_EQ(p.KS[10], 0);
         }},
        {"99 lines", [](auto& l) { l.resize(99); }, true,
         [](const PARAMETER_SET& p) {
             EXPECT_EQ(p.PS[10], 310);
             EXPECT_EQ(p.KS[1], 0);
         }},
        {"98 lines", [](auto& l) { l.resize(98); }, false, nullptr},
        // Only line ends left where PS[10] is due: it reads 0 without error.
        {"98 lines and an empty line", [](auto& l) { l.resize(99); l[98] = ""; }, true,
         [](const PARAMETER_SET& p) {
             EXPECT_EQ(p.PS[9], 309);
             EXPECT_EQ(p.PS[10], 0);
             EXPECT_EQ(p.KS[1], 0);
         }},
        // A character 26 ends the file where it stands.
        {"end-of-file character in the KS block", [](auto& l) { l[102] = "\x1a" + l[102]; }, true,
         [](const PARAMETER_SET& p) {
             EXPECT_EQ(p.KS[2], 402);
             EXPECT_EQ(p.KS[3], 0);
         }},
        {"end-of-file character in the PS block", [](auto& l) { l[95] = "\x1a" + l[95]; }, false, nullptr},
        {"lines after 110 are not read", [](auto& l) { l.push_back("garbage, not a number"); }, true, nullptr},
    };
    // Each case gets a fresh folder, state and display, so no message or value carries over from
    // an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        std::vector<std::string> lines = par_lines();
        c.edit(lines);
        const std::string file = dir.write("grrt50.par", join(lines));
        ModelState s;
        PARAMETER_SET set;
        RecordingDisplay display;
        // Taken just before the read, so a file left open by any accepting or rejecting path shows
        // as a higher count afterwards.
        const int fds = open_descriptors();
        const bool ok = READ_PARAMETER_FILE(s, file, set, &display);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(open_descriptors(), fds); // closed on every path
        // Neither an accepted nor a rejected read leaves an I/O error pending for later file
        // calls.
        EXPECT_FALSE(rtl::io_error_pending());
        EXPECT_EQ(s.FILT, "  birch site, upper slope  ");
        if (c.accepted) {
            EXPECT_TRUE(display.messages.empty());
            if (c.check) c.check(set);
        } else {
            ASSERT_EQ(display.messages.size(), 1u);
            // The file name is joined straight after "Parametres" with no space between, and a
            // rejected read shows exactly one message.
            EXPECT_EQ(display.messages[0].text, "Error reading! File of Parametres" + file + " check file please");
            EXPECT_EQ(display.messages[0].caption, "Внимание");
        }
    }
}

// The same file with LF-only or CR-only line ends must read into exactly the same vectors as the
// CR LF file.
TEST(ParameterFile, LineEndsOfEveryKind) {
    ScratchFolder dir;
    ModelState s0;
    PARAMETER_SET crlf;
    // The CR LF read is the reference each other line end is compared to.
    ASSERT_TRUE(READ_PARAMETER_FILE(s0, dir.write("crlf.par", join(par_lines())), crlf));
    for (const char* end : {"\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
        std::string text;
        for (const std::string& line : par_lines()) text += line + end;
        ModelState s;
        PARAMETER_SET set;
        ASSERT_TRUE(READ_PARAMETER_FILE(s, dir.write("other.par", text), set));
        EXPECT_EQ(s.FILT, "  birch site, upper slope  ");
        EXPECT_EQ(set.P, crlf.P);
        EXPECT_EQ(set.K, crlf.K);
        EXPECT_EQ(set.KC, crlf.KC);
        EXPECT_EQ(set.PC, crlf.PC);
        EXPECT_EQ(set.PS, crlf.PS);
        EXPECT_EQ(set.KS, crlf.KS);
    }
}

TEST(ParameterFile, MissingFileEmptiesTheDescriptionAndShowsTheNameAsGiven) {
    ScratchFolder dir;
    ModelState s;
    s.FILT = "earlier";
    s.P_RES[1] = 42;
    PARAMETER_SET set;
    RecordingDisplay display;
    const std::string name = dir.file("no such.par");
    EXPECT_FALSE(READ_PARAMETER_FILE(s, name, set, &display));
    // A file that can't be opened empties FILT but leaves the effective values such as P_RES[1] as
    // they were.
    EXPECT_EQ(s.FILT, "");
    EXPECT_EQ(s.P_RES[1], 42);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].text, "Error reading! File of Parametres" + name + " check file please");
    // An empty name: nothing between the two parts of the text.
    EXPECT_FALSE(READ_PARAMETER_FILE(s, "", set, &display));
    // With an empty name the two halves of the message meet with nothing between them.
    EXPECT_EQ(display.messages.back().text, "Error reading! File of Parametres check file please");
    // Without a display (the console) nothing is shown.
    EXPECT_FALSE(READ_PARAMETER_FILE(s, name, set, nullptr));
    // Still 2: the null-display call added no message.
    EXPECT_EQ(display.messages.size(), 2u);
    EXPECT_FALSE(rtl::io_error_pending());
}

TEST(ParameterFile, AnErrorLeftFromBeforeIsDropped) {
    ScratchFolder dir;
    const std::string file = dir.write("p.par", join(par_lines()));
    {
        // An unchecked Reset on a missing file leaves an I/O error pending, which the assert below
        // confirms before the parameter read starts.
        rtl::TextFile other;
        other.Assign(dir.file("missing"));
        other.set_checked(false);
        other.Reset();
    }
    ASSERT_TRUE(rtl::io_error_pending());
    ModelState s;
    PARAMETER_SET set;
    // The read still succeeds and reads its values, so an error pending from an earlier file call
    // does not fail it.
    EXPECT_TRUE(READ_PARAMETER_FILE(s, file, set));
    EXPECT_EQ(set.P[2], 2.5);
}

TEST(ParameterFile, ConsoleLayoutWithItsFourLines) {
    struct Case {
        const char* name;
        std::string lat, endyear;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", "55.75", "1992", true},
        {"decimal comma in the latitude", "55,75", "1992", false},
        {"fraction in the last year", "55.75", "2000.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        std::vector<std::string> lines = par_lines();
        lines.insert(lines.begin() + 3, {"D:\\clim\\birch1990.cli", " chronology.crn ", c.lat, c.endyear});
        const std::string file = dir.write("parameters new.par", join(lines));
        ModelState s;
        PARAMETER_SET set;
        CONSOLE_RUN_LINES extra;
        EXPECT_EQ(READ_PARAMETER_FILE(s, file, set, nullptr, &extra), c.accepted);
        EXPECT_FALSE(rtl::io_error_pending());
        // Rejected cases stop here: a decimal comma in the latitude, or a point in the last year,
        // which is read as an integer.
        if (!c.accepted) continue;
        EXPECT_EQ(s.FILT, "  birch site, upper slope  ");
        EXPECT_EQ(extra.PATH, "D:\\clim\\birch1990.cli");
        EXPECT_EQ(extra.FILENAME_4, " chronology.crn ");
        EXPECT_EQ(extra.LAT, 55.75);
        EXPECT_EQ(extra.ENDYEAR, 1992);
        EXPECT_EQ(set.P[1], 1.5);
        EXPECT_EQ(set.K[20], 20);
        EXPECT_EQ(set.KS[10], 410);
    }
    // The last real of the console's file is on line 103; its KS block may
    // be cut short.
    for (const auto& [length, accepted] : {std::pair{102, false}, std::pair{103, true}, std::pair{109, true}}) {
        SCOPED_TRACE(length);
        ScratchFolder dir;
        std::vector<std::string> lines = par_lines();
        lines.insert(lines.begin() + 3, {"clim/birch1990.cli", "site.crn", "55.75", "1992"});
        lines.resize(static_cast<std::size_t>(length));
        ModelState s;
        PARAMETER_SET set;
        CONSOLE_RUN_LINES extra;
        EXPECT_EQ(READ_PARAMETER_FILE(s, dir.write("parameters new.par", join(lines)), set, nullptr, &extra),
                  accepted);
        EXPECT_FALSE(rtl::io_error_pending());
        if (!accepted) continue;
        EXPECT_EQ(set.PS[10], 310);
        // For 109 lines ks_read is 5: KS[5] = 405 and KS[6] = 0; for 103 lines it is 0, and KS[1]
        // = 0.
        const int ks_read = length > 104 ? length - 104 : 0; // KS lines start at line 105
        if (ks_read > 0) {
            EXPECT_EQ(set.KS[ks_read], 400 + ks_read);
        }
        EXPECT_EQ(set.KS[ks_read + 1], 0);
    }
    // The desktop's 110-line file read as the console's: line 4 is taken as
    // the climate file and the P[3] line stands where the last year is due.
    ScratchFolder dir;
    ModelState s;
    PARAMETER_SET set;
    CONSOLE_RUN_LINES extra;
    EXPECT_FALSE(READ_PARAMETER_FILE(s, dir.write("p.par", join(par_lines())), set, nullptr, &extra));
}

// ---------------------------------------------------------------------------
// Putting the parameters in force.

PARAMETER_SET file_values() {
    // Holds the same values as par_lines, but PC[16] keeps 216.25, since only the file read puts
    // KC[8] into it.
    PARAMETER_SET set;
    for (int i = 1; i <= 31; ++i) set.P[i] = i + 0.5;
    for (int i = 1; i <= 20; ++i) set.K[i] = i;
    // The comma operator fills KC, PS and KS in one pass over indexes 1 to 10.
    for (int i = 1; i <= 10; ++i) set.KC[i] = 100 + i, set.PS[i] = 300 + i, set.KS[i] = 400 + i;
    for (int i = 1; i <= 20; ++i) set.PC[i] = 200.25 + i;
    // T1..T4 already ascending
    return set;
}

TEST(ParametersInForce, TemperatureBreakPointsOrder) {
    struct Case {
        double in[4], out[4];
    };
    // Each of cells 2 to 4 below the cell before it is raised to that cell plus 1, and equal
    // values stay: {5, 3, 8, 6} gives 3 < 5 → 6, then 8 ≥ 6 stays, then 6 < 8 → 9.
    const Case cases[] = {
        {{10, 5, 5, 5}, {10, 11, 12, 13}},
        {{10, 10, 3, 20}, {10, 10, 11, 20}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{5, 3, 8, 6}, {5, 6, 8, 9}},
        {{5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        ARRAY30 P;
        // ARRAY30 is used from index 1, so T1..T4 go in cells 1 to 4.
        for (int i = 0; i < 4; ++i) P[i + 1] = c.in[i];
        ORDER_TEMPERATURE_POINTS(P);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(P[i + 1], c.out[i]) << c.in[0] << "," << c.in[1] << " cell " << i + 1;
    }
}

TEST(ParametersInForce, OrderAppliesToTheRunNotToTheSliders) {
    ModelState s;
    PARAMETER_SET set = file_values();
    set.P[1] = 10, set.P[2] = 5, set.P[3] = 5, set.P[4] = 5;
    // With the flags clear, the slider values take the file's values as they are (10, 5, 5, 5),
    // while the effective P_RES takes the ordered 10, 11, 12, 13.
    PUT_PARAMETERS_IN_FORCE(s, set);
    EXPECT_EQ(s.P1_TB, 10);
    EXPECT_EQ(s.P2_TB, 5);
    EXPECT_EQ(s.P3_TB, 5);
    EXPECT_EQ(s.P4_TB, 5);
    const double in_force[] = {10, 11, 12, 13};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.P_RES[i], in_force[i - 1]) << i;
    // The previous values take the ordered values the run used, not the slider values.
    STORE_PREVIOUS_VALUES(s, set);
    EXPECT_EQ(s.P1_TB_PREV, 10);
    EXPECT_EQ(s.P2_TB_PREV, 11);
    EXPECT_EQ(s.P3_TB_PREV, 12);
    EXPECT_EQ(s.P4_TB_PREV, 13);
}

TEST(ParametersInForce, NoFlagWritesTheFileBackAndK1AlwaysReplacesKOne) {
    for (int32_t k1 : {0, 1}) {
        ModelState s;
        s.K1 = k1;
        s.P5_TB = -1; // no flag: replaced by the file's value
        PARAMETER_SET set = file_values();
        // The file's K[1] is set to the opposite of K1, so the checks below can show that K1 won.
        set.K[1] = 1 - k1;
        PUT_PARAMETERS_IN_FORCE(s, set);
        // K1's value is also written back into the set itself, not only into K_RES.
        EXPECT_EQ(set.K[1], k1);
        EXPECT_EQ(s.K_RES[1], k1);
        EXPECT_EQ(s.P5_TB, 5.5);
        EXPECT_EQ(s.P22_TB, 22.5);
        EXPECT_EQ(s.PC1_TB, 201.25);
        EXPECT_EQ(s.P31_TB, 31.5);
        EXPECT_EQ(s.K9_TB, 9);
        // Effective copies of every vector; KS as reals.
        EXPECT_EQ(s.P_RES, set.P);
        EXPECT_EQ(s.PC_RES, set.PC);
        EXPECT_EQ(s.KC_RES, set.KC);
        EXPECT_EQ(s.PS_RES, set.PS);
        // KS_RES holds reals, so the file's integer 403 comes out as 403.0.
        EXPECT_EQ(s.KS_RES[3], 403.0);
    }
}

// Which cell each bar carries and which fields of the state hold its slider
// value, flag and previous value, in the order of the bars (1 to 21, 25).
TEST(ParametersInForce, EachBarCarriesItsCellThroughItsNamedFields) {
    using S = ModelState;
    // The table's cells, in bar order, as "name index" pairs; bar 25 carries P31.
    const std::string cells = "P1 P2 P3 P4 PC1 P22 P17 P18 P19 P5 P21 P10 P16 P14 P15 P7 P8 P9 P11 P13 K9 P31";
    const std::vector<int> bars = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25};
    const std::vector<double S::*> values = {
        &S::P1_TB,  &S::P2_TB,  &S::P3_TB,  &S::P4_TB,  &S::PC1_TB, &S::P22_TB, &S::P17_TB, &S::P18_TB,
        &S::P19_TB, &S::P5_TB,  &S::P21_TB, &S::P10_TB, &S::P16_TB, &S::P14_TB, &S::P15_TB, &S::P7_TB,
        &S::P8_TB,  &S::P9_TB,  &S::P11_TB, &S::P13_TB, &S::K9_TB,  &S::P31_TB};
    // Bar 25's flag is SOLARMOD_TB_L, while its value and previous fields are the P31 ones.
    const std::vector<bool S::*> flags = {
        &S::P1_TB_L,  &S::P2_TB_L,  &S::P3_TB_L,  &S::P4_TB_L,  &S::PC1_TB_L, &S::P22_TB_L,
        &S::P17_TB_L, &S::P18_TB_L, &S::P19_TB_L, &S::P5_TB_L,  &S::P21_TB_L, &S::P10_TB_L,
        &S::P16_TB_L, &S::P14_TB_L, &S::P15_TB_L, &S::P7_TB_L,  &S::P8_TB_L,  &S::P9_TB_L,
        &S::P11_TB_L, &S::P13_TB_L, &S::K9_TB_L,  &S::SOLARMOD_TB_L};
    const std::vector<double S::*> previous = {
        &S::P1_TB_PREV,  &S::P2_TB_PREV,  &S::P3_TB_PREV,  &S::P4_TB_PREV,  &S::PC1_TB_PREV, &S::P22_TB_PREV,
        &S::P17_TB_PREV, &S::P18_TB_PREV, &S::P19_TB_PREV, &S::P5_TB_PREV,  &S::P21_TB_PREV, &S::P10_TB_PREV,
        &S::P16_TB_PREV, &S::P14_TB_PREV, &S::P15_TB_PREV, &S::P7_TB_PREV,  &S::P8_TB_PREV,  &S::P9_TB_PREV,
        &S::P11_TB_PREV, &S::P13_TB_PREV, &S::K9_TB_PREV,  &S::P31_TB_PREV};
    ASSERT_EQ(std::size(kTunedParameters), bars.size());
    std::string table_cells;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const TunedParameter& t = kTunedParameters[i];
        SCOPED_TRACE("bar " + std::to_string(bars[i]));
        EXPECT_EQ(t.bar, bars[i]);
        // Compares member pointers, so each bar must name exactly these fields of ModelState.
        EXPECT_TRUE(t.value == values[i]);
        EXPECT_TRUE(t.flag == flags[i]);
        EXPECT_TRUE(t.previous == previous[i]);
        table_cells += (i ? " " : "") + std::string(BlockOf(t.cell.vector).name) + std::to_string(t.cell.index);
    }
    EXPECT_EQ(table_cells, cells);
}

// A flag set alone replaces its own cell by its slider value and no other
// cell; K[1] is K1's whatever the flags.
TEST(ParametersInForce, EachFlagReplacesItsCell) {
    for (const TunedParameter& t : kTunedParameters) {
        SCOPED_TRACE("bar " + std::to_string(t.bar));
        ModelState s;
        s.K1 = 1;
        // Every slider value is set to -7 with its flag clear; if any of them still reached its
        // cell, the count of changed cells below would be more than 1.
        for (const TunedParameter& other : kTunedParameters) s.*other.value = -7; // flags clear: not used
        // K[9] takes a whole number as it is (its rounding: below).
        const double value = t.cell.vector == Vector::K ? 1000 + t.bar : 1000.25 + t.bar;
        s.*t.flag = true;
        s.*t.value = value;
        PARAMETER_SET set = file_values();
        const PARAMETER_SET before = set;
        APPLY_SLIDER_OVERRIDES(s, set);
        EXPECT_EQ(CellValue(set, t.cell), value);
        EXPECT_EQ(set.K[1], 1);
        // No other cell moved.
        int changed = 0;
        // Counts every cell of all six blocks except K[1]. Exactly one change also shows that this
        // step leaves PC[16] at 216.25, not KC[8].
        for (Vector v : {Vector::P, Vector::K, Vector::KC, Vector::PC, Vector::PS, Vector::KS})
            for (int i = 1; i <= BlockOf(v).cells; ++i)
                if (!(v == Vector::K && i == 1)) changed += CellValue(set, {v, i}) != CellValue(before, {v, i});
        EXPECT_EQ(changed, 1);
    }
}

// Every slider value takes its cell as the run put it in force; every
// previous value the cell as the run used it, but that of P[10], whose cell
// the year loop replaces by the moisture carried out of each year, takes
// the starting moisture.
TEST(ParametersInForce, WriteBackAndPreviousValuesOfEveryBar) {
    ModelState s;
    PARAMETER_SET set = file_values();
    // K[9] = 12 differs from its index, so the write-back of bar 21 is seen to come from the cell.
    set.K[9] = 12;
    PUT_PARAMETERS_IN_FORCE(s, set);
    for (const TunedParameter& t : kTunedParameters)
        EXPECT_EQ(s.*t.value, CellValue(set, t.cell)) << "bar " << t.bar;
    const double starting_moisture = set.P[10];
    set.P[10] = 0.9; // carried out of the last year
    STORE_PREVIOUS_VALUES(s, set);
    for (const TunedParameter& t : kTunedParameters) {
        const bool moisture = t.cell == Cell{Vector::P, 10};
        EXPECT_EQ(s.*t.previous, moisture ? starting_moisture : CellValue(set, t.cell)) << "bar " << t.bar;
    }
}

TEST(ParametersInForce, RunningSumDaysRoundHalfToEven) {
    // Halves go to the even neighbour: 7.5 → 8, 8.5 → 8, -0.5 → 0; other fractions round to the
    // nearest whole number.
    const std::pair<double, int32_t> cases[] = {{7.5, 8}, {8.5, 8}, {7.4, 7}, {7.6, 8}, {-0.5, 0}, {3, 3}};
    for (const auto& [value, expected] : cases) {
        ModelState s;
        s.K9_TB_L = true;
        s.K9_TB = value;
        PARAMETER_SET set = file_values();
        PUT_PARAMETERS_IN_FORCE(s, set);
        EXPECT_EQ(set.K[9], expected) << value;
        // The slider value is written back as the rounded integer the run used.
        EXPECT_EQ(s.K9_TB, expected) << value; // written back as used
    }
}

TEST(ParametersInForce, StartingMoistureOverrideAndItsPreviousValue) {
    ModelState s;
    s.P10_TB_L = true;
    s.P10_TB = 0.3;
    PARAMETER_SET set = file_values();
    set.P[10] = 0.5;
    PUT_PARAMETERS_IN_FORCE(s, set);
    // The flagged slider value replaces the file's starting moisture, 0.5.
    EXPECT_EQ(set.P[10], 0.3);
    set.P[10] = 0.9; // the moisture carried out of the last year
    STORE_PREVIOUS_VALUES(s, set);
    EXPECT_EQ(s.P10_TB, 0.3);
    // P10_TB_PREV keeps the starting moisture 0.3, not the 0.9 carried out of the last year, and
    // P_RES[10] still holds the value the run started with.
    EXPECT_EQ(s.P10_TB_PREV, 0.3);
    EXPECT_EQ(s.P_RES[10], 0.3);
    // Bars whose flags are clear take the file's values as their previous values.
    EXPECT_EQ(s.P22_TB_PREV, 22.5);
    EXPECT_EQ(s.PC1_TB_PREV, 201.25);
    EXPECT_EQ(s.P31_TB_PREV, 31.5);
    EXPECT_EQ(s.K9_TB_PREV, 9);
}

} // namespace
} // namespace tolvik
