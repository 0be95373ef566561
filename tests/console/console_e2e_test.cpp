// tolvik_console end to end: the built program run in a fresh folder, its
// standard output compared byte for byte, its exit code and the tables it
// leaves in "parameters new result".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "examples/synthetic_site.h"
#include "run_console.h"

namespace {

namespace fs = std::filesystem;
namespace ex = tolvik::examples;
using tolvik::testing::read_file;

const std::string kExe = TOLVIK_CONSOLE_EXE;
const std::string kResult = "parameters new result";
const std::string kDaily = "birch rate 1990 - 1992.dat";
const std::string kYearly = "birch 1990 - 1992.dat";
const std::string kParameterError =
    "Error reading! File of Parametresparameters new.par check file please.";

std::string OptionReport(const std::string& message) {
    return "Exception at 0000000000000000: Exception:\n" + message + ".\r\n";
}

// A report of a raised error: "Exception at ", 16 upper-case hex digits
// naming the place (not all zeros), ": " and `rest`.
::testing::AssertionResult IsRaisedReport(const std::string& out, const std::string& rest) {
    const std::string head = "Exception at ";
    if (out.size() < head.size() + 16 || out.compare(0, head.size(), head) != 0)
        return ::testing::AssertionFailure() << "no report: " << out;
    const std::string address = out.substr(head.size(), 16);
    if (!std::regex_match(address, std::regex("[0-9A-F]{16}")) || address == std::string(16, '0'))
        return ::testing::AssertionFailure() << "address " << address;
    if (out.substr(head.size() + 16) != ": " + rest) return ::testing::AssertionFailure() << "report: " << out;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

// A folder with a three-year birch case: the first climate file
// clim/birch1990.cli (given with the folder's full path), the last year
// 1992, every climate file present, a chronology of 1985 to 1996.
class ConsoleRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder().empty());
        site_.area = "birch";
        site_.first_year = 1990;
        site_.last_year = 1992;
        site_.climate_folder = "clim";
        site_.chronology_file = "birch.crn";
        ex::WriteCase(folder(), site_);
        WriteParameters(site_.parameters);
    }

    const fs::path& folder() const { return temp_.path(); }

    std::vector<std::string> ParameterFileLines(const ex::Parameters& p) const {
        return ex::ConsoleParameterLines(p, (folder() / "clim" / "birch1990.cli").string(), "birch.crn", "55.75",
                                         1992);
    }
    void WriteParameters(const ex::Parameters& p) const {
        ex::WriteLines(folder() / "parameters new.par", ParameterFileLines(p));
    }

    console_test::Result Run(const std::vector<std::string>& args = {}) const {
        console_test::Result r = console_test::Run(kExe, folder(), args);
        EXPECT_EQ(r.err, "") << "nothing may reach standard error";
        return r;
    }

    bool ResultFolderExists() const { return fs::exists(folder() / kResult); }
    std::string Daily() const { return read_file(folder() / kResult / kDaily); }
    std::string Yearly() const { return read_file(folder() / kResult / kYearly); }

    tolvik::testing::TempFolder temp_;
    ex::Case site_;
};

TEST_F(ConsoleRun, OptionErrorsAreReportedAndTheModelDoesNotRun) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"-x"}, "Invalid option at position 1: \"x\""},
        // Only the first error, counted among all arguments.
        {{"a", "b", "-x", "-y"}, "Invalid option at position 3: \"x\""},
        // The check comes before the help option.
        {{"-h", "-x"}, "Invalid option at position 2: \"x\""},
        // Letters of a group one by one: -help names the e.
        {{"-help"}, "Invalid option at position 1: \"e\""},
        // Case-sensitive.
        {{"-H"}, "Invalid option at position 1: \"H\""},
        {{"--HELP"}, "Invalid option at position 1: \"HELP\""},
        {{"--h"}, "Invalid option at position 1: \"h\""},
        {{"-"}, "Invalid option at position 1: \"-\""},
        {{"--"}, "Invalid option at position 1: \"\""},
        {{"--help=1"}, "Option at position 1 does not allow an argument: help"},
        {{"--help="}, "Option at position 1 does not allow an argument: help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const console_test::Result r = Run(c.args);
        EXPECT_EQ(r.out, OptionReport(c.message));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_FALSE(ResultFolderExists());
    }
}

