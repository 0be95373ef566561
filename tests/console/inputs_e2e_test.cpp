// tolvik_console end to end on the shipped example with inputs a careful, a
// mistaken or a hostile user may give: a table over an input or over the
// other table, names with a NUL byte, files saved as UTF-16, FIFOs and
// devices, a failure in the middle of the years, and another run writing
// the same tables. Each run ends with one report and exit code 1, every
// input is left byte for byte as it was, and no table is left that looks
// like a result.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "rtl/output_lock.h"
#include "run_console.h"

namespace {

namespace fs = std::filesystem;
using tolvik::testing::read_file;
using namespace std::string_literals;

const fs::path kSite = fs::path(TOLVIK_SOURCE_DIR) / "examples" / "site";
const std::string kResult = "parameters new result";
const std::string kDaily = kResult + "/spruce rate 1991 - 1996.dat";
const std::string kYearly = kResult + "/spruce 1991 - 1996.dat";
const fs::path kExpected = fs::path(TOLVIK_SOURCE_DIR) / "tests" / "console" / "expected" / "example";
const std::string kParameterError = "Exception:\nError reading! File of Parametresparameters new.par check file please";
const std::string kTablesAreOneFile = "Exception:\nThe daily table \"" + kDaily +
                                      "\" is the same file as the yearly table \"" + kYearly +
                                      "\" of this run: the run stops without writing over it";
// The reports of a run that finds its tables held by another run.
const std::string kDailyHeld = "Exception:\nAnother run is writing the daily table \"" + kDaily +
                               "\" now: this run stops without writing to it";
const std::string kYearlyHeld = "Exception:\nAnother run is writing the yearly table \"" + kYearly +
                                "\" now: this run stops without writing to it";

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The text as a "Unicode" export of a spreadsheet or editor writes it:
// UTF-16 little-endian with a byte-order mark.
std::string Utf16(const std::string& text) {
    std::string out = "\xff\xfe";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

void ToUtf16(const fs::path& file) { WriteFile(file, Utf16(read_file(file))); }

// Replaces line `n` (from 1) of a file whose lines end with CR LF.
void SetLine(const fs::path& file, int n, const std::string& line) {
    std::string text = read_file(file);
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = text.find("\r\n", start) + 2;
    text.replace(start, text.find("\r\n", start) - start, line);
    WriteFile(file, text);
}

// Every regular file under the folder (links followed; a link that leads
// nowhere is none), by relative name.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        std::error_code nowhere;
        if (e.is_regular_file(nowhere)) files[e.path().lexically_relative(folder).generic_string()] = read_file(e.path());
    }
    return files;
}

// A copy of the shipped example in a fresh folder.
class ExampleInputs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder().empty());
        fs::copy(kSite, folder(), fs::copy_options::recursive);
        fs::remove_all(folder() / kResult);
    }
    const fs::path& folder() const { return temp_.path(); }
    fs::path at(const std::string& name) const { return folder() / name; }
    void Reset() {
        fs::remove_all(folder());
        fs::create_directory(folder());
        SetUp();
    }
    console_test::Result Run() const {
        const console_test::Result r = console_test::Run(TOLVIK_CONSOLE_EXE, folder(), {});
        EXPECT_EQ(r.err, "");
        return r;
    }

    tolvik::testing::TempFolder temp_;
};

