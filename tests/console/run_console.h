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

// A run started and not yet waited for.
struct Started {
    pid_t pid = -1;
    std::filesystem::path out_file, err_file; // out_file empty: standard output went elsewhere
};

// Starts `exe` with `args` in `folder`. Standard output goes to `stdout_path`
// when given (such as /dev/full), else to a file that is read back; runs
// started side by side in one folder need a `tag` each to keep their files
// apart. A run that has not ended after five minutes (one that waits or
// spins for ever) is ended by an alarm and counts as ended by a signal, so
// a test fails instead of hanging the suite.
inline Started Start(const std::string& exe, const std::filesystem::path& folder, const std::vector<std::string>& args,
                     const std::string& stdout_path = "", const std::string& tag = "") {
    const std::string stem = folder.filename().string() + tag;
    Started started;
    started.out_file = stdout_path.empty() ? folder.parent_path() / (stem + ".stdout") : std::filesystem::path();
    started.err_file = folder.parent_path() / (stem + ".stderr");
    const std::string out_target = stdout_path.empty() ? started.out_file.string() : stdout_path;

    std::vector<std::string> argv_text = {exe};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    started.pid = fork();
    if (started.pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(started.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        alarm(300); // kept across execv
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return started;
}

// Waits for a started run and collects what it wrote and its exit code.
inline Result Finish(const Started& started) {
    Result result;
    int status = 0;
    if (started.pid < 0 || waitpid(started.pid, &status, 0) != started.pid) return result;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (!started.out_file.empty()) result.out = tolvik::testing::read_file(started.out_file);
    result.err = tolvik::testing::read_file(started.err_file);
    if (!started.out_file.empty()) std::filesystem::remove(started.out_file);
    std::filesystem::remove(started.err_file);
    return result;
}

// Runs `exe` with `args` in `folder` and waits for it (see Start).
inline Result Run(const std::string& exe, const std::filesystem::path& folder, const std::vector<std::string>& args,
                  const std::string& stdout_path = "") {
    return Finish(Start(exe, folder, args, stdout_path));
}

} // namespace console_test
