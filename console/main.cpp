// tolvik_console: runs the growth model once, in batch, from
// "parameters new.par" in the working folder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/application.h"
#include "console/console_growth.h"
#include "rtl/convert.h"
#include "rtl/textfile.h"

namespace {

tolvik::TTolvikconsole* APPLICATION = nullptr;

int RunProgram(int argc, char** argv) {
    rtl::InitFormatSettingsFromEnvironment();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    const auto run_address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&tolvik::GROWTH));
    APPLICATION = new tolvik::TTolvikconsole(std::move(args), tolvik::ExecutablePath(argc > 0 ? argv[0] : nullptr),
                                             rtl::TextFile::StdOut(),
                                             [](tolvik::ModelState& s) { tolvik::GROWTH(s); }, run_address);
    APPLICATION->Run();
    int exit_code = APPLICATION->ExitCode();
    delete APPLICATION;
    APPLICATION = nullptr;

    // Whatever is still buffered must reach standard output; a write that
    // fails there is a failure of the program.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) exit_code = 1;
    return exit_code;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return RunProgram(argc, argv);
    } catch (...) {
        // Nothing goes to standard error; the exit code tells.
        return 1;
    }
}