TEST_F(ExampleInputs, UnsafeInputsEndTheRunWithOneReportAndLeaveEveryInputAlone) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string report; // kind, ":", LF and message
        bool earlier_run = false; // a complete run came first; the failure comes amid the years
    };
    const auto par = [&] { return at("parameters new.par"); };
    // A name in the result folder, the folder made.
    const auto in_result = [&](const std::string& name) {
        fs::create_directories(at(kResult));
        return at(name);
    };
    // After a complete run, a table replaced by a hard or a symbolic link to
    // the other.
    const auto relinked = [this](const std::string& table, const std::string& other, bool hard) {
        return [this, table, other, hard] {
            ASSERT_EQ(Run().exit_code, 0);
            fs::remove(at(table));
            if (hard) {
                fs::create_hard_link(at(other), at(table));
            } else {
                fs::create_symlink(fs::path(other).filename(), at(table));
            }
        };
    };
    const std::vector<Case> cases = {
        {"the chronology moved under the yearly table's name",
         [&] {
             fs::rename(at("spruce.crn"), in_result(kYearly));
             SetLine(par(), 5, kYearly);
         },
         "Exception:\nThe yearly table \"" + kYearly + "\" is the same file as the chronology file \"" + kYearly +
             "\" of this run: the run stops without writing over it"},
        {"the chronology named by another spelling of the daily table's name",
         [&] {
             fs::rename(at("spruce.crn"), in_result(kDaily));
             SetLine(par(), 5, "./" + kDaily);
         },
         "Exception:\nThe daily table \"" + kDaily + "\" is the same file as the chronology file \"./" + kDaily +
             "\" of this run: the run stops without writing over it"},
        {"a climate file hard-linked as the daily table",
         [&] { fs::create_hard_link(at("climate/spruce1994.cli"), in_result(kDaily)); },
         "Exception:\nThe daily table \"" + kDaily +
             "\" is the same file as the climate file \"climate/spruce1994.cli\" of this run: the run stops "
             "without writing over it"},
        {"the parameter file linked as the yearly table",
         [&] { fs::create_symlink("../parameters new.par", in_result(kYearly)); },
         "Exception:\nThe yearly table \"" + kYearly +
             "\" is the same file as the parameter file \"parameters new.par\" of this run: the run stops without "
             "writing over it"},
        {"the daily table a hard link to the yearly table", relinked(kDaily, kYearly, true), kTablesAreOneFile},
        {"the daily table a link to the yearly table", relinked(kDaily, kYearly, false), kTablesAreOneFile},
        {"the yearly table a link to the daily table", relinked(kYearly, kDaily, false), kTablesAreOneFile},
        {"the yearly table a link to the daily table still to be made",
         [&] { fs::create_symlink("spruce rate 1991 - 1996.dat", in_result(kYearly)); }, kTablesAreOneFile},
        {"the daily table a link to the yearly table still to be made",
         [&] { fs::create_symlink("spruce 1991 - 1996.dat", in_result(kDaily)); }, kTablesAreOneFile},
        {"both tables links to one file still to be made",
         [&] {
             fs::create_symlink("../both.dat", in_result(kDaily));
             fs::create_symlink("../both.dat", in_result(kYearly));
         },
         kTablesAreOneFile},
        {"the daily table a link to the climate file of a year that is missing",
         [&] {
             fs::remove(at("climate/spruce1996.cli"));
             fs::create_symlink("../climate/spruce1996.cli", in_result(kDaily));
         },
         "Exception:\nThe daily table \"" + kDaily +
             "\" is the same file as the climate file \"climate/spruce1996.cli\" of this run: the run stops "
             "without writing over it"},
        // A table that cannot be made stops the run before the daily table
        // is begun, with the error that writing it gives.
        {"the yearly table a link into a folder that is not there",
         [&] { fs::create_symlink("missing/spruce.dat", in_result(kYearly)); }, "EInOutError:\nFile not found"},
        {"the daily table a link into a folder that is not there",
         [&] { fs::create_symlink("missing/spruce.dat", in_result(kDaily)); }, "EInOutError:\nFile not found"},
        {"the yearly table a link to itself",
         [&] { fs::create_symlink("spruce 1991 - 1996.dat", in_result(kYearly)); }, "EInOutError:\nInvalid filename"},
        {"the yearly table a link to a folder not there, named with a slash",
         [&] { fs::create_symlink("missing/", in_result(kYearly)); }, "EInOutError:\nAccess denied"},
        // A folder in the yearly table's place, however it is reached, stops
        // the run before it begins the daily table: an earlier daily table
        // stays as it was.
        {"the yearly table a folder",
         [&] {
             WriteFile(in_result(kDaily), "an earlier run's daily table\r\n");
             fs::create_directory(at(kYearly));
         },
         "EInOutError:\nAccess denied"},
        {"the yearly table a link to the climate folder",
         [&] {
             WriteFile(in_result(kDaily), "an earlier run's daily table\r\n");
             fs::create_symlink("../climate", at(kYearly));
         },
         "EInOutError:\nAccess denied"},
        {"the yearly table a link to the climate folder, named with a slash",
         [&] {
             WriteFile(in_result(kDaily), "an earlier run's daily table\r\n");
             fs::create_symlink("../climate/", at(kYearly));
         },
         "EInOutError:\nAccess denied"},
        {"a NUL byte in the first climate file's name",
         [&] {
             fs::copy_file(at("climate/spruce1991.cli"), in_result(kResult + "/spruce1991.cli"));
             SetLine(par(), 4, kResult + "/spruce1991.cli\0" "1991.cli"s);
         },
         "EInOutError:\nInvalid filename"},
        {"a NUL byte in the chronology's name",
         [&] { SetLine(par(), 5, "spruce.crn\0junk"s); }, "EInOutError:\nInvalid filename"},
        {"the chronology saved as UTF-16", [&] { ToUtf16(at("spruce.crn")); },
         "EInOutError:\nInvalid input"},
        {"the parameter file saved as UTF-16", [&] { ToUtf16(par()); }, kParameterError},
        {"every climate file saved as UTF-16",
         [&] {
             for (int y = 1991; y <= 1996; ++y) ToUtf16(at("climate/spruce" + std::to_string(y) + ".cli"));
         },
         "Exception:\nNo year of the run 1991 - 1996 could be computed: the folder \"climate/\" holds no usable "
         "climate file spruce1991.cli to spruce1996.cli"},
        {"the chronology a FIFO",
         [&] {
             fs::remove(at("spruce.crn"));
             ASSERT_EQ(mkfifo(at("spruce.crn").c_str(), 0644), 0);
         },
         "EInOutError:\nAccess denied"},
        {"the parameter file a FIFO",
         [&] {
             fs::remove(par());
             ASSERT_EQ(mkfifo(par().c_str(), 0644), 0);
         },
         kParameterError},
        {"the chronology a link to a device that never ends",
         [&] {
             fs::remove(at("spruce.crn"));
             fs::create_symlink("/dev/zero", at("spruce.crn"));
         },
         "EInOutError:\nAccess denied"},
        {"an overflow in 1994 after a complete run",
         [&] {
             ASSERT_EQ(Run().exit_code, 0);
             SetLine(at("climate/spruce1994.cli"), 101, "11  4 1994 0 1e308");
         },
         "EInvalidOp:\nInvalid floating point operation", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.prepare();
        const std::map<std::string, std::string> before = Files(folder());
        const console_test::Result r = Run();

        EXPECT_EQ(r.exit_code, 1) << r.out;
        EXPECT_TRUE(std::regex_match(r.out, std::regex("Exception at [0-9A-F]{16}: [^]*"))) << r.out;
        EXPECT_EQ(r.out.substr(std::min<std::size_t>(r.out.size(), 31)), c.report + ".\r\n");

        // Nothing made (a link to a file not yet there still leads nowhere).
        if (!c.earlier_run) {
            EXPECT_TRUE(Files(folder()) == before) << "a file was made or changed";
        }
        // Every input byte for byte as it was (tables of the earlier run aside).
        for (const auto& [name, text] : before) {
            if (c.earlier_run && (name == kDaily || name == kYearly)) continue;
            EXPECT_TRUE(fs::is_regular_file(at(name)) && read_file(at(name)) == text) << name << " changed";
        }
        // No table that looks like a result: no yearly table other than an
        // input, and a daily table only from a run that got amid its years.
        for (const std::string& table : {kDaily, kYearly}) {
            if (before.count(table) && !c.earlier_run) continue;
            if (table == kDaily && c.earlier_run) {
                const std::string daily = read_file(at(table));
                EXPECT_NE(daily.find("\r\n1993 365"), std::string::npos);
                EXPECT_EQ(daily.find("\r\n1994 "), std::string::npos);
                continue;
            }
            std::error_code nowhere;
            EXPECT_TRUE(!fs::exists(at(table), nowhere) || read_file(at(table)).empty()) << table;
        }
    }
}

