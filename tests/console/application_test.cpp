// The console application in-process, with a stand-in for the model run:
// the exception report's format, and what the run step writes and which exit
// code it leaves for each way the run can end.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "console/application.h"
#include "rtl/errors.h"
#include "rtl/textfile.h"

namespace {

using tolvik::FormatExceptionReport;

// Each case checks the address printed as 16 upper-case hex digits padded with zeros (0x4A1F0
// gives 000000000004A1F0), then the kind, a line feed, the message and a closing "."; an empty
// message still gets its ".".
TEST(ExceptionReport, Format) {
    struct Case {
        uint64_t address;
        std::string kind, message, expected;
    };
    const std::vector<Case> cases = {
        {0, "Exception", "Invalid option at position 1: \"x\"",
         "Exception at 0000000000000000: Exception:\nInvalid option at position 1: \"x\"."},
        // A message that already ends with "." gets no second one.
        {0x4A1F0, "EInOutError", "Ends here.", "Exception at 000000000004A1F0: EInOutError:\nEnds here."},
        {0xFEDCBA9876543210ULL, "EConvertError", "\"19x1\" is an invalid integer",
         "Exception at FEDCBA9876543210: EConvertError:\n\"19x1\" is an invalid integer."},
        {1, "Exception", "", "Exception at 0000000000000001: Exception:\n."},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatExceptionReport(c.address, c.kind, c.message), c.expected);
}

TEST(ExceptionReport, CutTo255Characters) {
    // The head is 46 characters (13 + 16 + 2 + 13 + 1 + 1), so `fits` holds 208 characters and
    // head, text and "." make exactly 255.
    const std::string head = "Exception at 0000000000000000: EConvertError:\n";
    // The "." is appended before the cut, so a text of exactly 254
    // characters keeps it and a longer one loses it.
    const std::string fits(254 - head.size(), 'a');
    EXPECT_EQ(FormatExceptionReport(0, "EConvertError", fits), head + fits + ".");
    const std::string report = FormatExceptionReport(0, "EConvertError", std::string(400, 'b'));
    EXPECT_EQ(report.size(), 255u);
    // Of the 400 'b's, 209 remain after the 46-character head, and no "." is left.
    EXPECT_EQ(report, head + std::string(255 - head.size(), 'b'));
    // A two-byte character across the limit is dropped whole, never halved.
    const std::string umlaut = "\xC3\xA4";
    // The 208 'c's end at byte 254, so the two-byte character would take bytes 255 and 256; the
    // expected report stops after the 'c's at 254 bytes, with neither byte nor the ".".
    const std::string text = std::string(254 - head.size(), 'c') + umlaut + "tail";
    EXPECT_EQ(FormatExceptionReport(0, "EConvertError", text), head + std::string(254 - head.size(), 'c'));
}

// A fresh folder for the output file of one test.
class ConsoleApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Takes any error an earlier test left recorded; while one is recorded, every text-file
        // operation here would do nothing.
        rtl::IOResult();
        // mkdtemp replaces the trailing XXXXXX in place, so `pattern` then names the folder it
        // made.
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvik-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // Takes an error the test left recorded, so the next test starts without one.
        rtl::IOResult();
        std::filesystem::remove_all(folder_);
    }

    struct Outcome {
        std::string output;
        // Stays -1 unless Run returns and ExitCode is read.
        int exit_code = -1;
        int runs = 0;
    };

    // Runs the application with `args` and the stand-in `run`, its output
    // going to a file.
    Outcome RunApp(const std::vector<std::string>& args, const std::function<void()>& run) {
        Outcome outcome;
        const std::string name = (folder_ / "out.txt").string();
        rtl::TextFile out;
        out.Assign(name);
        // `out` is in checked mode, so a failure to create out.txt raises here instead of going
        // unnoticed.
        out.Rewrite();
        {
            // The application lives only inside this block, so it is gone before `out` is closed;
            // the last argument is the address the reports print (0000000000401000 below).
            tolvik::TTolvikconsole app(args, "/opt/tolvik/bin/tolvik_console", out,
                                       [&](tolvik::ModelState&) {
                                           ++outcome.runs;
                                           run();
                                       },
                                       0x401000);
            app.Run();
            outcome.exit_code = app.ExitCode();
        }
        // Close writes what is still buffered; only after it does out.txt hold the whole output.
        out.Close();
        // Read in binary mode so the CR LF line ends reach the comparison unchanged.
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        outcome.output = text.str();
        return outcome;
    }

    std::filesystem::path folder_;
};

TEST_F(ConsoleApplicationTest, EachEndOfTheRunHasItsOutputAndExitCode) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string output;
        int exit_code;
    };
    const std::string at = "Exception at 0000000000401000: ";
    const std::vector<Case> cases = {
        {"normal end", [] {}, "simultaions\r\n", 0},
        {"unreadable parameter file",
         [] { throw rtl::Exception("Error reading! File of Parametresparameters new.par check file please"); },
         at + "Exception:\nError reading! File of Parametresparameters new.par check file please.\r\n", 1},
        {"missing chronology", [] { throw rtl::EInOutError(2); }, at + "EInOutError:\nFile not found.\r\n", 1},
        {"year of a climate file", [] { throw rtl::EConvertError("\"19x1\" is an invalid integer"); },
         at + "EConvertError:\n\"19x1\" is an invalid integer.\r\n", 1},
        {"floating-point error", [] { throw rtl::EDivByZero(); }, at + "EDivByZero:\nDivision by zero.\r\n", 1},
        {"out of memory", [] { throw std::bad_alloc(); }, at + "EOutOfMemory:\nOut of memory.\r\n", 1},
        {"yearly table not written: the error it left recorded is reported",
         [this] {
             rtl::TextFile table;
             table.set_checked(false);
             table.Assign((folder_ / "no such folder" / "spruce 1991 - 1993.dat").string());
             // The folder is missing, so Rewrite only records an error; WriteLn and Close then do
             // nothing, and the run ends without raising, with the error still recorded.
             table.Rewrite();
             table.WriteLn();
             table.Close();
         },
         at + "EInOutError:\nInvalid filename.\r\n", 1},
        {"error raised while a failed unchecked write is still recorded: the raised error is reported",
         [this] {
             rtl::TextFile table;
             table.set_checked(false);
             table.Assign((folder_ / "no such folder" / "spruce 1991 - 1993.dat").string());
             // Leaves an error recorded when the exception is raised, which shows that the raised
             // error takes precedence in the report.
             table.Rewrite();
             throw rtl::EDivByZero();
         },
         at + "EDivByZero:\nDivision by zero.\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunApp({}, c.run);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.runs, 1); // Run returned: the run step ended the application after one call
        // Whatever the run left recorded, it is taken before Run returns.
        EXPECT_FALSE(rtl::io_error_pending());
    }
}

TEST_F(ConsoleApplicationTest, OptionErrorAndHelpDoNotRunTheModel) {
    // The check of all the options comes first: -x at position 3 is reported and -h never shows
    // the usage.
    const Outcome error = RunApp({"file.par", "-h", "-x"}, [] {});
    EXPECT_EQ(error.output,
              "Exception at 0000000000000000: Exception:\nInvalid option at position 3: \"x\".\r\n");
    EXPECT_EQ(error.exit_code, 1);
    EXPECT_EQ(error.runs, 0);

    const Outcome help = RunApp({"--help"}, [] {});
    // The usage line names the program path given to the constructor.
    EXPECT_EQ(help.output, "Usage: /opt/tolvik/bin/tolvik_console -h\r\n");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.runs, 0);
}

} // namespace