TEST_F(ConsoleRun, HelpWritesOneUsageLineAndDoesNotRunTheModel) {
    const std::string usage = "Usage: " + fs::canonical(kExe).string() + " -h\r\n";
    const std::vector<std::vector<std::string>> cases = {{"-h"}, {"--help"}, {"x", "-h"}, {"-h", "-h"}, {"-hh", "-h"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const console_test::Result r = Run(args);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_FALSE(ResultFolderExists());
    }
}

TEST_F(ConsoleRun, ThreeYearsWriteBothTablesNamedAfterAreaAndYears) {
    // No option at all, a group of letters h that is no help option, and
    // arguments that are no options (ignored) all run the model.
    const std::vector<std::vector<std::string>> cases = {{}, {"-hh"}, {"", "notes.txt", "x -h"}};
    std::string first_daily;
    std::string first_yearly;
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        fs::remove_all(folder() / kResult);
        const console_test::Result r = Run(args);
        EXPECT_EQ(r.out, "simultaions\r\n");
        EXPECT_EQ(r.exit_code, 0);

        const std::string daily = Daily();
        const std::string yearly = Yearly();
        // 1990, 1991 (365 days each) and 1992 (366) under one header line.
        const std::vector<std::string> daily_lines = Split(daily, "\r\n");
        ASSERT_EQ(daily_lines.size(), 1u + 365 + 365 + 366 + 1); // last: after the final CR LF
        EXPECT_EQ(daily_lines.back(), "");
        EXPECT_EQ(daily_lines[0].substr(0, 10), "year   t  ");
        EXPECT_EQ(daily_lines[1].substr(0, 8), "1990   1");
        EXPECT_EQ(daily_lines[365].substr(0, 8), "1990 365");
        EXPECT_EQ(daily_lines[366].substr(0, 8), "1991   1");
        EXPECT_EQ(daily_lines[365 + 365 + 366].substr(0, 8), "1992 366");

        const std::vector<std::string> yearly_lines = Split(yearly, "\r\n");
        ASSERT_EQ(yearly_lines.size(), 7u + 3 + 1);
        EXPECT_EQ(yearly_lines[0], "              Calculation from 1990 to 1992");
        EXPECT_EQ(yearly_lines[1], "  -----------");
        EXPECT_TRUE(std::regex_match(yearly_lines[2], std::regex(R"(   R   = -?\d+\.\d{3})"))) << yearly_lines[2];
        EXPECT_TRUE(std::regex_match(yearly_lines[3], std::regex(R"(  Glk  = \d+\.\d{3})"))) << yearly_lines[3];
        EXPECT_TRUE(std::regex_match(yearly_lines[4], std::regex(R"(  RMSE = \d+\.\d{3})"))) << yearly_lines[4];
        EXPECT_EQ(yearly_lines[5], "  -----------");
        EXPECT_EQ(yearly_lines[6].substr(0, 20), "  year  model    crn");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(yearly_lines[7 + i].substr(0, 6), "  " + std::to_string(1990 + i));

        // The same files give the same tables, whatever the arguments.
        if (first_daily.empty()) {
            first_daily = daily;
            first_yearly = yearly;
        } else {
            EXPECT_EQ(daily, first_daily);
            EXPECT_EQ(yearly, first_yearly);
        }
    }
    // Only the result folder is added to the working folder.
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(folder())) entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"birch.crn", "birch.par", "clim", "parameters new result",
                                                 "parameters new.par"}));
}

TEST_F(ConsoleRun, SecondRunAndDecimalCommaLocaleWriteTheSameTables) {
    ASSERT_EQ(Run().exit_code, 0);
    const std::string daily = Daily();
    const std::string yearly = Yearly();

    // Run again over the tables of the first run: both are written afresh
    // (the daily table is not extended by a second copy of the years).
    console_test::Result r = Run();
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(Daily(), daily);
    EXPECT_EQ(Yearly(), yearly);

    // A locale whose decimal separator is a comma: the latitude 55.75 still
    // reads, and every number in the tables keeps its ".".
    const char* old = getenv("LC_ALL");
    const std::string saved = old != nullptr ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    fs::remove_all(folder() / kResult);
    r = Run();
    if (old != nullptr) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Daily(), daily);
    EXPECT_EQ(Yearly(), yearly);
}