// A climate file that cannot be read as text yields no numbers: its year is
// passed over exactly as if its file were missing, and nothing waits.
TEST_F(ExampleInputs, UnreadableClimateFileIsPassedOverLikeAMissingOne) {
    const fs::path file = at("climate/spruce1993.cli");
    fs::remove(file);
    ASSERT_EQ(Run().exit_code, 0);
    const std::string daily = read_file(at(kDaily));
    const std::string yearly = read_file(at(kYearly));
    ASSERT_NE(yearly.find("\r\n  1994 "), std::string::npos);
    ASSERT_EQ(yearly.find("\r\n  1993 "), std::string::npos);

    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const std::string text = read_file(kSite / "climate/spruce1993.cli");
    const Case cases[] = {
        {"saved as UTF-16", [&] { WriteFile(file, Utf16(text)); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(at(kResult));
        fs::remove(file);
        c.make();
        const console_test::Result r = Run();
        EXPECT_EQ(r.out, "simultaions\r\n");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_file(at(kDaily)), daily);
        EXPECT_EQ(read_file(at(kYearly)), yearly);
    }
}

// Another run writing the tables (here the test holds them as a run does)
// stops the run before it writes anything: one report that names what is
// held, every file as it was and nothing new; once the other run is over,
// the run writes the example's tables. Another run's tables in the same
// result folder hinder nothing.
TEST_F(ExampleInputs, TablesHeldByAnotherRunStopTheRunBeforeItWrites) {
    struct Case {
        const char* what;
        std::vector<std::string> there; // the tables of an earlier run that are there
        std::vector<std::string> held;  // the tables the other run writes
        std::string report;             // empty: the run writes its tables
        bool daily_fifo = false;        // a FIFO in the daily table's place, which cannot be held
    };
    const std::string other_daily = kResult + "/spruce rate 1991 - 1995.dat";
    const std::string other_yearly = kResult + "/spruce 1991 - 1995.dat";
    const Case cases[] = {
        {"both tables there", {kDaily, kYearly}, {kDaily, kYearly}, kDailyHeld},
        {"both tables there, the other run writes the yearly table alone", {kDaily, kYearly}, {kYearly}, kYearlyHeld},
        {"the yearly table missing", {kDaily}, {kDaily, kYearly}, kDailyHeld},
        {"no table there yet", {}, {kDaily, kYearly}, kDailyHeld},
        {"no table there yet, another run writes the tables of 1991 to 1995", {}, {other_daily, other_yearly}, ""},
        // A table that cannot be held does not let the run write past the
        // other run's hold on the other table.
        {"a FIFO in the daily table's place, the other run writes the yearly table", {kYearly}, {kYearly},
         kYearlyHeld, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ASSERT_EQ(Run().exit_code, 0);
        for (const std::string& table : {kDaily, kYearly})
            if (std::find(c.there.begin(), c.there.end(), table) == c.there.end()) fs::remove(at(table));
        if (c.daily_fifo) {
            ASSERT_EQ(mkfifo(at(kDaily).c_str(), 0644), 0);
        }
        {
            std::vector<std::string> held;
            for (const std::string& table : c.held) held.push_back(at(table).string());
            const rtl::OutputLock other(held);
            ASSERT_EQ(other.outcome(), rtl::OutputLock::Outcome::held);
            const std::map<std::string, std::string> before = Files(folder());

            const console_test::Result r = Run();
            if (c.report.empty()) {
                EXPECT_EQ(r.out, "simultaions\r\n");
                EXPECT_EQ(r.exit_code, 0);
                continue;
            }
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_TRUE(std::regex_match(r.out, std::regex("Exception at [0-9A-F]{16}: [^]*"))) << r.out;
            EXPECT_EQ(r.out.substr(std::min<std::size_t>(r.out.size(), 31)), c.report + ".\r\n");
            EXPECT_TRUE(Files(folder()) == before) << "a file changed or was made";
        }
        if (c.daily_fifo) fs::remove(at(kDaily));
        const console_test::Result r = Run();
        EXPECT_EQ(r.out, "simultaions\r\n");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(read_file(at(kDaily)) == read_file(kExpected / "spruce rate 1991 - 1996.dat"));
        EXPECT_TRUE(read_file(at(kYearly)) == read_file(kExpected / "spruce 1991 - 1996.dat"));
    }
}

// Two runs started together in one folder, again and again, with and
// without the tables of the runs before. Which one comes first is the
// machine's affair; whatever it is, each run writes the example's tables or
// stops with the report of a table held, at least one of the two writes
// them, and the tables are never a mix of both.
TEST_F(ExampleInputs, RunsStartedTogetherNeverMixTheirTables) {
    const std::string daily = read_file(kExpected / "spruce rate 1991 - 1996.dat");
    const std::string yearly = read_file(kExpected / "spruce 1991 - 1996.dat");
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        if (pair % 2 == 0) fs::remove_all(at(kResult));
        const console_test::Started a = console_test::Start(TOLVIK_CONSOLE_EXE, folder(), {}, "", ".a");
        const console_test::Started b = console_test::Start(TOLVIK_CONSOLE_EXE, folder(), {}, "", ".b");
        int wrote = 0;
        for (const console_test::Result& r : {console_test::Finish(a), console_test::Finish(b)}) {
            EXPECT_EQ(r.err, "");
            if (r.exit_code == 0) {
                EXPECT_EQ(r.out, "simultaions\r\n");
                ++wrote;
                continue;
            }
            EXPECT_EQ(r.exit_code, 1) << r.out;
            const std::string report = r.out.substr(std::min<std::size_t>(r.out.size(), 31));
            EXPECT_TRUE(report == kDailyHeld + ".\r\n" || report == kYearlyHeld + ".\r\n") << r.out;
        }
        EXPECT_GE(wrote, 1);
        EXPECT_TRUE(read_file(at(kDaily)) == daily);
        EXPECT_TRUE(read_file(at(kYearly)) == yearly);
    }
}

} // namespace
