#include "console/application.h"

#include <unistd.h>

#include <new>
#include <utility>

#include "rtl/errors.h"
#include "rtl/textfile.h"

namespace tolvik {

namespace {

// The report is cut to this many characters (bytes).
constexpr std::size_t kReportLimit = 255;

std::string Hex16(uint64_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::string InvalidOption(std::size_t position, const std::string& what) {
    return "Invalid option at position " + std::to_string(position) + ": \"" + what + "\"";
}

std::string NoArgumentAllowed(std::size_t position, const std::string& name) {
    return "Option at position " + std::to_string(position) + " does not allow an argument: " + name;
}

bool IsLongOption(const std::string& long_options, const std::string& name) {
    // Names separated by blanks; an empty name is never one of them.
    if (name.empty()) return false;
    std::size_t start = 0;
    while (start <= long_options.size()) {
        std::size_t end = long_options.find(' ', start);
        if (end == std::string::npos) end = long_options.size();
        if (long_options.compare(start, end - start, name) == 0 && end - start == name.size()) return true;
        start = end + 1;
    }
    return false;
}

// Kind name and message of an error that reaches the report.
void DescribeError(const std::exception& error, std::string& kind, std::string& message) {
    if (const auto* e = dynamic_cast<const rtl::Error*>(&error)) {
        kind = e->kind();
        message = e->message();
    } else if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        kind = "EOutOfMemory";
        message = "Out of memory";
    } else {
        kind = "Exception";
        message = error.what();
    }
}

} // namespace

std::string FormatExceptionReport(uint64_t address, const std::string& kind, const std::string& message) {
    std::string text = "Exception at " + Hex16(address) + ": " + kind + ":\n" + message;
    if (text.back() != '.') text += '.';
    if (text.size() > kReportLimit) {
        std::size_t cut = kReportLimit;
        // Never leave half of a multi-byte UTF-8 character at the end: step
        // back over continuation bytes to the start of the character that
        // would be split.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

std::string CheckOptionsOf(const std::vector<std::string>& args, const std::string& short_options,
                           const std::string& long_options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t position = i + 1;
        if (arg.empty() || arg[0] != '-') continue;  // no option: ignored
        if (arg.size() == 1) return InvalidOption(position, arg);
        if (arg[1] == '-') {
            const std::size_t equals = arg.find('=', 2);
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (!IsLongOption(long_options, name)) return InvalidOption(position, name);
            if (equals != std::string::npos) return NoArgumentAllowed(position, name);
            continue;
        }
        for (std::size_t k = 1; k < arg.size(); ++k) {
            if (short_options.find(arg[k]) == std::string::npos) return InvalidOption(position, std::string(1, arg[k]));
        }
    }
    return {};
}

bool HasOptionOf(const std::vector<std::string>& args, char letter, const std::string& name) {
    const std::string short_form = std::string("-") + letter;
    const std::string long_form = "--" + name;
    for (const std::string& arg : args) {
        if (arg == short_form || arg == long_form) return true;
    }
    return false;
}

std::string ExecutablePath(const char* argv0) {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n > 0 && static_cast<std::size_t>(n) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }
    return argv0 != nullptr ? std::string(argv0) : std::string();
}

// ---------------------------------------------------------------------------

ConsoleApplication::ConsoleApplication(std::vector<std::string> args, std::string exe_name, rtl::TextFile& out)
    : args_(std::move(args)), exe_name_(std::move(exe_name)), out_(out) {}

ConsoleApplication::~ConsoleApplication() = default;

void ConsoleApplication::Run() {
    // The run step's entry: the place a report names for an error raised
    // outside the model run.
    static void (*const run_step)(ConsoleApplication&) = [](ConsoleApplication& app) { app.DoRun(); };
    do {
        error_site_ = reinterpret_cast<uintptr_t>(run_step);
        try {
            run_step(*this);
        } catch (const std::exception& error) {
            HandleException(error);
        } catch (...) {
            HandleException(rtl::Exception("Unknown exception"));
        }
    } while (!terminated_);
}

bool ConsoleApplication::WriteLine(const std::string& text) {
    try {
        out_.Write(text);
        out_.WriteLn();
    } catch (const std::exception&) {
        exit_code_ = 1;
        return false;
    }
    if (rtl::io_error_pending()) {
        // The write went nowhere (an unchecked output that failed, or an
        // error recorded earlier that silences every text file).
        rtl::IOResult();
        exit_code_ = 1;
        return false;
    }
    return true;
}

void ConsoleApplication::ShowException(const std::exception& error, uint64_t address) {
    std::string kind;
    std::string message;
    DescribeError(error, kind, message);
    WriteLine(FormatExceptionReport(address, kind, message));
}

void ConsoleApplication::HandleException(const std::exception& error) {
    // An input/output error still recorded (an unchecked write of the run
    // that failed before the error was raised) would silence standard output
    // and lose the report: the raised error is the one reported, and the
    // exit code tells of failure either way.
    rtl::IOResult();
    ShowException(error, error_site_);
    exit_code_ = 1;
    if (StopOnException) Terminate();
}

// ---------------------------------------------------------------------------

TTolvikconsole::TTolvikconsole(std::vector<std::string> args, std::string exe_name, rtl::TextFile& out,
                               ConsoleRun run, uint64_t run_address)
    : ConsoleApplication(std::move(args), std::move(exe_name), out), run_(std::move(run)), run_address_(run_address) {
    StopOnException = true;
}

TTolvikconsole::~TTolvikconsole() = default;

void TTolvikconsole::WriteHelp() {
    WriteLine("Usage: " + ExeName() + " -h");
}

void TTolvikconsole::DoRun() {
    // The command line first: an option error ends the program before
    // anything else, the help option included. It is reported without being
    // raised, so the report shows sixteen zeros.
    const std::string error = CheckOptions("h", "help");
    if (!error.empty()) {
        ShowException(rtl::Exception(error), 0);
        SetExitCode(1);
        Terminate();
        return;
    }
    // -h or --help: the usage line; the model does not run. A group such
    // as -hh passes the check but is no help option.
    if (HasOption('h', "help")) {
        WriteHelp();
        Terminate();
        return;
    }
    // The model run. An error raised in it leaves here for the report;
    // an input/output error it left recorded (a yearly table that could not
    // be written) is reported the same way instead of passing for success.
    SetErrorSite(run_address_);
    run_(state_);
    const int pending = rtl::IOResult();
    if (pending != 0) throw rtl::EInOutError(pending);
    WriteLine("simultaions");
    Terminate();
}

} // namespace tolvik
