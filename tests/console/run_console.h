// Runs the built tolvik_console in a working folder and collects what it
// wrote to standard output and standard error and its exit code. Folders and
// files of the tests are tests/model/run_fixture.h's.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/model/run_fixture.h"

namespace console_test {

struct Result {
    std::string out;
    std::string err;
    int exit_code = -1; // -1: ended by a signal
};

// Runs `exe` with `args` in `folder`. Standard output goes to `stdout_path`
// when given (such as /dev/full), else to a file that is read back. A run
// that has not ended after five minutes (one that waits or spins for ever)
// is ended by an alarm and counts as ended by a signal, so a test fails
// instead of hanging the suite.
inline Result Run(const std::string& exe, const std::filesystem::path& folder, const std::vector<std::string>& args,
                  const std::string& stdout_path = "") {
    const std::filesystem::path out_file = folder.parent_path() / (folder.filename().string() + ".stdout");
    const std::filesystem::path err_file = folder.parent_path() / (folder.filename().string() + ".stderr");
    const std::string out_target = stdout_path.empty() ? out_file.string() : stdout_path;

    std::vector<std::string> argv_text = {exe};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        alarm(300); // kept across execv
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (stdout_path.empty()) result.out = tolvik::testing::read_file(out_file);
    result.err = tolvik::testing::read_file(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return result;
}

} // namespace console_test
