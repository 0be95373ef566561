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
// locked. The locks belong to the open file, not to the process: the
// writer's duplicates of the descriptors, opened and closed meanwhile, leave
// them standing, and two objects of one process exclude each other as two
// processes do. The descriptors are closed on exec, so a program started
// meanwhile holds nothing.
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
// A holder that finds a file made or removed by another between its look
// and its open looks again, and gives way where that keeps happening: it
// never goes on without its locks because another holder was at work.

namespace {

OutputLock::LockCall g_lock_call;
OutputLock::LookCall g_look_call;

// How often a file that another holder makes or removes between the look
// at it and its opening is looked for again before this holder gives way.
constexpr int kLooks = 10;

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

// A descriptor that is closed when it goes, unless it was handed on.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// What opening a file for the hold came to.
struct Opened {
    enum class Kind {
        open,        // fd, the file `id`
        not_regular, // a FIFO, device or socket: it cannot be held
        cannot,      // it cannot be opened or made for writing (a folder
                     // among them): `error`
        lost_race,   // another holder made or removed it at every look
    };
    Kind kind = Kind::cannot;
    OwnedFd fd;
    FileIdentity id;
    int error = 0;

    static Opened Of(Kind kind, int error = 0) {
        Opened opened;
        opened.kind = kind;
        opened.error = error;
        return opened;
    }
};

// A folder is never written as a file: opening it for writing gives EISDIR.
Opened NotRegular(const FileIdentity& id) {
    return id.folder ? Opened::Of(Opened::Kind::cannot, EISDIR) : Opened::Of(Opened::Kind::not_regular);
}

// Opens the regular file a name leads to for writing, without emptying it,
// or makes it, empty, where writing the name would make it (made_path then
// names it). Never waits: a FIFO or device is not opened.
Opened OpenOrMake(const std::string& name, std::string& made_path) {
    made_path.clear();
    for (int look = 0; look < kLooks; ++look) {
        const FilePlace place = LocateFile(name);
        if (place.kind == FilePlace::Kind::nowhere) return Opened::Of(Opened::Kind::cannot, place.error);
        if (place.kind == FilePlace::Kind::existing && !place.file.regular) return NotRegular(place.file);
        if (g_look_call) g_look_call(name);
        const bool make = place.kind == FilePlace::Kind::to_make;
        if (make) made_path = place.path;
        Opened opened = Opened::Of(Opened::Kind::open);
        opened.fd = OwnedFd(make ? OpenFile(place.path, O_WRONLY | O_CREAT | O_EXCL)
                                 : OpenFile(name, O_WRONLY | O_NONBLOCK));
        if (opened.fd.get() < 0) {
            made_path.clear();
            // Made by another holder since the look, or removed: look again.
            if (errno == EEXIST || errno == ENOENT) continue;
            return Opened::Of(Opened::Kind::cannot, errno);
        }
        if (!IdentifyOpenFile(opened.fd.get(), opened.id)) {
            const int error = errno;
            if (make) ::unlink(place.path.c_str());
            made_path.clear();
            return Opened::Of(Opened::Kind::cannot, error);
        }
        // What the look found was replaced since.
        if (!opened.id.regular) return NotRegular(opened.id);
        // The writer writes through this descriptor: in blocking mode, as a
        // file opened by its name.
        const int flags = ::fcntl(opened.fd.get(), F_GETFL);
        if (flags != -1) ::fcntl(opened.fd.get(), F_SETFL, flags & ~O_NONBLOCK);
        return opened;
    }
    return Opened::Of(Opened::Kind::lost_race);
}

// True when the name still leads to the open file.
bool StillThere(const std::string& name, int fd) {
    FileIdentity id;
    const FilePlace place = LocateFile(name);
    return IdentifyOpenFile(fd, id) && place.kind == FilePlace::Kind::existing && SameFile(place.file, id);
}

} // namespace

void OutputLock::SetLockCall(LockCall call) { g_lock_call = std::move(call); }
void OutputLock::SetLookCall(LookCall call) { g_look_call = std::move(call); }

OutputLock::OutputLock(const std::vector<std::string>& files) {
    for (const std::string& file : files)
        if (!ValidFileName(file)) throw EInOutError(3);
    // Room for every file, so that keeping one never needs memory.
    files_.reserve(files.size());
    try {
        // A name that no longer leads to the file locked is taken afresh;
        // where it keeps changing another holder is at work with it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            Take(files);
            if (outcome_ != Outcome::busy || files_.empty()) return;
            Release();
        }
        outcome_ = Outcome::busy;
    } catch (...) {
        // No destructor runs for an object that is never made.
        Release();
        throw;
    }
}

// Leaves files_ empty unless all are held; with outcome busy and files_
// kept, the name of files_[stopping_file_] no longer leads to the file locked.
void OutputLock::Take(const std::vector<std::string>& files) {
    const auto stop = [this](Outcome outcome, std::size_t file) {
        Release();
        outcome_ = outcome;
        stopping_file_ = file;
    };
    bool unheld = false; // a file that cannot be locked here
    for (std::size_t i = 0; i < files.size(); ++i) {
        Held held;
        held.file = i;
        held.name = files[i];
        Opened opened = OpenOrMake(held.name, held.made_path);
        switch (opened.kind) {
        case Opened::Kind::open: break;
        case Opened::Kind::not_regular: unheld = true; continue;
        case Opened::Kind::cannot:
            error_ = opened.error;
            return stop(Outcome::cannot_write, i);
        case Opened::Kind::lost_race: return stop(Outcome::busy, i);
        }
        files_.push_back(std::move(held)); // into the room made for it: never raises
        files_.back().fd = opened.fd.release();
        for (std::size_t j = 0; j + 1 < files_.size(); ++j) {
            FileIdentity earlier;
            if (IdentifyOpenFile(files_[j].fd, earlier) && SameFile(opened.id, earlier)) {
                same_as_ = files_[j].file;
                return stop(Outcome::same_file, i);
            }
        }
        const Try taken = TryLock(files_.back().fd);
        if (taken == Try::busy) {
            files_.back().busy = true; // another holder's now: it stays
            return stop(Outcome::busy, i);
        }
        if (taken == Try::failed) unheld = true;
    }
    if (unheld) return stop(Outcome::unlocked, 0);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!StillThere(files_[i].name, files_[i].fd)) {
            outcome_ = Outcome::busy;
            stopping_file_ = files_[i].file;
            return;
        }
    }
    outcome_ = Outcome::held;
}

OutputLock::~OutputLock() { Release(); }

OutputLock::OutputLock(OutputLock&& other) noexcept
    : files_(std::move(other.files_)), outcome_(other.outcome_), stopping_file_(other.stopping_file_),
      same_as_(other.same_as_), error_(other.error_) {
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

int OutputLock::descriptor(std::size_t file) const {
    if (outcome_ != Outcome::held) return -1;
    for (const Held& held : files_)
        if (held.file == file) return held.fd;
    return -1;
}

std::optional<std::size_t> OutputLock::FirstMoved() const {
    if (outcome_ != Outcome::held) return std::nullopt;
    for (const Held& held : files_)
        if (!StillThere(held.name, held.fd)) return held.file;
    return std::nullopt;
}

} // namespace rtl
