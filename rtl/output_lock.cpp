#include "rtl/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "rtl/errors.h"
#include "rtl/files.h"

namespace rtl {

// The locks are exclusive flock locks on descriptors of this object's own,
// open for writing: on a network file system a lock is a lock on the whole
// file that only a descriptor open for writing may take exclusive, and a
// folder cannot be locked there at all, so only the files themselves are
// locked. The locks belong to the open file, not to the process: a file the
// writer opens and closes by name meanwhile leaves them standing, and two
// objects of one process exclude each other as two processes do. The
// descriptors are closed on exec, so a program started meanwhile holds
// nothing.
//
// A file that is not there yet is made before it is locked, with O_EXCL,
// where writing its name would make it. Two holders whose files meet are
// never both held:
// - both open the file the shared name leads to: of two that find it
//   missing only one makes it, and the other opens what the first made;
// - each locks the file before it goes on, and after taking all its locks
//   looks again that every name still leads to the file it locked (a file
//   that another holder made and gave up, and removed, is looked for
//   afresh), so the two hold locks on the one file, and these exclude each
//   other.
// Holders take their locks in one order and give up everything at the first
// one taken by another, so of two that start together at least one goes on.

namespace {

OutputLock::LockCall g_lock_call = nullptr;

enum class Try { taken, busy, failed };

// Only "would block" means another holder; any other failure means that
// this file system keeps no such locks.
Try TryLock(int fd) {
    int result;
    do {
        result = g_lock_call ? g_lock_call(fd, LOCK_EX | LOCK_NB) : ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Try::taken;
    return errno == EWOULDBLOCK ? Try::busy : Try::failed;
}

int OpenFile(const std::string& name, int flags) {
    int fd;
    do {
        fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens the regular file a name leads to for writing, without emptying it,
// or makes it, empty, where writing the name would make it (made_path then
// names it). -1 when neither can be done. Never waits: a FIFO or device is
// not opened.
int OpenOrMake(const std::string& name, std::string& made_path) {
    made_path.clear();
    // A file made or removed by another holder meanwhile is looked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FilePlace place = LocateFile(name);
        int fd = -1;
        if (place.kind == FilePlace::Kind::existing) {
            if (!place.file.regular) return -1;
            fd = OpenFile(name, O_WRONLY | O_NONBLOCK);
            if (fd < 0 && errno == ENOENT) continue;
        } else if (place.kind == FilePlace::Kind::to_make) {
            fd = OpenFile(place.path, O_WRONLY | O_CREAT | O_EXCL);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd >= 0) made_path = place.path;
        }
        if (fd < 0) return -1;
        FileIdentity id;
        if (!IdentifyOpenFile(fd, id) || !id.regular) {
            ::close(fd);
            made_path.clear();
            return -1;
        }
        return fd;
    }
    return -1;
}

// True when the name still leads to the open file.
bool StillThere(const std::string& name, int fd) {
    FileIdentity id;
    const FilePlace place = LocateFile(name);
    return IdentifyOpenFile(fd, id) && place.kind == FilePlace::Kind::existing && SameFile(place.file, id);
}

} // namespace

void OutputLock::SetLockCall(LockCall call) { g_lock_call = call; }

OutputLock::OutputLock(const std::vector<std::string>& files) {
    for (const std::string& file : files)
        if (!ValidFileName(file)) throw EInOutError(3);
    files_.reserve(files.size()); // nothing below raises
    // A name that no longer leads to the file locked is taken afresh; where
    // it keeps changing another holder is at work with it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Take(files);
        if (outcome_ != Outcome::busy || files_.empty()) return;
        Release();
    }
    outcome_ = Outcome::busy;
}

// Leaves files_ empty unless all are held; with outcome busy and files_
// kept, the name of files_[busy_file_] no longer leads to the file locked.
void OutputLock::Take(const std::vector<std::string>& files) {
    outcome_ = Outcome::unlocked;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Held held;
        held.name = files[i];
        held.fd = OpenOrMake(held.name, held.made_path);
        if (held.fd < 0) {
            Release();
            return;
        }
        files_.push_back(held);
        FileIdentity id, earlier;
        if (!IdentifyOpenFile(held.fd, id)) {
            Release();
            return;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (IdentifyOpenFile(files_[j].fd, earlier) && SameFile(id, earlier)) {
                Release();
                outcome_ = Outcome::same_file;
                busy_file_ = i;
                same_as_ = j;
                return;
            }
        }
        const Try taken = TryLock(held.fd);
        if (taken == Try::busy) {
            files_.back().busy = true; // another holder's now: it stays
            Release();
            outcome_ = Outcome::busy;
            busy_file_ = i;
            return;
        }
        if (taken == Try::failed) {
            Release();
            return;
        }
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!StillThere(files_[i].name, files_[i].fd)) {
            outcome_ = Outcome::busy;
            busy_file_ = i;
            return;
        }
    }
    outcome_ = Outcome::held;
}

OutputLock::~OutputLock() { Release(); }

OutputLock::OutputLock(OutputLock&& other) noexcept
    : files_(std::move(other.files_)), outcome_(other.outcome_), busy_file_(other.busy_file_),
      same_as_(other.same_as_) {
    other.files_.clear();
    other.outcome_ = Outcome::unlocked;
}

// A file this object made and nobody wrote is removed while it is still
// locked, so no other holder takes it on the way; closing the last
// descriptor of an open file drops its lock.
void OutputLock::Release() {
    for (const Held& held : files_) {
        if (held.made_path.empty() || held.busy) continue;
        struct stat st {};
        FileIdentity id, there;
        if (::fstat(held.fd, &st) == 0 && st.st_size == 0 && IdentifyOpenFile(held.fd, id) &&
            IdentifyFile(held.made_path, there) && SameFile(id, there))
            ::unlink(held.made_path.c_str());
    }
    for (const Held& held : files_) ::close(held.fd);
    files_.clear();
}

} // namespace rtl