TEST_F(ConsoleRun, FirstClimateFileNamedWithBackslashesFindsEveryYear) {
    ASSERT_EQ(Run().exit_code, 0);
    const std::string daily = Daily();
    const std::string yearly = Yearly();

    // The first climate file as written on Windows, relative to the working
    // folder: the folder and the area name split at "\", the later years are
    // found in the same folder.
    std::vector<std::string> lines = ParameterFileLines(site_.parameters);
    lines[3] = "clim\\birch1990.cli";
    ex::WriteLines(folder() / "parameters new.par", lines);
    fs::remove_all(folder() / kResult);
    const console_test::Result r = Run();
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Daily(), daily);
    EXPECT_EQ(Yearly(), yearly);
}

TEST_F(ConsoleRun, SoilMeltingSwitchAndClimateCorrectionHaveNoEffect) {
    ASSERT_EQ(Run().exit_code, 0);
    const std::string daily = Daily();
    const std::string yearly = Yearly();

    ex::Parameters changed = site_.parameters;
    changed.K[1] = 1;     // soil melting: the console always runs with 0
    changed.P[26] = 2.0;  // temperature multiplier
    changed.P[27] = 5.0;  // temperature addend
    changed.P[28] = 3.0;  // precipitation multiplier
    changed.P[29] = 4.0;  // precipitation addend
    changed.P[24] = 7.5;  // stored mean: the console divides by the run's own
    WriteParameters(changed);
    fs::remove_all(folder() / kResult);
    const console_test::Result r = Run();
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Daily(), daily);
    EXPECT_EQ(Yearly(), yearly);
}

TEST_F(ConsoleRun, UnreadableParameterFileIsAnErrorWithoutResultFolder) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> change; // of the 114 lines
        bool remove_file;
    };
    const std::vector<Case> cases = {
        {"missing file", [](std::vector<std::string>&) {}, true},
        {"110-line layout as the desktop saves it", [](std::vector<std::string>& l) { l.erase(l.begin() + 3, l.begin() + 7); }, false},
        {"102 lines: PS[10] cannot be read", [](std::vector<std::string>& l) { l.resize(102); }, false},
        {"decimal comma in the latitude", [](std::vector<std::string>& l) { l[5] = "55,75"; }, false},
        {"fraction where the last year is due", [](std::vector<std::string>& l) { l[6] = "1992.0"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = ParameterFileLines(site_.parameters);
        c.change(lines);
        ex::WriteLines(folder() / "parameters new.par", lines);
        if (c.remove_file) fs::remove(folder() / "parameters new.par");
        const console_test::Result r = Run();
        EXPECT_TRUE(IsRaisedReport(r.out, "Exception:\n" + kParameterError + "\r\n"));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_FALSE(ResultFolderExists());
    }
}

TEST_F(ConsoleRun, FileOf103LinesRunsWithTheMissingKsCellsZero) {
    std::vector<std::string> lines = ParameterFileLines(site_.parameters);
    ASSERT_EQ(lines.size(), 114u);
    lines.resize(103);
    ex::WriteLines(folder() / "parameters new.par", lines);
    const console_test::Result r = Run();
    EXPECT_EQ(r.out, "simultaions\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(fs::exists(folder() / kResult / kDaily));
    EXPECT_TRUE(fs::exists(folder() / kResult / kYearly));
}

TEST_F(ConsoleRun, RaisedErrorsAreReportedWithTheirKindAndNoClosingLine) {
    // A missing chronology file: "File not found" before any year.
    fs::remove(folder() / "birch.crn");
    console_test::Result r = Run();
    EXPECT_TRUE(IsRaisedReport(r.out, "EInOutError:\nFile not found.\r\n"));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(fs::exists(folder() / kResult / kYearly));
}

TEST_F(ConsoleRun, LostYearlyTableIsReportedNotPassedAsSuccess) {
    // A folder where the yearly table should be: the table can never be
    // written, so the run stops before it begins the daily table.
    fs::create_directories(folder() / kResult / kYearly);
    const console_test::Result r = Run();
    EXPECT_TRUE(IsRaisedReport(r.out, "EInOutError:\nAccess denied.\r\n"));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(fs::exists(folder() / kResult / kDaily));
}

TEST_F(ConsoleRun, FailedWriteToStandardOutputEndsWithExitCode1) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-h"}, {"-x"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const console_test::Result r = console_test::Run(kExe, folder(), args, "/dev/full");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
