#include "rtl/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "rtl/errors.h"
#include "rtl/files.h"

namespace rtl {

// The locks are flock locks on descriptors of this object's own. They belong
// to the open file, not to the process: a file the writer opens and closes
// by name meanwhile leaves them standing, and two objects of one process
// exclude each other as two processes do. The descriptors are closed on exec,
// so a program started meanwhile holds nothing.
//
// A file that does not exist yet cannot be locked, so the folder is locked
// as well, before the files: shared when every file is there and was opened,
// exclusive when one is missing (the holder is about to create it); then
// each file opened, exclusive, in the order given. Two holders of one folder
// whose files meet are never both held:
// - an exclusive hold on the folder excludes every other hold on it, so
//   both would hold the folder shared, and each would have found all its
//   files there and hold each of them exclusive;
// - a file is created only under an exclusive hold on its folder, and
//   writers write their files in place, so both opened the very file they
//   share, and their exclusive locks on it exclude each other.
// A file that reaches into another folder through a link is held by every
// holder that found it there. Holders take their locks in one order and
// give up everything at the first one taken by another, so of two that
// start together at least one goes on.

namespace {

enum class Try { taken, busy, failed };

// Only "would block" means another holder; any other failure means that
// this file system keeps no such locks.
Try TryLock(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Try::taken;
    return errno == EWOULDBLOCK ? Try::busy : Try::failed;
}

} // namespace

OutputLock::OutputLock(const std::string& folder, const std::vector<std::string>& files) {
    if (!ValidFileName(folder)) throw EInOutError(3);
    for (const std::string& file : files)
        if (!ValidFileName(file)) throw EInOutError(3);
    descriptors_.reserve(files.size() + 1); // nothing below raises

    std::vector<int> opened(files.size(), -1);
    bool all_opened = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        bool not_regular = false;
        opened[i] = OpenRegularInput(files[i], not_regular);
        if (not_regular) {
            Release();
            return;
        }
        if (opened[i] < 0) {
            all_opened = false;
            continue;
        }
        descriptors_.push_back(opened[i]);
    }
    int folder_fd;
    do {
        folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (folder_fd < 0 && errno == EINTR);
    if (folder_fd < 0) {
        Release();
        return;
    }
    descriptors_.push_back(folder_fd);

    const Try folder_try = TryLock(folder_fd, all_opened ? LOCK_SH : LOCK_EX);
    if (folder_try != Try::taken) {
        Release();
        if (folder_try == Try::busy) outcome_ = Outcome::folder_busy;
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (opened[i] < 0) continue;
        const Try file_try = TryLock(opened[i], LOCK_EX);
        if (file_try != Try::taken) {
            Release();
            if (file_try == Try::busy) {
                outcome_ = Outcome::file_busy;
                busy_file_ = i;
            }
            return;
        }
    }
    outcome_ = Outcome::held;
}

OutputLock::~OutputLock() { Release(); }

OutputLock::OutputLock(OutputLock&& other) noexcept
    : descriptors_(std::move(other.descriptors_)), outcome_(other.outcome_), busy_file_(other.busy_file_) {
    other.descriptors_.clear();
    other.outcome_ = Outcome::unlocked;
}

// Closing the last descriptor of an open file drops its lock.
void OutputLock::Release() {
    for (int fd : descriptors_) ::close(fd);
    descriptors_.clear();
    outcome_ = Outcome::unlocked;
}

} // namespace rtl
