// The parameter file's accept/reject rules, the message on a failed read, the
// console's 114-line variant, and the steps that put the parameters in force.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

#include "daily_test_files.h"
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
    for (int i = 1; i <= 31; ++i) l.push_back("  " + std::to_string(i) + ".5000  " + std::to_string(i) + "  description");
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

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

int open_descriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

TEST(ParameterFile, AcceptAndRejectTable) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        std::vector<std::string> lines = par_lines();
        c.edit(lines);
        const std::string file = dir.write("grrt50.par", join(lines));
        ModelState s;
        PARAMETER_SET set;
        RecordingDisplay display;
        const int fds = open_descriptors();
        const bool ok = READ_PARAMETER_FILE(s, file, set, &display);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(open_descriptors(), fds); // closed on every path
        EXPECT_FALSE(rtl::io_error_pending());
        EXPECT_EQ(s.FILT, "  birch site, upper slope  ");
        if (c.accepted) {
            EXPECT_TRUE(display.messages.empty());
            if (c.check) c.check(set);
        } else {
            ASSERT_EQ(display.messages.size(), 1u);
            EXPECT_EQ(display.messages[0].text, "Error reading! File of Parametres" + file + " check file please");
            EXPECT_EQ(display.messages[0].caption, "Внимание");
        }
    }
}

TEST(ParameterFile, LineEndsOfEveryKind) {
    ScratchFolder dir;
    ModelState s0;
    PARAMETER_SET crlf;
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
    EXPECT_EQ(s.FILT, "");
    EXPECT_EQ(s.P_RES[1], 42);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].text, "Error reading! File of Parametres" + name + " check file please");
    // An empty name: nothing between the two parts of the text.
    EXPECT_FALSE(READ_PARAMETER_FILE(s, "", set, &display));
    EXPECT_EQ(display.messages.back().text, "Error reading! File of Parametres check file please");
    // Without a display (the console) nothing is shown.
    EXPECT_FALSE(READ_PARAMETER_FILE(s, name, set, nullptr));
    EXPECT_EQ(display.messages.size(), 2u);
    EXPECT_FALSE(rtl::io_error_pending());
}

TEST(ParameterFile, AnErrorLeftFromBeforeIsDropped) {
    ScratchFolder dir;
    const std::string file = dir.write("p.par", join(par_lines()));
    {
        rtl::TextFile other;
        other.Assign(dir.file("missing"));
        other.set_checked(false);
        other.Reset();
    }
    ASSERT_TRUE(rtl::io_error_pending());
    ModelState s;
    PARAMETER_SET set;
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
    PARAMETER_SET set;
    for (int i = 1; i <= 31; ++i) set.P[i] = i + 0.5;
    for (int i = 1; i <= 20; ++i) set.K[i] = i;
    for (int i = 1; i <= 10; ++i) set.KC[i] = 100 + i, set.PS[i] = 300 + i, set.KS[i] = 400 + i;
    for (int i = 1; i <= 20; ++i) set.PC[i] = 200.25 + i;
    // T1..T4 already ascending
    return set;
}

TEST(ParametersInForce, TemperatureBreakPointsOrder) {
    struct Case {
        double in[4], out[4];
    };
    const Case cases[] = {
        {{10, 5, 5, 5}, {10, 11, 12, 13}},
        {{10, 10, 3, 20}, {10, 10, 11, 20}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{5, 3, 8, 6}, {5, 6, 8, 9}},
        {{5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        ARRAY30 P;
        for (int i = 0; i < 4; ++i) P[i + 1] = c.in[i];
        ORDER_TEMPERATURE_POINTS(P);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(P[i + 1], c.out[i]) << c.in[0] << "," << c.in[1] << " cell " << i + 1;
    }
}

TEST(ParametersInForce, OrderAppliesToTheRunNotToTheSliders) {
    ModelState s;
    PARAMETER_SET set = file_values();
    set.P[1] = 10, set.P[2] = 5, set.P[3] = 5, set.P[4] = 5;
    PUT_PARAMETERS_IN_FORCE(s, set);
    EXPECT_EQ(s.P1_TB, 10);
    EXPECT_EQ(s.P2_TB, 5);
    EXPECT_EQ(s.P3_TB, 5);
    EXPECT_EQ(s.P4_TB, 5);
    const double in_force[] = {10, 11, 12, 13};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.P_RES[i], in_force[i - 1]) << i;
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
        set.K[1] = 1 - k1;
        PUT_PARAMETERS_IN_FORCE(s, set);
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
        EXPECT_EQ(s.KS_RES[3], 403.0);
    }
}

