// What the holds of tests meet besides a local disk: the lock rules of a
// network file system, a file system without locks, and a user who is not
// the superuser.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "rtl/output_lock.h"

namespace tolvik::testing {

// The rules of a Linux NFS client: flock is carried out as a lock on the
// whole file, which may be exclusive only on a descriptor open for writing,
// and a folder cannot be locked at all.
inline int NetworkLockRules(int fd, int operation) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    const bool for_writing = (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    if (S_ISDIR(st.st_mode) || ((operation & LOCK_EX) && !for_writing)) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// A file system that keeps no locks.
inline int NoLocks(int, int) {
    errno = ENOLCK;
    return -1;
}

// Puts a call of the run-time layer in place through Set for the life of
// the object, and none again afterwards.
template <typename Call, void (*Set)(Call)>
class CallInPlace {
public:
    explicit CallInPlace(Call call) { Set(std::move(call)); }
    ~CallInPlace() { Set(nullptr); }
    CallInPlace(const CallInPlace&) = delete;
    CallInPlace& operator=(const CallInPlace&) = delete;
};

// A lock call in place of flock.
using LockRules = CallInPlace<rtl::OutputLock::LockCall, &rtl::OutputLock::SetLockCall>;
// A call between each hold's look at a file and its opening: there it
// plays another holder that makes or removes the file.
using BetweenLookAndOpen = CallInPlace<rtl::OutputLock::LookCall, &rtl::OutputLock::SetLookCall>;

// The user the tests become where they run as the superuser, whom no
// access rights stop.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// Runs `work` in a child process as an ordinary user (the tests' own user,
// or kOrdinaryUser where they run as the superuser) and returns what it
// returned: empty when all went as it should, else what went wrong.
inline std::string AsOrdinaryUser(const std::function<std::string()>& work) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        ::close(report[0]);
        std::string said = "the child could not become an ordinary user";
        if (::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(kOrdinaryGroup) == 0 &&
                                 ::setuid(kOrdinaryUser) == 0))
            said = work();
        const bool told = ::write(report[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(told ? 0 : 1);
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child did not end as it should: " + said;
    return said;
}

} // namespace tolvik::testing
