// The console program's application object.
//
// ConsoleApplication is the small console framework the program stands on:
// a run loop that calls the run step until the application is terminated,
// the option check with its two error texts, the option test, the exception
// report on standard output, the executable's path and the exit code.
// TTolvikconsole is the program's own application: one run step that checks
// the command line, writes the usage line or runs the model once.
//
// Standard output goes through rtl::TextFile::StdOut(): every line ends with
// CR LF, and an input/output error left recorded silences it. Nothing is
// written to standard error.
//
// The exception report names the place of a raised error by the entry
// address of the routine it came out of, as far as the application knows it:
// tolvik::GROWTH for everything the model run raises or leaves recorded,
// else the framework's run step. It varies from run to run (the program is
// loaded at a random address) and nothing reads it. An error reported
// without being raised (an option error) shows sixteen zeros.
//
// Exit codes: 0 after a run that wrote both tables and after the usage line;
// 1 after an option error, an error raised by the run, a "parameters new.par"
// that could not be read, an input/output error the run left recorded (a
// yearly table that could not be written) and a write to standard output
// that failed.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "model/state.h"

namespace rtl {
class TextFile;
}

namespace tolvik {

// "Exception at " + 16 upper-case hex digits of `address` + ": " + kind + ":"
// + LF + message; "." appended unless the text already ends with one; cut to
// its first 255 characters. No line end.
std::string FormatExceptionReport(uint64_t address, const std::string& kind, const std::string& message);

// The command-line check. Arguments are examined from position 1; the first
// error is returned, "" when the line passes. `short_options` holds the
// accepted letters, `long_options` the accepted names separated by blanks.
// Case-sensitive; arguments that are empty or do not begin with "-" are
// passed over.
std::string CheckOptionsOf(const std::vector<std::string>& args, const std::string& short_options,
                           const std::string& long_options);
// True when some argument is exactly "-" + letter or "--" + name.
bool HasOptionOf(const std::vector<std::string>& args, char letter, const std::string& name);

// The running executable's full path as the system gives it for the process
// (the link /proc/self/exe), or `argv0` when the system gives none.
std::string ExecutablePath(const char* argv0);

class ConsoleApplication {
public:
    // `args`: the arguments after the program's name. `exe_name`: the
    // executable's path. `out`: where the usage line, the closing line and
    // the reports go (standard output in the program; a file in tests).
    ConsoleApplication(std::vector<std::string> args, std::string exe_name, rtl::TextFile& out);
    virtual ~ConsoleApplication();
    ConsoleApplication(const ConsoleApplication&) = delete;
    ConsoleApplication& operator=(const ConsoleApplication&) = delete;

    // Stop the run loop after a reported exception (default false, as a
    // framework default; the program sets it).
    bool StopOnException = false;

    // Calls DoRun until the application is terminated (DoRun runs at least
    // once). An error leaving DoRun goes to HandleException.
    void Run();
    void Terminate() { terminated_ = true; }

    // Process exit code: 0 until a failure sets it to 1.
    int ExitCode() const { return exit_code_; }
    void SetExitCode(int code) { exit_code_ = code; }

    std::string CheckOptions(const std::string& short_options, const std::string& long_options) const {
        return CheckOptionsOf(args_, short_options, long_options);
    }
    bool HasOption(char letter, const std::string& name) const { return HasOptionOf(args_, letter, name); }
    const std::string& ExeName() const { return exe_name_; }

    // Writes the exception report of `error` followed by a line end;
    // `address` 0 for an error reported without being raised. A report that
    // cannot be written sets the exit code to 1 and is dropped (the program
    // must still end).
    void ShowException(const std::exception& error, uint64_t address);
    // Reports an error that left the run step: the report, exit code 1, and
    // when StopOnException is set, Terminate. An input/output error still
    // recorded is taken first, so that it does not silence the report.
    void HandleException(const std::exception& error);

protected:
    virtual void DoRun() = 0;
    // Writes one line to the output; false (and exit code 1) when the write
    // failed.
    bool WriteLine(const std::string& text);
    // Address that a report of a raised error shows: the entry of the routine
    // the error came out of, as far as the application knows it (the model
    // run while it runs, else the framework's run step).
    void SetErrorSite(uint64_t address) { error_site_ = address; }

private:
    std::vector<std::string> args_;
    std::string exe_name_;
    rtl::TextFile& out_;
    bool terminated_ = false;
    int exit_code_ = 0;
    uint64_t error_site_ = 0;
};

// The model run the console calls: everything from "parameters new.par" in
// the working folder.
using ConsoleRun = std::function<void(ModelState&)>;

class TTolvikconsole : public ConsoleApplication {
public:
    // `run` is the model run (the program passes tolvik::GROWTH);
    // `run_address` the address a report of an error raised by it shows.
    TTolvikconsole(std::vector<std::string> args, std::string exe_name, rtl::TextFile& out, ConsoleRun run,
                   uint64_t run_address);
    ~TTolvikconsole() override;

    // The usage line: "Usage: " + ExeName() + " -h". Does not terminate.
    virtual void WriteHelp();

protected:
    void DoRun() override;

private:
    ConsoleRun run_;
    uint64_t run_address_;
    ModelState state_;
};

} // namespace tolvik