TEST(ParametersInForce, EachFlagReplacesItsCell) {
    struct Slider {
        const char* name;
        bool ModelState::*flag;
        double ModelState::*value;
        std::function<double(const PARAMETER_SET&)> cell;
    };
    auto P = [](int i) { return [i](const PARAMETER_SET& s) { return s.P[i]; }; };
    const Slider sliders[] = {
        {"P1", &ModelState::P1_TB_L, &ModelState::P1_TB, P(1)},
        {"P2", &ModelState::P2_TB_L, &ModelState::P2_TB, P(2)},
        {"P3", &ModelState::P3_TB_L, &ModelState::P3_TB, P(3)},
        {"P4", &ModelState::P4_TB_L, &ModelState::P4_TB, P(4)},
        {"P5", &ModelState::P5_TB_L, &ModelState::P5_TB, P(5)},
        {"P7", &ModelState::P7_TB_L, &ModelState::P7_TB, P(7)},
        {"P8", &ModelState::P8_TB_L, &ModelState::P8_TB, P(8)},
        {"P9", &ModelState::P9_TB_L, &ModelState::P9_TB, P(9)},
        {"P10", &ModelState::P10_TB_L, &ModelState::P10_TB, P(10)},
        {"P11", &ModelState::P11_TB_L, &ModelState::P11_TB, P(11)},
        {"P13", &ModelState::P13_TB_L, &ModelState::P13_TB, P(13)},
        {"P14", &ModelState::P14_TB_L, &ModelState::P14_TB, P(14)},
        {"P15", &ModelState::P15_TB_L, &ModelState::P15_TB, P(15)},
        {"P16", &ModelState::P16_TB_L, &ModelState::P16_TB, P(16)},
        {"P17", &ModelState::P17_TB_L, &ModelState::P17_TB, P(17)},
        {"P18", &ModelState::P18_TB_L, &ModelState::P18_TB, P(18)},
        {"P19", &ModelState::P19_TB_L, &ModelState::P19_TB, P(19)},
        {"P21", &ModelState::P21_TB_L, &ModelState::P21_TB, P(21)},
        {"P22", &ModelState::P22_TB_L, &ModelState::P22_TB, P(22)},
        {"P31", &ModelState::SOLARMOD_TB_L, &ModelState::P31_TB, P(31)},
        {"PC1", &ModelState::PC1_TB_L, &ModelState::PC1_TB, [](const PARAMETER_SET& s) { return s.PC[1]; }},
    };
    for (const Slider& slider : sliders) {
        SCOPED_TRACE(slider.name);
        ModelState s;
        s.*slider.flag = true;
        s.*slider.value = 1000.25;
        PARAMETER_SET set = file_values();
        const PARAMETER_SET before = set;
        APPLY_SLIDER_OVERRIDES(s, set);
        EXPECT_EQ(slider.cell(set), 1000.25);
        // No other slider cell moved.
        int changed = 0;
        for (int i = 1; i <= 31; ++i) changed += set.P[i] != before.P[i];
        changed += set.PC[1] != before.PC[1];
        changed += set.K[9] != before.K[9];
        EXPECT_EQ(changed, 1);
    }
}

TEST(ParametersInForce, RunningSumDaysRoundHalfToEven) {
    const std::pair<double, int32_t> cases[] = {{7.5, 8}, {8.5, 8}, {7.4, 7}, {7.6, 8}, {-0.5, 0}, {3, 3}};
    for (const auto& [value, expected] : cases) {
        ModelState s;
        s.K9_TB_L = true;
        s.K9_TB = value;
        PARAMETER_SET set = file_values();
        PUT_PARAMETERS_IN_FORCE(s, set);
        EXPECT_EQ(set.K[9], expected) << value;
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
    EXPECT_EQ(set.P[10], 0.3);
    set.P[10] = 0.9; // the moisture carried out of the last year
    STORE_PREVIOUS_VALUES(s, set);
    EXPECT_EQ(s.P10_TB, 0.3);
    EXPECT_EQ(s.P10_TB_PREV, 0.3);
    EXPECT_EQ(s.P_RES[10], 0.3);
    EXPECT_EQ(s.P22_TB_PREV, 22.5);
    EXPECT_EQ(s.PC1_TB_PREV, 201.25);
    EXPECT_EQ(s.P31_TB_PREV, 31.5);
    EXPECT_EQ(s.K9_TB_PREV, 9);
}

} // namespace
} // namespace tolvik
